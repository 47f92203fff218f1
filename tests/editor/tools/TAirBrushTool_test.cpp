#include "editor/tools/TAirBrushTool.h"

#include <gtest/gtest.h>

#include "tests/editor/tools/StrokeTestHelpers.h"

using namespace StrokeTest;

TEST(TAirBrushTool, BlackOnWhite_MixesTheDiscHalfway)
{
    Harness h(16, 16);
    h.fg = Black;
    h.engine.SelectTool(TToolKind::Airbrush);
    h.engine.Press(Qt::LeftButton, {8, 8});
    EXPECT_TRUE(h.engine.StrokeActive);
    const TColor32 grey = Color32(128, 128, 128, 0);
    int sprayed = 0;
    for (std::size_t i = 0; i < h.cell.PixelCount(); ++i) {
        ASSERT_TRUE(h.cell.Bits()[i] == White || h.cell.Bits()[i] == grey) << i;
        sprayed += h.cell.Bits()[i] == grey;
    }
    // The disc inscribed in columns and rows 1..15 covers most of the cell.
    EXPECT_GT(sprayed, 150);
    for (const TPoint p : {TPoint{8, 8}, TPoint{1, 8}, TPoint{15, 8}, TPoint{8, 1}, TPoint{8, 15}})
        EXPECT_EQ(h.cell.Pixel(p.x, p.y), grey) << p.x << "," << p.y;
    for (const TPoint p : {TPoint{0, 0}, TPoint{1, 1}, TPoint{15, 15}, TPoint{0, 8}})
        EXPECT_EQ(h.cell.Pixel(p.x, p.y), White) << p.x << "," << p.y;
    h.engine.Release(Qt::LeftButton, {8, 8});
    EXPECT_FALSE(h.engine.StrokeActive);
    EXPECT_EQ(h.snapshots.size(), 1u);
}

TEST(TAirBrushTool, WhiteSpray_ChangesNothing)
{
    Harness h(Pattern(16, 16));
    const TBitmap32 before = h.cell;
    h.fg = White;
    h.now = 5000;
    h.engine.SelectTool(TToolKind::Airbrush);
    h.engine.Press(Qt::LeftButton, {8, 8});
    h.now = 6000;
    h.engine.Move({9, 9});
    h.engine.Release(Qt::LeftButton, {9, 9});
    EXPECT_TRUE(SamePixels(h.cell, before));
}

TEST(TAirBrushTool, TimedSprays_NeedMoreThanTenMilliseconds)
{
    Harness h(16, 16);
    h.fg = Black;
    h.engine.SelectTool(TToolKind::Airbrush);
    auto centre = [&] { return RedComponent(h.cell.Pixel(8, 8)); };
    h.now = 1000;
    h.engine.Press(Qt::LeftButton, {8, 8});
    EXPECT_EQ(centre(), 128);
    // Holding still: no movement, no spray, however long.
    h.now = 3000;
    EXPECT_EQ(centre(), 128);
    // The press spray is not a timed one: the first movement sprays at once.
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 64);
    h.now = 3010;
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 64);
    h.now = 3011;
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 32);
    h.engine.Release(Qt::LeftButton, {8, 8});
    // The time of the last timed spray carries over to the next stroke.
    h.now = 3015;
    h.engine.Press(Qt::LeftButton, {8, 8});
    EXPECT_EQ(centre(), 16);
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 16);
    h.now = 3022;
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 8);
}
