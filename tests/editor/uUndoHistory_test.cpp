#include "editor/uUndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// State n of a cell: a small picture whose size and pixels both tell n apart,
// with an alpha byte that is neither 0 nor 255 so all 32 bits are compared.
TBitmap32 State(int n)
{
    return TBitmap32(1 + n % 3, 2, 0x80000000u | TColor32(n));
}

bool SameBitmap(const TBitmap32& a, const TBitmap32& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits(), b.Bits() + b.PixelCount());
}

enum class Op { Reset, Change, Unrecorded, PushAsIs, Undo, Redo };

struct Step {
    Op op;
    int state = 0;
};

std::vector<Step> Changes(int from, int to)
{
    std::vector<Step> steps;
    for (int n = from; n <= to; ++n)
        steps.push_back({Op::Change, n});
    return steps;
}

std::vector<Step> Repeat(Op op, int count)
{
    return std::vector<Step>(std::size_t(count), Step{op});
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct HistoryCase {
    std::string name;
    std::vector<Step> steps;
    int expectedState; // -1: the cell is empty
    int expectedIndex;
    bool lastStepChangedCell;
};

class UndoHistoryTable : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(UndoHistoryTable, ShowsExpectedState)
{
    const HistoryCase& c = GetParam();
    TUndoHistory history;
    history.InitUndoHistory();
    TBitmap32 cell;
    bool changed = false;
    for (const Step& step : c.steps) {
        switch (step.op) {
        case Op::Reset:
            cell = State(step.state);
            history.ResetUndo(cell);
            break;
        case Op::Change:
            cell = State(step.state);
            history.PushUndo(cell);
            break;
        case Op::Unrecorded:
            cell = State(step.state);
            break;
        case Op::PushAsIs:
            history.PushUndo(cell);
            break;
        case Op::Undo:
            changed = history.Undo(cell);
            break;
        case Op::Redo:
            changed = history.Redo(cell);
            break;
        }
    }
    if (c.expectedState < 0)
        EXPECT_TRUE(cell.Empty());
    else
        EXPECT_TRUE(SameBitmap(cell, State(c.expectedState)))
            << "cell shows state " << (cell.Empty() ? -1 : int(cell.Pixel(0, 0) & 0xFFFF));
    EXPECT_EQ(history.UndoIndex(), c.expectedIndex);
    EXPECT_EQ(changed, c.lastStepChangedCell);
}

const HistoryCase kHistoryCases[] = {
    {"TwentyFiveUndoAfterThirtyChanges_ReachesStateAfterFifthChange",
     std::vector<Step>{{Op::Reset, 0}} + Changes(1, 30) + Repeat(Op::Undo, 25), 5, 0, true},
    {"UndoBeyondOldestState_ShowsOldestStateAgain",
     std::vector<Step>{{Op::Reset, 0}} + Changes(1, 30) + Repeat(Op::Undo, 28), 5, 0, true},
    {"TwentyFiveChanges_StillReachTheCellAsTaken",
     std::vector<Step>{{Op::Reset, 0}} + Changes(1, 25) + Repeat(Op::Undo, 25), 0, 0, true},
    {"UndoAtStart_DiscardsUnrecordedChange",
     {{Op::Reset, 0}, {Op::Unrecorded, 7}, {Op::Undo}}, 0, 0, true},
    {"RedoAfterUndo_BringsBackLaterStates",
     std::vector<Step>{{Op::Reset, 0}} + Changes(1, 3) + Repeat(Op::Undo, 3) + Repeat(Op::Redo, 2), 2, 2, true},
    {"RedoAtNewestState_ChangesNothing",
     std::vector<Step>{{Op::Reset, 0}} + Changes(1, 3) + Repeat(Op::Undo, 1) + Repeat(Op::Redo, 3), 3, 3, false},
    {"RedoAfterFullHistory_ReappliesNewestState",
     std::vector<Step>{{Op::Reset, 0}} + Changes(1, 30) + std::vector<Step>{{Op::Unrecorded, 99}, {Op::Redo}}, 30, 25,
     true},
    {"UndoThenChangeThenRedo_DoesNothing",
     {{Op::Reset, 0}, {Op::Change, 1}, {Op::Change, 2}, {Op::Undo}, {Op::Change, 3}, {Op::Redo}}, 3, 2, false},
    {"RedoAfterSelectingAnotherCell_DoesNothing",
     {{Op::Reset, 0}, {Op::Change, 1}, {Op::Change, 2}, {Op::Undo}, {Op::Reset, 10}, {Op::Redo}}, 10, 0, false},
    {"UndoAfterSelectingAnotherCell_ShowsCellAsTaken",
     {{Op::Reset, 0}, {Op::Change, 1}, {Op::Reset, 10}, {Op::Unrecorded, 11}, {Op::Undo}}, 10, 0, true},
    {"UndoAfterFill_ShowsPictureBeforeFill",
     {{Op::Reset, 0}, {Op::Change, 1}, {Op::PushAsIs}, {Op::Change, 2}, {Op::Undo}}, 1, 2, true},
    {"SecondUndoAfterFill_ShowsSamePictureAgain",
     {{Op::Reset, 0}, {Op::Change, 1}, {Op::PushAsIs}, {Op::Change, 2}, {Op::Undo}, {Op::Undo}}, 1, 1, true},
    {"UndoBeforeAnyCell_ChangesNothing", {{Op::Undo}}, -1, 0, false},
    {"RedoBeforeAnyCell_ChangesNothing", {{Op::Redo}}, -1, 0, false},
    {"UndoAfterOneClickInEmptyView_ChangesNothing", {{Op::PushAsIs}, {Op::Undo}}, -1, 0, false},
    {"UndoAfterTwoClicksInEmptyView_RestoresEmptySnapshot", {{Op::PushAsIs}, {Op::PushAsIs}, {Op::Undo}}, -1, 1,
     true},
    {"ResetOfEmptyCell_IsAStateLikeAnyOther", {{Op::Reset, -1}, {Op::Change, 4}, {Op::Undo}}, -1, 0, true},
};

INSTANTIATE_TEST_SUITE_P(UndoHistory, UndoHistoryTable, ::testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return info.param.name; });

