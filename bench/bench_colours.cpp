// Colour rotation and colour reduction. The reduction's reference is
// ImageMagick's own octree quantiser with Floyd-Steinberg dithering, run as a
// child process on one thread over the same picture; both results are
// measured against the original by PSNR.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "effects/uColorReduceBitmap.h"
#include "effects/uColorRotate.h"
#include "platform/TBitmap.h"
#include "tileset/formats/uBmpFormat.h"

namespace {

constexpr int ReduceSide = 2048;
constexpr int RotateSide = 4096;

// A photograph stand-in: smooth colour gradients, a few soft blobs and
// grain, so that every part of the colour cube the picture uses is busy.
TBitmap Photographic(int side)
{
    TBitmap b(side, side, 24);
    std::uint32_t seed = 2024;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 24) % 17) - 8;
    };
    for (int y = 0; y < side; ++y) {
        std::uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < side; ++x, p += 3) {
            const double u = double(x) / side, v = double(y) / side;
            const double blob = std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) * 12.0);
            const double sky = 0.5 + 0.5 * std::sin(6.0 * u + 2.0 * v);
            const int r = int(255.0 * (0.15 + 0.7 * u * (1.0 - 0.5 * blob) + 0.2 * blob)) + noise();
            const int g = int(255.0 * (0.2 + 0.5 * v * sky + 0.3 * blob)) + noise();
            const int bl = int(255.0 * (0.25 + 0.6 * (1.0 - v) * (1.0 - u) + 0.15 * sky)) + noise();
            p[0] = std::uint8_t(std::clamp(bl, 0, 255));
            p[1] = std::uint8_t(std::clamp(g, 0, 255));
            p[2] = std::uint8_t(std::clamp(r, 0, 255));
        }
    }
    return b;
}

const TBitmap& ReducePicture()
{
    static const TBitmap picture = Photographic(ReduceSide);
    return picture;
}

double Psnr(const TBitmap& original, const TBitmap& reduced)
{
    if (reduced.Width() != original.Width() || reduced.Height() != original.Height())
        return 0.0;
    std::vector<TColor32> a(std::size_t(original.Width())), b(std::size_t(original.Width()));
    double squares = 0.0;
    for (int y = 0; y < original.Height(); ++y) {
        ReadPixels32(original, 0, y, original.Width(), a.data());
        ReadPixels32(reduced, 0, y, reduced.Width(), b.data());
        for (std::size_t i = 0; i < a.size(); ++i) {
            const double dr = double(RedComponent(a[i])) - RedComponent(b[i]);
            const double dg = double(GreenComponent(a[i])) - GreenComponent(b[i]);
            const double db = double(BlueComponent(a[i])) - BlueComponent(b[i]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = squares / (3.0 * double(original.Width()) * double(original.Height()));
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

template <typename F>
double Seconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename F>
double BestOf(int runs, F&& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, Seconds(work));
    return best;
}

// "Quantize," at 8 bits with Floyd-Steinberg: the yardstick of the other
// pairs, measured once.
double QuantizeFloydSteinbergSeconds()
{
    static const double seconds = BestOf(3, [] {
        benchmark::DoNotOptimize(ReduceBitmapColors(ReducePicture(), TColorReduction::Quantize,
                                                    TDitherMode::FloydSteinberg, 8, {}));
    });
    return seconds;
}

void BM_RotateBitmapColors(benchmark::State& state)
{
    TBitmap source(RotateSide, RotateSide, 32);
    for (int y = 0; y < RotateSide; ++y) {
        std::uint8_t* p = source.ScanLine(y);
        for (int x = 0; x < RotateSide * 4; ++x)
            p[x] = std::uint8_t(x * 7 + y * 3);
    }
    int amount = 1;
    for (auto _ : state) {
        TBitmap picture = source;
        RotateBitmapColors(picture, amount++ % 100 + 1);
        benchmark::DoNotOptimize(picture.ScanLine(0));
    }
    // Items are pixels: the rate reads as pixels per second.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * RotateSide * RotateSide);
    state.counters["MP_per_s"] =
        benchmark::Counter(double(RotateSide) * RotateSide / 1e6 * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RotateBitmapColors)->Unit(benchmark::kMillisecond);

const char* const ModeNames[] = {"None",     "Windows20",       "Windows256", "WindowsGray",
                                  "Monochrome", "GrayScale",     "Netscape",   "Quantize",
                                  "QuantizeWindows", "Palette", "PaletteFile"};
const char* const DitherNames[] = {"Nearest",    "FloydSteinberg", "Stucki", "Sierra",
                                   "JaJuNI",     "SteveArche",     "Burkes", "Ordered"};

// Every mode with every dither; the source is 24-bit, so "Palette" has no
// colour table and gives the empty result at once. x_QuantizeFS is the time
// over that of "Quantize," with Floyd-Steinberg.
void BM_ReduceBitmapColors(benchmark::State& state)
{
    const auto mode = TColorReduction(state.range(0));
    const auto dither = TDitherMode(state.range(1));
    const TBitmap& source = ReducePicture();
    const double yardstick = QuantizeFloydSteinbergSeconds();
    double total = 0.0;
    TBitmap result;
    for (auto _ : state)
        total += Seconds([&] { result = ReduceBitmapColors(source, mode, dither, 8, source.Palette()); });
    state.SetLabel(std::string(ModeNames[state.range(0)]) + "/" + DitherNames[state.range(1)]);
    state.counters["PSNR_dB"] = Psnr(source, result);
    state.counters["x_QuantizeFS"] = total / double(state.iterations()) / yardstick;
}
BENCHMARK(BM_ReduceBitmapColors)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), benchmark::CreateDenseRange(0, 7, 1)})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);

