/*
 * Checks the eight built-in palette pictures by index: each picture's size, bit depth and alpha,
 * the fallback to Gamma for an index outside the list, and the colour layout of each picture.
 * Pictures are converted with BitmapToBitmap32 before their pixels are read. Most colour checks
 * mask off alpha, because the table shows it is 255 in some pictures and 0 in others. The grid
 * pictures are read through PaletteGrid's pitch and square origins, so those checks follow any
 * change to the grid's spacing.
 */
#include "colours/uPalettePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "colours/uPalettePicker.h"

namespace {

// One row of the picture table: the palette index, plus the size, depth and alpha that every
// converted pixel must have.
struct PictureCase {
    int index;
    int width;
    int height;
    int bitsPerPixel;
    std::uint8_t alpha;
};

class PalettePictureTable : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PalettePictureTable, HasItsSizeDepthAndAlpha)
{
    const PictureCase& c = GetParam();
    const TBitmap picture = PalettePicture(c.index);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    EXPECT_EQ(picture.BitsPerPixel(), c.bitsPerPixel);
    const TBitmap32 copied = BitmapToBitmap32(picture);
    int wrongAlpha = 0;
    for (std::size_t i = 0; i < copied.PixelCount(); ++i)
        wrongAlpha += AlphaComponent(copied.Bits()[i]) != c.alpha;
    EXPECT_EQ(wrongAlpha, 0);
}

// Index order follows PaletteNames: the 24-bit pictures (Gamma, Visible Light) convert to alpha
// 255, while Visbone, Web, Plasma and OP Chart are 32-bit with alpha 0.
INSTANTIATE_TEST_SUITE_P(PalettePictures, PalettePictureTable,
                         ::testing::Values(PictureCase{0, 45, 96, 24, 255}, PictureCase{1, 177, 177, 32, 0},
                                           PictureCase{2, 177, 155, 32, 0}, PictureCase{3, 319, 376, 32, 255},
                                           PictureCase{4, 140, 140, 24, 255}, PictureCase{5, 150, 135, 32, 255},
                                           PictureCase{6, 177, 177, 32, 0}, PictureCase{7, 177, 177, 32, 0}),
                         [](const auto& info) {
                             // Test names come from the palette's name with its spaces removed,
                             // because Google Test accepts only letters, digits and underscores in
                             // them: Web Cube becomes WebCube.
                             std::string name = PaletteNames()[std::size_t(info.param.index)];
                             std::erase(name, ' ');
                             return name;
                         });

TColor32 Rgb(const TBitmap32& b, int x, int y)
{
    // Masks off alpha, so colours compare alike in pictures whose alpha is 0 and in those whose
    // alpha is 255.
    return b.Pixel(x, y) & 0x00FFFFFFu;
}

// Reads the top-left pixel of the square in column col and row row of the grid.
TColor32 SquareRgb(const TBitmap32& b, int col, int row)
{
    return Rgb(b, PaletteGrid::SquareOrigin(col), PaletteGrid::SquareOrigin(row));
}

bool IsWebSafe(TColor32 c)
{
    // A colour is web-safe when each channel is one of the six multiples of 51 from 0 to 255,
    // which gives 6 × 6 × 6 = 216 colours.
    return RedComponent(c) % 51 == 0 && GreenComponent(c) % 51 == 0 && BlueComponent(c) % 51 == 0;
}

TEST(PalettePictures, IndexOutsideList_GivesGamma)
{
    // −1, 8 and 1000 all lie outside 0 to 7, and each must give the 45 x 96, 24-bit Gamma picture.
    for (int index : {-1, 8, 1000}) {
        const TBitmap picture = PalettePicture(index);
        EXPECT_EQ(picture.Width(), 45);
        EXPECT_EQ(picture.Height(), 96);
        EXPECT_EQ(picture.BitsPerPixel(), 24);
    }
}

