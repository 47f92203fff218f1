/*
 * Checks TGradient's colour blending and its painting of the five gradient kinds onto a TBitmap32.
 * GradientColorAt is tested on its own first: how it truncates each channel, how it clamps
 * positions outside the range, and how it handles equal colours and independent channels. The
 * DrawGradient tests start from a canvas filled with Untouched. They compare every pixel either
 * against GradientColorAt at the position the kind should use, or against Untouched where nothing
 * may be painted. Painted turns an expected window colour into the value the surface stores, so
 * both sides of each comparison have alpha 0.
 */
#include "effects/GradientFX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Window colours keep red in the low byte and blue in bits 16 to 23, as the channel test below
// reads them with shifts of 0 and 16.
constexpr TWinColor Red = 0x000000FF;
constexpr TWinColor Blue = 0x00FF0000;
// Its alpha byte is not zero, so it can never equal a painted pixel. That lets the tests tell
// painted pixels from untouched ones by their alpha alone.
constexpr TColor32 Untouched = 0xFF123456;

// What the surface stores for a window colour: its RGB with alpha 0.
TColor32 Painted(TWinColor w) { return Color32FromWin(w) & 0x00FFFFFFu; }

// Every pixel starts as Untouched, so any pixel that DrawGradient skips keeps that marker.
TBitmap32 Canvas(int w, int h) { return TBitmap32(w, h, Untouched); }

bool SamePixels(const TBitmap32& a, const TBitmap32& b)
{
    // The sizes are compared first, so std::equal never reads past the end of a smaller b.
    return a.Width() == b.Width() && a.Height() == b.Height() && std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits());
}

// The five kinds that DrawGradient draws; the per-kind tests loop over them. Values outside this
// set are tried in BadKindOrEmptyRect_DrawNothing.
constexpr TGradientKind Kinds[] = {TGradientKind::gkHorizontal, TGradientKind::gkVertical, TGradientKind::gkDiagonal,
                                   TGradientKind::gkRectangle, TGradientKind::gkEllipse};

// Red to Blue by default, so most tests only name the rectangle and the kind.
void Draw(TBitmap32& b, TRect r, TGradientKind kind, TWinColor from = Red, TWinColor to = Blue)
{
    TGradient::DrawGradient(b, r, from, to, kind);
}

} // namespace

