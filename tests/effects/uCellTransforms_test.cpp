/*
 * Checks the cell transforms NudgeCell, TurnCell and FlipCell, plus InvertBitmap's handling of
 * opacity, on TBitmap32 cells. One table of before and after pictures is run twice. The first run
 * compares colours only; the second gives each letter its own opacity first and checks that the
 * opacity moves with its pixel. Colour and Rows convert between letters and pixels; Rows adds a
 * '?' after any pixel whose alpha no longer matches its letter. Further tests cover empty cells,
 * cells without an opacity plane, repeated nudges, and the exact pixel mapping of quarter turns
 * across many shapes.
 */
#include "effects/uCellTransforms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effects/uBitmapEffects.h"
#include "tests/editor/AsciiPicture.h"

namespace {

// The fill colour has an alpha of its own, so a fill that lost it shows.
constexpr TColor32 Fill = 0x12345678u;

// Each letter its own colour, half transparent for lower case; '#' the fill.
TColor32 Colour(char c)
{
    // '#' stands for the fill that NudgeCell brings in, so the expected pictures can show where it
    // lands.
    if (c == '#')
        return Fill;
    // Lower case letters get alpha 0x80 and upper case 0xFF, so a transform that lost or mixed up
    // alpha shows in the result.
    const TColor32 alpha = c >= 'a' && c <= 'z' ? 0x80000000u : 0xFF000000u;
    // The character code sits in the low byte, which is how Rows recovers the letter with p & 255.
    return alpha | TColor32(static_cast<unsigned char>(c));
}

TBitmap32 Picture(const std::vector<std::string>& rows)
{
    return AsciiPicture(rows, Colour);
}

// The picture back as text, for readable failures.
std::vector<std::string> Rows(const TBitmap32& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            const TColor32 p = b.Pixel(x, y);
            // A Fill pixel reads back as '#'; any other pixel reads back as the letter in its low
            // byte.
            row += p == Fill ? '#' : char(p & 255);
            // The '?' makes the row longer than expected, so the comparison fails and points to
            // the changed pixel.
            if (p != Fill && p != Colour(char(p & 255)))
                row += '?'; // alpha changed
        }
        rows.push_back(row);
    }
    return rows;
}

using TTransform = std::function<void(TBitmap32&)>;

