/*
 * Tests the line, rectangle, ellipse and gradient tools: the inverted band drawn while dragging,
 * what is committed at release, filled and unfilled shapes, colours with a zero top byte, clicks
 * without movement, end points past the cell's edge and the gradient's normalized rectangle. Most
 * tests use Harness::Drag; the band tests call the harness's engine directly with Press and Move
 * and inspect the cell before any release. Rgb maps are compared row by row, and some checks mask
 * pixels to their low 24 bits so that only the colour counts.
 */
#include "editor/tools/TShapeTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/GradientFX.h"
#include "tests/editor/tools/StrokeTestHelpers.h"

using namespace StrokeTest;

// ---- Line ------------------------------------------------------------------

TEST(TLineTool, Line_LeavesOutItsEndPoint_AndItsBandLeavesNoTrace)
{
    // Only the press point and the release point define the committed line; the middle point (6,5)
    // affects the band alone.
    Harness h(Pattern(12, 6));
    const TBitmap32 before = h.cell;
    // The band passes (6, 5) on the way.
    h.Drag(TToolKind::Line, {{2, 3}, {6, 5}, {10, 3}});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            // Row 3 from x 2 to 9 is the line from (2,3) to (10,3) without its end point.
            if (y == 3 && x >= 2 && x <= 9) {
                // The committed line's pixels equal Red with the top byte cleared.
                ASSERT_EQ(h.cell.Pixel(x, y), Red & 0x00FFFFFFu) << x;
            } else {
                // Everything off the line is compared on its colour bits only, proving the band
                // through (6,5) was fully undone.
                ASSERT_EQ(h.cell.Pixel(x, y) & 0x00FFFFFFu, before.Pixel(x, y) & 0x00FFFFFFu) << x << "," << y;
            }
        }
}

TEST(TLineTool, LineBand_InvertsTheLineSoFar)
{
    Harness h(6, 1);
    h.engine.SelectTool(TToolKind::Line);
    h.engine.Press(Qt::LeftButton, {0, 0});
    h.engine.Move({3, 0});
    // After the move to (3,0) the band covers x 0..2, inverted (shown as '#'), the end column
    // excluded.
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{"###..."}));
    h.engine.Move({2, 0});
    // Moving back to (2,0) restores x = 2, so each move undoes the previous band before drawing
    // the next.
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{"##...."}));
}

// ---- Rectangle and ellipse -------------------------------------------------

TEST(TRectangleTool, CoversTheSameArea_InBothDragDirections)
{
    // A frame over columns 2..5 and rows 2..4: the release corner's column 6 and row 5 are
    // outside.
    const std::vector<std::string> expected = {
        "........",
        "........",
        "..RRRR..",
        "..R..R..",
        "..RRRR..",
        "........",
    };
    // The second drag runs from (6,5) back to (2,2), so both normalize to the same rectangle; the
    // middle points only move the band.
    for (const auto& drag : {std::vector<TPoint>{{2, 2}, {4, 4}, {6, 5}}, std::vector<TPoint>{{6, 5}, {3, 1}, {2, 2}}}) {
        Harness h(8, 6);
        h.Drag(TToolKind::Rectangle, drag);
        EXPECT_EQ(Rgb(h.cell), expected) << "from " << drag.front().x << "," << drag.front().y;
        // The frame replaces the pixels with the opaque primary colour.
        EXPECT_EQ(h.cell.Pixel(2, 2), Red);
    }
}

TEST(TRectangleTool, Filled_TakesTheSecondaryColourWithNoFrame)
{
    Harness h(8, 6);
    // With FillShapes set, the rectangle is painted wholly in the secondary colour and no primary
    // frame is drawn.
    h.engine.FillShapes = true;
    h.Drag(TToolKind::Rectangle, {{2, 2}, {6, 5}});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "........",
                               "........",
                               "..BBBB..",
                               "..BBBB..",
                               "..BBBB..",
                               "........",
                           }));
    EXPECT_EQ(h.cell.Pixel(2, 2), Blue);
}

TEST(TRectangleTool, AlphaZeroColour_UnfilledChangesNothing_FilledWritesTheAlpha)
{
    Harness h(Pattern(8, 6));
    const TBitmap32 before = h.cell;
    // Both colours have a zero top byte.
    h.fg = 0x00FF0000;
    h.bg = 0x0000FF00;
    h.Drag(TToolKind::Rectangle, {{1, 1}, {4, 3}, {6, 5}});
    // The band came and went; the frame in a transparent colour adds nothing.
    EXPECT_TRUE(SameRgb(h.cell, before));
    h.engine.FillShapes = true;
    // A filled rectangle writes the secondary colour word as it is, zero top byte included, over x
    // 1..5, y 1..4.
    h.Drag(TToolKind::Rectangle, {{1, 1}, {6, 5}});
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 6; ++x)
            ASSERT_EQ(h.cell.Pixel(x, y), 0x0000FF00u) << x << "," << y;
}

