/*
 * Tests the pen, mirror pen and eraser tools by driving a Harness through drags and checking the
 * cell and the snapshots the harness collected. Each test builds a fresh Harness, calls Drag with
 * a tool kind and a list of points, then compares the cell with Rgb maps, SamePixels or
 * CountChanged. The eraser cases run a pen drag over the same points on a separate harness and use
 * it as the reference for which pixels must lose their opacity. The last test pins the eraser's
 * row in the tool table and checks that its palette place and short-cut are unique.
 */
#include "editor/tools/TPenTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/tools/uToolTable.h"
#include "tests/editor/tools/StrokeTestHelpers.h"

using namespace StrokeTest;

// ---- Pen -------------------------------------------------------------------

TEST(TPenTool, Click_PaintsNothing_ButRecordsASnapshot)
{
    // A single point is a press and release at one place, which paints nothing here.
    Harness h(5, 5);
    h.Drag(TToolKind::Pen, {{2, 2}});
    EXPECT_TRUE(SamePixels(h.cell, TBitmap32(5, 5, White)));
    EXPECT_EQ(h.snapshots.size(), 1u);
}

TEST(TPenTool, Stroke_JoinsSegments_AndLeavesTheLastPointUnpainted)
{
    Harness h(6, 6);
    // Two segments, (1,1) to (4,1) and (4,1) to (4,4): each stops one pixel short of its end, so x
    // 1..3 on row 1 come from the first, y 1..3 in column 4 from the second, and (4,4) stays
    // white.
    h.Drag(TToolKind::Pen, {{1, 1}, {4, 1}, {4, 4}});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "......",
                               ".RRRR.",
                               "....R.",
                               "....R.",
                               "......",
                               "......",
                           }));
    // ASSERT rather than EXPECT so that snapshots[0] is never read from an empty vector.
    ASSERT_EQ(h.snapshots.size(), 1u);
    EXPECT_TRUE(SamePixels(h.snapshots[0], h.cell));
}

// ---- Mirror pen ------------------------------------------------------------

TEST(TMirrorPenTool, StrokeThroughAPoint_IsMirroredThroughItsHalfTurn)
{
    Harness h(16, 16);
    // On a 16 x 16 cell the expected maps put the mirror of (x, y) at (16 - x, 16 - y): pixels
    // (2,4) and (3,4) reappear at (14,12) and (13,12).
    h.Drag(TToolKind::MirrorPen, {{2, 4}, {4, 4}});
    EXPECT_EQ(Rgb(h.cell)[4].substr(0, 6), "..RR..");
    EXPECT_EQ(Rgb(h.cell)[12].substr(10, 6), "...RR.");
    EXPECT_EQ(CountChanged(TBitmap32(16, 16, White), h.cell), 4);
}

TEST(TMirrorPenTool, StrokeAlongColumnZero_HasItsMirrorOutsideTheCell)
{
    Harness h(16, 16);
    // With x = 0 the mirror column is 16 - 0 = 16, one past the cell, so only the four pixels y
    // 2..5 change.
    h.Drag(TToolKind::MirrorPen, {{0, 2}, {0, 6}});
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(Rgb(h.cell)[std::size_t(y)][0], y >= 2 && y < 6 ? 'R' : '.') << y;
    EXPECT_EQ(CountChanged(TBitmap32(16, 16, White), h.cell), 4);
}

TEST(TMirrorPenTool, FirstSegment_StartsAtThePressPoint)
{
    Harness h(10, 10);
    // Two separate drags; the second must start at its own press point (1,5), not join on from
    // (2,1). On a 10 x 10 cell the mirrors are 10 - x, 10 - y, so row 5 also holds the mirrors
    // (9,5) and (8,5).
    h.Drag(TToolKind::MirrorPen, {{1, 1}, {3, 1}});
    h.Drag(TToolKind::MirrorPen, {{1, 5}, {3, 5}});
    // Two segments of two pixels and their mirrors; nothing joins the strokes.
    EXPECT_EQ(CountChanged(TBitmap32(10, 10, White), h.cell), 8);
    EXPECT_EQ(Rgb(h.cell)[5], ".RR.....RR");
}

// ---- Eraser ----------------------------------------------------------------

namespace {

// The name becomes the test's suffix through the instantiation's name generator.
struct EraserCase {
    std::string name;
    std::vector<TPoint> points;
};

class TEraserToolStrokes : public ::testing::TestWithParam<EraserCase> {};

// Opaque, or see-through at levels below 255 that differ from pixel to pixel.
TBitmap32 EraserCell(bool seeThrough)
{
    // Levels run 1..250, never 0 or 255, so an erased pixel (0) can always be told from one left
    // alone; for example (0,0) gets 1 and (1,0) gets 8.
    TBitmap32 b = Pattern(12, 9);
    if (seeThrough)
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                b.SetOpacity(x, y, std::uint8_t(1 + (x * 7 + y * 13) % 250));
    return b;
}

} // namespace

