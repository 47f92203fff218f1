#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tileset/uGridForTile.h"

namespace {

// A picture drawn as text, a pixel a character: '.' transparent, '#' a
// line colour, any other letter a colour of its own.
TBitmap Drawn(const std::vector<std::string>& rows)
{
    TBitmap b = TBitmap::Transparent(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const char c = rows[std::size_t(y)][std::size_t(x)];
            if (c == '.')
                continue;
            b.SetPixelRGB(x, y, c == '#' ? 0x00FF00u : 0x101010u * std::uint32_t(c - 'a' + 1));
            b.SetOpacity(x, y, 255);
        }
    return b;
}

// Seamless terrain: letters that never repeat in a column or row.
std::vector<std::string> Terrain(int width, int height)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += char('a' + (x * 7 + y * 11 + x * y * 3) % 23);
        rows.push_back(row);
    }
    return rows;
}

// Terrain cut into cells of `cell` pixels by lines of '#' a pixel wide,
// around every cell (skip and margin 1), then `pad` blank pixels on the
// right and below, as a picture enlarged to a power of two.
std::vector<std::string> Ruled(int cols, int rows, int cell, int pad)
{
    const int w = 1 + cols * (cell + 1), h = 1 + rows * (cell + 1);
    std::vector<std::string> picture = Terrain(w + pad, h + pad);
    for (int y = 0; y < h + pad; ++y)
        for (int x = 0; x < w + pad; ++x)
            if (x >= w || y >= h)
                picture[std::size_t(y)][std::size_t(x)] = '.';
            else if (x % (cell + 1) == 0 || y % (cell + 1) == 0)
                picture[std::size_t(y)][std::size_t(x)] = '#';
    return picture;
}

// Sprites drawn apart: the columns `mask` marks with a letter hold terrain
// in every row, those it marks '.' are blank.
std::vector<std::string> Sprites(const std::string& mask, int height)
{
    std::vector<std::string> picture = Terrain(int(mask.size()), height);
    for (std::string& row : picture)
        for (std::size_t x = 0; x < mask.size(); ++x)
            if (mask[x] == '.')
                row[x] = '.';
    return picture;
}

// Terrain after `blank` transparent columns.
std::vector<std::string> AfterBlank(int blank, int width, int height)
{
    std::vector<std::string> picture = Terrain(width, height);
    for (std::string& row : picture)
        row = std::string(std::size_t(blank), '.') + row;
    return picture;
}

struct TCase {
    const char* Name;
    std::vector<std::string> Picture;
    int CellWidth, CellHeight;
    int Skip, Margin, Cols, Rows;
};

class GridForTile : public testing::TestWithParam<TCase> {};

TEST_P(GridForTile, FindsSkipMarginAndCells)
{
    const TCase& c = GetParam();
    const std::optional<TDetectedGrid> found = DetectGridForTile(Drawn(c.Picture), c.CellWidth, c.CellHeight);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->CellWidth, c.CellWidth);
    EXPECT_EQ(found->CellHeight, c.CellHeight);
    EXPECT_EQ(found->Skip, c.Skip);
    EXPECT_EQ(found->Margin, c.Margin);
    EXPECT_EQ(found->Cols, c.Cols);
    EXPECT_EQ(found->Rows, c.Rows);
    EXPECT_GE(found->Confidence, 0.5);
    EXPECT_LE(found->Confidence, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, GridForTile,
    testing::Values(
        // Lines of one colour around every cell: skip and margin 1.
        TCase{"RuledLines", Ruled(4, 3, 8, 0), 8, 8, 1, 1, 4, 3},
        // The same padded on the right and below past the last cell, as a
        // picture enlarged to a power of two: the padding is part of the
        // sheet, its whole cells counted, not a reason to doubt the lines.
        TCase{"RuledLinesPadded", Ruled(4, 3, 8, 12), 8, 8, 1, 1, 5, 4},
        // Seamless terrain: nothing says there is a gap.
        TCase{"Seamless", Terrain(24, 20), 6, 5, 0, 0, 4, 4},
        // Sprites centred in their cells with blank space around them: the
        // blank columns are not lines, since no column beside them differs.
        TCase{"CentredSprites", Sprites("..abcd....efgh....ijkl..", 6), 8, 6, 0, 0, 3, 1},
        // Blank before the first cell but not after the last: no margin.
        TCase{"BlankOnOneSideOnly", AfterBlank(3, 24, 20), 6, 5, 0, 0, 4, 4},
        // Sprites on blank space where lines of the background 2 pixels wide
        // would lie beside content, but leave a sprite over after their last
        // cell, while plain cells fill the picture: the plain cells win.
        TCase{"BlankGapsYieldToCellsThatFillThePicture",
              Sprites("abcdef....abcdefab..cdefabcdefgh", 8), 8, 8, 0, 0, 4, 1}),
    [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

TEST(GridForTile, NoGridWhenTheCellDoesNotFit)
{
    const TBitmap picture = Drawn(Terrain(3, 2));
    EXPECT_FALSE(DetectGridForTile(picture, 4, 2));
    EXPECT_FALSE(DetectGridForTile(picture, 3, 3));
    EXPECT_FALSE(DetectGridForTile(picture, 0, 2));
    EXPECT_TRUE(DetectGridForTile(picture, 3, 2));
}

} // namespace
