#include "tileset/uSheetTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/uTilesetGrid.h"

namespace {

using namespace filetest;

// A 32-bit sheet of 4 x 2 cells of 3 x 2 pixels, 1 pixel apart; cell k is
// filled with colour k + 1 and every gap is black.
TBitmap NumberedSheet(const std::vector<int>& colourOfCell = {1, 2, 3, 4, 5, 6, 7, 8})
{
    TBitmap sheet(16, 6, 32);
    for (int k = 0; k < 8; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                sheet.SetPixelRGB((k % 4) * 4 + x, (k / 4) * 3 + y, TColor32(colourOfCell[std::size_t(k)]));
    return sheet;
}

TTilesetGeometry Grid(int w, int h, int skip)
{
    TTilesetGeometry g;
    g.CellWidth = w;
    g.CellHeight = h;
    g.Skip = skip;
    return g;
}

TEST(SheetTools, SheetSize_CountsWholePitches)
{
    const struct {
        int w, h, skip, cols, rows;
    } cases[] = {{3, 2, 1, 4, 2}, {4, 3, 0, 4, 2}, {5, 5, 0, 3, 1}, {16, 16, 0, 1, 0}, {3, 2, -1, 8, 6}};
    for (const auto& c : cases) {
        const TSheetSize size = SheetSize(NumberedSheet(), Grid(c.w, c.h, c.skip));
        EXPECT_EQ(size.Cols, c.cols) << c.w << "," << c.skip;
        EXPECT_EQ(size.Rows, c.rows) << c.h << "," << c.skip;
    }
    // Neither a margin nor a gap need close the sheet: a picture 48 pixels
    // wide holds three tiles of 14 after a margin of 6, and one 33 wide two
    // of 16 a pixel apart, as tilesets made elsewhere have them; only a
    // margin wider than a cell and its gap, which could hold a cell of its
    // own, keeps the cells out of it.
    const struct {
        int side, cell, skip, margin, count;
    } margins[] = {{48, 14, 0, 6, 3}, {20, 14, 0, 6, 1}, {32, 14, 0, 6, 1}, {33, 16, 1, 0, 2}, {25, 3, 1, 5, 4}};
    for (const auto& c : margins) {
        const TTilesetGeometry g{c.cell, c.cell, c.cell, c.skip, 1, 1, c.margin};
        EXPECT_EQ(WholeCellsAcross(g, c.side), c.count) << c.side << " " << c.cell << "+" << c.skip << "@" << c.margin;
        EXPECT_EQ(WholeCellsDown(g, c.side), c.count) << c.side << " " << c.cell << "+" << c.skip << "@" << c.margin;
    }
    EXPECT_EQ(MessageOf([] { (void)SheetSize(NumberedSheet(), Grid(3, 2, -3)); }), "Division by zero");
}

TEST(SheetTools, SheetCell_CopiesTheCellWithoutItsGap_InTheSheetsOwnFormat)
{
    const TBitmap sheet = NumberedSheet();
    const TBitmap cell = SheetCell(sheet, Grid(3, 2, 1), 2, 1);
    ASSERT_EQ(cell.Width(), 3);
    ASSERT_EQ(cell.Height(), 2);
    EXPECT_EQ(cell.BitsPerPixel(), 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(cell.PixelRGB(x, y), 7u);

    // The alpha byte of a 32-bit sheet travels with the pixels.
    TBitmap withAlpha(4, 4, 32);
    withAlpha.ScanLine(2)[4 * 3 + 3] = 0x80;
    EXPECT_EQ(SheetCell(withAlpha, Grid(2, 2, 0), 1, 1).ScanLine(0)[4 * 1 + 3], 0x80);

    // A palette sheet gives palette cells with its colour table.
    TBitmap indexed(8, 2, 4);
    indexed.SetPalette({0x000000, 0xFF0000, 0x00FF00});
    indexed.SetPixelRGB(5, 1, 0x00FF00);
    const TBitmap part = SheetCell(indexed, Grid(4, 2, 0), 1, 0);
    EXPECT_EQ(part.BitsPerPixel(), 4);
    EXPECT_EQ(part.Palette(), indexed.Palette());
    EXPECT_EQ(part.PixelRGB(1, 1), 0x00FF00u);
    EXPECT_EQ(part.PixelRGB(0, 0), 0u);
}

TEST(SheetTools, SheetCell_ReachingPastThePicture_IsCutAtItsEdge)
{
    // With a negative skip the last cell overlaps the edge.
    TBitmap sheet(5, 2, 24);
    for (int x = 0; x < 5; ++x)
        sheet.SetPixelRGB(x, 0, 0x0000FFu);
    const TTilesetGeometry grid = Grid(3, 2, -1); // pitch 2: cells at 0 and 2
    ASSERT_EQ(SheetSize(sheet, grid).Cols, 2);
    const TBitmap cell = SheetCell(sheet, grid, 2, 0); // from x = 4
    EXPECT_EQ(cell.PixelRGB(0, 0), 0x0000FFu);
    EXPECT_EQ(cell.PixelRGB(1, 0), 0u);
    EXPECT_EQ(cell.PixelRGB(2, 0), 0u);
}

TEST(SheetTools, PackSheet_LaysCellsOutRowByRow_WithBackgroundGaps)
{
    std::vector<TBitmap> cells;
    for (int k = 0; k < 5; ++k) {
        TBitmap c(2, 2, 24);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                c.SetPixelRGB(x, y, TColor32(10 + k));
        cells.push_back(c);
    }
    TTilesetGeometry grid;
    const TBitmap sheet = PackSheet(cells, 3, 1, 0x00FF00FFu, grid);
    EXPECT_EQ(grid, (TTilesetGeometry{2, 2, 2, 1, 3, 2}));
    ASSERT_EQ(sheet.Width(), 9);
    ASSERT_EQ(sheet.Height(), 6);
    EXPECT_EQ(sheet.PixelRGB(0, 0), 10u);
    EXPECT_EQ(sheet.PixelRGB(2, 0), 0xFF00FFu) << "gap";
    EXPECT_EQ(sheet.PixelRGB(7, 1), 12u);
    EXPECT_EQ(sheet.PixelRGB(4, 4), 14u);
    EXPECT_EQ(sheet.PixelRGB(6, 3), 0xFF00FFu) << "no sixth cell";
    EXPECT_EQ(sheet.PixelRGB(8, 5), 0xFF00FFu);

    cells.push_back(TBitmap(2, 3, 24));
    EXPECT_EQ(MessageOf([&] { (void)PackSheet(cells, 3, 1, 0, grid); }),
              "Cells differ in size: 2 x 3 against 2 x 2");
    EXPECT_EQ(MessageOf([&] { (void)PackSheet({}, 3, 1, 0, grid); }), "There are no cells to pack");
    EXPECT_EQ(MessageOf([&] { (void)PackSheet({cells.front()}, 0, 1, 0, grid); }),
              "The number of columns must be at least 1");
}

TEST(SheetTools, SliceThenPack_GivesTheSheetBack)
{
    const TBitmap sheet = NumberedSheet();
    const TTilesetGeometry grid = Grid(3, 2, 1);
    const TSheetSize size = SheetSize(sheet, grid);
    std::vector<TBitmap> cells;
    for (int i = 0; i < size.Count(); ++i)
        cells.push_back(SheetCell(sheet, grid, i % size.Cols, i / size.Cols));
    TTilesetGeometry packed;
    const TBitmap back = PackSheet(cells, size.Cols, grid.Skip, 0, packed);
    EXPECT_TRUE(filetest::SamePixelRGB(back, sheet));
    EXPECT_EQ(packed.Cols, 4);
    EXPECT_EQ(packed.Rows, 2);
}

TEST(SheetTools, DuplicateCells_GroupsEqualCellsInOrderOfTheirFirst)
{
    const TBitmap sheet = NumberedSheet({5, 1, 5, 2, 1, 3, 5, 4});
    const std::vector<std::vector<int>> groups = DuplicateCells(sheet, Grid(3, 2, 1));
    EXPECT_EQ(groups, (std::vector<std::vector<int>>{{0, 2, 6}, {1, 4}}));
    EXPECT_TRUE(DuplicateCells(NumberedSheet(), Grid(3, 2, 1)).empty());
    // The gap is not part of a cell: cells differing only there are equal.
    TBitmap gaps = NumberedSheet({1, 1, 2, 3, 4, 5, 6, 7});
    gaps.SetPixelRGB(3, 0, 0xFFFFFFu);
    EXPECT_EQ(DuplicateCells(gaps, Grid(3, 2, 1)), (std::vector<std::vector<int>>{{0, 1}}));
}

} // namespace

namespace {

TEST(SheetTools, SheetCells_RefusesAGridWithoutAWholeCell_SayingWhy)
{
    const TBitmap eight(8, 8, 24);
    const struct {
        const char* name;
        TTilesetGeometry grid;
        const char* message;
    } cases[] = {
        {"cells larger than the picture, a pitch of 1", {16384, 16384, 16384, -16383, 8, 8},
         "The grid's cells of 16384 x 16384 pixels are larger than the picture (8 x 8 pixels)"},
        {"one pixel too wide", {9, 8, 8, 0, 1, 1}, "The grid's cells of 9 x 8 pixels are larger than the picture (8 x 8 pixels)"},
        {"one pixel too high", {8, 9, 8, 0, 1, 1}, "The grid's cells of 8 x 9 pixels are larger than the picture (8 x 8 pixels)"},
        {"a pitch of 0", {4, 4, 4, -4, 1, 1},
         "The grid's width plus skip and height plus skip must each be at least 1; they are 0 and 0"},
        {"a negative pitch across only", {2, 4, 4, -3, 1, 1},
         "The grid's width plus skip and height plus skip must each be at least 1; they are -1 and 1"},
        {"the smallest skip", {16, 16, 16, INT32_MIN, 1, 1},
         "The grid's width plus skip and height plus skip must each be at least 1; they are -2147483632 and -2147483632"},
        {"no pixels", {0, 4, 4, 1, 1, 1}, "The grid's cells must be at least 1 pixel wide and high; they are 0 x 4"},
        {"a negative height", {4, -1, 4, 5, 1, 1}, "The grid's cells must be at least 1 pixel wide and high; they are 4 x -1"},
        {"larger than any picture", {16385, 16385, 1, 0, 1, 1},
         "The grid's cells of 16385 x 16385 pixels are larger than any picture (at most 268435456 pixels)"},
        {"the largest numbers", {INT32_MAX, INT32_MAX, INT32_MAX, 0, 1, 1},
         "The grid's cells of 2147483647 x 2147483647 pixels are larger than any picture (at most 268435456 pixels)"},
        {"the cell fits, but not after the margin", {5, 5, 5, 4, 1, 1, 4}, "The picture holds no whole cell"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { (void)SheetCells(eight, c.grid); }), c.message) << c.name;

    // Legal but odd grids keep working: cells overlapping all but one pixel,
    // and a cell as large as the picture.
    EXPECT_EQ(SheetCells(eight, Grid(4, 4, -3)).Count(), 64);
    EXPECT_EQ(SheetCells(eight, Grid(8, 8, 0)).Count(), 1);
}

TEST(SheetTools, SheetCell_LargerThanTheSheet_IsRefusedBeforeAnythingIsMade)
{
    const TBitmap eight(8, 8, 24);
    EXPECT_EQ(MessageOf([&] { (void)SheetCell(eight, {16384, 16384, 16384, -16383, 8, 8}, 3, 2); }),
              "The grid's cells of 16384 x 16384 pixels are larger than the picture (8 x 8 pixels)");
    // The whole sheet as one cell is fine, far columns and rows give zero.
    EXPECT_EQ(SheetCell(eight, Grid(8, 8, 0), 0, 0).Width(), 8);
    const TBitmap far = SheetCell(NumberedSheet(), Grid(3, 2, 1), INT32_MAX, INT32_MAX);
    EXPECT_EQ(far.PixelRGB(0, 0), 0u);
    EXPECT_EQ(far.PixelRGB(2, 1), 0u);
}

TEST(SheetTools, DuplicateCells_OfOverlappingCells_AndRefusingWhatHoldsNone)
{
    // Two rows of ABABABAB, cells of 2 x 2 one pixel apart: AB BA AB BA AB
    // BA AB, and the last, B cut at the right edge; the second row of cells
    // the same, cut at the bottom edge.
    TBitmap stripes(8, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            stripes.SetPixelRGB(x, y, x % 2 ? 0xBBBBBBu : 0xAAAAAAu);
    EXPECT_EQ(DuplicateCells(stripes, Grid(2, 2, -1)),
              (std::vector<std::vector<int>>{{0, 2, 4, 6}, {1, 3, 5}, {8, 10, 12, 14}, {9, 11, 13}}));
    EXPECT_EQ(MessageOf([&] { (void)DuplicateCells(stripes, Grid(16384, 16384, -16383)); }),
              "The grid's cells of 16384 x 16384 pixels are larger than the picture (8 x 2 pixels)");
    EXPECT_EQ(MessageOf([&] { (void)DuplicateCells(stripes, {4, 2, 4, 5, 1, 1, 5}); }),
              "The picture holds no whole cell");
}

TEST(SheetTools, PackSheet_RefusesALayoutWithoutRoomForItsCells)
{
    const std::vector<TBitmap> cells(3, TBitmap(2, 2, 24));
    TTilesetGeometry grid;
    EXPECT_EQ(MessageOf([&] { (void)PackSheet(cells, 3, -2, 0, grid); }),
              "The grid's width plus skip and height plus skip must each be at least 1; they are 0 and 0");
    // Cells overlapping by one: each drawn over the one before.
    const TBitmap packed = PackSheet(cells, 3, -1, 0, grid);
    EXPECT_EQ(packed.Width(), 3);
    EXPECT_EQ(grid, (TTilesetGeometry{2, 2, 2, -1, 3, 1}));
}

// --- Sheets with transparency -------------------------------------------------

// NumberedSheet with alpha: every pixel opaque until made otherwise.
TBitmap NumberedSheetWithAlpha(const std::vector<int>& colourOfCell = {1, 2, 3, 4, 5, 6, 7, 8})
{
    TBitmap sheet = NumberedSheet(colourOfCell);
    sheet.EnableAlpha();
    return sheet;
}

// The pixel (x, y) of cell k of the numbered sheets.
std::pair<int, int> At(int k, int x, int y)
{
    return {(k % 4) * 4 + x, (k / 4) * 3 + y};
}

TEST(SheetTools, SheetCell_OfASheetWithAlpha_KeepsTheOpacity_AndIsTransparentPastTheEdge)
{
    TBitmap sheet = NumberedSheetWithAlpha();
    const auto [x, y] = At(5, 2, 1);
    sheet.SetOpacity(x, y, 40);
    const TBitmap cell = SheetCell(sheet, Grid(3, 2, 1), 1, 1);
    EXPECT_TRUE(cell.HasAlpha());
    EXPECT_EQ(cell.Opacity(2, 1), 40);
    EXPECT_EQ(cell.Opacity(0, 0), 255);
    EXPECT_EQ(cell.PixelRGB(2, 1), 6u);
    // A negative skip lets the last cell reach past the sheet.
    const TBitmap past = SheetCell(sheet, Grid(3, 2, -1), 7, 0);
    EXPECT_EQ(past.Opacity(1, 0), 255);
    EXPECT_EQ(past.Opacity(2, 0), 0) << "outside the sheet";
}

TEST(SheetTools, PackSheet_HasAlphaOnlyWhenACellShowsThrough)
{
    TBitmap opaqueWithAlpha(2, 2, 24);
    opaqueWithAlpha.EnableAlpha();
    TBitmap seeThrough = opaqueWithAlpha;
    seeThrough.SetOpacity(1, 0, 0);
    const TBitmap plain(2, 2, 24);
    const struct {
        const char* name;
        std::vector<TBitmap> cells;
        bool alpha;
    } cases[] = {
        {"no cell with alpha", {plain, plain}, false},
        {"cells with alpha, all opaque", {opaqueWithAlpha, plain}, false},
        {"one cell shows through", {plain, seeThrough, opaqueWithAlpha}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTilesetGeometry grid;
        const TBitmap sheet = PackSheet(c.cells, 2, 1, 0x123456, grid);
        EXPECT_EQ(sheet.HasAlpha(), c.alpha);
        if (!c.alpha) {
            EXPECT_TRUE(SameBytes(sheet, PackSheet({plain, plain}, 2, 1, 0x123456, grid)));
            continue;
        }
        // The cells keep their opacity; the gaps and the empty cell are opaque.
        EXPECT_EQ(sheet.Opacity(3 + 1, 0), 0) << "the second cell's transparent pixel";
        EXPECT_EQ(sheet.Opacity(3, 0), 255);
        EXPECT_EQ(sheet.Opacity(2, 0), 255) << "gap";
        EXPECT_EQ(sheet.PixelRGB(2, 0), 0x123456u);
        EXPECT_EQ(sheet.Opacity(4, 4), 255) << "the unused cell";
    }
}

TEST(SheetTools, DuplicateCells_OfASheetWithAlpha_IgnoreColoursNothingShows)
{
    const struct {
        const char* name;
        // Pixels changed in cells 1 and 2, which are otherwise equal.
        int opacity1, opacity2;
        TColor32 colour1, colour2;
        bool equal;
    } cases[] = {
        {"both fully transparent, other colours", 0, 0, 0x111111, 0x222222, true},
        {"both half transparent, other colours", 128, 128, 0x111111, 0x222222, false},
        {"one fully, one nearly transparent", 0, 1, 0x111111, 0x111111, false},
        {"same colour, same opacity", 77, 77, 0x333333, 0x333333, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap sheet = NumberedSheetWithAlpha({1, 9, 9, 4, 5, 6, 7, 8});
        const auto [x1, y1] = At(1, 2, 0);
        const auto [x2, y2] = At(2, 2, 0);
        sheet.SetPixelRGB(x1, y1, c.colour1);
        sheet.SetOpacity(x1, y1, std::uint8_t(c.opacity1));
        sheet.SetPixelRGB(x2, y2, c.colour2);
        sheet.SetOpacity(x2, y2, std::uint8_t(c.opacity2));
        const std::vector<std::vector<int>> expected =
            c.equal ? std::vector<std::vector<int>>{{1, 2}} : std::vector<std::vector<int>>{};
        EXPECT_EQ(DuplicateCells(sheet, Grid(3, 2, 1)), expected);
    }
    // Without alpha, the colours are all there is.
    TBitmap opaque = NumberedSheet({1, 9, 9, 4, 5, 6, 7, 8});
    opaque.SetPixelRGB(At(1, 0, 0).first, At(1, 0, 0).second, 0x111111);
    EXPECT_TRUE(DuplicateCells(opaque, Grid(3, 2, 1)).empty());
}

TEST(SheetTools, DuplicateCells_OfA32BitSheetWithoutAlpha_CompareTheColoursAlone)
{
    // Cells 1 and 2 are equal but for one pixel, whose colour and unused
    // fourth byte are set in each; that byte shows nothing.
    const struct {
        const char* name;
        TColor32 colour1, colour2;
        std::uint8_t fourth1, fourth2;
        bool equal;
    } cases[] = {
        {"same colour, fourth bytes differ", 0x111111, 0x111111, 0x00, 0xFF, true},
        {"same colour, both fourth bytes set", 0x111111, 0x111111, 0x12, 0x34, true},
        {"other colours, same fourth byte", 0x111111, 0x111112, 0x00, 0x00, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap sheet = NumberedSheet({1, 9, 9, 4, 5, 6, 7, 8});
        ASSERT_FALSE(sheet.HasAlpha());
        const auto [x1, y1] = At(1, 1, 1);
        const auto [x2, y2] = At(2, 1, 1);
        sheet.SetPixelRGB(x1, y1, c.colour1);
        sheet.SetPixelRGB(x2, y2, c.colour2);
        sheet.ScanLine(y1)[4 * x1 + 3] = c.fourth1;
        sheet.ScanLine(y2)[4 * x2 + 3] = c.fourth2;
        const std::vector<std::vector<int>> expected =
            c.equal ? std::vector<std::vector<int>>{{1, 2}} : std::vector<std::vector<int>>{};
        EXPECT_EQ(DuplicateCells(sheet, Grid(3, 2, 1)), expected);
    }
}

} // namespace

// ---- Sheets with a margin ----------------------------------------------------------

namespace {

// Cells of 3 x 2 pixels, `skip` apart after `margin` pixels, in `cols` x
// `rows`, with the margin closing the sheet as pack lays it out; cell k is
// filled with colour k + 1, the rest is black.
TBitmap MarginSheet(int cols, int rows, int skip, int margin)
{
    const int closing = std::max(margin - skip, 0);
    TBitmap sheet(margin + cols * (3 + skip) + closing, margin + rows * (2 + skip) + closing, 32);
    for (int k = 0; k < cols * rows; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                sheet.SetPixelRGB(margin + (k % cols) * (3 + skip) + x, margin + (k / cols) * (2 + skip) + y,
                                  TColor32(k + 1));
    return sheet;
}

} // namespace

TEST(SheetTools, Margin_CellsCountAndCutFromTheMarginOn)
{
    const struct {
        const char* name;
        int skip, margin;
    } cases[] = {
        {"one pixel of margin and of skip", 1, 1},
        {"a margin without skip", 0, 2},
        {"a margin wider than a cell", 1, 5},
        {"a skip wider than the margin", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap sheet = MarginSheet(4, 3, c.skip, c.margin);
        TTilesetGeometry grid = Grid(3, 2, c.skip);
        grid.Margin = c.margin;
        const TSheetSize size = SheetCells(sheet, grid);
        EXPECT_EQ(size.Cols, 4);
        EXPECT_EQ(size.Rows, 3);
        for (int k = 0; k < 12; ++k) {
            const TBitmap cell = SheetCell(sheet, grid, k % 4, k / 4);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    ASSERT_EQ(cell.PixelRGB(x, y), TColor32(k + 1)) << k << " at " << x << "," << y;
        }

        // Pack lays the cells out again as the same sheet, margin and all.
        std::vector<TBitmap> cells;
        for (int k = 0; k < 12; ++k)
            cells.push_back(SheetCell(sheet, grid, k % 4, k / 4));
        TTilesetGeometry packed;
        const TBitmap back = PackSheet(cells, 4, c.skip, 0, packed, c.margin);
        EXPECT_TRUE(SamePixelRGB(back, sheet));
        EXPECT_EQ(packed, (TTilesetGeometry{3, 2, 3, c.skip, 4, 3, c.margin}));
    }
}

TEST(SheetTools, Margin_ThatTakesTheWholeSheetHoldsNoCell_AndANegativeOneIsRefused)
{
    TTilesetGeometry grid = Grid(3, 2, 1);
    grid.Margin = 16;
    EXPECT_EQ(SheetSize(NumberedSheet(), grid).Cols, 0);
    EXPECT_EQ(SheetSize(NumberedSheet(), grid).Rows, 0);
    grid.Margin = 15;
    EXPECT_EQ(MessageOf([&] { (void)SheetCells(NumberedSheet(), grid); }), "The picture holds no whole cell");
    grid.Margin = -1;
    EXPECT_EQ(SheetGridProblem(grid), "margin must be at least 0; it is -1");
    EXPECT_EQ(MessageOf([&] { (void)PackSheet({TBitmap(2, 2, 24)}, 1, 0, 0, grid, -2); }),
              "The grid's margin must be at least 0; it is -2");
}

namespace {

// A picture drawn as rows of characters, each character a colour of its
// own; with alpha '.' is transparent. At fewer than 8 bits per pixel the
// colours are entries of a grey table, the characters taken modulo its size.
TBitmap Drawn(const std::vector<std::string>& rows, int bpp, bool alpha)
{
    const int w = int(rows.front().size()), h = int(rows.size());
    TBitmap picture = alpha ? TBitmap::Transparent(w, h) : TBitmap(w, h, bpp);
    const int entries = bpp <= 8 ? 1 << bpp : 0;
    if (entries) {
        std::vector<TColor32> table;
        for (int i = 0; i < entries; ++i)
            table.push_back(TColor32(i * 0x010101));
        picture.SetPalette(table);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[std::size_t(y)][std::size_t(x)];
            picture.SetPixelRGB(x, y, entries ? TColor32((c % entries) * 0x010101) : TColor32(c) * 0x0301u);
            if (alpha)
                picture.SetOpacity(x, y, c == '.' ? 0 : 255);
        }
    return picture;
}

} // namespace

TEST(SheetTools, ExtrudeSheet_RepeatsEachCellsEdgesIntoARing_KeepingGapsMarginAndFormat)
{
    // 2 x 1 cells of 2 x 2 pixels, skip 1, margin 1; extruded by 1 the
    // rings take the edges, the corners the corner pixels, and the gaps and
    // margin move outward unchanged.
    const std::vector<std::string> source = {
        "+++++++",
        "+ab-ef+",
        "+cd-gh+",
        "+++++++",
    };
    const std::vector<std::string> expected = {
        "+++++++++++",
        "+aabb-eeff+",
        "+aabb-eeff+",
        "+ccdd-gghh+",
        "+ccdd-gghh+",
        "+++++++++++",
    };
    TTilesetGeometry grid = Grid(2, 2, 1);
    grid.Margin = 1;
    const struct {
        int bpp;
        bool alpha;
    } formats[] = {{1, false}, {4, false}, {8, false}, {24, false}, {32, false}, {32, true}};
    for (const auto& f : formats) {
        TTilesetGeometry extruded;
        const TBitmap out = ExtrudeSheet(Drawn(source, f.bpp, f.alpha), grid, 1, extruded);
        const TBitmap want = Drawn(expected, f.bpp, f.alpha);
        ASSERT_EQ(out.Width(), want.Width()) << f.bpp;
        ASSERT_EQ(out.Height(), want.Height()) << f.bpp;
        EXPECT_EQ(out.BitsPerPixel(), f.bpp);
        EXPECT_EQ(out.HasAlpha(), f.alpha);
        EXPECT_EQ(out.Palette(), want.Palette());
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) {
                EXPECT_EQ(out.PixelRGB(x, y), want.PixelRGB(x, y)) << f.bpp << " at " << x << "," << y;
                EXPECT_EQ(out.Opacity(x, y), want.Opacity(x, y)) << f.bpp << " at " << x << "," << y;
            }
        EXPECT_EQ(extruded.Skip, 3);
        EXPECT_EQ(extruded.Margin, 2);
        EXPECT_EQ(extruded.CellWidth, 2);
        EXPECT_EQ(extruded.CellHeight, 2);
    }
}

TEST(SheetTools, ExtrudeSheet_OfOnePixelCells_AndWhatFollowsTheLastWholeCell)
{
    // Cells of 1 x 1 without gaps become squares of their colour; the
    // column and row left over past the last whole cell (a grid of 2 x 2
    // cells on a 3 x 3 picture) follow unchanged.
    TTilesetGeometry ones = Grid(1, 1, 0);
    TTilesetGeometry extruded;
    const TBitmap squares = ExtrudeSheet(Drawn({"ab", "cd"}, 32, false), ones, 2, extruded);
    EXPECT_EQ(extruded.Skip, 4);
    EXPECT_EQ(extruded.Margin, 2);
    const TBitmap want = Drawn({"aaaaabbbbb", "aaaaabbbbb", "aaaaabbbbb", "aaaaabbbbb", "aaaaabbbbb",
                                "cccccddddd", "cccccddddd", "cccccddddd", "cccccddddd", "cccccddddd"},
                               32, false);
    EXPECT_TRUE(SamePixelRGB(squares, want));

    const TBitmap rest = ExtrudeSheet(Drawn({"abx", "cdx", "yyz"}, 32, false), Grid(2, 2, 0), 1, extruded);
    const TBitmap wantRest = Drawn({"aabbx", "aabbx", "ccddx", "ccddx", "yyyyz"}, 32, false);
    EXPECT_TRUE(SamePixelRGB(rest, wantRest));
}

TEST(SheetTools, ExtrudeSheet_OfNothing_KeepsThePicture_AndRefusesAnExtrusionOutOfRange)
{
    const TBitmap sheet = NumberedSheet();
    TTilesetGeometry extruded;
    const TBitmap same = ExtrudeSheet(sheet, Grid(3, 2, 1), 0, extruded);
    EXPECT_TRUE(SameBytes(same, sheet));
    EXPECT_EQ(extruded, Grid(3, 2, 1));
    for (const int n : {-1, 17})
        EXPECT_EQ(MessageOf([&] { (void)ExtrudeSheet(sheet, Grid(3, 2, 1), n, extruded); }),
                  "The extrusion must be 0 to 16 pixels; it is " + std::to_string(n));
    EXPECT_EQ(MessageOf([&] { (void)ExtrudeSheet(sheet, Grid(20, 2, 1), 1, extruded); }),
              "The grid's cells of 20 x 2 pixels are larger than the picture (16 x 6 pixels)");
}

TEST(SheetTools, ExtrudeSheet_OfOverlappingCells_IsRefusedNamingTheSkip)
{
    // Cells that share pixels cannot each keep their own pixels with a ring
    // around them; a skip of 0 (cells side by side) is fine.
    const TBitmap sheet = Drawn({"abcdef", "ghijkl"}, 32, false);
    TTilesetGeometry extruded;
    for (const int skip : {-1, -2}) {
        for (const int extrusion : {0, 1, 16})
            EXPECT_EQ(MessageOf([&] { (void)ExtrudeSheet(sheet, Grid(3, 2, skip), extrusion, extruded); }),
                      "Cells that overlap cannot be extruded: the skip must be 0 or more; it is " +
                          std::to_string(skip))
                << "skip " << skip << ", extrusion " << extrusion;
    }
    const TBitmap sideBySide = ExtrudeSheet(sheet, Grid(3, 2, 0), 1, extruded);
    EXPECT_TRUE(SamePixelRGB(sideBySide, Drawn({"aabccddeff", "aabccddeff", "gghiijjkll", "gghiijjkll"}, 32,
                                               false)));
}
