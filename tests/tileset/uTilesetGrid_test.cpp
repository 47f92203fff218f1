#include <gtest/gtest.h>

#include "platform/EError.h"
#include "tileset/uTilesetGrid.h"

namespace {

// A 24-bit picture whose pixel (x, y) has red x and green y.
TBitmap Gradient(int w, int h, int bpp = 24)
{
    TBitmap b(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixelRGB(x, y, Color32(x, y, 100) & 0x00FFFFFFu);
    return b;
}

} // namespace

TEST(CellSearch, BoundaryPointsBelongToTheCellBefore)
{
    struct Case {
        int v;
        std::int64_t expected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{15, 0}, Case{16, 0}, Case{17, 1}, Case{32, 1}, Case{33, 2},
                         Case{-5, 0}})
        EXPECT_EQ(CellIndexAt(c.v, 30, 16), c.expected) << c.v;
}

TEST(CellSearch, PointsBeyondTheSearchedRangeAndNegativePitchesGiveZero)
{
    EXPECT_EQ(CellIndexAt(1000, 2, 16), 0) << "k runs only up to count x pitch";
    EXPECT_EQ(CellIndexAt(40, 2, 16), 2);
    EXPECT_EQ(CellIndexAt(40, 5, -4), 0);
}

TEST(CellSearch, ZeroPitchFailsWithDivisionByZero)
{
    try {
        CellAtPoint(5, 5, 10, 10, 16, 0);
        FAIL();
    } catch (const ETessarel& e) {
        EXPECT_STREQ(e.what(), "Division by zero");
    }
    EXPECT_THROW(CellAtPoint(0, 5, 10, 10, 0, 16), ETessarel);
}

TEST(CellRectangle, SkipIsSubtractedFromTheOriginAndCellSizeAdded)
{
    TTilesetGeometry g;
    g.Skip = 2;
    EXPECT_EQ(CellRectAt({0, 0}, g), (TRect{-2, -2, 16, 16}));
    EXPECT_EQ(CellRectAt({3, 1}, g), (TRect{52, 16, 70, 34}));
}

TEST(Cutter, CellWidthSetsColumnsOnlyWhenAtLeastOneColumnFits)
{
    TPicClip pc;
    pc.SetPicture(TBitmap(170, 40, 24));
    pc.SetCellWidth(16);
    pc.SetCellHeight(16);
    EXPECT_EQ(pc.Cols(), 10);
    EXPECT_EQ(pc.Rows(), 2);
    EXPECT_EQ(pc.CellWidth(), 17) << "cells grow past the pitch when the width is not a multiple";
    pc.SetCellWidth(0);
    pc.SetCellWidth(-3);
    pc.SetCellWidth(171);
    EXPECT_EQ(pc.Cols(), 10);
}

TEST(Cutter, ColumnBeyondTheLastSpillsIntoTheNextRowAndPastTheEndFails)
{
    TPicClip pc;
    TTilesetGeometry g;
    const TBitmap picture = Gradient(170, 32);
    const TCellPos cell = LocateCell(pc, picture, g, 165, 5);
    EXPECT_EQ(cell.Col, 10);
    const TBitmap32 spilled = CutCell(pc, cell);
    EXPECT_EQ(spilled.Width(), 17);
    EXPECT_EQ(spilled.Pixel(0, 0), Color32(0, 16, 100)) << "first cell of the next row, opaque";

    const TCellPos last = LocateCell(pc, picture, g, 165, 20);
    try {
        CutCell(pc, last);
        FAIL();
    } catch (const ETessarel& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (20)");
    }
}

TEST(ReplaceCell, UneditedCellWritesBackTheSameColours)
{
    for (const int bpp : {24, 32}) {
        TBitmap picture = Gradient(64, 32, bpp);
        const TBitmap before = picture;
        TPicClip pc;
        TTilesetGeometry g;
        const TCellPos cell = LocateCell(pc, picture, g, 40, 20);
        WriteCellBack(picture, CutCell(pc, cell), g, CellRectAt(cell, g));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(picture.PixelRGB(x, y), before.PixelRGB(x, y)) << x << "," << y;
        FitCutter(pc, picture, g);
        EXPECT_EQ(pc.Cols(), 4);
        EXPECT_EQ(pc.Rows(), 2);
    }
}

