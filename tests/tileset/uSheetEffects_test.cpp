#include "tileset/uSheetEffects.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "effects/uCellTransforms.h"
#include "platform/EError.h"

namespace {

// A picture drawn as text, a character a pixel: its colour follows the
// letter, whatever its case; with alpha, an upper-case letter is half
// opaque and '_' fully transparent.
TColor32 ColourOf(char c)
{
    const int letter = std::tolower(c);
    return Color32(letter, 255 - letter, letter / 2, 0) & 0x00FFFFFFu;
}

TBitmap Picture(const std::vector<std::string>& rows, bool alpha = false)
{
    TBitmap picture(int(rows[0].size()), int(rows.size()), 32);
    if (alpha)
        picture.EnableAlpha();
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const char c = rows[std::size_t(y)][std::size_t(x)];
            picture.SetPixelRGB(x, y, ColourOf(c));
            if (alpha)
                picture.SetOpacity(x, y, c == '_' ? 0 : std::isupper(c) ? 128 : 255);
        }
    return picture;
}

// The picture as text again, colours only (lower case, black as '#'), and
// its opacities.
std::vector<std::string> Rows(const TBitmap& picture, const std::string& letters)
{
    std::vector<std::string> rows;
    for (int y = 0; y < picture.Height(); ++y) {
        std::string row;
        for (int x = 0; x < picture.Width(); ++x) {
            char shown = picture.PixelRGB(x, y) == 0 ? '#' : '?';
            for (const char c : letters)
                if (ColourOf(c) == picture.PixelRGB(x, y))
                    shown = c;
            row += shown;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> Opacities(const TBitmap& picture)
{
    std::vector<int> opacities;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            opacities.push_back(picture.Opacity(x, y));
    return opacities;
}

const TSheetChange FlipEach{[](TBitmap32& b) { FlipCell(b, TFlip::Horizontal); },
                            [](TBitmap32& b) { FlipCell(b, TFlip::Horizontal); }};

// Two 2 x 2 cells with a gap column between them.
const TTilesetGeometry TwoCells{2, 2, 2, 1, 2, 1, 0};

} // namespace

// A flip moves the colours and, in a picture with alpha, the opacity with
// them: of each cell on its own, or of the whole picture.
TEST(SheetEffects, AFlipCarriesTheOpacityWithTheColours)
{
    const TBitmap picture = Picture({"aB.cd", "ef._h"}, true);
    struct Case {
        const char* name;
        bool perCell;
        std::vector<std::string> rows;
        std::vector<int> opacities;
    };
    for (const Case& c : {Case{"each cell", true, {"ba.dc", "fe.h_"}, {128, 255, 255, 255, 255, 255, 255, 255, 255, 0}},
                          Case{"whole picture", false, {"dc.ba", "h_.fe"}, {255, 255, 255, 128, 255, 255, 0, 255, 255, 255}}}) {
        SCOPED_TRACE(c.name);
        int cellsDone = 0;
        const TBitmap result = c.perCell ? ChangeEachCell(picture, TwoCells, FlipEach, RunCellsInTurn,
                                                          [&cellsDone] { ++cellsDone; })
                                         : ChangeWholePicture(picture, FlipEach);
        EXPECT_EQ(Rows(result, "abcdefh._"), c.rows);
        EXPECT_EQ(Opacities(result), c.opacities);
        EXPECT_EQ(cellsDone, c.perCell ? 2 : 0);
    }
}

// Without the moves the opacity stays where it was; without alpha the
// picture keeps none.
TEST(SheetEffects, WithoutMovesTheOpacityStaysInPlace)
{
    const TSheetChange colourOnly{FlipEach.Effect, {}};
    const TBitmap result = ChangeEachCell(Picture({"aB.cd", "ef._h"}, true), TwoCells, colourOnly);
    EXPECT_EQ(Opacities(result), (std::vector<int>{255, 128, 255, 255, 255, 255, 255, 255, 0, 255}));
    EXPECT_FALSE(ChangeEachCell(Picture({"ab.cd", "ef.gh"}), TwoCells, colourOnly).HasAlpha());
}

// Where cells overlap (a negative skip) the later one shows. The last of a
// row or column reaches past the picture, where a cut cell is black.
TEST(SheetEffects, OverlappingCellsAreDrawnInOrder_TheLaterShowing)
{
    const TSheetChange fillWithLast{[](TBitmap32& b) { b.Clear(b.Pixel(b.Width() - 1, b.Height() - 1)); }, {}};
    const TBitmap result = ChangeEachCell(Picture({"abc", "def"}), {2, 2, 2, -1, 2, 1, 0}, fillWithLast);
    EXPECT_EQ(Rows(result, "abcdef"), (std::vector<std::string>{"ef#", "###"}));
}

TEST(SheetEffects, ACellThatChangesSizeOrFails_StopsTheChange)
{
    const TSheetChange turn{[](TBitmap32& b) { TurnCell(b, TTurn::Quarter); }, {}};
    try {
        ChangeEachCell(Picture({"abcd"}), {2, 1, 2, 0, 2, 1, 0}, turn);
        ADD_FAILURE() << "no error";
    } catch (const ETessarel& e) {
        EXPECT_STREQ(e.what(), "A quarter turn of each cell needs square cells");
    }
    EXPECT_EQ(ChangeWholePicture(Picture({"abcd"}), turn).Height(), 4) << "the whole picture may change its size";
    const TSheetChange failing{[](TBitmap32&) { RaiseError("no"); }, {}};
    EXPECT_THROW(ChangeEachCell(Picture({"abcd"}), {2, 1, 2, 0, 2, 1, 0}, failing), ETessarel);
}

TEST(SheetEffects, GridLeftover_CountsThePixelsPastTheSheet)
{
    struct Case {
        const char* name;
        TTilesetGeometry grid;
        std::int64_t right, bottom;
    };
    const TBitmap picture(10, 7, 24);
    for (const Case& c : {Case{"cells that fill it", {5, 7, 7, 0, 1, 2, 0}, 0, 0},
                          Case{"a column and rows left", {3, 3, 3, 0, 2, 3, 0}, 1, 1},
                          Case{"past the gaps", {3, 3, 3, 1, 1, 2, 0}, 2, 0},
                          Case{"the margin closes the sheet", {4, 5, 5, 0, 1, 2, 1}, 0, 0},
                          Case{"no whole cell", {11, 3, 11, 0, 1, 1, 0}, 0, 0},
                          Case{"a grid without cells", {0, 3, 3, 0, 1, 1, 0}, 0, 0}}) {
        SCOPED_TRACE(c.name);
        const TGridLeftover left = GridLeftover(picture, c.grid);
        EXPECT_EQ(left.Right, c.right);
        EXPECT_EQ(left.Bottom, c.bottom);
        EXPECT_EQ(left.Any(), c.right > 0 || c.bottom > 0);
    }
}
