/*
 * Tests TUndoHistory, which keeps a fixed number of cell snapshots in slots and an UndoIndex
 * pointing at the current one. A table of step sequences replays resets, recorded and unrecorded
 * edits, undos and redos on a cell, then checks the picture shown, the index and what the last
 * Undo or Redo returned. Other tests look into the slots directly: sliding once the history is
 * full, emptying slots above a new push, and RetainedBytes, where snapshots share unchanged tiles
 * so a change costs only the tiles it touches plus a tile table. Every test calls InitUndoHistory
 * before anything else.
 */
#include "editor/uUndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// State n of a cell: a small picture whose size and pixels both tell n apart,
// with an alpha byte that is neither 0 nor 255 so all 32 bits are compared.
TBitmap32 State(int n)
{
    // Width cycles 1, 2, 3 with n, so neighbouring states differ in size as well as colour;
    // State(-1) has width 1 + (-1 % 3) = 0, which is how a case builds an empty cell. The low bits
    // of every pixel hold n itself.
    return TBitmap32(1 + n % 3, 2, 0x80000000u | TColor32(n));
}

// Every pixel different from every other, and from the same pixel of another
// seed.
TBitmap32 Pattern(int width, int height, unsigned seed = 1)
{
    TBitmap32 b(width, height);
    // x fills the low 14 bits, y the next 14 and the seed the top 4, so pixels stay distinct in
    // pictures up to 16384 pixels a side; pixel (3, 5) of seed 1 is (1 << 28) | (5 << 14) | 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, (TColor32(seed) << 28) | (TColor32(y) << 14) | TColor32(x));
    return b;
}

std::size_t CellBytes(const TBitmap32& cell)
{
    // Bytes of one full copy of the cell's pixels, what a cell's first snapshot is expected to
    // cost; a 200 × 130 cell gives 26000 pixels.
    return cell.PixelCount() * sizeof(TColor32);
}

std::size_t TableBytes(const TCellSnapshot& snapshot)
{
    // Cost of a snapshot's tile reference table, which the memory checks add once for each held
    // snapshot on top of tile pixels.
    return std::size_t(snapshot.TileCount()) * TCellSnapshot::TileRefBytes;
}

bool SameBitmap(const TBitmap32& a, const TBitmap32& b)
{
    // Compares size and the 32-bit colour of each pixel only; opacity kept in a separate plane
    // needs OpacityOf as well.
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits(), b.Bits() + b.PixelCount());
}

// Unrecorded changes the cell without telling the history; PushAsIs records the cell exactly as it
// already stands.
enum class Op { Reset, Change, Unrecorded, PushAsIs, Undo, Redo };

struct Step {
    Op op;
    // Undo and Redo steps are written as {Op::Undo} and take this default, which they never read.
    int state = 0;
};

// Inclusive on both ends: Changes(1, 30) gives 30 steps, states 1 to 30.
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

// Takes the left side by value and appends to it, so chains of + build the step list left to
// right.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct HistoryCase {
    std::string name;
    std::vector<Step> steps;
    int expectedState; // -1: the cell is empty
    // UndoIndex once every step has run.
    int expectedIndex;
    // What the last Undo or Redo returned, or false when the case has neither.
    bool lastStepChangedCell;
};

class UndoHistoryTable : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(UndoHistoryTable, ShowsExpectedState)
{
    const HistoryCase& c = GetParam();
    TUndoHistory history;
    history.InitUndoHistory();
    TBitmap32 cell;
    // Only Undo and Redo set this, so later resets or pushes leave the result of the last undo or
    // redo in place.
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
    // The failure message reads n back from the low 16 bits of pixel (0, 0), which State sets to n
    // for 0 <= n < 65536, or prints -1 for an empty cell.
    if (c.expectedState < 0)
        EXPECT_TRUE(cell.Empty());
    else
        EXPECT_TRUE(SameBitmap(cell, State(c.expectedState)))
            << "cell shows state " << (cell.Empty() ? -1 : int(cell.Pixel(0, 0) & 0xFFFF));
    EXPECT_EQ(history.UndoIndex(), c.expectedIndex);
    EXPECT_EQ(changed, c.lastStepChangedCell);
}

