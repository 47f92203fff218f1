#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "tests/platform/FileTestHelpers.h"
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
    EXPECT_EQ(CutterCellRect(pc, 0).Width(), 17) << "cells grow past the pitch when the width is not a multiple";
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
    const TBitmap32 spilled = CutCell(pc, cell, g);
    EXPECT_EQ(spilled.Width(), 17);
    EXPECT_EQ(spilled.Pixel(0, 0), Color32(0, 16, 100)) << "first cell of the next row, opaque";

    const TCellPos last = LocateCell(pc, picture, g, 165, 20);
    try {
        CutCell(pc, last, g);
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
        WriteCellBack(picture, CutCell(pc, cell, g), g, CellRectAt(cell, g));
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

    // The cell rectangle of a packed grid may begin outside the picture.
    TBitmap shifted(40, 40, 24);
    TBitmap32 cell(16, 16, 0xFF0000FFu);
    WriteCellBack(shifted, cell, g, {-2, -2, 16, 16});
    EXPECT_EQ(shifted.PixelRGB(0, 0), 0x000000FFu);
    EXPECT_EQ(shifted.PixelRGB(13, 13), 0x000000FFu);
    EXPECT_EQ(shifted.PixelRGB(14, 14), 0u) << "the first two rows and columns fell outside";

    g.CellWidth = 0;
    TBitmap untouched(8, 8, 24);
    WriteCellBack(untouched, cell, g, {0, 0, 16, 16});
    EXPECT_EQ(untouched.PixelRGB(0, 0), 0u);
}

// ---- Opacity through the cut and Replace Cell ---------------------------------

namespace {

// A see-through level for every pixel, all below 255.
std::uint8_t SeeThrough(int x, int y)
{
    return std::uint8_t((x * 5 + y * 11) % 250);
}

// The gradient as a picture with alpha: opaque, except the rectangle, which
// is see-through.
TBitmap GradientWithAlpha(int w, int h, const TRect& seeThrough)
{
    TBitmap b = Gradient(w, h, 24);
    b.EnableAlpha();
    for (int y = seeThrough.Top; y < seeThrough.Bottom; ++y)
        for (int x = seeThrough.Left; x < seeThrough.Right; ++x)
            b.SetOpacity(x, y, SeeThrough(x, y));
    return b;
}

struct CutCase {
    const char* name;
    bool alpha;
    TRect seeThrough; // in a 64 x 32 picture
    TPoint press;
    bool plane;
};

class CutCellOpacity : public ::testing::TestWithParam<CutCase> {};

} // namespace

