#include "colours/uPaletteSwatches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LayoutCase {
    const char* name;
    int count;
    int fileColumns;
    int columns, rows, pitch, left, top;
};

class SwatchLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// All in the picker's 129 x 156.
TEST_P(SwatchLayoutTable, ChoosesColumnsAndCentresTheGrid)
{
    const LayoutCase& c = GetParam();
    const TSwatchGrid grid = LayOutSwatches(c.count, c.fileColumns, 129, 156);
    EXPECT_EQ(grid.Count, c.count);
    EXPECT_EQ(grid.Columns, c.columns);
    EXPECT_EQ(grid.Rows, c.rows);
    EXPECT_EQ(grid.Pitch, c.pitch);
    EXPECT_EQ(grid.Left, c.left);
    EXPECT_EQ(grid.Top, c.top);
    EXPECT_LE(grid.Left + grid.Width(), 129);
    EXPECT_LE(grid.Top + grid.Height(), 156);
}

INSTANTIATE_TEST_SUITE_P(
    PaletteSwatches, SwatchLayoutTable,
    ::testing::Values(
        LayoutCase{"OneColour", 1, 0, 1, 1, 128, 0, 13},
        // Four columns give 31-pixel swatches; three or five only 24.
        LayoutCase{"Sixteen", 16, 0, 4, 4, 32, 0, 13},
        // 14, 15 and 16 columns all give 7-pixel swatches; 16 leaves no place empty.
        LayoutCase{"Full", 256, 0, 16, 16, 8, 0, 13},
        // Two columns of three rows beat one column and three columns.
        LayoutCase{"Five", 5, 0, 2, 3, 51, 13, 1},
        LayoutCase{"FileColumnsKept", 16, 8, 8, 2, 16, 0, 61},
        LayoutCase{"FileColumnsBeyondTheColoursMakeOneRow", 16, 40, 16, 1, 8, 0, 73},
        // One column of 256 would give swatches of no height.
        LayoutCase{"FileColumnsTooNarrow", 256, 1, 16, 16, 8, 0, 13},
        // 32 columns: 3-pixel swatches, below the smallest kept.
        LayoutCase{"FileColumnsTooSmall", 256, 32, 16, 16, 8, 0, 13},
        LayoutCase{"NoColours", 0, 0, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Five colours in three columns over 10 x 7: '#' is background (lines, the
// margin and the empty place after the last colour), a digit the swatch of
// that index.
const char* const FiveInThreeColumns[] = {
    "##########",
    "#00#11#22#",
    "#00#11#22#",
    "##########",
    "#33#44####",
    "#33#44####",
    "##########",
};

TEST(PaletteSwatches, DrawingAndSwatchAtAgreeWithThePicture)
{
    const std::vector<TColor32> colours = {0x00000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu};
    const TColor32 background = 0xFF808080u;
    const TSwatchGrid grid = LayOutSwatches(5, 3, 10, 7);
    ASSERT_EQ(grid.Columns, 3);
    ASSERT_EQ(grid.Pitch, 3);
    const TBitmap32 picture = DrawSwatches(colours, grid, 10, 7, background);
    ASSERT_EQ(picture.Width(), 10);
    ASSERT_EQ(picture.Height(), 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const char expected = FiveInThreeColumns[y][x];
            const std::optional<int> index = SwatchAt(grid, x, y);
            if (expected == '#') {
                EXPECT_FALSE(index.has_value());
                EXPECT_EQ(picture.Pixel(x, y), background);
            } else {
                ASSERT_TRUE(index.has_value());
                EXPECT_EQ(*index, expected - '0');
                EXPECT_EQ(picture.Pixel(x, y), colours[std::size_t(*index)] | 0xFF000000u) << "opaque";
            }
        }
    EXPECT_FALSE(SwatchAt(grid, -1, 1).has_value());
    EXPECT_FALSE(SwatchAt(grid, 1, -1).has_value());
    EXPECT_FALSE(SwatchAt(grid, 10, 1).has_value());
    EXPECT_FALSE(SwatchAt(grid, 1, 7).has_value());
}

TEST(PaletteSwatches, EveryColourOfAFullPaletteIsPickedAtItsSwatch)
{
    std::vector<TColor32> colours;
    for (TColor32 i = 0; i < 256; ++i)
        colours.push_back((i << 16) | ((255 - i) << 8) | (i * 7 & 255));
    const TPaletteSwatches swatches = MakePaletteSwatches(colours, 0, 129, 156, 0xFF404040u);
    ASSERT_EQ(swatches.Picture.Width(), 129);
    ASSERT_EQ(swatches.Picture.Height(), 156);
    const TSwatchGrid& g = swatches.Grid;
    for (int i = 0; i < 256; ++i) {
        // The swatch's first and last pixel, from the picker's corner.
        const int x = g.Left + (i % g.Columns) * g.Pitch + 1;
        const int y = g.Top + (i / g.Columns) * g.Pitch + 1;
        EXPECT_EQ(SwatchColorAt(swatches, x, y, 129, 156), colours[std::size_t(i)] | 0xFF000000u) << i;
        EXPECT_EQ(SwatchColorAt(swatches, x + g.Pitch - 2, y + g.Pitch - 2, 129, 156),
                  colours[std::size_t(i)] | 0xFF000000u)
            << i;
        EXPECT_EQ(swatches.Picture.Pixel(x, y), colours[std::size_t(i)] | 0xFF000000u) << i;
    }
}

TEST(PaletteSwatches, PicksNothingOnLinesMarginsAndOutside)
{
    const TPaletteSwatches swatches = MakePaletteSwatches({0x00112233u, 0x00445566u}, 0, 129, 156, 0xFF000000u);
    const TSwatchGrid& g = swatches.Grid;
    ASSERT_EQ(g.Columns, 1) << "two colours stack: 76-pixel swatches beat 63";
    EXPECT_EQ(SwatchColorAt(swatches, 64, g.Top + 1, 129, 156), 0xFF112233u);
    EXPECT_EQ(SwatchColorAt(swatches, 64, g.Top + g.Pitch + 1, 129, 156), 0xFF445566u);
    for (const TPoint p : {TPoint{64, g.Top}, TPoint{64, g.Top + g.Pitch}, TPoint{g.Left, 40}, TPoint{2, 40},
                           TPoint{-1, 40}, TPoint{64, 156}, TPoint{129, 40}})
        EXPECT_FALSE(SwatchColorAt(swatches, p.x, p.y, 129, 156).has_value()) << p.x << ", " << p.y;
}

TEST(PaletteSwatches, APickerOfAnotherSizeMapsThroughThePickerScale)
{
    // The swatches drawn for 129 x 156 and shown at twice that size: the
    // position maps back to the picture pixel as the pictures' does.
    const TPaletteSwatches swatches = MakePaletteSwatches({0x00ABCDEFu}, 0, 129, 156, 0);
    const TSwatchGrid& g = swatches.Grid;
    EXPECT_EQ(SwatchColorAt(swatches, 2 * (g.Left + 5), 2 * (g.Top + 5), 258, 312), 0xFFABCDEFu);
    EXPECT_FALSE(SwatchColorAt(swatches, 2 * g.Left, 2 * g.Top, 258, 312).has_value());
}

} // namespace