TEST_P(TEraserToolStrokes, ClearsThePixelsThePenWouldPaint_AndLeavesTheirColour)
{
    const std::vector<TPoint>& points = GetParam().points;
    // Reference run: every pixel this pen drag changes is one the eraser must clear with the same
    // points.
    Harness pen(Pattern(12, 9));
    pen.Drag(TToolKind::Pen, points);
    for (const bool seeThrough : {false, true}) {
        SCOPED_TRACE(seeThrough ? "see-through cell" : "opaque cell");
        const TBitmap32 before = EraserCell(seeThrough);
        Harness h(before);
        h.Drag(TToolKind::Eraser, points);
        // The eraser changes opacity only, so the colour words match the starting cell exactly.
        EXPECT_TRUE(SamePixels(h.cell, before)) << "colours, alpha byte included, stay";
        int erased = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) {
                // Erased pixels must read 0; every other pixel keeps its starting level, 255 on
                // the opaque cell.
                const bool penPainted = pen.cell.Pixel(x, y) != before.Pixel(x, y);
                erased += penPainted;
                EXPECT_EQ(h.cell.Opacity(x, y), penPainted ? 0 : before.Opacity(x, y)) << x << "," << y;
            }
        // An opaque cell gets an opacity plane only if something was erased; the Click case erases
        // nothing, matching the pen's empty click.
        EXPECT_EQ(h.cell.HasOpacity(), seeThrough || erased > 0);
        // Only the release records a snapshot, and its opacity must equal the cell's.
        ASSERT_EQ(h.snapshots.size(), 1u) << "one snapshot, at the release";
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                EXPECT_EQ(h.snapshots[0].Opacity(x, y), h.cell.Opacity(x, y));
    }
}

// ToTheClampedEdges uses x = 12 and y = 9, one past the 12 x 9 cell, to check that the stroke
// reaches the last column and row.
INSTANTIATE_TEST_SUITE_P(TEraserTool, TEraserToolStrokes,
                         ::testing::Values(EraserCase{"Click", {{4, 4}}}, EraserCase{"Segment", {{1, 1}, {7, 4}}},
                                           EraserCase{"Corners", {{1, 1}, {10, 1}, {10, 7}, {2, 3}}},
                                           EraserCase{"ToTheClampedEdges", {{0, 8}, {12, 8}, {12, 0}, {0, 9}}},
                                           EraserCase{"RightButton", {{3, 6}, {9, 2}}}),
                         [](const auto& info) { return info.param.name; });

TEST(TEraserTool, PaintingOverErasedPixels_MakesThemOpaqueAgain)
{
    Harness h(8, 4);
    // The end point (8,1) lies one past the 8-wide cell, so every pixel x 0..7 of row 1 is
    // cleared.
    h.Drag(TToolKind::Eraser, {{0, 1}, {8, 1}});
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(h.cell.Opacity(x, 1), 0) << x;
    // The pen paints x 2..4, leaving out its end point 5, and those pixels return to 255 while the
    // rest of row 1 stays at 0.
    h.Drag(TToolKind::Pen, {{2, 1}, {5, 1}});
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(h.cell.Opacity(x, 1), x >= 2 && x < 5 ? 255 : 0) << x;
    EXPECT_EQ(Rgb(h.cell)[1], "..RRR...");
}

TEST(TEraserTool, RowInTheToolTable_HasItsButtonItemShortCutAndIcon)
{
    const TToolRow* row = FindToolRow(TToolKind::Eraser);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(&row->Tool, &ToolForKind(TToolKind::Eraser));
    // The kind's numeric value is pinned, so renumbering the enum fails here.
    EXPECT_EQ(std::uint8_t(TToolKind::Eraser), 18);
    EXPECT_STREQ(row->Button, "btnEraser");
    EXPECT_STREQ(row->Hint, "Eraser Tool");
    EXPECT_EQ(row->Group, TToolMenuGroup::Other);
    EXPECT_STREQ(row->MenuItem, "Eraser1");
    EXPECT_STREQ(row->Caption, "Eraser");
    EXPECT_STREQ(row->ShortCut, "Shift+4");
    EXPECT_STREQ(row->ButtonHandler, "btnEraserClick");
    EXPECT_STREQ(row->MenuHandler, "btnEraserClick");
    EXPECT_STREQ(row->Icon, "eraser");
    EXPECT_EQ(row->ShownAs, TToolKind::Eraser);
    // Its own place on the palette and its own short-cut among the tools.
    for (const TToolRow& other : ToolRows()) {
        if (&other == row)
            continue;
        // Rows whose Button string is empty are not compared for palette page and slot.
        EXPECT_FALSE(*other.Button && other.Page == row->Page && other.Slot == row->Slot) << other.Button;
        EXPECT_STRNE(other.ShortCut, row->ShortCut) << other.MenuItem;
    }
}