TEST(TEllipseTool, OutlineInPrimary_InteriorFilledOnlyWhenAsked)
{
    for (const bool fill : {false, true}) {
        Harness h(10, 10);
        h.engine.FillShapes = fill;
        // The ellipse's box is (1,1) to (9,9), so its pixels fall in 1..8.
        h.Drag(TToolKind::Ellipse, {{1, 1}, {9, 9}});
        const auto rows = Rgb(h.cell);
        // Leftmost point mid-way down and topmost point mid-way across carry the outline; (5,5) is
        // the centre.
        EXPECT_EQ(rows[5][1], 'R') << "fill " << fill;
        EXPECT_EQ(rows[1][5], 'R') << "fill " << fill;
        EXPECT_EQ(rows[5][5], fill ? 'B' : '.') << "fill " << fill;
        EXPECT_EQ(rows[1][1], '.') << "fill " << fill;
        // Row 0, row 9 and column 9 lie outside the box and stay white.
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(rows[0][std::size_t(i)], '.');
            EXPECT_EQ(rows[9][std::size_t(i)], '.');
            EXPECT_EQ(rows[std::size_t(i)][9], '.');
        }
    }
}

// ---- Every shape tool ------------------------------------------------------

TEST(TShapeTools, Band_IsARectangleOutlineWhileDragging_ForEveryShapeAndGradient)
{
    using enum TToolKind;
    // Every shape and gradient tool draws the same band, so one expected map serves them all.
    for (const TToolKind tool : {Rectangle, Ellipse, HorizontalGradient, VerticalGradient, DiagonalGradient,
                                 SquareGradient, SunburstGradient}) {
        Harness h(6, 5);
        h.engine.SelectTool(tool);
        h.engine.Press(Qt::LeftButton, {1, 1});
        h.engine.Move({3, 2});
        // The band from (1,1) to (5,4) covers columns 1..4 and rows 1..3; the band of the earlier
        // move to (3,2) is gone.
        h.engine.Move({5, 4});
        EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                                   "......",
                                   ".####.",
                                   ".#..#.",
                                   ".####.",
                                   "......",
                               }))
            << "tool " << int(tool);
    }
}

TEST(TShapeTools, BandErasedAtRelease_LeavesRgbUnchanged)
{
    // The drag ends in the start column, so the committed shape is empty and
    // only the band's coming and going can show.
    using enum TToolKind;
    for (const TToolKind tool : {Rectangle, Ellipse, HorizontalGradient, VerticalGradient, DiagonalGradient,
                                 SquareGradient, SunburstGradient}) {
        Harness h(Pattern(9, 8));
        const TBitmap32 before = h.cell;
        // The last point (2,6) shares the press point's x = 2, so the committed shape has zero
        // width.
        h.Drag(tool, {{2, 2}, {6, 5}, {7, 1}, {8, 8}, {2, 6}});
        EXPECT_TRUE(SameRgb(h.cell, before)) << "tool " << int(tool);
    }
}

TEST(TShapeTools, ClickWithoutMovement_PaintsNothing_ButRecordsOneSnapshot)
{
    using enum TToolKind;
    for (const TToolKind tool : {Line, Rectangle, Ellipse, HorizontalGradient, VerticalGradient, DiagonalGradient,
                                 SquareGradient, SunburstGradient}) {
        for (const bool fill : {false, true}) {
            Harness h(Pattern(8, 8));
            const TBitmap32 before = h.cell;
            h.engine.FillShapes = fill;
            // One point: press and release at (3,3).
            h.Drag(tool, {{3, 3}});
            EXPECT_TRUE(SamePixels(h.cell, before)) << "tool " << int(tool);
            EXPECT_EQ(h.snapshots.size(), 1u) << "tool " << int(tool);
            // The stroke is over once the release is handled.
            EXPECT_FALSE(h.engine.StrokeActive);
        }
    }
}

TEST(TShapeTools, DragEndingOnTheClampedEdge_ReachesTheLastColumnAndRow)
{
    struct Case {
        const char* name;
        TToolKind tool;
        TPoint from;
        TPoint lastPixel;
    };
    const Case cases[] = {
        {"line", TToolKind::Line, {0, 2}, {7, 2}},
        {"rectangle", TToolKind::Rectangle, {1, 1}, {7, 5}},
        {"ellipse", TToolKind::Ellipse, {0, 0}, {7, 3}},
        {"horizontal gradient", TToolKind::HorizontalGradient, {1, 1}, {7, 5}},
        {"vertical gradient", TToolKind::VerticalGradient, {1, 1}, {7, 5}},
    };
    for (const Case& c : cases) {
        Harness h(8, 6);
        // Each drag ends one past the 8 x 6 cell: x = 8 for the line, and (8,6) for the other
        // shapes.
        const TPoint edge = c.tool == TToolKind::Line ? TPoint{8, 2} : TPoint{8, 6};
        h.Drag(c.tool, {c.from, edge});
        // lastPixel is a pixel in the last column or row that the shape must reach; for the
        // ellipse from (0,0) it is (7,3), mid-way down the right side.
        EXPECT_NE(h.cell.Pixel(c.lastPixel.x, c.lastPixel.y), White) << c.name;
    }
}

// ---- Gradients -------------------------------------------------------------

TEST(TGradientTool, Gradient_DrawsTheNormalizedDragRectangle)
{
    // Dragged from bottom right to top left: the primary colour is still on
    // the left.
    Harness h(12, 4);
    // Dragged from (10,3) to (0,0), the rectangle normalizes to {0, 0, 10, 3}.
    h.Drag(TToolKind::HorizontalGradient, {{10, 3}, {0, 0}});
    TBitmap32 expected(12, 4, White);
    // The expected result draws that rectangle directly on a white cell with Red as the first
    // colour and Blue as the second.
    TGradient::DrawGradient(expected, {0, 0, 10, 3}, WinColor(Red), WinColor(Blue), TGradientKind::gkHorizontal);
    EXPECT_TRUE(SamePixels(h.cell, expected));
    EXPECT_EQ(Rgb(h.cell)[0][0], 'R');
}
