#include <benchmark/benchmark.h>

#include "editor/uUndoHistory.h"

namespace {

// PushUndo once the history is full, so every snapshot slides it: the cost a
// user pays per stroke on a long editing session.
void BM_PushUndo_FullHistory(benchmark::State& state)
{
    const int side = int(state.range(0));
    TBitmap32 cell(side, side, 0xFF336699u);
    TUndoHistory history;
    history.InitUndoHistory();
    history.ResetUndo(cell);
    for (int i = 0; i < TUndoHistory::SlotCount; ++i)
        history.PushUndo(cell);

    TColor32 value = 0;
    for (auto _ : state) {
        cell.SetPixel(0, 0, ++value);
        history.PushUndo(cell);
        benchmark::DoNotOptimize(history.Slot(TUndoHistory::TopIndex).Bits());
    }
    const double bytes = double(cell.PixelCount()) * sizeof(TColor32);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    // Everything the history keeps: 26 snapshots that are never given back.
    state.counters["history_MiB"] = double(history.RetainedBytes()) / (1024.0 * 1024.0);
    state.counters["cell_MiB"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_PushUndo_FullHistory)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

// Undo and Redo copy one snapshot back into the cell.
void BM_UndoRedo(benchmark::State& state)
{
    const int side = int(state.range(0));
    TBitmap32 cell(side, side, 0xFF336699u);
    TUndoHistory history;
    history.InitUndoHistory();
    history.ResetUndo(cell);
    history.PushUndo(cell);
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.Undo(cell));
        benchmark::DoNotOptimize(history.Redo(cell));
    }
}
BENCHMARK(BM_UndoRedo)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

} // namespace
