/*
 * Checks RotateColor against RotateBitByBit, which packs red, green and blue into one 24-bit
 * number with red lowest and turns it left one bit per step. A table covers the edge cases,
 * including wrap-round, whole turns of 24, and zero or negative amounts. A sweep covers every
 * amount from 1 to 100. Further tests check that RotateBitmapColors turns any picture into a
 * 24-bit one without a palette or alpha, and that WithAlphaOf gives each pixel its former alpha
 * again.
 */
#include "effects/uColorRotate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "tests/TestNames.h"

namespace {

TColor32 Rgb(int r, int g, int b)
{
    return Color32(r, g, b, 0);
}

// The rotation as the format states it: N single-bit turns of the 24-bit
// value red + green * 2^8 + blue * 2^16.
TColor32 RotateBitByBit(TColor32 rgb, int amount)
{
    // Red takes bits 0 to 7, green 8 to 15 and blue 16 to 23.
    std::uint32_t c = RedComponent(rgb) | (GreenComponent(rgb) << 8) | (std::uint32_t(BlueComponent(rgb)) << 16);
    for (int i = 0; i < amount; ++i)
        c = ((c * 2) % (1u << 24)) + (c >> 23);
    return Rgb(int(c & 255), int((c >> 8) & 255), int(c >> 16));
}

struct TRotationCase {
    int Amount;
    TColor32 Before;
    TColor32 After;
};

class ColorRotation : public ::testing::TestWithParam<TRotationCase> {};

TEST_P(ColorRotation, RotatesTheColourAsOneTwentyFourBitNumber)
{
    const TRotationCase& c = GetParam();
    EXPECT_EQ(RotateColor(c.Before, c.Amount), c.After);
    // A fully opaque input must give the same result as an alpha-zero input.
    EXPECT_EQ(RotateColor(c.Before | 0xFF000000u, c.Amount), c.After) << "alpha takes no part";
}

// Worked cases: red 255 turned once is bits 1 to 8, that is red 254 and green 1. Turning by 8
// moves each byte up one place, so (r, g, b) becomes (b, r, g). Any multiple of 24 is a whole
// turn. An amount of 100 is 4 * 24 + 4, so it acts as 4. Zero and -5 are expected to leave the
// colour as it is.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ColorRotation,
    ::testing::Values(TRotationCase{1, Rgb(255, 0, 0), Rgb(254, 1, 0)},
                      TRotationCase{1, Rgb(128, 128, 128), Rgb(1, 1, 1)},
                      TRotationCase{1, Rgb(0, 0, 128), Rgb(1, 0, 0)}, // blue's top bit wraps into red
                      TRotationCase{8, Rgb(255, 0, 0), Rgb(0, 255, 0)},
                      TRotationCase{16, Rgb(255, 0, 0), Rgb(0, 0, 255)},
                      TRotationCase{24, Rgb(255, 0, 0), Rgb(255, 0, 0)},
                      TRotationCase{8, Rgb(10, 20, 30), Rgb(30, 10, 20)},  // (old blue, old red, old green)
                      TRotationCase{16, Rgb(10, 20, 30), Rgb(20, 30, 10)}, // (old green, old blue, old red)
                      TRotationCase{32, Rgb(10, 20, 30), Rgb(30, 10, 20)}, // as 8
                      TRotationCase{48, Rgb(10, 20, 30), Rgb(10, 20, 30)},
                      TRotationCase{72, Rgb(200, 7, 99), Rgb(200, 7, 99)},
                      TRotationCase{96, Rgb(1, 2, 3), Rgb(1, 2, 3)},
                      TRotationCase{100, Rgb(255, 0, 0), RotateBitByBit(Rgb(255, 0, 0), 4)},
                      TRotationCase{100, Rgb(0, 0, 255), Rgb(15, 0, 240)}, // as 4: blue's top four bits into red
                      TRotationCase{0, Rgb(10, 20, 30), Rgb(10, 20, 30)},
                      TRotationCase{-5, Rgb(10, 20, 30), Rgb(10, 20, 30)}),
    [](const auto& info) {
        // "By8_0A141E": the amount and the colour before as RRGGBB.
        char rgb[7];
        // Only the low 24 bits are printed. Each amount and colour pair in the table differs, so
        // every generated name is unique.
        std::snprintf(rgb, sizeof rgb, "%06X", unsigned(info.param.Before & 0x00FFFFFFu));
        return "By" + SignedName(info.param.Amount) + "_" + rgb;
    });

