#pragma once
#include <array>
#include <cstddef>
#include <memory>

#include "platform/TBitmap32.h"

// A fixed history of whole-cell snapshots: 26 slots, the state shown at
// UndoIndex(), older states below it, states Redo can bring back above it.
// Slot bitmaps are created the first time a slot is written and kept for
// every later history, so recording a cell of an unchanged size allocates
// nothing.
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
    // its oldest state.
    void PushUndo(const TBitmap32& bitmap);
    // Both return whether the cell was set from a snapshot.
    bool Undo(TBitmap32& cell);
    bool Redo(TBitmap32& cell);

    int UndoIndex() const { return undoIndex_; }
    bool SlotHolds(int i) const;
    // The snapshot in slot i; the slot must hold one.
    const TBitmap32& Slot(int i) const;
    // Bytes of pixel memory the slot bitmaps keep, emptied slots included.
    std::size_t RetainedBytes() const;

private:
    struct TSlot {
        TBitmap32 bitmap;
        bool holds = false;
        // Bitmaps never give memory back, so the largest picture a slot
        // bitmap has held is what it keeps.
        std::size_t peakPixels = 0;
    };
    void Write(int i, const TBitmap32& bitmap);
    void EmptyAbove(int i);
    void CheckIndex(int i) const;

    std::array<std::unique_ptr<TSlot>, SlotCount> slots_;
    int undoIndex_ = 0;
};