// Traced with the 26 slots (TopIndex 25) these cases assume: a reset and 30 changes make 31
// states, the oldest five slide out, slots 0 to 25 hold states 5 to 30, and 25 undos reach index 0
// showing state 5. Undos past index 0 keep setting the cell from slot 0 and return true. At
// TopIndex a Redo sets the cell from the top slot and returns true, while below TopIndex with an
// empty slot above it Redo returns false.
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

// The lambda turns each case's name into its test name, so names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(UndoHistory, UndoHistoryTable, ::testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return info.param.name; });

TEST(UndoHistory, ResetUndo_LeavesOnlySlotZero)
{
    TUndoHistory history;
    history.InitUndoHistory();
    history.ResetUndo(State(0));
    for (int n = 1; n <= 4; ++n)
        history.PushUndo(State(n));
    // A reset after four pushes must drop them all, not just move the index, so no later redo can
    // reach them.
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
    // The index stops at TopIndex once the slots are full; later pushes slide the slots down
    // instead of raising it.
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
    // Six pushes reach index 6 and four undos bring it to 2, so the next push lands in slot 3 and
    // slots 4 to 6, still holding states 4 to 6, must be emptied so Redo cannot reach them.
    for (int k = 0; k < 4; ++k)
        history.Undo(cell);
    history.PushUndo(State(20));
    EXPECT_EQ(history.UndoIndex(), 3);
    EXPECT_TRUE(history.SlotHolds(3));
    for (int i = 4; i < TUndoHistory::SlotCount; ++i)
        EXPECT_FALSE(history.SlotHolds(i)) << "slot " << i;
}

TEST(UndoHistory, Slots_ShareEveryTile_WhenTheCellIsUnchanged)
{
    TUndoHistory history;
    history.InitUndoHistory();
    const TBitmap32 cell = Pattern(200, 130);
    history.ResetUndo(cell);
    // A full history that has slid well past its first state.
    for (int n = 0; n < 65; ++n)
        history.PushUndo(cell);

    const TCellSnapshot& oldest = history.Snapshot(0);
    // Every slot must share all its tiles with slot 0 even after the slide, so the pixels are held
    // once and each snapshot adds only its table.
    for (int i = 1; i < TUndoHistory::SlotCount; ++i)
        EXPECT_EQ(history.Snapshot(i).TilesSharedWith(oldest), oldest.TileCount()) << "slot " << i;
    EXPECT_EQ(history.RetainedBytes(), CellBytes(cell) + TUndoHistory::SlotCount * TableBytes(oldest));
}

TEST(UndoHistory, RetainedBytes_CountsHeldSnapshotsOnly_EmptiedSlotsGiveTheirMemoryBack)
{
    TUndoHistory history;
    history.InitUndoHistory();
    EXPECT_EQ(history.RetainedBytes(), 0u);
    // An 8 × 8 and a 4 × 4 cell each fit in one tile, so each snapshot holds one tile of its own
    // size and a one-entry table: 64 + 16 pixels and two references.
    history.ResetUndo(TBitmap32(8, 8, 1));
    history.PushUndo(TBitmap32(4, 4, 2));
    EXPECT_EQ(history.RetainedBytes(), (64u + 16u) * sizeof(TColor32) + 2 * TCellSnapshot::TileRefBytes);
    // A reset releases both earlier snapshots, leaving only the 2 × 2 one.
    history.ResetUndo(TBitmap32(2, 2, 3));
    EXPECT_EQ(history.RetainedBytes(), 4u * sizeof(TColor32) + TCellSnapshot::TileRefBytes);
    history.PushUndo(TBitmap32());
    EXPECT_EQ(history.RetainedBytes(), 4u * sizeof(TColor32) + TCellSnapshot::TileRefBytes)
        << "an empty cell has no tiles";
    // InitUndoHistory releases every held snapshot again.
    history.InitUndoHistory();
    EXPECT_EQ(history.RetainedBytes(), 0u);
}