// Each channel moves by the integer part of its share, counted from ColorFrom. At pos 1 of 0..4,
// red falls by 255/4 = 63.75, so it gives 255 - 63 = 192 rather than 191. Blue rises by 63.75 and
// gives 63.
TEST(GradientColorAt, RedToBlue_TruncatesEachChannelTowardColorFrom)
{
    struct Case {
        long double pos;
        TWinColor expected;
    };
    // The middle case shows both directions at once: red stops at 128 and blue at 127, each on its
    // own side of 127.5.
    const Case cases[] = {
        {0, Red},
        {1, 0x003F00C0}, // red 192, blue 63
        {2, 0x007F0080}, // red 128, blue 127
        {3, 0x00BF0040}, // red 64, blue 191
        {4, Blue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGradient::GradientColorAt(Red, Blue, c.pos, 0, 4), c.expected) << "pos " << double(c.pos);
}

TEST(GradientColorAt, OutsideTheRange_GivesTheEndColours)
{
    // Positions below the start give ColorFrom, and positions beyond the stop give ColorTo, with
    // no extrapolation.
    EXPECT_EQ(TGradient::GradientColorAt(Red, Blue, -3, 0, 4), Red);
    EXPECT_EQ(TGradient::GradientColorAt(Red, Blue, 9, 0, 4), Blue);
    // A stop at or before the start: past the start is past the stop, and
    // nothing is divided by zero.
    EXPECT_EQ(TGradient::GradientColorAt(Red, Blue, 5, 5, 5), Red);
    // With stop equal to start, a position past the start counts as past the stop.
    EXPECT_EQ(TGradient::GradientColorAt(Red, Blue, 6, 5, 5), Blue);
    // A stop before the start behaves the same way, giving ColorTo for any position past the
    // start.
    EXPECT_EQ(TGradient::GradientColorAt(Red, Blue, 6, 5, 2), Blue);
}

TEST(GradientColorAt, EqualColours_GiveThatColourEverywhere)
{
    // The loop starts at -1 and ends at 5, so it covers both clamped sides as well as the range
    // itself.
    for (int pos = -1; pos <= 5; ++pos)
        EXPECT_EQ(TGradient::GradientColorAt(0x00336699, 0x00336699, pos, 0, 4), 0x00336699u);
}

TEST(GradientColorAt, ChannelsMoveIndependently)
{
    // Green falls, red rises, blue stays.
    const TWinColor from = 0x0080C810; // r 0x10, g 0xC8, b 0x80
    const TWinColor to = 0x00801EF0;   // r 0xF0, g 0x1E, b 0x80
    // One third of the way from from to to. Red rises by 0xE0 / 3 = 74 (74.67 truncated), green
    // falls by 0xAA / 3 = 56, and blue has nothing to move.
    const TWinColor mid = TGradient::GradientColorAt(from, to, 1, 0, 3);
    EXPECT_EQ(mid & 255, 0x10u + (0xF0u - 0x10u) / 3);
    EXPECT_EQ((mid >> 8) & 255, 0xC8u - (0xC8u - 0x1Eu) / 3);
    EXPECT_EQ((mid >> 16) & 255, 0x80u);
    // The top byte of the result stays zero.
    EXPECT_EQ(mid >> 24, 0u);
}

// The rectangle {2, 2, 10, 10} paints columns 2 to 10 inclusive, so its right edge is drawn, but
// only rows 2 to 9. Each column's colour is GradientColorAt at x with the range 2..10.
TEST(DrawGradient, Horizontal_PaintsNineColumnsWithTheFarColumnInColorTo)
{
    TBitmap32 b = Canvas(12, 12);
    Draw(b, {2, 2, 10, 10}, TGradientKind::gkHorizontal);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // The inside test is asymmetric on purpose: x reaches the right edge, but y stops one
            // row short of the bottom edge.
            const bool inside = x >= 2 && x <= 10 && y >= 2 && y <= 9;
            const TColor32 expected =
                inside ? Painted(TGradient::GradientColorAt(Red, Blue, x, 2, 10)) : Untouched;
            ASSERT_EQ(b.Pixel(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(b.Pixel(2, 5), Painted(Red));
    EXPECT_EQ(b.Pixel(10, 5), Painted(Blue));
}

// A vertical gradient on {1, 3, 5, 4} paints both row 3 (ColorFrom) and row 4 (ColorTo), so the
// bottom edge is included. Columns stop at 4, so the right edge is not.
TEST(DrawGradient, Vertical_OnePixelHigh_PaintsTwoRows)
{
    TBitmap32 b = Canvas(8, 8);
    Draw(b, {1, 3, 5, 4}, TGradientKind::gkVertical);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            TColor32 expected = Untouched;
            if (x >= 1 && x <= 4 && y == 3)
                expected = Painted(Red);
            if (x >= 1 && x <= 4 && y == 4)
                expected = Painted(Blue);
            ASSERT_EQ(b.Pixel(x, y), expected) << x << "," << y;
        }
}

// On {0, 0, 9, 9} the painted area is 9 by 9, at 0..8 in both directions. Each pixel takes the
// colour of its ring, which is its distance to the nearest edge of that area, over the range 0..4.
// The centre pixel, on ring 4, is ColorTo.
TEST(DrawGradient, Rectangle_NineByNine_RingsRunFromColorFromToColorTo)
{
    TBitmap32 b = Canvas(10, 10);
    Draw(b, {0, 0, 9, 9}, TGradientKind::gkRectangle);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Column 9 and row 9 lie on the rectangle's right and bottom edges and are never
            // painted by this kind.
            if (x == 9 || y == 9) {
                ASSERT_EQ(b.Pixel(x, y), Untouched);
                continue;
            }
            // Pixel (2, 6) is on ring min(2, 6, 6, 2) = 2, so it gets the colour halfway between
            // Red and Blue.
            const int ring = std::min({x, y, 8 - x, 8 - y});
            ASSERT_EQ(b.Pixel(x, y), Painted(TGradient::GradientColorAt(Red, Blue, ring, 0, 4))) << x << "," << y;
        }
    EXPECT_EQ(b.Pixel(0, 0), Painted(Red));
    EXPECT_EQ(b.Pixel(4, 4), Painted(Blue));
}

// The area is x 10..15 and y 0..5. Its left edge, 10, is at or beyond half the right edge (16 / 2
// = 8). The expectation is then only ColorFrom on the outer ring and ColorTo on every inner ring.
TEST(DrawGradient, Rectangle_LeftAtOrBeyondHalfTheRightEdge_InnerRingsAreColorTo)
{
    TBitmap32 b = Canvas(20, 8);
    Draw(b, {10, 0, 16, 6}, TGradientKind::gkRectangle);
    for (int y = 0; y < 6; ++y)
        for (int x = 10; x < 16; ++x) {
            const bool outer = x == 10 || x == 15 || y == 0 || y == 5;
            ASSERT_EQ(b.Pixel(x, y), Painted(outer ? Red : Blue)) << x << "," << y;
        }
    // Columns 9 and 16 lie just outside the area on the left and right, so they must keep the
    // marker.
    EXPECT_EQ(b.Pixel(9, 3), Untouched);
    EXPECT_EQ(b.Pixel(16, 3), Untouched);
}

TEST(DrawGradient, Diagonal_FourByFour_StopsAtTheRoundedDiagonalLength)
{
    // D = round(sqrt(32)) = 6: after the corner pixel in ColorFrom, the
    // eight lines take 1/6 .. 4/6, then 5/6 four times; ColorTo is never
    // reached. The first line paints over the corner; no line paints over
    // another's first pixel, so the picture shows the colour of every line.
    TBitmap32 b = Canvas(6, 6);
    Draw(b, {0, 0, 4, 4}, TGradientKind::gkDiagonal);
    // at gives the colour of a line at step pos over the rounded diagonal length 6.
    auto at = [](int pos) { return TGradient::GradientColorAt(Red, Blue, pos, 0, 6); };
    EXPECT_EQ(b.Pixel(0, 0), Painted(at(1)));
    // DrawGradient leaves the surface's Pen set to the last line's colour. The test checks that
    // side effect.
    EXPECT_EQ(b.Pen.Color, at(5)) << "the pen is left in the last line's colour";
    // Each line's first pixel, on the left edge or on row 4, keeps its colour.
    for (int y = 1; y <= 4; ++y)
        EXPECT_EQ(b.Pixel(0, y), Painted(at(y))) << y;
    for (int x = 1; x <= 4; ++x)
        EXPECT_EQ(b.Pixel(x, 4), Painted(at(5))) << x;
    // ColorTo is never reached, so no pixel anywhere may be pure Blue.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_NE(b.Pixel(x, y), Painted(Blue)) << x << "," << y;
}

// When ColorFrom equals ColorTo, every kind must fill the inside of {1, 1, 7, 7} with that colour.
// No pixel anywhere may hold anything other than that colour or the marker.
TEST(DrawGradient, EqualColours_PaintTheAreaInThatColourForEveryKind)
{
    const TWinColor c = 0x00204060;
    for (const TGradientKind kind : Kinds) {
        TBitmap32 b = Canvas(10, 10);
        Draw(b, {1, 1, 7, 7}, kind, c, c);
        for (int y = 1; y < 7; ++y)
            for (int x = 1; x < 7; ++x)
                ASSERT_EQ(b.Pixel(x, y), Painted(c)) << "kind " << int(kind) << " at " << x << "," << y;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_TRUE(b.Pixel(x, y) == Untouched || b.Pixel(x, y) == Painted(c)) << "kind " << int(kind);
    }
}

// The corners (0, 0) and (8, 8) of the 9 by 9 area keep ColorFrom, and the centre (4, 4) reaches
// ColorTo. Column 9 is outside the painted area.
TEST(DrawGradient, Ellipse_CornersKeepColorFromAndCentreReachesColorTo)
{
    TBitmap32 b = Canvas(10, 10);
    Draw(b, {0, 0, 9, 9}, TGradientKind::gkEllipse);
    EXPECT_EQ(b.Pixel(0, 0), Painted(Red));
    EXPECT_EQ(b.Pixel(8, 8), Painted(Red));
    EXPECT_EQ(b.Pixel(4, 4), Painted(Blue));
    EXPECT_EQ(b.Pixel(9, 4), Untouched);
}

// Only pixels that changed are checked. Each of them must carry alpha 0, whatever the kind.
TEST(DrawGradient, PaintedPixelsHaveAlphaZero)
{
    for (const TGradientKind kind : Kinds) {
        TBitmap32 b = Canvas(9, 9);
        Draw(b, {0, 0, 9, 9}, kind);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                if (b.Pixel(x, y) != Untouched) {
                    ASSERT_EQ(AlphaComponent(b.Pixel(x, y)), 0) << "kind " << int(kind);
                }
            }
    }
}

