// Reading the colour settings file and the convolution presets file: both
// must take time linear in their size. Each case reads 1 MB of text: short
// distinct sections for the INI reader, preset lines for the presets reader.
#include <benchmark/benchmark.h>

#include <QString>
#include <string>

#include "effects/uConvolvePresets.h"
#include "platform/TBigIniFile.h"

namespace {

constexpr std::size_t Megabyte = 1 << 20;

std::string ManySections(std::size_t bytes)
{
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        const std::string number = std::to_string(i);
        text.append("[S").append(number).append("]\r\nA=").append(number).append("\r\n");
    }
    return text;
}

std::string ManyPresets(std::size_t bytes)
{
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        text.append("Preset ").append(std::to_string(i));
        for (int k = 0; k < 26; ++k)
            text.append(",").append(std::to_string((i + k) % 19 - 9));
        text.append("\r\n");
    }
    return text;
}

void BM_IniRead_DistinctSections(benchmark::State& state)
{
    const std::string text = ManySections(std::size_t(state.range(0)));
    for (auto _ : state) {
        TBigIniFile ini(QStringLiteral("unused.ini"), text);
        benchmark::DoNotOptimize(ini.SectionExists("S1"));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
// Doubling the size should double the time: compare the rows.
BENCHMARK(BM_IniRead_DistinctSections)->Arg(Megabyte / 4)->Arg(Megabyte / 2)->Arg(Megabyte)
    ->Unit(benchmark::kMillisecond);

void BM_PresetsRead_Entries(benchmark::State& state)
{
    const std::string text = ManyPresets(std::size_t(state.range(0)));
    for (auto _ : state) {
        const std::vector<std::string> lines = SplitPresetLines(text);
        int values = 0;
        for (const std::string& line : lines)
            ReadPresetValues(line, [&values](int, int) { ++values; });
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_PresetsRead_Entries)->Arg(Megabyte / 4)->Arg(Megabyte / 2)->Arg(Megabyte)
    ->Unit(benchmark::kMillisecond);

} // namespace
