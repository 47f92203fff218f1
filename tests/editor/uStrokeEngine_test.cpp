/*
 * Tests the stroke engine through a Harness that owns a cell bitmap, foreground and background
 * colours, a list of recorded snapshots and a counter of view notifications. Each test selects a
 * tool and drives Press, Move and Release with a mouse button and points. It then checks the
 * painted pixels as rows of letters, the DrawColor pair, StrokeActive, the snapshot count and
 * cellChanges. The free helpers CursorIdForTool and NormalizeDragRect are checked against tables.
 */
#include "editor/uStrokeEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/editor/tools/StrokeTestHelpers.h"

using namespace StrokeTest;

// ---- Selection, cursors and the drag rectangle -----------------------------

TEST(StrokeEngineSelection, CursorIdForTool_FollowsTheCursorTable)
{
    // Pairs of tool kind and expected cursor id; any kind not listed here is expected to give 0.
    const std::pair<int, int> expected[] = {{2, 117}, {3, 120}, {5, 113},  {8, 115},  {9, 116},
                                            {11, 119}, {13, 110}, {14, 118}, {16, 112}, {17, 111}};
    // Sweeps all 256 byte values, so kinds outside the listed ten must map to 0 too.
    for (int kind = 0; kind < 256; ++kind) {
        int id = 0;
        for (const auto& [k, cursor] : expected)
            if (k == kind)
                id = cursor;
        // For example, kind 3 expects 120 and kind 4 expects 0.
        EXPECT_EQ(int(CursorIdForTool(TToolKind(kind))), id) << "tool " << kind;
    }
}

TEST(StrokeEngineSelection, SelectGradient_MapsTagsToToolKinds_AndIgnoresOtherTags)
{
    Harness h(4, 4);
    // Gradient tags 0 through 4 select tool kinds 10, 9, 4, 7 and 6 in that order.
    const std::pair<int, int> tags[] = {{0, 10}, {1, 9}, {2, 4}, {3, 7}, {4, 6}};
    for (const auto& [tag, kind] : tags) {
        h.engine.SelectGradient(tag);
        EXPECT_EQ(int(h.engine.ToolKind), kind) << "tag " << tag;
    }
    for (const int tag : {-1, 5, 100}) {
        // Resetting to Pen before each unknown tag proves that SelectGradient leaves ToolKind
        // untouched.
        h.engine.SelectTool(TToolKind::Pen);
        h.engine.SelectGradient(tag);
        EXPECT_EQ(h.engine.ToolKind, TToolKind::Pen) << "tag " << tag;
    }
}

TEST(StrokeEngineSelection, NormalizeDragRect_OrdersAndLimitsToTheCell)
{
    struct Case {
        TRect in;
        TRect out;
    };
    // Rectangles are left, top, right, bottom. In the third case the edges swap to top -1 and
    // bottom 7, then clamp to 0 and 16, giving 0,0,16,7. The last case shows that the width and
    // height themselves are allowed as right and bottom.
    const Case cases[] = {
        {{2, 3, 6, 5}, {2, 3, 6, 5}},
        {{6, 5, 2, 3}, {2, 3, 6, 5}},
        {{-4, 7, 20, -1}, {0, 0, 16, 7}},
        {{3, 3, 3, 3}, {3, 3, 3, 3}},
        {{0, 0, 16, 12}, {0, 0, 16, 12}},
    };
    for (const Case& c : cases) {
        TRect r = c.in;
        NormalizeDragRect(r, 16, 12);
        EXPECT_EQ(r, c.out) << c.in.Left << "," << c.in.Top << "," << c.in.Right << "," << c.in.Bottom;
    }
}

TEST(StrokeEngineSelection, ChangingToolDuringAStroke_KeepsTheStrokeGoing)
{
    Harness h(8, 3);
    h.engine.SelectTool(TToolKind::Line);
    h.engine.Press(Qt::LeftButton, {1, 1});
    // The tool changes after the press, yet the stroke must stay active.
    h.engine.SelectTool(TToolKind::Pen);
    EXPECT_TRUE(h.engine.StrokeActive);
    // The pen goes on from the press point, the surface's current position.
    h.engine.Move({5, 1});
    h.engine.Release(Qt::LeftButton, {5, 1});
    // The pen ran from x 1 to x 5, but only x 1 through 4 are painted, so the end point stays
    // unpainted.
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{"........", ".RRRR...", "........"}));
}