TEST(ReplaceCell, EmptyCellWritesAWhiteBlockAndSkipShiftsItOutOfThePicture)
{
    TBitmap picture(40, 40, 24);
    TTilesetGeometry g;
    WriteCellBack(picture, TBitmap32(), g, {0, 0, 16, 16});
    EXPECT_EQ(picture.PixelRGB(15, 15), 0x00FFFFFFu);
    EXPECT_EQ(picture.PixelRGB(16, 15), 0u);

    TBitmap shifted(40, 40, 24);
    TBitmap32 cell(16, 16, 0xFF0000FFu);
    g.Skip = 2;
    WriteCellBack(shifted, cell, g, CellRectAt({0, 0}, g));
    EXPECT_EQ(shifted.PixelRGB(0, 0), 0x000000FFu);
    EXPECT_EQ(shifted.PixelRGB(13, 13), 0x000000FFu);
    EXPECT_EQ(shifted.PixelRGB(14, 14), 0u) << "the first two rows and columns fell outside";

    g.CellWidth = 0;
    TBitmap untouched(8, 8, 24);
    WriteCellBack(untouched, cell, g, {0, 0, 16, 16});
    EXPECT_EQ(untouched.PixelRGB(0, 0), 0u);
}

TEST(GridLines, CountsLinesPerRowAndColumn)
{
    EXPECT_EQ(GridLinesAt(0, -1, 16), 0) << "Rows = -1 draws no line";
    EXPECT_EQ(GridLinesAt(0, 0, 16), 1) << "Rows = 0 draws the line at 0";
    EXPECT_EQ(GridLinesAt(16, 0, 16), 0);
    EXPECT_EQ(GridLinesAt(160, 16, 16), 1);
    EXPECT_EQ(GridLinesAt(272, 16, 16), 0);
    EXPECT_EQ(GridLinesAt(0, 30, 0), 31) << "a pitch of 0 stacks every line on 0";
    EXPECT_EQ(GridLinesAt(0, 5, -4), 1);
    EXPECT_EQ(GridLinesAt(4, 5, -4), 0);
}

TEST(GridLines, LinesInvertAndCrossingsShowThePicturesOwnColour)
{
    TBitmap magenta(40, 40, 32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            magenta.SetPixelRGB(x, y, 0x00FF00FFu);
    TTilesetGeometry g; // 16 x 16, 30 columns, 16 rows
    const TBitmap32 shown = RenderGrid(magenta, g);
    EXPECT_EQ(shown.Pixel(0, 0), 0xFFFF00FFu) << "crossing inverted twice";
    EXPECT_EQ(shown.Pixel(16, 32), 0xFFFF00FFu);
    EXPECT_EQ(shown.Pixel(5, 0), 0xFF00FF00u) << "horizontal line";
    EXPECT_EQ(shown.Pixel(32, 7), 0xFF00FF00u) << "vertical line";
    EXPECT_EQ(shown.Pixel(5, 5), 0xFFFF00FFu);
    EXPECT_EQ(magenta.PixelRGB(0, 5), 0x00FF00FFu) << "the picture itself is never changed";

    g.Cols = 0;
    g.Rows = -1;
    const TBitmap32 sparse = RenderGrid(magenta, g);
    EXPECT_EQ(sparse.Pixel(0, 5), 0xFF00FF00u);
    EXPECT_EQ(sparse.Pixel(16, 5), 0xFFFF00FFu);
    EXPECT_EQ(sparse.Pixel(5, 0), 0xFFFF00FFu);
}

TEST(GridLines, RenderingAnAreaMatchesTheWholePicture)
{
    const TBitmap picture = Gradient(50, 30);
    TTilesetGeometry g;
    g.CellWidth = 7;
    g.Skip = 1;
    const TBitmap32 whole = RenderGrid(picture, g);
    TBitmap32 part(10, 6);
    RenderGridArea(picture, g, {40, 20, 50, 26}, part.Bits(), 10);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(part.Pixel(x, y), whole.Pixel(40 + x, 20 + y));
}
