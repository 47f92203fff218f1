#include <benchmark/benchmark.h>

#include <vector>

#include "tileset/uTilesetGrid.h"

namespace {

TBitmap Tileset(int size)
{
    TBitmap b(size, size, 32);
    for (int y = 0; y < size; ++y) {
        std::uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < size * 4; ++x)
            p[x] = std::uint8_t(x * 7 + y);
    }
    return b;
}

// What a grid redraw costs: the display takes a shared copy of the picture
// and the new settings, then renders what the screen shows of it (a whole
// 1024 x 768 screen here, more than the tileset box ever shows).
void BM_GridRedraw(benchmark::State& state)
{
    const TBitmap picture = Tileset(int(state.range(0)));
    TTilesetGeometry g;
    std::vector<TColor32> screen(1024 * 768);
    int step = 0;
    for (auto _ : state) {
        TBitmap shown = picture;
        g.CellWidth = 8 + (step++ & 15);
        RenderGridArea(shown, g, {0, 0, 1024, 768}, screen.data(), 1024);
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_GridRedraw)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The same redraw with the tileset view zoomed in (Arg: 2 to 8 times),
// screen pixels enlarged from the picture's.
void BM_GridRedrawZoomed(benchmark::State& state)
{
    const TBitmap picture = Tileset(2048);
    TTilesetGeometry g;
    std::vector<TColor32> screen(1024 * 768);
    int step = 0;
    for (auto _ : state) {
        TBitmap shown = picture;
        g.CellWidth = 8 + (step++ & 15);
        RenderZoomedGridArea(shown, g, int(state.range(0)), {0, 0, 1024, 768}, screen.data(), 1024);
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_GridRedrawZoomed)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// For comparison: rendering the whole picture with its grid.
void BM_GridWholePicture(benchmark::State& state)
{
    const TBitmap picture = Tileset(int(state.range(0)));
    const TTilesetGeometry g;
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderGrid(picture, g));
}
BENCHMARK(BM_GridWholePicture)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// A click on the tileset: fit the cutter, find the cell, cut it.
void BM_CellSelection(benchmark::State& state)
{
    const TBitmap picture = Tileset(4096);
    TPicClip pc;
    TTilesetGeometry g;
    int i = 0;
    for (auto _ : state) {
        const int x = (i * 37) % 4096, y = (i * 91) % 4096;
        ++i;
        const TCellPos cell = LocateCell(pc, picture, g, x, y);
        benchmark::DoNotOptimize(CellRectAt(cell, g));
        benchmark::DoNotOptimize(CutCell(pc, cell, g));
    }
}
BENCHMARK(BM_CellSelection)->Unit(benchmark::kMicrosecond);

} // namespace