// name becomes the test name. apply changes the bitmap in place. before and after are the rows of
// the picture as letters.
struct TransformCase {
    const char* name;
    TTransform apply;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

// Every nudge brings in Fill for the row or column it opens up.
TTransform Nudge(TNudge d) { return [d](TBitmap32& b) { NudgeCell(b, d, Fill); }; }
TTransform Turn(TTurn t) { return [t](TBitmap32& b) { TurnCell(b, t); }; }
TTransform Flip(TFlip f) { return [f](TBitmap32& b) { FlipCell(b, f); }; }

// Nudges move the picture by one pixel, drop the row or column pushed out, and fill the opened
// side. A quarter turn is clockwise: the 4 by 2 {"ABCD", "efgh"} becomes 2 by 4, and the top row
// ends up as the right column.
const TransformCase kCases[] = {
    {"NudgeUp_LastRowFilled", Nudge(TNudge::Up), {"ABC", "DeF", "GHI"}, {"DeF", "GHI", "###"}},
    {"NudgeDown_FirstRowFilled", Nudge(TNudge::Down), {"ABC", "DeF", "GHI"}, {"###", "ABC", "DeF"}},
    {"NudgeLeft_LastColumnFilled", Nudge(TNudge::Left), {"ABC", "DeF", "GHI"}, {"BC#", "eF#", "HI#"}},
    {"NudgeRight_FirstColumnFilled", Nudge(TNudge::Right), {"ABC", "DeF", "GHI"}, {"#AB", "#De", "#GH"}},
    {"NudgeLeft_OnePixelWide_AllFill", Nudge(TNudge::Left), {"A", "b", "C"}, {"#", "#", "#"}},
    {"NudgeRight_OnePixelWide_AllFill", Nudge(TNudge::Right), {"A", "b", "C"}, {"#", "#", "#"}},
    {"NudgeUp_OnePixelHigh_AllFill", Nudge(TNudge::Up), {"AbC"}, {"###"}},
    {"NudgeDown_OnePixelHigh_AllFill", Nudge(TNudge::Down), {"AbC"}, {"###"}},
    {"NudgeUp_OnePixelWide_MovesTheColumn", Nudge(TNudge::Up), {"A", "b", "C"}, {"b", "C", "#"}},
    {"NudgeRight_OnePixelHigh_MovesTheRow", Nudge(TNudge::Right), {"AbC"}, {"#Ab"}},
    {"Turn90_TopRowBecomesRightColumn", Turn(TTurn::Quarter), {"ABCD", "efgh"}, {"eA", "fB", "gC", "hD"}},
    {"Turn180", Turn(TTurn::Half), {"ABCD", "efgh"}, {"hgfe", "DCBA"}},
    {"Turn270_TopRowBecomesLeftColumnFromTheBottom", Turn(TTurn::ThreeQuarters), {"ABCD", "efgh"},
     {"Dh", "Cg", "Bf", "Ae"}},
    {"Turn90_OnePixel", Turn(TTurn::Quarter), {"a"}, {"a"}},
    {"FlipHorizontal_ReversesEachRow", Flip(TFlip::Horizontal), {"ABC", "deF"}, {"CBA", "Fed"}},
    {"FlipVertical_ReversesTheRowOrder", Flip(TFlip::Vertical), {"ABC", "deF", "GHI"}, {"GHI", "deF", "ABC"}},
};

class CellTransformTable : public ::testing::TestWithParam<TransformCase> {};

// Each table case is built from its before rows, transformed, and compared as text, so a failure
// prints readable pictures.
TEST_P(CellTransformTable, GivesTheExpectedPicture)
{
    const TransformCase& c = GetParam();
    TBitmap32 b = Picture(c.before);
    c.apply(b);
    EXPECT_EQ(Rows(b), c.after);
}

INSTANTIATE_TEST_SUITE_P(CellTransforms, CellTransformTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same moves of a see-through picture: each letter has an opacity of its
// own, below 255, that must travel with it; what comes in is opaque.
std::uint8_t LetterOpacity(char c)
{
    // Gives values 0 to 249, always below 255, so a letter's opacity can never be confused with
    // the opaque fill. For example, 'A' (65) gets 195.
    return std::uint8_t(c * 3 % 250);
}

class CellTransformOpacity : public ::testing::TestWithParam<TransformCase> {};

TEST_P(CellTransformOpacity, OpacityMovesWithThePixels_TheFillIsOpaque)
{
    const TransformCase& c = GetParam();
    TBitmap32 b = Picture(c.before);
    // Each pixel's opacity comes from its letter in before, so after the transform the letter at a
    // position tells which opacity it should carry.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetOpacity(x, y, LetterOpacity(c.before[std::size_t(y)][std::size_t(x)]));
    c.apply(b);
    ASSERT_EQ(Rows(b), c.after);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const char letter = c.after[std::size_t(y)][std::size_t(x)];
            // Pixels that were filled in must be fully opaque. Every other pixel must carry the
            // opacity of the letter that moved there.
            EXPECT_EQ(b.Opacity(x, y), letter == '#' ? 255 : LetterOpacity(letter)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(CellTransforms, CellTransformOpacity, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Inversion complements the colour but keeps opacity, both in place and into another bitmap.
TEST(CellTransforms, Invert_LeavesOpacityAlone)
{
    const std::vector<std::string> rows{"AbC", "dEf"};
    TBitmap32 source = Picture(rows);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.SetOpacity(x, y, LetterOpacity(rows[std::size_t(y)][std::size_t(x)]));
    TBitmap32 inPlace = source;
    InvertBitmap(&inPlace, &inPlace);
    TBitmap32 elsewhere(3, 2);
    // elsewhere starts with an opacity plane holding an unrelated value at (1, 1). After the call
    // it must hold the source's opacities instead.
    elsewhere.SetOpacity(1, 1, 9);
    InvertBitmap(&elsewhere, &source);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(inPlace.Pixel(x, y), ~source.Pixel(x, y));
            EXPECT_EQ(inPlace.Opacity(x, y), source.Opacity(x, y));
            EXPECT_EQ(elsewhere.Pixel(x, y), ~source.Pixel(x, y));
            EXPECT_EQ(elsewhere.Opacity(x, y), source.Opacity(x, y)) << "the destination takes the source's";
        }
    TBitmap32 opaque = Picture(rows);
    // Inverting an opaque source into the same destination removes its opacity plane.
    InvertBitmap(&elsewhere, &opaque);
    EXPECT_FALSE(elsewhere.HasOpacity());
}

// One entry for each nudge, turn and flip, for the tests that must hold for all of them.
const TTransform kEveryTransform[] = {
    Nudge(TNudge::Up),  Nudge(TNudge::Down),      Nudge(TNudge::Left),
    Nudge(TNudge::Right), Turn(TTurn::Quarter),   Turn(TTurn::Half),
    Turn(TTurn::ThreeQuarters), Flip(TFlip::Horizontal), Flip(TFlip::Vertical)};

// Sizes with a zero side come back unchanged and without an opacity plane. That holds even for
// quarter turns, so a 0 by 5 cell stays 0 by 5 and is not swapped to 5 by 0.
TEST(CellTransforms, EmptyCells_AreLeftExactlyAsTheyAre)
{
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{7, 0}})
        for (const TTransform& apply : kEveryTransform) {
            TBitmap32 b(w, h);
            apply(b);
            EXPECT_EQ(b.Width(), w);
            EXPECT_EQ(b.Height(), h);
            EXPECT_FALSE(b.HasOpacity());
        }
}

// An opaque picture must not gain an opacity plane from any transform.
TEST(CellTransforms, OpaqueCells_StayWithoutAnOpacityPlane)
{
    for (const TTransform& apply : kEveryTransform) {
        TBitmap32 b = Picture({"ABC", "deF"});
        apply(b);
        EXPECT_FALSE(b.HasOpacity());
    }
}

// A 16 x 16 cell whose pixel (x, y) is opaque with red x and green y.
TBitmap32 Numbered(int w, int h)
{
    // Every pixel is distinct as long as both sides stay under 256, which all the sizes used here
    // do.
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(x, y, 7, 200));
    return b;
}

// Column 0 must equal Fill in all 32 bits, alpha included. Each column x from 1 holds what column
// x - 1 held, and column 15 is gone.
TEST(CellTransforms, NudgeRightOn16x16_FillsColumn0WithAll32BitsAndLosesColumn15)
{
    TBitmap32 b = Numbered(16, 16);
    NudgeCell(b, TNudge::Right, Fill);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(b.Pixel(0, y), Fill);
        for (int x = 1; x < 16; ++x)
            EXPECT_EQ(b.Pixel(x, y), Color32(x - 1, y, 7, 200));
    }
}