TEST(PalettePictures, Gamma_BlackLeft_PureHueMiddle_WhiteRight)
{
    const TBitmap32 b = BitmapToBitmap32(PalettePicture(0));
    EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(b.Pixel(22, 0), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(22, 16), 0xFFFFFF00u); // a sixth of the way down: yellow
    EXPECT_EQ(b.Pixel(22, 48), 0xFF00FFFFu); // half way: cyan
    std::set<TColor32> hues;
    for (int y = 0; y < b.Height(); ++y) {
        EXPECT_EQ(b.Pixel(0, y), 0xFF000000u) << "row " << y;
        EXPECT_EQ(b.Pixel(44, y), 0xFFFFFFFFu) << "row " << y;
        hues.insert(b.Pixel(22, y));
    }
    EXPECT_EQ(hues.size(), 96u) << "one hue per row";
    // The last row comes back towards red without reaching it.
    EXPECT_EQ(RedComponent(b.Pixel(22, 95)), 255);
    EXPECT_GT(BlueComponent(b.Pixel(22, 95)), 0);
}

// Fails if any pixel on a grid line, where x or y is a multiple of PaletteGrid::Pitch, is anything
// but black; alpha is ignored.
void ExpectBlackGridLines(const TBitmap32& b)
{
    int coloured = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if ((x % PaletteGrid::Pitch == 0 || y % PaletteGrid::Pitch == 0) && Rgb(b, x, y) != 0)
                ++coloured;
    EXPECT_EQ(coloured, 0);
}

TEST(PalettePictures, Web_AllWebSafeColoursOnBlackGrid_LeftOverSquaresBlack)
{
    const TBitmap32 b = BitmapToBitmap32(PalettePicture(2));
    ExpectBlackGridLines(b);
    std::set<TColor32> colours;
    // Web lays out its squares 16 to a row. Of these 224 squares, the first 216 must be web-safe
    // and the last 8 black.
    for (int i = 0; i < 224; ++i) {
        const int col = i % 16, row = i / 16;
        const TColor32 c = SquareRgb(b, col, row);
        // Each square is one solid colour.
        EXPECT_EQ(Rgb(b, PaletteGrid::SquareOrigin(col) + 9, PaletteGrid::SquareOrigin(row) + 9), c);
        if (i < 216) {
            EXPECT_TRUE(IsWebSafe(c)) << "square " << i;
            colours.insert(c);
        } else {
            EXPECT_EQ(c, 0u) << "square " << i;
        }
    }
    // 216 distinct colours from 216 squares means every web-safe colour appears exactly once.
    EXPECT_EQ(colours.size(), 216u);
}

TEST(PalettePictures, Visbone_HoldsEveryWebSafeColour_AndNothingElse)
{
    const TBitmap32 b = BitmapToBitmap32(PalettePicture(1));
    ExpectBlackGridLines(b);
    std::set<TColor32> colours;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            const TColor32 c = SquareRgb(b, col, row);
            EXPECT_TRUE(IsWebSafe(c));
            colours.insert(c);
        }
    // 256 squares hold only 216 distinct colours, all of them web-safe, so every web-safe colour
    // is present and 40 squares repeat one.
    EXPECT_EQ(colours.size(), 216u);
}

TEST(PalettePictures, Plasma_BlendsBetweenFourCorners)
{
    const TBitmap32 b = BitmapToBitmap32(PalettePicture(6));
    ExpectBlackGridLines(b);
    EXPECT_EQ(SquareRgb(b, 0, 0), 0xFFFF00u);
    EXPECT_EQ(SquareRgb(b, 15, 0), 0xFF0000u);
    EXPECT_EQ(SquareRgb(b, 0, 15), 0x0000FFu);
    EXPECT_EQ(SquareRgb(b, 15, 15), 0x00FF00u);
}

TEST(PalettePictures, OpChart_MutedTones_OneSquareBlack)
{
    const TBitmap32 b = BitmapToBitmap32(PalettePicture(7));
    ExpectBlackGridLines(b);
    int black = 0;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            const TColor32 c = SquareRgb(b, col, row);
            // Black squares are counted instead of being checked for spread, and the test allows
            // exactly one.
            if (c == 0) {
                ++black;
                continue;
            }
            // Muted: no channel far from the others.
            const int hi = std::max({RedComponent(c), GreenComponent(c), BlueComponent(c)});
            const int lo = std::min({RedComponent(c), GreenComponent(c), BlueComponent(c)});
            EXPECT_LE(hi - lo, 110) << col << "," << row;
        }
    EXPECT_EQ(black, 1);
}

