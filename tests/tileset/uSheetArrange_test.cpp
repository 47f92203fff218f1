/*
 * Tests rearranging the cells of a tileset sheet. StartArrangement takes a picture and its grid,
 * and SwapCells, MoveCells, InsertRow, InsertColumn, DeleteRow, DeleteColumn and ResizeSheet then
 * change that arrangement in place. Each case draws a sheet as text, applies a change, and
 * compares the picture read back as text, the Places list, the cell counts and the grid. A refused
 * change must throw ETessarel with its exact message and leave the picture, grid, places and
 * counts as they were.
 */
#include "tileset/uSheetArrange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/EError.h"

namespace {

// Sheets drawn as text: a letter a cell's colour, '.' the gaps and margin,
// '#' the background colour and '_' a fully transparent pixel.
TColor32 ColourOf(char c)
{
    // The gap and margin colour and the background colour are fixed, and no letter's colour equals
    // either of them.
    if (c == '.')
        return 0x808080u;
    if (c == '#')
        return 0x123456u;
    // Each letter gets its own red step with the same low byte, e.g. 'a' gives 0x100040 and 'c'
    // gives 0x300040.
    return 0x00100000u * TColor32(c - 'a' + 1) + 0x40u;
}

TBitmap Sheet(const std::vector<std::string>& rows, int bpp = 24)
{
    TBitmap b(int(rows[0].size()), int(rows.size()), bpp);
    if (bpp <= 8) {
        // A paletted sheet needs every colour the text can use in its palette: gap, background and
        // 'a' to 'i', eleven in all.
        std::vector<TColor32> palette = {ColourOf('.'), ColourOf('#')};
        for (char c = 'a'; c <= 'i'; ++c)
            palette.push_back(ColourOf(c));
        // At 4 bits the eleven colours are padded to 16 entries, so each letter still has an index
        // of its own.
        palette.resize(std::size_t(1) << bpp);
        b.SetPalette(palette);
    }
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixelRGB(x, y, ColourOf(rows[std::size_t(y)][std::size_t(x)]));
    return b;
}

// Reads a picture back as text with the same characters; a colour that matches no character shows
// as '?'.
std::vector<std::string> Text(const TBitmap& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            char shown = '?';
            for (const char c : std::string(".#abcdefghi"))
                if (b.PixelRGB(x, y) == ColourOf(c))
                    shown = c;
            // Opacity overrides the colour: 0 shows '_' whatever the RGB, and any value from 1 to
            // 254 shows '~'.
            row += b.Opacity(x, y) == 0 ? '_' : b.Opacity(x, y) == 255 ? shown : '~';
        }
        rows.push_back(row);
    }
    return rows;
}

// Cells of one pixel, a pixel apart, after a margin of one: 3 x 2 cells.
const TTilesetGeometry Spaced{1, 1, 1, 1, 3, 2, 1};
// 7 wide = margin 1 + 3 cells + 2 skips + margin 1, and 5 high likewise for 2 rows.
const std::vector<std::string> ThreeByTwo = {
    ".......",
    ".a.b.c.",
    ".......",
    ".d.e.f.",
    ".......",
};

// X marks a cell that no longer exists in Places.
constexpr std::int32_t X = RemovedCell;

// Places lists, for each original cell in row order, its index in the new grid; Cols and Rows are
// the grid after the change.
struct TArrangeCase {
    const char* Name;
    std::function<void(TArrangedSheet&)> Arrange;
    std::vector<std::string> Expected;
    std::vector<std::int32_t> Places;
    int Cols, Rows;
};

class SheetArrange : public testing::TestWithParam<TArrangeCase> {};

TEST_P(SheetArrange, PutsCellsInTheirNewPlaces_KeepsGapsAndMargin_AndSaysWhereEachCellWent)
{
    const TArrangeCase& c = GetParam();
    // Each case runs on a 24-bit sheet and on a 4-bit paletted one, so the cell copying must hold
    // for both formats.
    for (const int bpp : {24, 4}) {
        SCOPED_TRACE(bpp);
        TArrangedSheet sheet = StartArrangement(Sheet(ThreeByTwo, bpp), Spaced);
        c.Arrange(sheet);
        EXPECT_EQ(Text(sheet.Picture), c.Expected);
        EXPECT_EQ(sheet.Places, c.Places);
        EXPECT_EQ(sheet.Cols, c.Cols);
        EXPECT_EQ(sheet.Rows, c.Rows);
        EXPECT_EQ(sheet.Grid.Cols, c.Cols);
        EXPECT_EQ(sheet.Grid.Rows, c.Rows);
        EXPECT_EQ(sheet.Grid.Skip, 1);
        EXPECT_EQ(sheet.Grid.Margin, 1);
        // Transparent new cells give a picture with alpha; anything else
        // keeps the sheet's own format.
        const bool transparent = std::any_of(c.Expected.begin(), c.Expected.end(),
                                             [](const std::string& row) { return row.find('_') != std::string::npos; });
        // Only cases whose expected text has '_' need alpha; the rest must keep 24 or 4 bits.
        EXPECT_EQ(sheet.Picture.BitsPerPixel(), transparent ? 32 : bpp);
    }
}

