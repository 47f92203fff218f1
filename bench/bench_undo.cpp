#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "editor/uUndoHistory.h"

namespace {

// What changes between two snapshots, as a user makes it.
enum class TChange { Pixel, Stroke, WholeCell };

const char* ChangeName(TChange change)
{
    switch (change) {
    case TChange::Pixel:
        return "pixel";
    case TChange::Stroke:
        return "stroke";
    case TChange::WholeCell:
        return "whole";
    }
    return "";
}

// The n-th change of a cell: one pixel, a line 3 pixels wide across the whole
// cell, or every pixel. Positions move with n so later changes land in other
// tiles, now and then across a tile edge.
void Change(TBitmap32& cell, TChange change, int n)
{
    const TColor32 color = 0xFF000000u | TColor32(n * 2654435761u >> 8);
    const int side = cell.Width();
    switch (change) {
    case TChange::Pixel:
        cell.SetPixel(int(unsigned(n) * 193u % unsigned(side)), int(unsigned(n) * 71u % unsigned(side)), color);
        break;
    case TChange::Stroke: {
        const int y = int(unsigned(n) * 97u % unsigned(side - 2));
        cell.FillRectS(0, y, side, y + 3, color);
        break;
    }
    case TChange::WholeCell:
        cell.Clear(color);
        break;
    }
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

constexpr double MiB = 1024.0 * 1024.0;

// A full history of the cell: 26 states, each one change after the last.
struct TFullHistory {
    TBitmap32 cell;
    TUndoHistory history;
    int changes = 0;
    std::size_t peakBytes = 0;

    TFullHistory(int side, TChange change) : cell(side, side, 0xFF336699u)
    {
        history.InitUndoHistory();
        history.ResetUndo(cell);
        for (int i = 0; i < TUndoHistory::TopIndex; ++i)
            Record(change);
    }
    void Record(TChange change)
    {
        Change(cell, change, ++changes);
        history.PushUndo(cell);
        peakBytes = std::max(peakBytes, history.RetainedBytes());
    }
    void Report(benchmark::State& state) const
    {
        const double cellBytes = double(cell.PixelCount()) * sizeof(TColor32);
        state.counters["cell_MiB"] = cellBytes / MiB;
        state.counters["history_MiB"] = double(peakBytes) / MiB;
        state.counters["history_per_cell"] = double(peakBytes) / cellBytes;
    }
};

// PushUndo on a full history, so every snapshot slides it: the cost a user
// pays per stroke in a long session. Only the PushUndo is timed, not the
// change before it; history_MiB is the most the history held at any point.
void BM_PushUndo(benchmark::State& state)
{
    const auto change = TChange(state.range(1));
    state.SetLabel(ChangeName(change));
    TFullHistory full(int(state.range(0)), change);
    for (auto _ : state) {
        Change(full.cell, change, ++full.changes);
        const auto start = std::chrono::steady_clock::now();
        full.history.PushUndo(full.cell);
        state.SetIterationTime(Seconds(start));
        full.peakBytes = std::max(full.peakBytes, full.history.RetainedBytes());
    }
    full.Report(state);
}

// One Undo (timed) and the Redo that returns to the newest state (not timed),
// on a full history.
void BM_Undo(benchmark::State& state)
{
    const auto change = TChange(state.range(1));
    state.SetLabel(ChangeName(change));
    TFullHistory full(int(state.range(0)), change);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(full.history.Undo(full.cell));
        state.SetIterationTime(Seconds(start));
        full.history.Redo(full.cell);
    }
    full.Report(state);
}

// One Redo (timed) after the Undo that left the newest state (not timed).
void BM_Redo(benchmark::State& state)
{
    const auto change = TChange(state.range(1));
    state.SetLabel(ChangeName(change));
    TFullHistory full(int(state.range(0)), change);
    for (auto _ : state) {
        full.history.Undo(full.cell);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(full.history.Redo(full.cell));
        state.SetIterationTime(Seconds(start));
    }
    full.Report(state);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const int side : {256, 2048, 4096})
        for (const TChange change : {TChange::Pixel, TChange::Stroke, TChange::WholeCell})
            b->Args({side, std::int64_t(change)});
    b->ArgNames({"side", "change"})->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PushUndo)->Apply(Sizes);
BENCHMARK(BM_Undo)->Apply(Sizes);
BENCHMARK(BM_Redo)->Apply(Sizes);

} // namespace
