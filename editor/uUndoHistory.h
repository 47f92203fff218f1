#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "editor/uCellSnapshot.h"
#include "platform/TBitmap32.h"

// A fixed history of whole-cell snapshots: 26 slots, the state shown at
// UndoIndex(), older states below it, states Redo can bring back above it.
// Each snapshot shares the tiles that did not change with the one recorded
// before it, so the history's memory follows what was painted, not the number
// of states times the cell size. An emptied slot gives its memory back.
class TUndoHistory {
public:
    static constexpr int TopIndex = 25;
    static constexpr int SlotCount = TopIndex + 1;

    TUndoHistory() = default;
    TUndoHistory(const TUndoHistory&) = delete;
    TUndoHistory& operator=(const TUndoHistory&) = delete;

    void InitUndoHistory();
    // A new history whose only state is a copy of the bitmap.
    void ResetUndo(const TBitmap32& bitmap);
    // Records a copy of the bitmap as the newest state; a full history drops
    // its oldest state. The copy is made before the history changes, so a
    // failure to make it leaves the history as it was.
    void PushUndo(const TBitmap32& bitmap);
    // Both return whether the cell was set from a snapshot.
    bool Undo(TBitmap32& cell);
    bool Redo(TBitmap32& cell);

    int UndoIndex() const { return undoIndex_; }
    bool SlotHolds(int i) const;
    // The snapshot in slot i; the slot must hold one.
    const TCellSnapshot& Snapshot(int i) const;
    // The picture in slot i, as a bitmap of its own; the slot must hold one.
    TBitmap32 Slot(int i) const;
    // Bytes the held snapshots keep: the pixels of every distinct tile, counted
    // once however many snapshots share it, and each snapshot's tile table.
    std::size_t RetainedBytes() const;

private:
    void EmptyAbove(int i);
    void CheckIndex(int i) const;

    std::array<std::optional<TCellSnapshot>, SlotCount> slots_;
    int undoIndex_ = 0;
};