// Moves and swaps keep the cell count, and a block moved onto other cells sends those cells into
// the places it left, so moving a and b one step right puts c first. A new column brings a cell
// and its gap in the fill colour, transparent by default; at the end, the old right margin becomes
// the gap and the new edge takes the fill. The anchor decides which side grows or loses cells, and
// Top centres across, so dropping one of three columns drops the right one.
const TArrangeCase ArrangeCases[] = {
    {"SwapOneCell", [](TArrangedSheet& s) { SwapCells(s, {0, 0}, {2, 1}); },
     {".......", ".f.b.c.", ".......", ".d.e.a.", "......."}, {5, 1, 2, 3, 4, 0}, 3, 2},
    {"SwapColumns", [](TArrangedSheet& s) { SwapCells(s, {0, 0, 1, 2}, {2, 0, 1, 2}); },
     {".......", ".c.b.a.", ".......", ".f.e.d.", "......."}, {2, 1, 0, 5, 4, 3}, 3, 2},
    {"MoveOntoAnotherCell_SwapsThem", [](TArrangedSheet& s) { MoveCells(s, {0, 0}, 2, 0); },
     {".......", ".c.b.a.", ".......", ".d.e.f.", "......."}, {2, 1, 0, 3, 4, 5}, 3, 2},
    {"MoveByOne_TheCellInFrontSlidesBehind", [](TArrangedSheet& s) { MoveCells(s, {0, 0, 2, 1}, 1, 0); },
     {".......", ".c.a.b.", ".......", ".d.e.f.", "......."}, {1, 2, 0, 3, 4, 5}, 3, 2},
    {"MoveDiagonally", [](TArrangedSheet& s) { MoveCells(s, {0, 0, 2, 1}, 1, 1); },
     {".......", ".e.f.c.", ".......", ".d.a.b.", "......."}, {4, 5, 2, 3, 0, 1}, 3, 2},
    {"MoveToItsOwnPlace", [](TArrangedSheet& s) { MoveCells(s, {0, 0, 3, 2}, 0, 0); }, ThreeByTwo,
     {0, 1, 2, 3, 4, 5}, 3, 2},
    {"InsertRowBetween", [](TArrangedSheet& s) { InsertRow(s, 1); },
     {".......", ".a.b.c.", ".......", "_______", "_______", ".d.e.f.", "......."}, {0, 1, 2, 6, 7, 8}, 3, 3},
    {"InsertRowAtTheBottom", [](TArrangedSheet& s) { InsertRow(s, 2); },
     {".......", ".a.b.c.", ".......", ".d.e.f.", ".......", "_______", "_______"}, {0, 1, 2, 3, 4, 5}, 3, 3},
    {"InsertColumnFirst", [](TArrangedSheet& s) { InsertColumn(s, 0); },
     {".__......", ".__a.b.c.", ".__......", ".__d.e.f.", ".__......"}, {1, 2, 3, 5, 6, 7}, 4, 2},
    {"InsertColumnWithBackground", [](TArrangedSheet& s) { InsertColumn(s, 3, 0x123456u); },
     {".......##", ".a.b.c.##", ".......##", ".d.e.f.##", ".......##"}, {0, 1, 2, 4, 5, 6}, 4, 2},
    {"DeleteFirstRow", [](TArrangedSheet& s) { DeleteRow(s, 0); }, {".......", ".d.e.f.", "......."},
     {X, X, X, 0, 1, 2}, 3, 1},
    {"DeleteMiddleColumn", [](TArrangedSheet& s) { DeleteColumn(s, 1); },
     {".....", ".a.c.", ".....", ".d.f.", "....."}, {0, X, 1, 2, X, 3}, 2, 2},
    {"ResizeAnchoredBottomRight", [](TArrangedSheet& s) { ResizeSheet(s, 2, 3, TSheetAnchor::BottomRight); },
     {".....", "_____", "_____", ".b.c.", ".....", ".e.f.", "....."}, {X, 2, 3, X, 4, 5}, 2, 3},
    {"ResizeCentredGrowsBothSides", [](TArrangedSheet& s) { ResizeSheet(s, 5, 2, TSheetAnchor::Centre, 0x123456u); },
     {".##......##", ".##a.b.c.##", ".##......##", ".##d.e.f.##", ".##......##"}, {1, 2, 3, 6, 7, 8}, 5, 2},
    {"ResizeCentredShrinks_TheOddOneGoesAtTheRight",
     [](TArrangedSheet& s) { ResizeSheet(s, 2, 2, TSheetAnchor::Top); },
     {".....", ".a.b.", ".....", ".d.e.", "....."}, {0, 1, X, 2, 3, X}, 2, 2},
    {"ResizeCentredShrinksBothSides", [](TArrangedSheet& s) { ResizeSheet(s, 1, 2, TSheetAnchor::Centre); },
     {"...", ".b.", "...", ".e.", "..."}, {X, 0, X, X, 1, X}, 1, 2},
    // The places follow the cells through one change after another.
    {"InsertThenSwapThenDelete",
     [](TArrangedSheet& s) {
         // Trace: the insert gives places {1,2,3,5,6,7}; swapping the blank cell 0 with f at index
         // 7 puts f at 0; deleting row 1 removes d and e, leaving {1,2,3,X,X,0}.
         InsertColumn(s, 0, 0x123456u);
         SwapCells(s, {0, 0}, {3, 1});
         DeleteRow(s, 1);
     },
     {".##......", ".f#a.b.c.", ".##......"}, {1, 2, 3, X, X, 0}, 4, 1},
    {"InsertAndDeleteTheSameColumn_GiveTheSheetBack",
     [](TArrangedSheet& s) {
         // Inserting then deleting column 1 must give back the original picture and places.
         InsertColumn(s, 1, 0x123456u);
         DeleteColumn(s, 1);
     },
     ThreeByTwo, {0, 1, 2, 3, 4, 5}, 3, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetArrange, testing::ValuesIn(ArrangeCases),
                         [](const testing::TestParamInfo<TArrangeCase>& info) { return std::string(info.param.Name); });

// Message is the exact text the refusal must carry; Start chooses the sheet the change is tried
// on.
struct TRefusalCase {
    const char* Name;
    std::function<void(TArrangedSheet&)> Arrange;
    const char* Message;
    // The sheet cut down first to one row or one column.
    enum class TStart { ThreeByTwo, OneRow, OneColumn } Start = TStart::ThreeByTwo;
};

class SheetArrangeRefusal : public testing::TestWithParam<TRefusalCase> {};

TEST_P(SheetArrangeRefusal, SaysWhy_AndChangesNothing)
{
    const TRefusalCase& c = GetParam();
    TArrangedSheet sheet = StartArrangement(Sheet(ThreeByTwo), Spaced);
    // Deleting row 1 leaves a 3 x 1 sheet, so deleting row 0 would remove its only row.
    if (c.Start == TRefusalCase::TStart::OneRow)
        DeleteRow(sheet, 1);
    // Keeping the right column of one leaves a 1 x 2 sheet for the only-column refusal.
    if (c.Start == TRefusalCase::TStart::OneColumn)
        ResizeSheet(sheet, 1, 2, TSheetAnchor::Right);
    // A copy taken before the change, compared with the sheet after the refusal.
    const TArrangedSheet before = sheet;
    try {
        c.Arrange(sheet);
        FAIL() << "not refused";
    } catch (const ETessarel& e) {
        EXPECT_STREQ(e.what(), c.Message);
    }
    // The sheet's picture must still share pixels with the copy taken before, so a refused change
    // must not have given the sheet a new picture.
    EXPECT_TRUE(sheet.Picture.SharesPixelsWith(before.Picture));
    EXPECT_EQ(sheet.Grid, before.Grid);
    EXPECT_EQ(sheet.Places, before.Places);
    EXPECT_EQ(sheet.Cols, before.Cols);
    EXPECT_EQ(sheet.Rows, before.Rows);
}

// Insert positions run from 0 to the count, so one past the last row or column is accepted, while
// deletes need an existing index. ResizeTooLarge: 100000 cells of 1 with skip 1 and margin 1 give
// 1 + 100000 + 99999 + 1 = 200001 pixels a side.
const TRefusalCase RefusalCases[] = {
    {"SwapPastTheEdge", [](TArrangedSheet& s) { SwapCells(s, {0, 0, 2, 1}, {2, 1, 2, 1}); },
     "The block of 2 x 1 cells at row 1, column 2 goes past the edge of the sheet of 3 x 2 cells"},
    {"SwapNegativeCell", [](TArrangedSheet& s) { SwapCells(s, {-1, 0}, {2, 1}); },
     "The block of 1 x 1 cells at row 0, column -1 goes past the edge of the sheet of 3 x 2 cells"},
    {"SwapOverlapping", [](TArrangedSheet& s) { SwapCells(s, {0, 0, 2, 2}, {1, 0, 2, 2}); },
     "Blocks that overlap cannot be swapped"},
    {"SwapDifferentSizes", [](TArrangedSheet& s) { SwapCells(s, {0, 0, 1, 1}, {1, 0, 2, 1}); },
     "Blocks of different sizes cannot be swapped: 1 x 1 and 2 x 1"},
    {"EmptyBlock", [](TArrangedSheet& s) { MoveCells(s, {0, 0, 0, 1}, 1, 0); },
     "A block needs at least one cell; 0 x 1 was given"},
    {"MovePastTheEdge", [](TArrangedSheet& s) { MoveCells(s, {0, 0, 2, 1}, 2, 0); },
     "The block of 2 x 1 cells at row 0, column 2 goes past the edge of the sheet of 3 x 2 cells"},
    {"InsertRowPastTheEnd", [](TArrangedSheet& s) { InsertRow(s, 3); }, "Row 3 is outside 0 to 2"},
    {"InsertColumnBeforeTheFirst", [](TArrangedSheet& s) { InsertColumn(s, -1); }, "Column -1 is outside 0 to 3"},
    {"DeleteMissingColumn", [](TArrangedSheet& s) { DeleteColumn(s, 3); },
     "There is no column 3: the sheet has 3 columns"},
    {"DeleteOnlyRow", [](TArrangedSheet& s) { DeleteRow(s, 0); }, "The sheet's only row cannot be deleted",
     TRefusalCase::TStart::OneRow},
    {"DeleteOnlyColumn", [](TArrangedSheet& s) { DeleteColumn(s, 0); }, "The sheet's only column cannot be deleted",
     TRefusalCase::TStart::OneColumn},
    {"ResizeToZero", [](TArrangedSheet& s) { ResizeSheet(s, 0, 2, TSheetAnchor::TopLeft); },
     "The sheet needs at least one column and one row; 0 x 2 was asked"},
    {"ResizeTooLarge", [](TArrangedSheet& s) { ResizeSheet(s, 100000, 100000, TSheetAnchor::TopLeft); },
     "Picture size 200001 x 200001 is not supported (at most 268435456 pixels)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetArrangeRefusal, testing::ValuesIn(RefusalCases),
                         [](const testing::TestParamInfo<TRefusalCase>& info) { return std::string(info.param.Name); });

TEST(SheetArrange, OpacityTravelsWithTheCells_AndNewCellsOfAnAlphaSheetAreTransparent)
{
    // 24-bit picture given alpha: one pixel of cell a made partly opaque, and the margin's corner
    // nearly transparent.
    TBitmap picture = Sheet(ThreeByTwo);
    picture.EnableAlpha();
    picture.SetOpacity(1, 1, 100); // cell a half seen
    picture.SetOpacity(0, 0, 7);   // the margin's corner
    TArrangedSheet sheet = StartArrangement(picture, Spaced);
    // a moves from pixel (1,1) to (3,3) with its opacity 100, and e, fully opaque, takes its
    // place; the margin does not move, so its corner keeps 7.
    SwapCells(sheet, {0, 0}, {1, 1});
    EXPECT_EQ(sheet.Picture.Opacity(3, 3), 100);
    EXPECT_EQ(sheet.Picture.PixelRGB(3, 3), ColourOf('a'));
    EXPECT_EQ(sheet.Picture.Opacity(1, 1), 255);
    EXPECT_EQ(sheet.Picture.PixelRGB(1, 1), ColourOf('e'));
    EXPECT_EQ(sheet.Picture.Opacity(0, 0), 7);
    // A row inserted with a colour is opaque in that colour, margins included; without a colour it
    // is transparent because the sheet now has alpha.
    InsertRow(sheet, 0, 0x123456u);
    EXPECT_EQ(Text(sheet.Picture)[1], "#######");
    InsertRow(sheet, 0);
    EXPECT_EQ(Text(sheet.Picture)[1], "_______");
    // The swap gives {4,1,2,3,0,5}, and each row inserted above everything adds 3: first
    // {7,4,5,6,3,8}, then {10,7,8,9,6,11}.
    EXPECT_EQ(sheet.Places, (std::vector<std::int32_t>{10, 7, 8, 9, 6, 11}));
}

TEST(SheetArrange, OverlappingCells_AreRefused)
{
    // Skip -1 makes neighbouring cells share a pixel, which StartArrangement refuses before any
    // change.
    const TTilesetGeometry overlapping{2, 2, 2, -1, 3, 2, 0};
    try {
        StartArrangement(Sheet(ThreeByTwo), overlapping);
        FAIL() << "not refused";
    } catch (const ETessarel& e) {
        EXPECT_STREQ(e.what(), "Cells that overlap cannot be rearranged: the skip must be 0 or more; it is -1");
    }
}

TEST(SheetArrange, MovesText_ListsEveryCellOnALine)
{
    // One line per original cell: its index, then its new place, or '-' when it was removed; no
    // cells give an empty text.
    EXPECT_EQ(CellMovesText({2, X, 0}), "0 2\n1 -\n2 0\n");
    EXPECT_EQ(CellMovesText({}), "");
}

} // namespace
