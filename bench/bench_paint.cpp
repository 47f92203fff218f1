#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/tools/TFillTool.h"
#include "editor/uStrokeEngine.h"

namespace {

struct Painter {
    Painter(int w, int h) : cell(w, h, 0xFFFFFFFF), engine(TStrokeContext{cell, fg, bg, {}, {}, {}, [] { return 0; }, {}}) {}
    TBitmap32 cell;
    TColor32 fg = 0xFF000000;
    TColor32 bg = 0xFFFFFFFF;
    TStrokeEngine engine;
};

// A wandering pointer path: short steps of a few pixels, as a hand drags.
std::vector<TPoint> Wander(int events, int size)
{
    std::vector<TPoint> path;
    double x = size / 2.0, y = size / 2.0;
    for (int i = 0; i < events; ++i) {
        x += 3.0 * std::cos(i * 0.05);
        y += 3.0 * std::sin(i * 0.031);
        path.push_back({int(x) % size, int(y) % size});
    }
    return path;
}

// A line band swinging round its anchor, up to 400 pixels long.
std::vector<TPoint> Swing(int events, int size)
{
    std::vector<TPoint> path;
    const double c = size / 2.0;
    for (int i = 0; i < events; ++i) {
        const double a = i * 0.01;
        path.push_back({int(c + 400 * std::cos(a)), int(c + 400 * std::sin(a))});
    }
    return path;
}

void Drag(Painter& p, TToolKind tool, const std::vector<TPoint>& path)
{
    p.engine.SelectTool(tool);
    p.engine.Press(Qt::LeftButton, path.front());
    for (const TPoint& q : path)
        p.engine.Move(q);
    p.engine.Release(Qt::LeftButton, path.back());
}

// Every press fills the whole cell: the colour alternates, so no pixel has
// the fill colour when the press comes.
void BM_FillTool_2048(benchmark::State& state)
{
    Painter p(2048, 2048);
    p.engine.SelectTool(TToolKind::Fill);
    bool black = true;
    for (auto _ : state) {
        p.fg = black ? 0xFF000000 : 0xFFFFFFFF;
        black = !black;
        p.engine.Press(Qt::LeftButton, {1024, 1024});
        p.engine.Release(Qt::LeftButton, {1024, 1024});
        benchmark::DoNotOptimize(p.cell.Bits());
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_FillTool_2048)->Unit(benchmark::kMillisecond);

// The limit for the fill tool: the same 2048 x 2048 cell set to one colour,
// with nothing to search.
void BM_FillLimit_2048_OneColour(benchmark::State& state)
{
    TBitmap32 cell(2048, 2048, 0xFFFFFFFF);
    bool black = true;
    for (auto _ : state) {
        std::fill(cell.Bits(), cell.Bits() + cell.PixelCount(), black ? 0x00000000u : 0x00FFFFFFu);
        black = !black;
        benchmark::DoNotOptimize(cell.Bits());
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_FillLimit_2048_OneColour)->Unit(benchmark::kMillisecond);

// The border fill alone, around a grid of walls that splits every row into
// many spans.
void BM_BorderFill_2048_Walls(benchmark::State& state)
{
    TBitmap32 walls(2048, 2048, 0x00FFFFFF);
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x)
            if ((x % 16 == 0 && y % 64 != 5) || (y % 16 == 0 && x % 64 != 9))
                walls.SetPixel(x, y, 0x00000000);
    TBitmap32 cell = walls;
    for (auto _ : state) {
        state.PauseTiming();
        cell.Assign(walls);
        state.ResumeTiming();
        BorderFill(cell, 1, 1, 0x00000000);
        benchmark::DoNotOptimize(cell.Bits());
    }
}
BENCHMARK(BM_BorderFill_2048_Walls)->Unit(benchmark::kMillisecond);

void BM_PenDrag_1000Events_1024(benchmark::State& state)
{
    Painter p(1024, 1024);
    const std::vector<TPoint> path = Wander(1000, 1024);
    for (auto _ : state)
        Drag(p, TToolKind::Pen, path);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PenDrag_1000Events_1024)->Unit(benchmark::kMicrosecond);

void BM_LineDrag_1000Events_1024(benchmark::State& state)
{
    Painter p(1024, 1024);
    const std::vector<TPoint> path = Swing(1000, 1024);
    for (auto _ : state)
        Drag(p, TToolKind::Line, path);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LineDrag_1000Events_1024)->Unit(benchmark::kMicrosecond);

void BM_RectangleDrag_1000Events_1024(benchmark::State& state)
{
    Painter p(1024, 1024);
    const std::vector<TPoint> path = Swing(1000, 1024);
    for (auto _ : state)
        Drag(p, TToolKind::Rectangle, path);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RectangleDrag_1000Events_1024)->Unit(benchmark::kMicrosecond);

} // namespace