TEST(UndoHistory, ResetUndo_LeavesOnlySlotZero)
{
    TUndoHistory history;
    history.InitUndoHistory();
    history.ResetUndo(State(0));
    for (int n = 1; n <= 4; ++n)
        history.PushUndo(State(n));
    history.ResetUndo(State(9));
    EXPECT_EQ(history.UndoIndex(), 0);
    EXPECT_TRUE(SameBitmap(history.Slot(0), State(9)));
    for (int i = 1; i < TUndoHistory::SlotCount; ++i)
        EXPECT_FALSE(history.SlotHolds(i)) << "slot " << i;
}

TEST(UndoHistory, PushUndo_SlidesOnceFull_NewestInTopSlot)
{
    TUndoHistory history;
    history.InitUndoHistory();
    history.ResetUndo(State(0));
    for (int n = 1; n <= 27; ++n)
        history.PushUndo(State(n));
    EXPECT_EQ(history.UndoIndex(), TUndoHistory::TopIndex);
    // Two snapshots past full: states 0 and 1 are gone, slot i holds state i + 2.
    for (int i = 0; i < TUndoHistory::SlotCount; ++i)
        EXPECT_TRUE(SameBitmap(history.Slot(i), State(i + 2))) << "slot " << i;
}

TEST(UndoHistory, PushUndo_EmptiesEverySlotAboveNewState)
{
    TUndoHistory history;
    history.InitUndoHistory();
    history.ResetUndo(State(0));
    for (int n = 1; n <= 6; ++n)
        history.PushUndo(State(n));
    TBitmap32 cell;
    for (int k = 0; k < 4; ++k)
        history.Undo(cell);
    history.PushUndo(State(20));
    EXPECT_EQ(history.UndoIndex(), 3);
    EXPECT_TRUE(history.SlotHolds(3));
    for (int i = 4; i < TUndoHistory::SlotCount; ++i)
        EXPECT_FALSE(history.SlotHolds(i)) << "slot " << i;
}