// One recorded change to a cell that started as a picture with every pixel
// different.
struct SharingCase {
    std::string name;
    int width;
    int height;
    // Left and Top inclusive, Right and Bottom exclusive, as both FillRectS and the overlap test
    // use them; {100, 100, 101, 101} is one pixel.
    TRect area; // filled with another colour
    // Number of tiles the area overlaps, checked against the test's own tile walk before the
    // history is examined.
    int changedTiles;
};

class UndoHistorySharing : public ::testing::TestWithParam<SharingCase> {};

TEST_P(UndoHistorySharing, ChangeCostsTheTilesItTouches_UndoAndRedoRestoreEveryPixel)
{
    const SharingCase& c = GetParam();
    TUndoHistory history;
    history.InitUndoHistory();
    const TBitmap32 taken = Pattern(c.width, c.height);
    TBitmap32 cell = taken;
    history.ResetUndo(cell);
    const std::size_t retainedBefore = history.RetainedBytes();

    cell.FillRectS(c.area.Left, c.area.Top, c.area.Right, c.area.Bottom, 0xFF00FF00u);
    const TBitmap32 changed = cell;
    history.PushUndo(cell);
    // Painting on after the snapshot changes neither state kept.
    cell.Clear(0x01020304u);

    // What the history grew by: a new copy of each tile the change touched
    // (narrower or shorter at the right and bottom edges) and a table for
    // the new snapshot.
    std::size_t touchedBytes = 0;
    int touched = 0;
    const int side = TCellSnapshot::TileSide;
    // Walks tiles from the origin in TileSide steps, clipping right and bottom to the cell, so in
    // a 130 × 70 cell with 64-pixel tiles the corner tile is 2 × 6.
    for (int top = 0; top < c.height; top += side)
        for (int left = 0; left < c.width; left += side) {
            const int right = std::min(left + side, c.width);
            const int bottom = std::min(top + side, c.height);
            // Half-open overlap on both axes: in a 256 × 256 cell the square {127, 63, 129, 65}
            // covers columns 127 to 128 and rows 63 to 64, crossing tile edges at 128 and 64, so
            // four tiles.
            if (left < c.area.Right && c.area.Left < right && top < c.area.Bottom && c.area.Top < bottom) {
                touchedBytes += std::size_t(right - left) * std::size_t(bottom - top) * sizeof(TColor32);
                ++touched;
            }
        }
    // A wrong changedTiles in the table stops the case here rather than showing up in the history
    // checks.
    ASSERT_EQ(touched, c.changedTiles) << "the case itself";
    const TCellSnapshot& newest = history.Snapshot(1);
    // Only the touched tiles may be new; every other tile of the newest snapshot is the one slot 0
    // holds.
    EXPECT_EQ(newest.TilesSharedWith(history.Snapshot(0)), newest.TileCount() - c.changedTiles);
    // For the corner-pixel case the growth is one 2 × 6 tile, 12 pixels of colour, plus the new
    // snapshot's table.
    EXPECT_EQ(history.RetainedBytes() - retainedBefore, touchedBytes + TableBytes(newest));

    EXPECT_TRUE(SameBitmap(history.Slot(0), taken));
    EXPECT_TRUE(SameBitmap(history.Slot(1), changed));
    // ASSERT, since the comparisons after it mean nothing if the cell was not set.
    ASSERT_TRUE(history.Undo(cell));
    EXPECT_TRUE(SameBitmap(cell, taken)) << "every pixel of the cell as taken";
    ASSERT_TRUE(history.Redo(cell));
    EXPECT_TRUE(SameBitmap(cell, changed));
}