// After four nudges right, columns 4 to 15 hold the old columns 0 to 11. Nudging back left returns
// those, and columns 12 to 15 end as Fill; the nudges do not wrap around.
TEST(CellTransforms, FourNudgesRightThenFourLeft_LoseTheLastFourColumns)
{
    TBitmap32 b = Numbered(16, 16);
    for (int i = 0; i < 4; ++i)
        NudgeCell(b, TNudge::Right, Fill);
    for (int i = 0; i < 4; ++i)
        NudgeCell(b, TNudge::Left, Fill);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(b.Pixel(x, y), x < 12 ? Color32(x, y, 7, 200) : Fill) << x << "," << y;
}

// A quarter turn makes the 16 by 8 cell 8 by 16, and the old (0, 0) lands at (7, 0). A quarter
// turn followed by three quarters, two quarters compared with a half, and three quarters followed
// by a quarter are each compared with the original or the half turn bit for bit.
TEST(CellTransforms, QuarterTurnsOf16x8_ResizeAndUndoEachOther)
{
    const TBitmap32 original = Numbered(16, 8);

    TBitmap32 b = original;
    TurnCell(b, TTurn::Quarter);
    ASSERT_EQ(b.Width(), 8);
    ASSERT_EQ(b.Height(), 16);
    EXPECT_EQ(b.Pixel(7, 0), original.Pixel(0, 0));
    TurnCell(b, TTurn::ThreeQuarters);
    EXPECT_EQ(Rows(b), Rows(original));
    EXPECT_TRUE(std::equal(b.Bits(), b.Bits() + b.PixelCount(), original.Bits()));

    TBitmap32 twice = original;
    TurnCell(twice, TTurn::Quarter);
    TurnCell(twice, TTurn::Quarter);
    TBitmap32 half = original;
    TurnCell(half, TTurn::Half);
    ASSERT_EQ(twice.Width(), 16);
    EXPECT_TRUE(std::equal(twice.Bits(), twice.Bits() + twice.PixelCount(), half.Bits()));

    TBitmap32 back = original;
    TurnCell(back, TTurn::ThreeQuarters);
    TurnCell(back, TTurn::Quarter);
    EXPECT_TRUE(std::equal(back.Bits(), back.Bits() + back.PixelCount(), original.Bits()));
}

TEST(CellTransforms, QuarterTurnsOfEveryShape_FollowThePixelMapping)
{
    // Square pictures turn in place by cycles of four, others into a new
    // picture; both by tiles, so sizes around and beyond a tile.
    for (auto [w, h] : {std::pair{75, 41}, std::pair{41, 75}, std::pair{37, 37}, std::pair{40, 40},
                        std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3}, std::pair{1, 9}}) {
        const TBitmap32 original = Numbered(w, h);
        TBitmap32 cw = original;
        TurnCell(cw, TTurn::Quarter);
        TBitmap32 ccw = original;
        TurnCell(ccw, TTurn::ThreeQuarters);
        ASSERT_EQ(cw.Width(), h);
        ASSERT_EQ(ccw.Width(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Clockwise, (x, y) goes to (h - 1 - y, x); counterclockwise, it goes to (y, w - 1
                // - x). For 75 by 41, pixel (0, 0) lands at (40, 0) clockwise and at (0, 74)
                // counterclockwise.
                ASSERT_EQ(cw.Pixel(h - 1 - y, x), original.Pixel(x, y)) << w << "x" << h << " at " << x << "," << y;
                ASSERT_EQ(ccw.Pixel(y, w - 1 - x), original.Pixel(x, y)) << w << "x" << h << " at " << x << "," << y;
            }
    }
}

} // namespace
