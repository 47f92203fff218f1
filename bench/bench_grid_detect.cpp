// Grid detection on a 4096 x 4096 sheet of 64 x 64 tiles: one pass over the
// picture for the profiles, then the search over pitches on each axis.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "tileset/uGridDetect.h"

namespace {

TBitmap TileSheet4096()
{
    TBitmap sheet(4096, 4096, 32);
    std::uint32_t seed = 1;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            const TColor32 colour = (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF;
            const int corner = int(seed % 64);
            for (int y = 0; y < 64; ++y) {
                auto* line = reinterpret_cast<TColor32*>(sheet.ScanLine(row * 64 + y)) + col * 64;
                for (int x = 0; x < 64; ++x)
                    line[x] = x >= corner && y >= corner ? colour ^ 0x404040 : colour;
            }
        }
    return sheet;
}

void BM_DetectGrid4096(benchmark::State& state)
{
    const TBitmap sheet = TileSheet4096();
    for (auto _ : state) {
        const auto found = DetectGrid(sheet);
        if (!found || found->CellWidth != 64)
            state.SkipWithError("the grid was not found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_DetectGrid4096)->Unit(benchmark::kMillisecond);

} // namespace