TEST(StrokeEngineSelection, ReleaseWithTheCursorChosenMidStroke_EndsTheStroke)
{
    Harness h(8, 3);
    h.engine.SelectTool(TToolKind::Pen);
    h.engine.Press(Qt::LeftButton, {1, 1});
    // Release ends the stroke and records one snapshot even though the current tool is Cursor.
    h.engine.SelectTool(TToolKind::Cursor);
    h.engine.Release(Qt::LeftButton, {1, 1});
    EXPECT_FALSE(h.engine.StrokeActive);
    EXPECT_EQ(h.snapshots.size(), 1u);
    // Movement without a button held paints nothing afterwards.
    h.engine.SelectTool(TToolKind::Pen);
    h.engine.Move({6, 1});
    // The cell stays all white.
    EXPECT_TRUE(SamePixels(h.cell, TBitmap32(8, 3, White)));
}

TEST(StrokeEngineSteps, EachStepTellsTheViewOnce_HoweverMuchItDraws)
{
    // A rectangle drag erases and redraws its band at every movement, many
    // lines a step; the view hears of each step once.
    Harness h(16, 16);
    h.engine.SelectTool(TToolKind::Rectangle);
    h.engine.Press(Qt::LeftButton, {1, 1});
    // Press counts as one step, each Move adds one and Release adds one, giving 1, 3 and then 4.
    EXPECT_EQ(h.cellChanges, 1);
    h.engine.Move({9, 9});
    h.engine.Move({12, 4});
    EXPECT_EQ(h.cellChanges, 3);
    h.engine.Release(Qt::LeftButton, {12, 4});
    EXPECT_EQ(h.cellChanges, 4);
    // Movement without a stroke draws nothing and says nothing.
    h.engine.Move({3, 3});
    EXPECT_EQ(h.cellChanges, 4);
}

TEST(StrokeEngineSteps, AStepThatFailsHalfwayStillTellsTheView)
{
    Harness h(8, 8);
    // The fourth field throws on every snapshot, so the first snapshot, taken at release, fails.
    // The last field counts view notifications.
    TStrokeEngine engine(TStrokeContext{h.cell, h.fg, h.bg, [](const TBitmap32&) { throw std::runtime_error("full"); },
                                        {}, {}, [] { return std::int64_t(0); }, [&h] { ++h.cellChanges; }});
    engine.SelectTool(TToolKind::Pen);
    engine.Press(Qt::LeftButton, {1, 1});
    engine.Move({5, 1});
    EXPECT_THROW(engine.Release(Qt::LeftButton, {5, 1}), std::runtime_error);
    // Press, move and the failing release are each counted, so the total is 3.
    EXPECT_EQ(h.cellChanges, 3);
    EXPECT_EQ(Rgb(h.cell)[1], ".RRRR...") << "what was drawn stays";
}

// ---- Colours of a stroke ---------------------------------------------------

TEST(StrokeEngineColours, ButtonChoosesDrawColor_AtPressAndRelease)
{
    Harness h(4, 4);
    h.engine.SelectTool(TToolKind::Cursor);
    h.engine.Press(Qt::LeftButton, {0, 0});
    // A left press takes the primary from the foreground (Red) and the secondary from the
    // background (Blue).
    EXPECT_EQ(h.engine.DrawColor.Primary, Red);
    EXPECT_EQ(h.engine.DrawColor.Secondary, Blue);
    h.engine.Release(Qt::RightButton, {0, 0});
    // A right release swaps the pair.
    EXPECT_EQ(h.engine.DrawColor.Primary, Blue);
    EXPECT_EQ(h.engine.DrawColor.Secondary, Red);
    h.fg = Green;
    // With the middle button the new Green foreground is ignored and the previous pair stays.
    h.engine.Press(Qt::MiddleButton, {0, 0});
    h.engine.Release(Qt::MiddleButton, {0, 0});
    EXPECT_EQ(h.engine.DrawColor.Primary, Blue);
    EXPECT_EQ(h.engine.DrawColor.Secondary, Red);
}

TEST(StrokeEngineColours, MiddleButton_PaintsWithTheColoursOfThePreviousStroke)
{
    Harness h(6, 1);
    h.engine.SelectTool(TToolKind::Cursor);
    h.engine.Press(Qt::LeftButton, {0, 0});
    h.engine.Release(Qt::LeftButton, {0, 0});
    h.fg = Green;
    h.Drag(TToolKind::Line, {{0, 0}, {4, 0}}, Qt::MiddleButton);
    // The line uses Red from the earlier left stroke, not the Green foreground, and covers x 0 to
    // 3.
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{"RRRR.."}));
}

