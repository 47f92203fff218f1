/*
 * Checks the air brush's single spray on small bitmaps: how it rounds the mix, how each channel is
 * mixed, the disc it covers, clipping at the edges, white as no paint, and the timing of repeated
 * sprays. Each test builds its brush through Brush and compares whole 32-bit pixels, so the alpha
 * byte a spray leaves behind is checked too.
 */
#include "platform/TAirBrush.h"

#include <gtest/gtest.h>

namespace {

// Size, intensity and interval default to 15, 50 and 10. Every test here uses those values and
// changes only the colour.
TAirBrush Brush(TWinColor color, int size = 15, int intensity = 50, int interval = 10)
{
    TAirBrush a;
    a.Size = size;
    a.Intensity = intensity;
    a.Color = color;
    a.Interval = interval;
    return a;
}

} // namespace

TEST(TAirBrush, HalfwayMix_RoundsHalvesToEven)
{
    struct Case {
        int old;
        int colour;
        int expected;
    };
    // Each case gives the grey before, the brush grey and the expected result. The trailing
    // comments show the exact midpoint, and halves go to the even neighbour: 127.5 to 128, 0.5 to
    // 0, 1.5 to 2, 2.5 to 2.
    const Case cases[] = {
        {255, 0, 128}, // 127.5
        {1, 0, 0},     // 0.5
        {3, 0, 2},     // 1.5
        {5, 0, 2},     // 2.5
        {0, 7, 4},     // 3.5
        {100, 200, 150},
        {254, 254, 254},
    };
    for (const Case& c : cases) {
        TBitmap32 b(1, 1, Color32(c.old, c.old, c.old, 255));
        Brush(WinColor(Color32(c.colour, c.colour, c.colour))).Spray(b, 0, 0);
        // The expected alpha is 0, so a sprayed pixel does not keep the 255 it started with.
        EXPECT_EQ(b.Pixel(0, 0), Color32(c.expected, c.expected, c.expected, 0)) << c.old << " + " << c.colour;
    }
}

TEST(TAirBrush, MixesEachChannelTowardItsOwnComponent)
{
    TBitmap32 b(1, 1, Color32(10, 200, 90, 255));
    Brush(WinColor(Color32(250, 0, 91))).Spray(b, 0, 0);
    // Channels mix independently: (10+250)/2 = 130, (200+0)/2 = 100, and (90+91)/2 = 90.5 rounds
    // to the even 90.
    EXPECT_EQ(b.Pixel(0, 0), Color32(130, 100, 90, 0)); // 90.5 goes to 90
}

TEST(TAirBrush, Footprint_IsTheInscribedDiscAroundThePoint)
{
    TBitmap32 b(20, 20, 0xFFFFFFFF);
    Brush(0).Spray(b, 8, 8);
    // The square has its top-left corner at (1, 1) and ends at column 15.
    const std::vector<TEllipseSpan> disc = EllipseSpans(1, 1, 16, 16);
    // Counting the disc's pixels keeps the loop from passing when the span list is empty or nearly
    // so.
    int inDisc = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = false;
            for (const TEllipseSpan& s : disc)
                inside = inside || (s.y == y && x >= s.first && x <= s.last);
            inDisc += inside;
            // A black brush over white mixes to 127.5, which rounds to 128. Every pixel in the
            // spans is painted that way, and every pixel outside them stays white with alpha 255.
            ASSERT_EQ(b.Pixel(x, y), inside ? Color32(128, 128, 128, 0) : 0xFFFFFFFFu) << x << "," << y;
        }
    EXPECT_GT(inDisc, 150);
}

TEST(TAirBrush, NearTheEdge_PaintsOnlyInsideTheBitmap)
{
    TBitmap32 b(4, 4, 0xFFFFFFFF);
    // The point (4, 4) lies just outside the 4 x 4 bitmap, yet the corner pixel (3, 3) falls
    // inside the disc and is painted.
    Brush(0).Spray(b, 4, 4);
    EXPECT_EQ(b.Pixel(3, 3), Color32(128, 128, 128, 0));
    TBitmap32 empty;
    // Spraying an empty bitmap must leave it empty.
    Brush(0).Spray(empty, 0, 0);
    EXPECT_TRUE(empty.Empty());
}

TEST(TAirBrush, White_PaintsNothing)
{
    TBitmap32 b(16, 16, 0x80102030);
    // With the white brush colour 0x00FFFFFF no pixel changes, not even the 0x80 alpha byte.
    Brush(0x00FFFFFF).Spray(b, 8, 8);
    for (std::size_t i = 0; i < b.PixelCount(); ++i)
        ASSERT_EQ(b.Bits()[i], 0x80102030u);
}

TEST(TAirBrush, TimedSpray_WaitsStrictlyLongerThanTheInterval)
{
    TBitmap32 b(1, 1, 0xFFFFFFFF);
    TAirBrush a = Brush(0);
    struct Step {
        std::int64_t now;
        bool sprays;
    };
    // The first timed spray may come at once.
    const Step steps[] = {{500, true}, {505, false}, {510, false}, {511, true}, {521, false}, {522, true}};
    for (const Step& s : steps)
        EXPECT_EQ(a.TimedSpray(b, 0, 0, s.now), s.sprays) << s.now;
    // Three sprays: 255 -> 128 -> 64 -> 32.
    EXPECT_EQ(RedComponent(b.Pixel(0, 0)), 32);
}