// Reduction to a loaded palette with Floyd-Steinberg, exact nearest colour
// by each metric, at 16, 64 and 256 colours (the octree's choice for the
// picture, so every entry is in use).
void BM_ReduceToPaletteFile(benchmark::State& state)
{
    const TBitmap& source = ReducePicture();
    static const std::vector<TColor32> all = QuantizePalette(ReducePicture(), 256);
    const std::vector<TColor32> palette = state.range(0) == 256 ? all : QuantizePalette(source, int(state.range(0)));
    const auto metric = TColorMetric(state.range(1));
    TBitmap result;
    for (auto _ : state)
        result = ReduceToPalette(source, palette, TDitherMode::FloydSteinberg, metric);
    state.SetLabel(std::to_string(palette.size()) + (metric == TColorMetric::Rgb ? " colours/rgb" : " colours/oklab"));
    state.counters["PSNR_dB"] = Psnr(source, result);
}
BENCHMARK(BM_ReduceToPaletteFile)
    ->ArgsProduct({{16, 64, 256}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);

QString ImageMagick()
{
    for (const char* name : {"convert-im6.q16", "convert", "magick"}) {
        const QString found =
            QStandardPaths::findExecutable(QString::fromLatin1(name), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
        if (!found.isEmpty())
            return found;
    }
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

// Runs ImageMagick on one thread; the seconds it took, or a negative value
// when it failed.
double RunImageMagick(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double seconds = Seconds([&] {
        process.start(program, QStringList{QStringLiteral("-limit"), QStringLiteral("thread"), QStringLiteral("1")} +
                                   arguments);
        process.waitForFinished(-1);
    });
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? seconds : -1.0;
}

// The two quantisers side by side on the same picture in the same run:
// times (best of the runs) and PSNR against the original, and ours once more
// with an exact nearest-entry search instead of the 32-cube cell rule.
void BM_Quantize256FloydSteinberg_VersusImageMagick(benchmark::State& state)
{
    const QString magick = ImageMagick();
    if (magick.isEmpty()) {
        state.SkipWithError("ImageMagick is not installed (make bench installs it)");
        return;
    }
    const TBitmap& source = ReducePicture();
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("photo.bmp"));
    const QString output = dir.filePath(QStringLiteral("magick.bmp"));
    const QString copy = dir.filePath(QStringLiteral("copy.bmp"));
    SaveBmpFile(input.toStdString(), source);

    double magickSeconds = 1e30, magickIoSeconds = 1e30;
    for (auto _ : state) {
        const double quantised = RunImageMagick(
            magick, {input, QStringLiteral("-dither"), QStringLiteral("FloydSteinberg"), QStringLiteral("-colors"),
                     QStringLiteral("256"), QStringLiteral("BMP3:") + output});
        const double plain = RunImageMagick(magick, {input, QStringLiteral("BMP3:") + copy});
        if (quantised < 0 || plain < 0) {
            state.SkipWithError("ImageMagick failed");
            return;
        }
        state.SetIterationTime(quantised);
        magickSeconds = std::min(magickSeconds, quantised);
        magickIoSeconds = std::min(magickIoSeconds, plain);
    }

    const double oursSeconds = QuantizeFloydSteinbergSeconds();
    const TBitmap ours = ReduceBitmapColors(source, TColorReduction::Quantize, TDitherMode::FloydSteinberg, 8, {});
    const TBitmap exact = MapToPalette(source, QuantizePalette(source, 256), TColorMatch::NearestExact,
                                       TDitherMode::FloydSteinberg);
    const TBitmap theirs = LoadBmpFile(output.toStdString());

    state.counters["tessarel_ms"] = oursSeconds * 1e3;
    state.counters["magick_ms"] = magickSeconds * 1e3;
    state.counters["magick_io_ms"] = magickIoSeconds * 1e3;
    state.counters["speedup"] = magickSeconds / oursSeconds;
    // The conservative ratio: ImageMagick without its own file reading and
    // writing.
    state.counters["speedup_net"] = (magickSeconds - magickIoSeconds) / oursSeconds;
    state.counters["PSNR_tessarel"] = Psnr(source, ours);
    state.counters["PSNR_exact"] = Psnr(source, exact);
    state.counters["PSNR_magick"] = Psnr(source, theirs);
    state.counters["colours_tessarel"] = double(ours.Palette().size());
    state.counters["colours_magick"] = double(theirs.Palette().empty() ? 0 : theirs.Palette().size());
}
BENCHMARK(BM_Quantize256FloydSteinberg_VersusImageMagick)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

