/*
 * Checks the colour picker's helpers: the order of the palette names, the scale that relates a
 * picture's size to the shown picker's size, the mapping from a picker position to a picture
 * pixel, the colour read at a position, and the decimal readout of a colour. The pixel cases use
 * the 45 x 96 Gamma picture in the 129 x 156 picker, and their expected values follow from the
 * scale cases for those two sizes.
 */
#include "colours/uPalettePicker.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/TestNames.h"

namespace {

TEST(PalettePicker, PaletteNames_InListOrder)
{
    const auto& names = PaletteNames();
    // Order matters: the picture tests index palettes by position, with 0 as Gamma and 7 as OP
    // Chart.
    const char* expected[] = {"Gamma", "Visbone", "Web", "Web Cube", "Visible Light", "Maxwell Triangle",
                              "Plasma", "OP Chart"};
    ASSERT_EQ(names.size(), std::size(expected));
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_STREQ(names[i], expected[i]);
}

struct ScaleCase {
    int n;
    int displayed;
    int expected;
};

class PickerScaleTable : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PickerScaleTable, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(PickerScale(GetParam().n, GetParam().displayed), GetParam().expected);
}

// Each expected value is n × 65536 / displayed, rounded to the nearest whole number with halves
// away from zero: 45 × 65536 / 129 = 22861.4 gives 22861, 96 × 65536 / 156 = 40329.8 gives 40330,
// and a displayed size of 0 gives 0.
INSTANTIATE_TEST_SUITE_P(PalettePicker, PickerScaleTable,
                         ::testing::Values(ScaleCase{45, 129, 22861}, ScaleCase{96, 156, 40330},
                                           ScaleCase{1, 2, 32768}, ScaleCase{1, 131072 * 2, 0},
                                           ScaleCase{1, 131072, 1},     // exactly one half: up
                                           ScaleCase{-1, 131072, -1},   // and away from zero below it
                                           ScaleCase{3, 131072 * 2, 1}, // 0.75
                                           ScaleCase{319, 129, 162062}, ScaleCase{5, 0, 0}),
                         [](const auto& info) {
                             return "N" + SignedName(info.param.n) + "_Shown" + SignedName(info.param.displayed);
                         });

struct PixelCase {
    const char* name;
    int x, y;
    TPoint expected;
};

class GammaPickerTable : public ::testing::TestWithParam<PixelCase> {};

// "Gamma" is 45 x 96 in the 129 x 156 picker.
TEST_P(GammaPickerTable, MapsPositionToPicturePixel)
{
    const PixelCase& c = GetParam();
    EXPECT_EQ(PickerPixel(c.x, c.y, 45, 96, 129, 156), c.expected) << c.name;
}

// Each expected pixel is x × 22861 and y × 40330 divided by 65536 and truncated towards zero: 43 ×
// 22861 / 65536 = 14.9997 gives 14 though 43 × 45 / 129 is exactly 15, −2 gives −0.70 and so 0,
// and −3 gives −1.05 and so −1.
INSTANTIATE_TEST_SUITE_P(
    PalettePicker, GammaPickerTable,
    ::testing::Values(PixelCase{"TopLeft", 0, 0, {0, 0}},
                      PixelCase{"TruncatesBelowExactQuotient", 43, 0, {14, 0}},
                      PixelCase{"BottomRight", 128, 155, {44, 95}},
                      PixelCase{"OneBeyondArea_ColumnStillInside_RowPastBottom", 129, 156, {44, 96}},
                      PixelCase{"LittleLeftAndAbove_StillZero", -2, -1, {0, 0}},
                      PixelCase{"FarLeftAndAbove_Negative", -3, -2, {-1, -1}},
                      PixelCase{"ProductOfMinus65536_GivesMinusOne", -65536, 0, {-22861, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PalettePicker, PickerPixel_NoArea_MapsOutside)
{
    // A displayed width of zero or a negative displayed height maps every position to (−1, −1),
    // outside any picture.
    EXPECT_EQ(PickerPixel(10, 10, 45, 96, 0, 156), (TPoint{-1, -1}));
    EXPECT_EQ(PickerPixel(10, 10, 45, 96, 129, -5), (TPoint{-1, -1}));
}

TEST(PalettePicker, PickerColorAt_ReturnsExactPixel_OrNothingOutside)
{
    // An opaque black picture with two marked pixels, so a read of the wrong pixel returns black
    // instead.
    TBitmap32 picture(45, 96, 0xFF000000u);
    picture.SetPixel(14, 0, 0x00ABCDEFu);
    picture.SetPixel(44, 95, 0x80102030u);
    EXPECT_EQ(PickerColorAt(picture, 43, 0, 129, 156), std::optional<TColor32>(0x00ABCDEFu));
    EXPECT_EQ(PickerColorAt(picture, 128, 155, 129, 156), std::optional<TColor32>(0x80102030u));
    // 130 × 22861 / 65536 = 45.3 gives column 45, and row 156 gives row 96, each one past the 45 x
    // 96 picture; −3 gives column −1.
    EXPECT_EQ(PickerColorAt(picture, 130, 0, 129, 156), std::nullopt);
    EXPECT_EQ(PickerColorAt(picture, 0, 156, 129, 156), std::nullopt);
    EXPECT_EQ(PickerColorAt(picture, -3, 0, 129, 156), std::nullopt);
    // An empty bitmap has no pixel to return at any position.
    EXPECT_EQ(PickerColorAt(TBitmap32(), 0, 0, 129, 156), std::nullopt);
}

TEST(PalettePicker, PickerReadout_WritesDecimalAfterColon)
{
    // 0x00FF0A00 holds red 0xFF, green 0x0A and blue 0x00, each written in decimal after its
    // letter.
    const TPickerReadout r = PickerReadout(0x00FF0A00u);
    EXPECT_EQ(r.Red.toStdString(), "R :255");
    EXPECT_EQ(r.Green.toStdString(), "G :10");
    EXPECT_EQ(r.Blue.toStdString(), "B :0");
}

} // namespace