// The kinds 5, 128 and 255 fall outside the five known kinds. The empty rectangles have zero
// width, zero height, a reversed horizontal span and a reversed vertical span. All of them must
// leave the canvas as it was.
TEST(DrawGradient, BadKindOrEmptyRect_DrawNothing)
{
    const TBitmap32 blank = Canvas(8, 8);
    for (const std::uint8_t kind : {5, 128, 255}) {
        TBitmap32 b = Canvas(8, 8);
        Draw(b, {0, 0, 8, 8}, TGradientKind(kind));
        EXPECT_TRUE(SamePixels(b, blank));
    }
    const TRect empties[] = {{2, 2, 2, 6}, {2, 2, 6, 2}, {6, 2, 2, 6}, {2, 6, 6, 2}};
    for (const TGradientKind kind : Kinds)
        for (const TRect& r : empties) {
            TBitmap32 b = Canvas(8, 8);
            Draw(b, r, kind);
            EXPECT_TRUE(SamePixels(b, blank)) << "kind " << int(kind);
        }
}

// The rectangle overhangs a 4 by 4 canvas by 3 pixels on every side. Every canvas pixel must end
// with alpha 0, which proves it was painted, and nothing is written outside the canvas.
TEST(DrawGradient, RectangleLargerThanTheSurface_PaintsEveryPixelAndNothingOutside)
{
    for (const TGradientKind kind : Kinds) {
        TBitmap32 b = Canvas(4, 4);
        Draw(b, {-3, -3, 9, 9}, kind);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(AlphaComponent(b.Pixel(x, y)), 0) << "kind " << int(kind) << " at " << x << "," << y;
    }
    // A default bitmap has no pixels, and drawing into it must not make it grow.
    TBitmap32 empty;
    for (const TGradientKind kind : Kinds)
        Draw(empty, {0, 0, 5, 5}, kind);
    EXPECT_TRUE(empty.Empty());
}
