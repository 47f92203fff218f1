#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <string>

#include "platform/TBitmap.h"
#include "tileset/formats/uFileFormats.h"

namespace {

constexpr int Side = 4096;

// A 4096 x 4096 32-bit tileset of 16 x 16 cells, each a small gradient, so
// that PNG has realistic work rather than a flat colour.
const TBitmap& BigTileset()
{
    static const TBitmap picture = [] {
        TBitmap b(Side, Side, 32);
        for (int y = 0; y < Side; ++y) {
            std::uint8_t* p = b.ScanLine(y);
            for (int x = 0; x < Side; ++x, p += 4) {
                const int cell = (x / 16) * 7 + (y / 16) * 13;
                p[0] = std::uint8_t(cell + x % 16 * 8);
                p[1] = std::uint8_t(cell * 3 + y % 16 * 8);
                p[2] = std::uint8_t(cell * 5);
                p[3] = 0;
            }
        }
        return b;
    }();
    return picture;
}

std::string TempPath(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name)).toStdString();
}

void SetThroughput(benchmark::State& state)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * BigTileset().Stride() * BigTileset().Height());
}

void BM_SaveTileset(benchmark::State& state, const char* name)
{
    const TBitmap& picture = BigTileset();
    const std::string path = TempPath(name);
    for (auto _ : state)
        WriteTilesetPicture(path, picture, TTilesetGeometry{});
    SetThroughput(state);
}

void BM_OpenTileset(benchmark::State& state, const char* name)
{
    const std::string path = TempPath(name);
    WriteTilesetPicture(path, BigTileset(), TTilesetGeometry{});
    for (auto _ : state) {
        TTilesetPicture result = ReadTilesetPicture(path);
        benchmark::DoNotOptimize(result.Picture.ScanLine(0));
    }
    SetThroughput(state);
}

} // namespace

BENCHMARK_CAPTURE(BM_SaveTileset, Bmp, "big.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTileset, Bmp, "big.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveTileset, Sets, "big.sets")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTileset, Sets, "big.sets")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveTileset, Png, "big.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTileset, Png, "big.png")->Unit(benchmark::kMillisecond);
