#include "editor/uUndoHistory.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

void TUndoHistory::InitUndoHistory()
{
    for (auto& slot : slots_)
        slot.reset();
    undoIndex_ = 0;
}

void TUndoHistory::ResetUndo(const TBitmap32& bitmap)
{
    TCellSnapshot snapshot(bitmap);
    undoIndex_ = 0;
    slots_[0] = std::move(snapshot);
    EmptyAbove(0);
}

void TUndoHistory::PushUndo(const TBitmap32& bitmap)
{
    // The cell was last set from, or recorded as, the state shown; that is the
    // snapshot most of its tiles still match.
    const auto& shown = slots_[std::size_t(undoIndex_)];
    TCellSnapshot snapshot(bitmap, shown ? &*shown : nullptr);
    ++undoIndex_;
    if (undoIndex_ > TopIndex) {
        // Slot i takes the state of slot i + 1; the oldest state leaves slot 0
        // and the tiles only it held are freed.
        std::rotate(slots_.begin(), slots_.begin() + 1, slots_.end());
        undoIndex_ = TopIndex;
    }
    slots_[std::size_t(undoIndex_)] = std::move(snapshot);
    EmptyAbove(undoIndex_);
}

bool TUndoHistory::Undo(TBitmap32& cell)
{
    undoIndex_ = std::max(undoIndex_ - 1, 0);
    if (!SlotHolds(undoIndex_))
        return false;
    slots_[std::size_t(undoIndex_)]->RestoreTo(cell);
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
    slots_[std::size_t(undoIndex_)]->RestoreTo(cell);
    return true;
}

bool TUndoHistory::SlotHolds(int i) const
{
    CheckIndex(i);
    return slots_[std::size_t(i)].has_value();
}

const TCellSnapshot& TUndoHistory::Snapshot(int i) const
{
    if (!SlotHolds(i))
        throw std::logic_error("undo slot is empty");
    return *slots_[std::size_t(i)];
}

TBitmap32 TUndoHistory::Slot(int i) const
{
    return Snapshot(i).ToBitmap();
}

std::size_t TUndoHistory::RetainedBytes() const
{
    std::unordered_set<const void*> counted;
    std::size_t bytes = 0;
    for (const auto& slot : slots_) {
        if (!slot)
            continue;
        bytes += std::size_t(slot->TileCount()) * TCellSnapshot::TileRefBytes;
        for (int t = 0; t < slot->TileCount(); ++t)
            if (counted.insert(slot->TileIdentity(t)).second)
                bytes += slot->TileBytes(t);
    }
    return bytes;
}

void TUndoHistory::EmptyAbove(int i)
{
    for (int k = i + 1; k < SlotCount; ++k)
        slots_[std::size_t(k)].reset();
}

void TUndoHistory::CheckIndex(int i) const
{
    if (i < 0 || i >= SlotCount)
        throw std::out_of_range("undo slot index out of range");
}