TEST(PalettePictures, WebCube_CubeOnWhite)
{
    const TBitmap32 b = BitmapToBitmap32(PalettePicture(3));
    // The four corners of the 319 x 376 picture, at x 0 and 318 and y 0 and 375, are the white
    // background.
    for (const TPoint p : {TPoint{0, 0}, TPoint{318, 0}, TPoint{0, 375}, TPoint{318, 375}})
        EXPECT_EQ(Rgb(b, p.x, p.y), 0xFFFFFFu);
    // Seen from above the white corner is in the middle, yellow at the top
    // and blue at the bottom.
    const TColor32 middle = Rgb(b, 159, 188);
    EXPECT_GE(std::min({RedComponent(middle), GreenComponent(middle), BlueComponent(middle)}), 170);
    const TColor32 top = Rgb(b, 159, 20), bottom = Rgb(b, 159, 355);
    EXPECT_EQ(BlueComponent(top), 0);
    EXPECT_GT(std::min(RedComponent(top), GreenComponent(top)), 150);
    EXPECT_EQ(RedComponent(bottom) + GreenComponent(bottom), 0);
    EXPECT_GT(BlueComponent(bottom), 150);
    std::set<TColor32> colours;
    for (std::size_t i = 0; i < b.PixelCount(); ++i)
        colours.insert(b.Bits()[i] & 0x00FFFFFFu);
    // More than 60 distinct colours over the whole picture means the cube is shaded, not drawn as
    // a few flat faces.
    EXPECT_GT(colours.size(), 60u);
}

TEST(PalettePictures, VisibleLight_VerticalBands_VioletToRed)
{
    const TBitmap32 b = BitmapToBitmap32(PalettePicture(4));
    // Every row must repeat row 0 exactly, alpha included, so each column is one colour. ASSERT
    // stops at the first difference instead of reporting up to 140 × 139 failures.
    for (int x = 0; x < b.Width(); ++x)
        for (int y = 1; y < b.Height(); ++y)
            ASSERT_EQ(b.Pixel(x, y), b.Pixel(x, 0)) << "column " << x;
    // Column 0 is violet, with blue above green and some red. Column 139, the last, is a red below
    // full strength with no green or blue.
    const TColor32 left = Rgb(b, 0, 0), right = Rgb(b, 139, 0);
    EXPECT_GT(BlueComponent(left), GreenComponent(left));
    EXPECT_GT(RedComponent(left), 0);
    EXPECT_GT(RedComponent(right), 0);
    EXPECT_EQ(GreenComponent(right), 0);
    EXPECT_EQ(BlueComponent(right), 0);
    EXPECT_LT(RedComponent(right), 255) << "deep red";
}

TEST(PalettePictures, MaxwellTriangle_PrimariesAtCorners_WhiteInMiddle_OnBlack)
{
    const TBitmap32 b = BitmapToBitmap32(PalettePicture(5));
    // Corners (0, 0) and (149, 0) of the 150 x 135 picture are black background. The points just
    // inside the triangle's top, bottom-left and bottom-right corners hold full green, blue and
    // red.
    EXPECT_EQ(Rgb(b, 0, 0), 0u);
    EXPECT_EQ(Rgb(b, 149, 0), 0u);
    EXPECT_EQ(GreenComponent(Rgb(b, 75, 4)), 255);
    EXPECT_LT(RedComponent(Rgb(b, 75, 4)), 40);
    EXPECT_EQ(BlueComponent(Rgb(b, 4, 131)), 255);
    EXPECT_LT(RedComponent(Rgb(b, 4, 131)), 40);
    EXPECT_EQ(RedComponent(Rgb(b, 145, 131)), 255);
    EXPECT_LT(BlueComponent(Rgb(b, 145, 131)), 40);
    // The centroid.
    const TColor32 middle = Rgb(b, 75, 89);
    EXPECT_GE(std::min({RedComponent(middle), GreenComponent(middle), BlueComponent(middle)}), 240);
}

} // namespace