TEST(ColorRotationAmounts, EveryAmountOnTheTrackBarMatchesTheBitByBitRule)
{
    // These colours set the top bit of each channel, a mix of low bits, and single bits in two
    // channels.
    const std::array<TColor32, 6> colours = {Rgb(255, 0, 0), Rgb(128, 128, 128), Rgb(0, 0, 128),
                                             Rgb(1, 2, 3),   Rgb(250, 13, 77),    Rgb(0, 255, 1)};
    // 1 to 100 is the track bar's range in the dialog test.
    for (int amount = 1; amount <= 100; ++amount)
        for (const TColor32 c : colours)
            ASSERT_EQ(RotateColor(c, amount), RotateBitByBit(c, amount)) << "amount " << amount;
}

TEST(ColorRotationAmounts, WhiteAndBlackNeverChange)
{
    for (int amount = 1; amount <= 100; ++amount) {
        // With all 24 bits set, or none, every rotation gives the same number.
        EXPECT_EQ(RotateColor(Rgb(255, 255, 255), amount), Rgb(255, 255, 255));
        EXPECT_EQ(RotateColor(Rgb(0, 0, 0), amount), Rgb(0, 0, 0));
    }
}

TEST(RotateBitmapColors, MakesThePictureTwentyFourBitAndRotatesEveryPixel)
{
    // A 3 x 2 picture of 8 bits per pixel, whose pixels index the palette as (x + y) % 3.
    TBitmap picture(3, 2, 8);
    picture.SetPalette({Rgb(255, 0, 0), Rgb(0, 0, 128), Rgb(10, 20, 30)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.ScanLine(y)[x] = std::uint8_t((x + y) % 3);
    const TBitmap before = picture;

    RotateBitmapColors(picture, 1);

    ASSERT_EQ(picture.BitsPerPixel(), 24);
    EXPECT_TRUE(picture.Palette().empty());
    ASSERT_EQ(picture.Width(), 3);
    ASSERT_EQ(picture.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(picture.PixelRGB(x, y), RotateColor(before.PixelRGB(x, y), 1)) << x << "," << y;
    EXPECT_EQ(before.BitsPerPixel(), 8) << "a copy taken before is not changed";
}

TEST(RotateBitmapColors, AmountZeroStillConvertsAndDropsAlpha)
{
    TBitmap32 cell(2, 1);
    // Half-transparent, so the check below shows that the alpha byte is dropped.
    cell.SetPixel(0, 0, 0x80102030u);
    cell.SetPixel(1, 0, 0x00FFFFFFu);
    TBitmap picture = CellPicture(cell);
    // CellPicture keeps the cell's 32 bits.
    ASSERT_EQ(picture.BitsPerPixel(), 32);

    // An amount of zero leaves the colours but must still convert to 24 bits.
    RotateBitmapColors(picture, 0);

    EXPECT_EQ(picture.BitsPerPixel(), 24);
    EXPECT_EQ(picture.PixelRGB(0, 0), 0x00102030u);
    EXPECT_EQ(picture.PixelRGB(1, 0), 0x00FFFFFFu);
}

TEST(RotateBitmapColors, AnEmptyPictureStaysEmpty)
{
    // Even a picture with no pixels comes out as 24-bit.
    TBitmap picture(0, 0, 32);
    RotateBitmapColors(picture, 5);
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.BitsPerPixel(), 24);
}

TEST(WithAlphaOf, KeepsEachPixelsFormerAlpha)
{
    // Four different alphas, so that each pixel's own alpha must come back, not one shared value.
    TBitmap32 cell(2, 2);
    cell.SetPixel(0, 0, 0xFF112233u);
    cell.SetPixel(1, 0, 0x00445566u);
    cell.SetPixel(0, 1, 0x80778899u);
    cell.SetPixel(1, 1, 0x12AABBCCu);
    TBitmap rotated = CellPicture(cell);
    RotateBitmapColors(rotated, 8);

    // The colour is taken from the rotated picture and the alpha from the cell.
    const TBitmap32 result = WithAlphaOf(rotated, cell);

    ASSERT_EQ(result.Width(), 2);
    ASSERT_EQ(result.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(AlphaComponent(result.Pixel(x, y)), AlphaComponent(cell.Pixel(x, y)));
            EXPECT_EQ(result.Pixel(x, y) & 0x00FFFFFFu, RotateColor(cell.Pixel(x, y), 8));
        }
}

} // namespace