const SharingCase kSharingCases[] = {
    {"OnePixelInsideALargeCell", 256, 256, {100, 100, 101, 101}, 1},
    {"OnePixelInTheNarrowShortCorner", 130, 70, {129, 69, 130, 70}, 1},
    {"OnePixelOfASmallCell", 16, 16, {5, 7, 6, 8}, 1},
    {"SquareAcrossFourTiles", 256, 256, {127, 63, 129, 65}, 4},
    {"StrokeAcrossTheWidth", 1000, 300, {0, 150, 1000, 153}, 16},
    {"StrokeAlongATileEdge", 300, 1000, {127, 0, 129, 1000}, 32},
    {"WholeCell", 130, 70, {0, 0, 130, 70}, 6},
};

INSTANTIATE_TEST_SUITE_P(UndoHistory, UndoHistorySharing, ::testing::ValuesIn(kSharingCases),
                         [](const auto& info) { return info.param.name; });

TEST(UndoHistory, SnapshotsOfDifferentSizes_UndoAndRedoRestoreEachExactly)
{
    TUndoHistory history;
    history.InitUndoHistory();
    std::vector<TBitmap32> states;
    // States change size along the way: 130 × 70, 70 × 130 after the turn, empty, 1 × 1, then 130
    // × 70 again with another seed, so neighbouring snapshots have different tile layouts.
    TBitmap32 cell = Pattern(130, 70);
    states.push_back(cell);
    history.ResetUndo(cell);
    // Copies the cell into states before pushing, so states[i] is exactly what the history was
    // given for state i.
    const auto record = [&] {
        states.push_back(cell);
        history.PushUndo(cell);
    };
    cell.Rotate90(); // a quarter turn of a cell that is not square
    record();
    cell.SetPixel(3, 100, 0u);
    record();
    cell = TBitmap32(); // an empty paste
    record();
    cell = Pattern(1, 1, 2);
    record();
    cell = Pattern(130, 70, 3);
    record();
    cell.SetPixel(129, 0, 0u);
    record();

    // Starts at size − 2 because the cell already shows the last recorded state; seven states take
    // six undos and then six redos.
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        ASSERT_TRUE(history.Undo(cell));
        EXPECT_TRUE(SameBitmap(cell, states[std::size_t(i)])) << "undo to state " << i;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.Redo(cell));
        EXPECT_TRUE(SameBitmap(cell, states[i])) << "redo to state " << i;
    }
}

TEST(UndoHistory, SmallStrokesOnALargeCell_CostLittleMoreThanTheCell)
{
    TUndoHistory history;
    history.InitUndoHistory();
    TBitmap32 cell(1024, 1024, 0xFF336699u);
    history.ResetUndo(cell);
    // Strokes 100 pixels long and 3 wide, each inside at most three by two tiles.
    for (int n = 1; n <= 40; ++n) {
        // x stays below 900 and y below 1000, so every stroke ends inside the cell; n = 1 paints x
        // 211 to 310 and y 97 to 99, two tiles across and one down.
        const int x = n * 211 % 900;
        const int y = n * 97 % 1000;
        cell.FillRectS(x, y, x + 100, y + 3, 0xFF000000u | TColor32(n));
        history.PushUndo(cell);
    }
    // Forty strokes overrun the slots; the bound allows each held snapshot six new tiles and a
    // table over one full copy of the cell, and the next check tightens it to under one and a half
    // cells.
    const std::size_t tileBytes = std::size_t(TCellSnapshot::TileSide) * TCellSnapshot::TileSide * sizeof(TColor32);
    const TCellSnapshot& newest = history.Snapshot(TUndoHistory::TopIndex);
    EXPECT_LE(history.RetainedBytes(),
              CellBytes(cell) + TUndoHistory::SlotCount * (6 * tileBytes + TableBytes(newest)));
    EXPECT_LT(history.RetainedBytes(), CellBytes(cell) * 3 / 2);
}

TEST(UndoHistory, Undo_SaysWhetherItSetTheCell_SoTheViewCanFollow)
{
    TUndoHistory history;
    history.InitUndoHistory();
    TBitmap32 cell = State(0);
    history.ResetUndo(cell);
    // Clear changes every pixel, so the cell differs from slot 0 and Undo has to write it back.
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
    // The cell keeps its own picture: a false return from Undo also means the cell was left alone.
    TBitmap32 cell = State(5);
    EXPECT_FALSE(history.Undo(cell));
    EXPECT_TRUE(SameBitmap(cell, State(5)));
}

