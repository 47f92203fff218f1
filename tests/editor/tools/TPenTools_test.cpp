#include "editor/tools/TPenTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor/tools/StrokeTestHelpers.h"

using namespace StrokeTest;

// ---- Pen -------------------------------------------------------------------

TEST(TPenTool, Click_PaintsNothing_ButRecordsASnapshot)
{
    Harness h(5, 5);
    h.Drag(TToolKind::Pen, {{2, 2}});
    EXPECT_TRUE(SamePixels(h.cell, TBitmap32(5, 5, White)));
    EXPECT_EQ(h.snapshots.size(), 1u);
}

TEST(TPenTool, Stroke_JoinsSegments_AndLeavesTheLastPointUnpainted)
{
    Harness h(6, 6);
    h.Drag(TToolKind::Pen, {{1, 1}, {4, 1}, {4, 4}});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "......",
                               ".RRRR.",
                               "....R.",
                               "....R.",
                               "......",
                               "......",
                           }));
    ASSERT_EQ(h.snapshots.size(), 1u);
    EXPECT_TRUE(SamePixels(h.snapshots[0], h.cell));
}

// ---- Mirror pen ------------------------------------------------------------

TEST(TMirrorPenTool, StrokeThroughAPoint_IsMirroredThroughItsHalfTurn)
{
    Harness h(16, 16);
    h.Drag(TToolKind::MirrorPen, {{2, 4}, {4, 4}});
    EXPECT_EQ(Rgb(h.cell)[4].substr(0, 6), "..RR..");
    EXPECT_EQ(Rgb(h.cell)[12].substr(10, 6), "...RR.");
    EXPECT_EQ(CountChanged(TBitmap32(16, 16, White), h.cell), 4);
}

TEST(TMirrorPenTool, StrokeAlongColumnZero_HasItsMirrorOutsideTheCell)
{
    Harness h(16, 16);
    h.Drag(TToolKind::MirrorPen, {{0, 2}, {0, 6}});
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(Rgb(h.cell)[std::size_t(y)][0], y >= 2 && y < 6 ? 'R' : '.') << y;
    EXPECT_EQ(CountChanged(TBitmap32(16, 16, White), h.cell), 4);
}

TEST(TMirrorPenTool, FirstSegment_StartsAtThePressPoint)
{
    Harness h(10, 10);
    h.Drag(TToolKind::MirrorPen, {{1, 1}, {3, 1}});
    h.Drag(TToolKind::MirrorPen, {{1, 5}, {3, 5}});
    // Two segments of two pixels and their mirrors; nothing joins the strokes.
    EXPECT_EQ(CountChanged(TBitmap32(10, 10, White), h.cell), 8);
    EXPECT_EQ(Rgb(h.cell)[5], ".RR.....RR");
}