TEST(StrokeEngineColours, RightButton_SwapsTheColoursOfEveryShape)
{
    struct Case {
        const char* name;
        TToolKind tool;
        bool fill;
        TPoint probe;
        char expected;
    };
    // The drag runs from (2,2) through (5,4) to (7,7). Outline and start pixels expect B because
    // the right button made Blue primary. Fill interiors and gradient ends expect R, the
    // swapped-in secondary.
    const Case cases[] = {
        {"line", TToolKind::Line, false, {2, 2}, 'B'},
        {"rectangle frame", TToolKind::Rectangle, false, {2, 2}, 'B'},
        {"filled rectangle", TToolKind::Rectangle, true, {3, 3}, 'R'},
        {"ellipse outline", TToolKind::Ellipse, false, {2, 4}, 'B'},
        {"filled ellipse inside", TToolKind::Ellipse, true, {4, 4}, 'R'},
        {"horizontal gradient start", TToolKind::HorizontalGradient, false, {2, 3}, 'B'},
        {"horizontal gradient end", TToolKind::HorizontalGradient, false, {7, 3}, 'R'},
        {"square gradient outer ring", TToolKind::SquareGradient, false, {2, 2}, 'B'},
    };
    for (const Case& c : cases) {
        Harness h(9, 9);
        h.engine.FillShapes = c.fill;
        h.Drag(c.tool, {{2, 2}, {5, 4}, {7, 7}}, Qt::RightButton);
        EXPECT_EQ(Rgb(h.cell)[std::size_t(c.probe.y)][std::size_t(c.probe.x)], c.expected) << c.name;
    }
}

// ---- Painted pixels and snapshots ------------------------------------------

TEST(StrokeEngineShapes, PaintedPixels_HaveAlphaZero)
{
    using enum TToolKind;
    // Each tool is tried both unfilled and filled.
    for (const TToolKind tool : {Pen, Line, Ellipse, MirrorPen, HorizontalGradient, VerticalGradient,
                                 DiagonalGradient, SquareGradient, SunburstGradient}) {
        for (const bool fill : {false, true}) {
            Harness h(12, 12);
            h.engine.FillShapes = fill;
            h.Drag(tool, {{2, 2}, {5, 7}, {9, 10}});
            const int changed = CountChanged(TBitmap32(12, 12, White), h.cell);
            // Requiring at least one changed pixel keeps the alpha check below from passing on an
            // untouched cell.
            EXPECT_GT(changed, 0) << "tool " << int(tool);
            for (std::size_t i = 0; i < h.cell.PixelCount(); ++i) {
                if (h.cell.Bits()[i] != White) {
                    // ASSERT stops this iteration at the first offending pixel instead of
                    // reporting every one.
                    ASSERT_EQ(AlphaComponent(h.cell.Bits()[i]), 0) << "tool " << int(tool) << " pixel " << i;
                }
            }
        }
    }
}

TEST(StrokeEngineShapes, Snapshot_HoldsTheCommittedShapeWithoutTheBand)
{
    Harness h(8, 6);
    // The drag overshoots to (7,5) and (2,2) before ending at (6,5). Only the final frame, (1,1)
    // to (5,4), may remain, so the earlier bands must have been erased.
    h.Drag(TToolKind::Rectangle, {{1, 1}, {7, 5}, {2, 2}, {6, 5}});
    ASSERT_EQ(h.snapshots.size(), 1u);
    EXPECT_TRUE(SamePixels(h.snapshots[0], h.cell));
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "........",
                               ".RRRRR..",
                               ".R...R..",
                               ".R...R..",
                               ".RRRRR..",
                               "........",
                           }));
}

// ---- The empty cell --------------------------------------------------------

TEST(StrokeEngineEmptyCell, EveryTool_IsSafe_AndEveryReleaseRecordsASnapshot)
{
    // Every kind from 0 to 18 is tried with all three buttons, and fill alternates by parity.
    for (int kind = 0; kind <= 18; ++kind) {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            Harness h(0, 0);
            h.engine.FillShapes = kind % 2 == 0;
            h.Drag(TToolKind(kind), {{0, 0}, {0, 0}, {0, 0}}, button);
            // The fill and colour replace painting record one more snapshot
            // at their press.
            const std::size_t expected =
                (TToolKind(kind) == TToolKind::Fill || TToolKind(kind) == TToolKind::ColorReplacePaint) ? 2 : 1;
            EXPECT_EQ(h.snapshots.size(), expected) << "tool " << kind;
            // A zero-sized cell must stay empty after any drag.
            EXPECT_TRUE(h.cell.Empty());
            EXPECT_FALSE(h.engine.StrokeActive) << "tool " << kind;
        }
    }
}