TEST(UndoHistory, Slot_Throws_ForEmptySlotOrIndexOutsideHistory)
{
    TUndoHistory history;
    history.InitUndoHistory();
    // The (void) casts drop results that only matter for the throw: Slot on an empty slot throws
    // logic_error, SlotHolds outside 0 to SlotCount − 1 throws out_of_range.
    EXPECT_THROW((void)history.Slot(0), std::logic_error);
    EXPECT_THROW((void)history.SlotHolds(-1), std::out_of_range);
    EXPECT_THROW((void)history.SlotHolds(TUndoHistory::SlotCount), std::out_of_range);
}

std::vector<std::uint8_t> OpacityOf(const TBitmap32& b)
{
    // Opacity of every pixel in row-major order, compared alongside SameBitmap because colour
    // alone cannot tell the first three states apart.
    std::vector<std::uint8_t> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(b.Opacity(x, y));
    return out;
}

TEST(UndoHistory, UndoAndRedo_BringBackOpacity_AndAnOpaqueStateHasNoPlane)
{
    // An opaque cell, then a stroke erased across it, then one pixel painted
    // over, then the erased pixels recoloured: opacity alone tells the first
    // three apart, colour the last two.
    std::vector<TBitmap32> states{Pattern(90, 70)};
    // Each state copies the one before and changes it, so consecutive states differ only in row
    // 66.
    states.push_back(states.back());
    for (int x = 0; x < 90; ++x)
        states.back().SetOpacity(x, 66, 0);
    states.push_back(states.back());
    states.back().SetOpacity(65, 66, 255);
    states.push_back(states.back());
    states.back().SetPixel(10, 66, 0x00123456u);

    TUndoHistory history;
    history.InitUndoHistory();
    history.ResetUndo(states[0]);
    for (std::size_t i = 1; i < states.size(); ++i)
        history.PushUndo(states[i]);

    // Starts from the last state, as the cell shows it right after the final push.
    TBitmap32 cell = states.back();
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        ASSERT_TRUE(history.Undo(cell));
        EXPECT_TRUE(SameBitmap(cell, states[std::size_t(i)])) << "state " << i;
        EXPECT_EQ(OpacityOf(cell), OpacityOf(states[std::size_t(i)])) << "state " << i;
    }
    EXPECT_FALSE(cell.HasOpacity()) << "the opaque state restores without a plane";
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.Redo(cell));
        EXPECT_TRUE(SameBitmap(cell, states[i])) << "state " << i;
        EXPECT_EQ(OpacityOf(cell), OpacityOf(states[i])) << "state " << i;
    }
}

TEST(UndoHistory, ErasingOneRow_CostsOnlyTheTilesItCrosses)
{
    TUndoHistory history;
    history.InitUndoHistory();
    // With 64-pixel tiles, 200 × 130 is 4 columns (64, 64, 64, 8) by 3 rows (64, 64, 2), 12 tiles,
    // of which row 5 lies in the top four.
    TBitmap32 cell = Pattern(200, 130);
    history.ResetUndo(cell);
    const std::size_t before = history.RetainedBytes();
    for (int x = 0; x < 200; ++x)
        cell.SetOpacity(x, 5, 0);
    history.PushUndo(cell);
    // Row 5 crosses the four tiles of the top row: each is kept again, with
    // its opacity, the other eight are shared.
    EXPECT_EQ(history.Snapshot(1).TilesSharedWith(history.Snapshot(0)), 8);
    // The top tile row is 200 × 64 pixels; each costs its colour plus one opacity byte.
    const std::size_t topRowPixels = 200 * 64;
    EXPECT_EQ(history.RetainedBytes() - before,
              topRowPixels * sizeof(TColor32) + topRowPixels + TableBytes(history.Snapshot(1)));
}

} // namespace