TEST_P(CutCellOpacity, TakesThePicturesOpacity_APlaneOnlyForTransparency)
{
    const CutCase& c = GetParam();
    const TBitmap picture = c.alpha ? GradientWithAlpha(64, 32, c.seeThrough) : Gradient(64, 32);
    TPicClip pc;
    const TTilesetGeometry g;
    const TCellPos pos = LocateCell(pc, picture, g, c.press.x, c.press.y);
    const TBitmap32 cell = CutCell(pc, pos, g);
    const TRect r = CutterCellRect(pc, pos.Col + pos.Row * pc.Cols());
    EXPECT_EQ(cell.HasOpacity(), c.plane);
    for (int y = 0; y < cell.Height(); ++y)
        for (int x = 0; x < cell.Width(); ++x) {
            EXPECT_EQ(cell.Opacity(x, y), picture.Opacity(r.Left + x, r.Top + y)) << x << "," << y;
            EXPECT_EQ(cell.Pixel(x, y), 0xFF000000u | picture.PixelRGB(r.Left + x, r.Top + y)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    ReplaceCell, CutCellOpacity,
    ::testing::Values(CutCase{"SeeThroughCell", true, {16, 0, 32, 16}, {20, 5}, true},
                      CutCase{"OnePixelSeeThrough", true, {47, 31, 48, 32}, {40, 20}, true},
                      CutCase{"OpaqueCellOfAPictureWithAlpha", true, {16, 0, 32, 16}, {40, 20}, false},
                      CutCase{"PictureWithoutAlpha", false, {}, {20, 5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceCell, ErasedPixels_GoBackAsTransparent_TheirColoursKept)
{
    TBitmap picture = GradientWithAlpha(64, 32, {0, 16, 64, 32});
    const TBitmap before = picture;
    TPicClip pc;
    const TTilesetGeometry g;
    const TCellPos pos = LocateCell(pc, picture, g, 40, 20);
    TBitmap32 cell = CutCell(pc, pos, g);
    ASSERT_TRUE(cell.HasOpacity());
    cell.SetOpacity(3, 4, 0);
    cell.SetOpacity(15, 15, 0);
    cell.SetOpacity(6, 6, 255);
    WriteCellBack(picture, cell, g, CellRectAt(pos, g));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(picture.PixelRGB(x, y), before.PixelRGB(x, y)) << x << "," << y;
            const bool inCell = x >= 32 && x < 48 && y >= 16;
            const std::uint8_t expected = inCell ? cell.Opacity(x - 32, y - 16) : before.Opacity(x, y);
            EXPECT_EQ(picture.Opacity(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(picture.Opacity(35, 20), 0);
    EXPECT_EQ(picture.Opacity(38, 22), 255);
}

TEST(ReplaceCell, TransparentCell_GivesAnOpaquePictureAlpha_OtherPixelsOpaque)
{
    for (const int bpp : {8, 24, 32}) {
        SCOPED_TRACE(bpp);
        TBitmap picture = Gradient(64, 32, bpp);
        const TBitmap before = picture;
        ASSERT_FALSE(picture.HasAlpha());
        const TTilesetGeometry g;
        const TRect at{16, -2, 32, 14}; // the top two rows fall outside
        TBitmap32 cell(16, 16, 0xFF123456u);
        for (int x = 0; x < 16; ++x)
            cell.SetOpacity(x, 5, std::uint8_t(x * 9));
        WriteCellBack(picture, cell, g, at);
        ASSERT_TRUE(picture.HasAlpha());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inBlock = x >= at.Left && x < at.Left + 16 && y >= at.Top && y < at.Top + 16;
                EXPECT_EQ(picture.Opacity(x, y), inBlock ? cell.Opacity(x - at.Left, y - at.Top) : 255)
                    << x << "," << y;
                if (!inBlock) {
                    ASSERT_EQ(picture.PixelRGB(x, y), before.PixelRGB(x, y)) << x << "," << y;
                }
            }
    }
}

TEST(ReplaceCell, CellWithoutTransparency_LeavesAPictureWithoutAlpha_AndMakesOneWithAlphaOpaque)
{
    TBitmap opaque = Gradient(32, 16);
    TBitmap32 repainted(16, 16, 0xFF0000FFu);
    repainted.SetOpacity(2, 2, 0);
    repainted.SetOpacity(2, 2, 255);
    const TTilesetGeometry g;
    WriteCellBack(opaque, repainted, g, {0, 0, 16, 16});
    EXPECT_FALSE(opaque.HasAlpha()) << "a plane of opaque pixels asks for no alpha";

    for (const TBitmap32& cell : {TBitmap32(16, 16, 0xFF0000FFu), repainted}) {
        TBitmap withAlpha = GradientWithAlpha(32, 16, {0, 0, 32, 16});
        WriteCellBack(withAlpha, cell, g, {0, 0, 16, 16});
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                EXPECT_EQ(withAlpha.Opacity(x, y), x < 16 ? 255 : SeeThrough(x, y)) << x << "," << y;
    }
}

TEST(ReplaceCell, OpacityIsStretchedByTheColoursRule_RepeatedOrMergedByAnd)
{
    struct Case {
        int cellWidth;
        std::vector<std::uint8_t> levels; // one row
        int width;
        std::vector<std::uint8_t> written;
    };
    const Case cases[] = {
        {2, {0, 200}, 4, {0, 0, 200, 200}},
        {2, {0x0F, 0xFC}, 1, {0x0C}},
        {4, {0x81, 0x83, 0xF0, 0x3C}, 2, {0x81, 0x30}},
        {3, {7, 77, 177}, 3, {7, 77, 177}},
    };
    for (const Case& c : cases) {
        TBitmap32 cell(c.cellWidth, 1, 0xFF00FF00u);
        for (int x = 0; x < c.cellWidth; ++x)
            cell.SetOpacity(x, 0, c.levels[std::size_t(x)]);
        TBitmap picture(8, 1, 24);
        TTilesetGeometry g;
        g.CellWidth = c.width;
        g.CellHeight = 1;
        WriteCellBack(picture, cell, g, {0, 0, c.width, 1});
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(picture.Opacity(x, 0), x < c.width ? c.written[std::size_t(x)] : 255)
                << c.cellWidth << " to " << c.width << " at " << x;
    }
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

// Enlarged, each picture pixel is a block and the lines stay one screen
// pixel on the last row or column of the pixels they pass over, where a click
// changes cells (a click on the line's own pixel belongs to the cell before);
// any part renders as the same part of the whole.
TEST(GridLines, ZoomedRenderingEnlargesPixelsAndKeepsLinesOneScreenPixelWide)
{
    const TBitmap picture = Gradient(20, 12);
    TTilesetGeometry g;
    g.CellWidth = 6;
    g.CellHeight = 5;
    g.Cols = 3;
    g.Rows = 2;
    const TBitmap32 plain = RenderGrid(picture, g);
    for (const int zoom : {1, 2, 3, 8}) {
        SCOPED_TRACE(zoom);
        const int w = 20 * zoom, h = 12 * zoom;
        TBitmap32 shown(w, h);
        RenderZoomedGridArea(picture, g, zoom, {0, 0, w, h}, shown.Bits(), w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int px = x / zoom, py = y / zoom;
                const bool vertical = x % zoom == zoom - 1 && GridLinesAt(px, g.Cols, g.PitchX()) == 1;
                const bool horizontal = y % zoom == zoom - 1 && GridLinesAt(py, g.Rows, g.PitchY()) == 1;
                const TColor32 colour = 0xFF000000u | picture.PixelRGB(px, py);
                ASSERT_EQ(shown.Pixel(x, y), vertical != horizontal ? InvertRGB(colour) : colour)
                    << "screen pixel " << x << ", " << y;
            }
        if (zoom == 1) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(shown.Pixel(x, y), plain.Pixel(x, y)) << "zoom 1 is the plain rendering";
        }
        // A part that starts and ends inside pixels, reaching past the picture.
        const TRect part{2 * zoom - 1, zoom + 1, w + 5, h - 1};
        TBitmap32 piece(part.Width(), part.Height());
        piece.Clear(0x12345678u);
        RenderZoomedGridArea(picture, g, zoom, part, piece.Bits(), part.Width());
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x)
                ASSERT_EQ(piece.Pixel(x, y), part.Left + x < w ? shown.Pixel(part.Left + x, part.Top + y) : 0x12345678u)
                    << "part pixel " << x << ", " << y << " (beyond the picture: untouched)";
    }
}

TEST(CellSearch, LargeCountsAndPitchesDoNotOverflow)
{
    const struct {
        std::int64_t v, count, pitch, expected;
    } cases[] = {
        {100, INT64_MAX / 2, 16, 6},             // count x pitch is past 64 bits
        {INT_MAX, INT_MAX, 1, INT_MAX - 1},      // the farthest point of the widest search
        {INT_MAX, 1, std::int64_t(UINT32_MAX) - 1, 0}, // the largest pitch two grid numbers make
        {INT_MAX, INT64_MAX, 3, (INT_MAX - 1) / 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellIndexAt(c.v, c.count, c.pitch), c.expected) << c.v << " " << c.count << " " << c.pitch;
}

// Grid numbers from a file are taken as they are. The rectangle is formed
// exactly in 64 bits; a side beyond the limit lies outside every picture and
// is held there, so nothing a rectangle draws changes and its width fits an
// int.
TEST(CellRectangle, ExtremeGridNumbers_AreFormedExactlyAndHeldOutsideEveryPicture)
{
    constexpr int L = int(CoordinateLimit);
    const struct {
        const char* name;
        TTilesetGeometry g;
        TCellPos cell;
        TRect expected;
    } cases[] = {
        {"smallest skip: 2^31 right of and below the origin", {16, 16, 16, INT32_MIN, 30, 16}, {0, 0}, {L, L, 16, 16}},
        {"largest cell size, past the first cell", {1, 1, INT32_MAX, 0, 4, 1}, {1, 0}, {1, 0, L, L}},
        {"smallest cell size", {1, 1, INT32_MIN, 0, 4, 1}, {2, 0}, {2, 0, -L, -L}},
        {"largest skip", {16, 16, 16, INT32_MAX, 30, 16}, {0, 0}, {-L, -L, 16, 16}},
        {"largest pitch, second cell", {INT32_MAX, INT32_MAX, 16, INT32_MAX, 1, 1}, {1, 1}, {L, L, L, L}},
        {"a negative skip the grid allows", {16, 16, 16, -3, 30, 16}, {1, 2}, {16, 29, 29, 42}},
        {"a column past Cols", {16, 16, 16, 0, 2, 2}, {5, 0}, {80, 0, 96, 16}},
    };
    for (const auto& c : cases) {
        const TRect r = CellRectAt(c.cell, c.g);
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_EQ(std::int64_t(r.Width()), std::int64_t(r.Right) - r.Left) << c.name;
    }
}

TEST(Cutter, CellRectanglesDivideThePictureEquallyRowByRow)
{
    TPicClip pc;
    FitCutter(pc, TBitmap(170, 40, 24), TTilesetGeometry{}); // 10 columns of 17, 2 rows of 20
    const struct {
        std::int64_t index;
        TRect expected;
    } cases[] = {{0, {0, 0, 17, 20}}, {9, {153, 0, 170, 20}}, {10, {0, 20, 17, 40}}, {19, {153, 20, 170, 40}}};
    for (const auto& c : cases)
        EXPECT_EQ(CutterCellRect(pc, c.index), c.expected) << c.index;
    for (const std::int64_t index : {std::int64_t(-1), std::int64_t(20), INT64_MAX})
        EXPECT_EQ(filetest::MessageOf([&] { (void)CutterCellRect(pc, index); }),
                  "List index out of bounds (" + std::to_string(index) + ")");

    // A pitch no picture can hold a column of keeps the counts, also where
    // the pitch does not fit an int.
    TPicClip kept;
    FitCutter(kept, TBitmap(4, 1, 24), {INT32_MAX, INT32_MAX, 16, INT32_MAX, 1, 1});
    EXPECT_EQ(kept.Cols(), 30);
    EXPECT_EQ(kept.Rows(), 16);
}

TEST(SheetCellRectangle, CellsStandAPitchApartWithoutTheirGap_ExactlyForAnyGridNumbers)
{
    const std::int64_t maxPitch = std::int64_t(INT32_MAX) * 2;
    const struct {
        const char* name;
        TTilesetGeometry g;
        std::int64_t col, row;
        TGridRect expected;
    } cases[] = {
        {"a gap of 1", {3, 2, 9, 1, 1, 1}, 2, 1, {8, 3, 11, 5}},
        {"an overlap of 1", {3, 2, 9, -1, 1, 1}, 2, 0, {4, 0, 7, 2}},
        {"a negative size has no pixels", {-3, 2, 9, 5, 1, 1}, 1, 1, {2, 7, 2, 9}},
        {"the farthest cell of the largest pitch",
         {INT32_MAX, INT32_MAX, 9, INT32_MAX, 1, 1},
         INT32_MAX,
         1,
         {INT32_MAX * maxPitch, maxPitch, INT32_MAX * maxPitch + INT32_MAX, maxPitch + INT32_MAX}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetCellRect(c.g, c.col, c.row), c.expected) << c.name;
}

// ---- The margin: the whole grid moved right and down ---------------------------

TEST(Margin, CellsStartAtTheMarginPlusWholePitches)
{
    constexpr int L = int(CoordinateLimit);
    const struct {
        const char* name;
        TTilesetGeometry g; // W, H, cell size, skip, columns, rows, margin
        TCellPos cell;
        TGridRect sheetCell;
        TRect cellRect; // from the origin less the skip to the origin plus the cell size
    } cases[] = {
        {"one pixel of margin and of skip, first cell", {16, 16, 16, 1, 2, 4, 1}, {0, 0}, {1, 1, 17, 17}, {0, 0, 17, 17}},
        {"one pixel of margin and of skip", {16, 16, 16, 1, 2, 4, 1}, {2, 1}, {35, 18, 51, 34}, {34, 17, 51, 34}},
        {"no skip", {8, 4, 8, 0, 2, 3, 3}, {1, 2}, {11, 11, 19, 15}, {11, 11, 19, 19}},
        {"a margin larger than a cell", {4, 4, 4, 2, 2, 4, 10}, {3, 1}, {28, 16, 32, 20}, {26, 14, 32, 20}},
        {"a negative skip", {4, 4, 4, -1, 2, 4, 5}, {2, 2}, {11, 11, 15, 15}, {12, 12, 15, 15}},
        {"the largest margin, held outside every picture",
         {1, 1, 1, 0, 1, 1, INT32_MAX},
         {1, 0},
         {std::int64_t(INT32_MAX) + 1, INT32_MAX, std::int64_t(INT32_MAX) + 2, std::int64_t(INT32_MAX) + 1},
         {L, L, L, L}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SheetCellRect(c.g, c.cell.Col, c.cell.Row), c.sheetCell) << c.name;
        EXPECT_EQ(CellRectAt(c.cell, c.g), c.cellRect) << c.name;
        const TGridPoint origin = CellOrigin(c.cell.Col, c.cell.Row, c.g);
        EXPECT_EQ(origin.X, c.sheetCell.Left) << c.name;
        EXPECT_EQ(origin.Y, c.sheetCell.Top) << c.name;
    }
}

// A click on a sheet with a margin or a skip takes the cell whose pitch holds
// the point, from the margin on: a cell's own pixels belong to it, a point in
// the skip to the cell before it, and a point in the margin to the nearest
// cell (the first before the grid, the last after it).
TEST(Margin, ClicksFindTheCellFromTheMarginOn_AndTheMarginGivesTheNearestCell)
{
    const struct {
        const char* name;
        TTilesetGeometry g;
        int width, height; // of the picture
        int x, y;
        TCellPos expected;
    } cases[] = {
        // 4 x 2 cells of 16 with a pixel of margin around and a pixel between: 69 x 35.
        {"the top-left corner, in the margin", {16, 16, 16, 1, 2, 4, 1}, 69, 35, 0, 0, {0, 0}},
        {"the first cell's first pixel", {16, 16, 16, 1, 2, 4, 1}, 69, 35, 1, 1, {0, 0}},
        {"the first cell's last pixel", {16, 16, 16, 1, 2, 4, 1}, 69, 35, 16, 16, {0, 0}},
        {"the skip after the first cell", {16, 16, 16, 1, 2, 4, 1}, 69, 35, 17, 17, {0, 0}},
        {"the second cell's first pixel", {16, 16, 16, 1, 2, 4, 1}, 69, 35, 18, 18, {1, 1}},
        {"the skip after the last cell", {16, 16, 16, 1, 2, 4, 1}, 69, 35, 68, 34, {3, 1}},
        // 3 x 2 cells of 8 with 2 pixels of margin around and none between: 28 x 20.
        {"the margin before the first column", {8, 8, 8, 0, 2, 3, 2}, 28, 20, 1, 12, {0, 1}},
        {"the first cell's last pixel without skip", {8, 8, 8, 0, 2, 3, 2}, 28, 20, 9, 9, {0, 0}},
        {"the second cell's first pixel without skip", {8, 8, 8, 0, 2, 3, 2}, 28, 20, 10, 10, {1, 1}},
        {"the margin after the last column and row", {8, 8, 8, 0, 2, 3, 2}, 28, 20, 27, 19, {2, 1}},
        // A margin wider than a cell: 2 x 1 cells of 4 after 10 pixels.
        {"deep in a wide margin", {4, 4, 4, 0, 1, 2, 10}, 28, 24, 3, 3, {0, 0}},
        {"the second cell after a wide margin", {4, 4, 4, 0, 1, 2, 10}, 28, 24, 15, 12, {1, 0}},
        // A skip without margin: 2 x 1 cells of 5 with 2 between, and 3 pixels
        // over past the last whole cell, which go to it rather than to the next row.
        {"a skip without margin, in the skip", {5, 5, 5, 2, 1, 2, 0}, 17, 5, 6, 0, {0, 0}},
        {"a skip without margin, past the last whole cell", {5, 5, 5, 2, 1, 2, 0}, 17, 5, 16, 4, {1, 0}},
    };
    for (const auto& c : cases) {
        TPicClip pc;
        const TCellPos cell = LocateCell(pc, Gradient(c.width, c.height), c.g, c.x, c.y);
        EXPECT_EQ(cell.Col, c.expected.Col) << c.name;
        EXPECT_EQ(cell.Row, c.expected.Row) << c.name;
    }
}

// The editor cuts a cell of a sheet with a margin or a skip as its own
// pixels, and counts the whole cells from the margin on, needing no margin
// after the last.
TEST(Margin, TheEditorCutsExactlyTheCellsOwnPixels_AndCountsWholeCells)
{
    const struct {
        const char* name;
        TTilesetGeometry g;
        int width, height; // of the picture
        TCellPos cell;
        int cols, rows; // the cutter's counts
        TRect source;
    } cases[] = {
        {"3 x 3 cells of 8 with 2 pixels around", {8, 8, 8, 0, 1, 1, 2}, 28, 28, {2, 1}, 3, 3, {18, 10, 26, 18}},
        {"spacing and margin of 1", {32, 32, 32, 1, 1, 1, 1}, 265, 199, {2, 1}, 8, 6, {67, 34, 99, 66}},
        {"no margin after the last cell", {14, 14, 14, 0, 1, 1, 6}, 48, 20, {2, 0}, 3, 1, {34, 6, 48, 20}},
        {"no gap after the last cell", {16, 16, 16, 1, 1, 1, 0}, 33, 16, {1, 0}, 2, 1, {17, 0, 33, 16}},
        {"a negative margin: the first cell cut at the edge", {8, 8, 8, 0, 1, 1, -5}, 28, 20, {0, 0}, 4, 3, {0, 0, 3, 3}},
        {"a negative skip: a cell past the last cut at the edge", {4, 4, 4, -1, 1, 1, 1}, 9, 5, {2, 0}, 2, 1, {7, 1, 9, 5}},
    };
    for (const auto& c : cases) {
        TPicClip pc;
        const TBitmap picture = Gradient(c.width, c.height);
        FitCutter(pc, picture, c.g);
        EXPECT_EQ(pc.Cols(), c.cols) << c.name;
        EXPECT_EQ(pc.Rows(), c.rows) << c.name;
        EXPECT_EQ(CellSourceRectAt(pc, c.cell, c.g), c.source) << c.name;
        const TBitmap32 cut = CutCell(pc, c.cell, c.g);
        ASSERT_EQ(cut.Width(), c.source.Width()) << c.name;
        EXPECT_EQ(cut.Pixel(0, 0), 0xFF000000u | picture.PixelRGB(c.source.Left, c.source.Top)) << c.name;
        EXPECT_EQ(SelectedCellRect(picture, c.cell, c.g), c.source) << c.name << ": Replace Cell writes it there";
    }
    // A margin past the picture leaves no cell: the counts are kept and the cut fails.
    TPicClip past;
    const TTilesetGeometry beyond{8, 8, 8, 0, 1, 1, 40};
    FitCutter(past, TBitmap(28, 20, 24), beyond);
    EXPECT_EQ(past.Cols(), 30);
    EXPECT_EQ(filetest::MessageOf([&] { (void)CutCell(past, {0, 0}, beyond); }), "List index out of bounds (0)");
}

TEST(Margin, AnUneditedCellWritesBackTheSameColoursAndTheCountsFollowTheMargin)
{
    const TTilesetGeometry g{8, 8, 8, 0, 1, 1, 2};
    TBitmap picture = Gradient(28, 28);
    const TBitmap before = picture;
    TPicClip pc;
    const TCellPos cell = LocateCell(pc, picture, g, 20, 14);
    ASSERT_EQ(cell.Col, 2);
    ASSERT_EQ(cell.Row, 1);
    const TBitmap32 cut = CutCell(pc, cell, g);
    ASSERT_EQ(cut.Width(), 8);
    EXPECT_EQ(cut.Pixel(0, 0), Color32(18, 10, 100));
    WriteCellBack(picture, cut, g, SelectedCellRect(picture, cell, g));
    EXPECT_TRUE(filetest::SameBytes(picture, before));
}

TEST(Margin, GridLinesStandAtTheMarginPlusWholePitches)
{
    EXPECT_EQ(GridLinesAt(0, 4, 17, 1), 0);
    EXPECT_EQ(GridLinesAt(1, 4, 17, 1), 1);
    EXPECT_EQ(GridLinesAt(18, 4, 17, 1), 1);
    EXPECT_EQ(GridLinesAt(69, 4, 17, 1), 1);
    EXPECT_EQ(GridLinesAt(86, 4, 17, 1), 0) << "past the last column's line";
    EXPECT_EQ(GridLinesAt(-16, 4, 17, 1), 0);
    EXPECT_EQ(GridLineOrigin(TTilesetGeometry{}), 0);
    EXPECT_EQ(GridLineOrigin(TTilesetGeometry{16, 16, 16, 1, 4, 2, 0}), -1);
    EXPECT_EQ(GridLineOrigin(TTilesetGeometry{16, 16, 16, 0, 4, 2, 3}), 2);

    // 3 x 4 cells of 5 x 4 with a skip of 1 and a margin of 2: the lines run
    // through the last pixel before each cell, in the gap, and leave every
    // pixel of the cells as it is.
    const TBitmap picture = Gradient(30, 20);
    const TTilesetGeometry g{5, 4, 5, 1, 3, 4, 2};
    const TBitmap32 shown = RenderGrid(picture, g);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool vertical = x >= 1 && (x - 1) % 6 == 0 && (x - 1) / 6 <= 3;   // 3 columns
            const bool horizontal = y >= 1 && (y - 1) % 5 == 0 && (y - 1) / 5 <= 4; // 4 rows
            const TColor32 colour = 0xFF000000u | picture.PixelRGB(x, y);
            ASSERT_EQ(shown.Pixel(x, y), vertical != horizontal ? InvertRGB(colour) : colour) << x << ", " << y;
        }
    for (const int zoom : {2, 3}) {
        const int w = 30 * zoom, h = 20 * zoom;
        TBitmap32 zoomed(w, h);
        RenderZoomedGridArea(picture, g, zoom, {0, 0, w, h}, zoomed.Bits(), w);
        for (int y = zoom - 1; y < h; y += zoom)
            for (int x = zoom - 1; x < w; x += zoom)
                ASSERT_EQ(zoomed.Pixel(x, y), shown.Pixel(x / zoom, y / zoom)) << zoom << ": " << x << ", " << y;
    }
}

// At any zoom, a click changes cells exactly past a drawn line: the line is on
// the last screen column that still selects the cell before it.
TEST(GridLines, EveryChangeOfTheClickedCellFollowsALine)
{
    const TBitmap picture = Gradient(40, 12);
    const TTilesetGeometry grids[] = {
        {6, 6, 6, 0, 6, 2, 0}, // packed
        {5, 5, 5, 1, 6, 2, 1}, // skip and margin of 1
        {5, 5, 5, 2, 5, 2, 0}, // a skip of 2
        {6, 6, 6, 0, 5, 2, 3}, // a margin without skip
    };
    for (const TTilesetGeometry& g : grids)
        for (const int zoom : {1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << "skip " << g.Skip << ", margin " << g.Margin << ", zoom " << zoom);
            const int w = picture.Width() * zoom;
            // A screen row with no horizontal line: the middle of the first cell.
            const int y = (g.Margin + 2) * zoom;
            std::vector<TColor32> row(static_cast<std::size_t>(w));
            RenderZoomedGridArea(picture, g, zoom, {0, y, w, y + 1}, row.data(), w);
            TPicClip pc;
            const auto cellAt = [&](int screenX) { return LocateCell(pc, picture, g, screenX / zoom, y / zoom).Col; };
            int changes = 0;
            for (int x = 0; x + 1 < w; ++x) {
                if (cellAt(x) == cellAt(x + 1))
                    continue;
                ++changes;
                const TColor32 plain = 0xFF000000u | picture.PixelRGB(x / zoom, y / zoom);
                EXPECT_EQ(row[std::size_t(x)], InvertRGB(plain)) << "a line on screen column " << x;
            }
            EXPECT_GE(changes, 4);
        }
}