TEST(UndoHistory, Slots_KeepTheirPixelMemory_WhenSizeIsUnchanged)
{
    TUndoHistory history;
    history.InitUndoHistory();
    const TBitmap32 cell(16, 16, 0xFF123456u);
    history.ResetUndo(cell);
    for (int n = 0; n < 25; ++n)
        history.PushUndo(cell);
    std::set<const TColor32*> before;
    for (int i = 0; i < TUndoHistory::SlotCount; ++i)
        before.insert(history.Slot(i).Bits());
    const std::size_t retained = history.RetainedBytes();

    // Sliding, a new history and a shorter one all reuse the same buffers.
    for (int n = 0; n < 40; ++n)
        history.PushUndo(cell);
    history.ResetUndo(cell);
    for (int n = 0; n < 25; ++n)
        history.PushUndo(cell);
    std::set<const TColor32*> after;
    for (int i = 0; i < TUndoHistory::SlotCount; ++i)
        after.insert(history.Slot(i).Bits());

    EXPECT_EQ(before.size(), std::size_t(TUndoHistory::SlotCount));
    EXPECT_EQ(before, after);
    EXPECT_EQ(retained, std::size_t(TUndoHistory::SlotCount) * 16 * 16 * sizeof(TColor32));
    EXPECT_EQ(history.RetainedBytes(), retained);
}

TEST(UndoHistory, RetainedBytes_CountsEmptiedSlotsAndLargestPicture)
{
    TUndoHistory history;
    history.InitUndoHistory();
    EXPECT_EQ(history.RetainedBytes(), 0u);
    history.ResetUndo(TBitmap32(8, 8));
    history.PushUndo(TBitmap32(4, 4));
    history.ResetUndo(TBitmap32(2, 2));
    // Slot 0 once held 8 x 8; slot 1, now emptied, still keeps 4 x 4.
    EXPECT_EQ(history.RetainedBytes(), (64u + 16u) * sizeof(TColor32));
}

TEST(UndoHistory, Undo_SaysWhetherItSetTheCell_SoTheViewCanFollow)
{
    TUndoHistory history;
    history.InitUndoHistory();
    TBitmap32 cell = State(0);
    history.ResetUndo(cell);
    cell.Clear(0xFF00FF00u);
    history.PushUndo(cell);
    EXPECT_TRUE(history.Undo(cell));
    EXPECT_TRUE(SameBitmap(cell, State(0)));
    EXPECT_TRUE(history.Redo(cell));
    EXPECT_FALSE(history.Redo(cell)) << "nothing above the newest state";
    history.InitUndoHistory();
    EXPECT_FALSE(history.Undo(cell)) << "an empty history sets nothing";
}

TEST(UndoHistory, InitUndoHistory_EmptiesAllSlots)
{
    TUndoHistory history;
    history.InitUndoHistory();
    history.ResetUndo(State(0));
    history.PushUndo(State(1));
    history.InitUndoHistory();
    EXPECT_EQ(history.UndoIndex(), 0);
    for (int i = 0; i < TUndoHistory::SlotCount; ++i)
        EXPECT_FALSE(history.SlotHolds(i));
    TBitmap32 cell = State(5);
    EXPECT_FALSE(history.Undo(cell));
    EXPECT_TRUE(SameBitmap(cell, State(5)));
}

TEST(UndoHistory, Slot_Throws_ForEmptySlotOrIndexOutsideHistory)
{
    TUndoHistory history;
    history.InitUndoHistory();
    EXPECT_THROW((void)history.Slot(0), std::logic_error);
    EXPECT_THROW((void)history.SlotHolds(-1), std::out_of_range);
    EXPECT_THROW((void)history.SlotHolds(TUndoHistory::SlotCount), std::out_of_range);
}

} // namespace
