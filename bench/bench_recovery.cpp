#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdint>

#include "editor/TTilesetDocument.h"
#include "editor/uRecovery.h"
#include "platform/TBitmap.h"

// What keeping the recovery copy costs the user-interface thread after each
// change: the state made from the document and handed to the store, which
// saves it on its own thread. Beside it, Replace Cell on the same picture,
// the change it follows, alone and with the store's thread holding a share
// of the picture (it is then copied before it is written).

namespace {

constexpr int Side = 4096;

// A 4096 x 4096 32-bit tileset of 64 x 64 cells with the cell at (1, 1)
// selected.
TTilesetDocument& BigDocument()
{
    static TTilesetDocument document;
    static const bool prepared = [] {
        TBitmap picture(Side, Side, 32);
        for (int y = 0; y < Side; ++y) {
            std::uint8_t* p = picture.ScanLine(y);
            for (int x = 0; x < Side * 4; ++x)
                p[x] = std::uint8_t(x * 7 + y * 3);
        }
        document.SetTilesetImage(std::move(picture));
        document.SetGeometry({64, 64, 64, 0, 64, 64});
        document.SelectCell(100, 100);
        return true;
    }();
    benchmark::DoNotOptimize(prepared);
    return document;
}

TRecoveryState StateOf(const TTilesetDocument& d)
{
    return {d.CurrentFileName(), d.TilesetImage(), d.Geometry(), d.CellRect(), d.CellBitmap()};
}

void BM_RecoverySubmit(benchmark::State& state)
{
    TTilesetDocument& document = BigDocument();
    QTemporaryDir dir;
    TRecoveryStore store(dir.path());
    for (auto _ : state)
        store.Submit(StateOf(document));
    store.Discard();
    store.WaitForIdle();
}

// How long the store's thread takes to save the state (encoding, checksum,
// writing and flushing to disk): while it does, the store shares the
// picture, and a write into it copies the picture first.
void BM_RecoverySaveOnItsThread(benchmark::State& state)
{
    TTilesetDocument& document = BigDocument();
    QTemporaryDir dir;
    TRecoveryStore store(dir.path());
    for (auto _ : state) {
        store.Submit(StateOf(document));
        store.WaitForIdle();
    }
    store.Discard();
    store.WaitForIdle();
}

void BM_ReplaceCell(benchmark::State& state)
{
    TTilesetDocument& document = BigDocument();
    for (auto _ : state)
        document.ReplaceCell();
}

// Submit and then Replace Cell, as the window does them one change after
// another while saves of the whole picture keep the store's thread busy.
void BM_ReplaceCellAfterSubmit(benchmark::State& state)
{
    TTilesetDocument& document = BigDocument();
    QTemporaryDir dir;
    TRecoveryStore store(dir.path());
    for (auto _ : state) {
        store.Submit(StateOf(document));
        document.ReplaceCell();
    }
    store.Discard();
    store.WaitForIdle();
}

// Replace Cell of an edited cell (a cell written back unchanged writes no
// pixel, so nothing is copied either way) and then the state, as the window
// does them while saves of the whole picture keep the store's thread busy.
// With the document's stamp the store copies the tiles the write touched and
// keeps a picture of its own; a state without one lends the whole picture,
// and the next write copies it first.
void ReplaceEditedCellWhileRecoveryWrites(benchmark::State& state, bool stamped)
{
    TTilesetDocument& document = BigDocument();
    QTemporaryDir dir;
    TRecoveryStore store(dir.path());
    const auto submit = [&] {
        TRecoveryState recovery = document.RecoveryState();
        if (!stamped)
            recovery.Changes = {};
        store.Submit(std::move(recovery));
    };
    submit();
    store.WaitForIdle();
    std::uint32_t colour = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.CellForTesting().Clear(colour++ & 0x00FFFFFFu);
        document.CellEdited();
        state.ResumeTiming();
        document.ReplaceCell();
        submit();
    }
    store.Discard();
    store.WaitForIdle();
}

void BM_ReplaceEditedCellWhileRecoveryWrites(benchmark::State& state)
{
    ReplaceEditedCellWhileRecoveryWrites(state, true);
}

void BM_ReplaceEditedCellWhileRecoveryWrites_WholePictureLent(benchmark::State& state)
{
    ReplaceEditedCellWhileRecoveryWrites(state, false);
}

} // namespace

BENCHMARK(BM_RecoverySubmit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecoverySaveOnItsThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceCellAfterSubmit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceEditedCellWhileRecoveryWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceEditedCellWhileRecoveryWrites_WholePictureLent)->Unit(benchmark::kMicrosecond);
