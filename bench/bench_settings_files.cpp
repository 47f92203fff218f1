// Reading the colour settings file and the convolution presets file: both
// must take time linear in their size. Each case reads 1 MB of text: short
// distinct sections for the INI reader, preset lines for the presets reader.
#include <benchmark/benchmark.h>

#include <QString>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include "colours/uColorSettings.h"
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

// What a start pays for a colour settings file of that size: read from
// disk, every section kept, the two colours found, everything let go; and
// the close, which reads it again to write the colours into it.
void BM_ColourSettingsStartAndClose(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tessarel.setPre"));
    {
        const std::string text = "[ColorsTS]\r\nForegroundColor_R=12\r\n" + ManySections(std::size_t(state.range(0)));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
            state.SkipWithError("cannot write the settings file");
    }
    for (auto _ : state) {
        const TColorSettings read = LoadColorSettings(path);
        SaveColorSettings(path, read.ForegroundColor, read.BackgroundColor);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ColourSettingsStartAndClose)->Arg(Megabyte / 4)->Arg(Megabyte)->Unit(benchmark::kMillisecond);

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
