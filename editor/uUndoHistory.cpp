#include "editor/uUndoHistory.h"

#include <algorithm>
#include <stdexcept>

void TUndoHistory::InitUndoHistory()
{
    for (auto& slot : slots_)
        if (slot)
            slot->holds = false;
    undoIndex_ = 0;
}

void TUndoHistory::ResetUndo(const TBitmap32& bitmap)
{
    undoIndex_ = 0;
    Write(0, bitmap);
    EmptyAbove(0);
}

void TUndoHistory::PushUndo(const TBitmap32& bitmap)
{
    ++undoIndex_;
    if (undoIndex_ > TopIndex) {
        // Slot i takes the state of slot i + 1. Moving the slot objects round
        // gives the same states without copying pixels, and the bitmap that
        // leaves slot 0 is reused for the new snapshot in slot 25.
        std::rotate(slots_.begin(), slots_.begin() + 1, slots_.end());
        undoIndex_ = TopIndex;
    }
    Write(undoIndex_, bitmap);
    EmptyAbove(undoIndex_);
}

bool TUndoHistory::Undo(TBitmap32& cell)
{
    undoIndex_ = std::max(undoIndex_ - 1, 0);
    if (!SlotHolds(undoIndex_))
        return false;
    cell.Assign(slots_[std::size_t(undoIndex_)]->bitmap);
    return true;
}

bool TUndoHistory::Redo(TBitmap32& cell)
{
    undoIndex_ = std::min(undoIndex_ + 1, TopIndex);
    if (!SlotHolds(undoIndex_)) {
        // Nothing to redo: the picture stays and so does the index.
        --undoIndex_;
        return false;
    }
    cell.Assign(slots_[std::size_t(undoIndex_)]->bitmap);
    return true;
}

bool TUndoHistory::SlotHolds(int i) const
{
    CheckIndex(i);
    const auto& slot = slots_[std::size_t(i)];
    return slot && slot->holds;
}

const TBitmap32& TUndoHistory::Slot(int i) const
{
    if (!SlotHolds(i))
        throw std::logic_error("undo slot is empty");
    return slots_[std::size_t(i)]->bitmap;
}

std::size_t TUndoHistory::RetainedBytes() const
{
    std::size_t bytes = 0;
    for (const auto& slot : slots_)
        if (slot)
            bytes += slot->peakPixels * sizeof(TColor32);
    return bytes;
}

void TUndoHistory::Write(int i, const TBitmap32& bitmap)
{
    auto& slot = slots_[std::size_t(i)];
    if (!slot) {
        slot = std::make_unique<TSlot>();
        slot->bitmap = bitmap;
    } else {
        // Marked empty while it is written, so a failed copy never leaves a
        // half-written snapshot to be restored.
        slot->holds = false;
        slot->bitmap.Assign(bitmap);
    }
    slot->peakPixels = std::max(slot->peakPixels, slot->bitmap.PixelCount());
    slot->holds = true;
}

void TUndoHistory::EmptyAbove(int i)
{
    for (int k = i + 1; k < SlotCount; ++k)
        if (slots_[std::size_t(k)])
            slots_[std::size_t(k)]->holds = false;
}

void TUndoHistory::CheckIndex(int i) const
{
    if (i < 0 || i >= SlotCount)
        throw std::out_of_range("undo slot index out of range");
}
