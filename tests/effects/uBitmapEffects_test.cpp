/*
 * Checks CheckEffectBitmaps and InvertBitmap on TBitmap32. The pictures are small and are built
 * from text rows by AsciiPicture through Colour. MessageOf runs an action and returns the message
 * of the ETessarel it throws. That lets the tests compare error texts, and also check that a
 * failed call changed no pixels. The checks cover the order of the null tests, the resizing of the
 * destination to the source size, and inversion both in place and into another bitmap.
 */
#include "effects/uBitmapEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/EError.h"
#include "tests/editor/AsciiPicture.h"

namespace {

// Four distinct 32-bit values, one of them half transparent, so inversion can be checked on every
// byte including alpha.
TColor32 Colour(char c)
{
    switch (c) {
    case 'W': return 0xFFFFFFFFu;     // opaque white
    case 'k': return 0xFF000000u;     // opaque black
    case 'h': return 0x80123456u;     // half transparent
    default: return 0x00000000u;      // '.', transparent black
    }
}

TBitmap32 Picture(const std::vector<std::string>& rows)
{
    return AsciiPicture(rows, Colour);
}

// Returns "(no error)" when nothing is thrown, so a missing error shows up as a message mismatch.
// Exceptions of other types are not caught here.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ETessarel& e) {
        return e.what();
    }
    return "(no error)";
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits());
}

// The source is checked before the destination, so a call with both missing reports the source.
TEST(CheckEffectBitmaps, MissingBitmaps_ReportTheSourceFirst)
{
    TBitmap32 b(2, 2, 7);
    EXPECT_EQ(MessageOf([&] { CheckEffectBitmaps(&b, nullptr); }), "The source is nil");
    EXPECT_EQ(MessageOf([&] { CheckEffectBitmaps(nullptr, nullptr); }), "The source is nil");
    EXPECT_EQ(MessageOf([&] { CheckEffectBitmaps(nullptr, &b); }), "Destination is nil");
    // The failing calls must not have touched the bitmap that was given.
    EXPECT_TRUE(SamePixels(b, TBitmap32(2, 2, 7)));
}

// A 7 by 2 destination is resized to the 3 by 5 of the source.
TEST(CheckEffectBitmaps, GivesDestinationTheSourceSize_AndTheSameBitmapKeepsItsPixels)
{
    const TBitmap32 source(3, 5, 1);
    TBitmap32 destination(7, 2, 9);
    CheckEffectBitmaps(&destination, &source);
    EXPECT_EQ(destination.Width(), 3);
    EXPECT_EQ(destination.Height(), 5);

    TBitmap32 same = Picture({"Wk", "h."});
    const TBitmap32 before = same;
    // Passing one bitmap as both source and destination keeps its size and every pixel.
    CheckEffectBitmaps(&same, &same);
    EXPECT_TRUE(SamePixels(same, before));
}

// Each pixel becomes the bitwise complement of all 32 bits, so alpha flips too: 0x80123456 becomes
// 0x7FEDCBA9. Applying it again restores the original.
TEST(InvertBitmap, ComplementsAll32Bits_AndTwiceGivesThePictureBack)
{
    TBitmap32 b = Picture({"Wkh.", "..hW"});
    const TBitmap32 original = b;
    InvertBitmap(&b, &b);
    EXPECT_EQ(b.Pixel(0, 0), 0x00000000u) << "opaque white becomes transparent black";
    EXPECT_EQ(b.Pixel(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(b.Pixel(2, 0), 0x7FEDCBA9u);
    EXPECT_EQ(b.Pixel(3, 0), 0xFFFFFFFFu) << "transparent black becomes opaque white";
    InvertBitmap(&b, &b);
    EXPECT_TRUE(SamePixels(b, original));
}

// The destination, 9 by 9 before the call, takes the source's 2 by 3 size. The source itself stays
// as it was.
TEST(InvertBitmap, IntoAnotherBitmap_TakesTheSourceSizeAndLeavesTheSource)
{
    const TBitmap32 source = Picture({"Wk", "h.", "kk"});
    TBitmap32 destination(9, 9, 3);
    InvertBitmap(&destination, &source);
    ASSERT_EQ(destination.Width(), 2);
    ASSERT_EQ(destination.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(destination.Pixel(x, y), ~source.Pixel(x, y));
    EXPECT_TRUE(SamePixels(source, Picture({"Wk", "h.", "kk"})));
}

TEST(InvertBitmap, MissingBitmap_FailsBeforeAnyPixelChanges)
{
    TBitmap32 b = Picture({"Wk"});
    EXPECT_EQ(MessageOf([&] { InvertBitmap(&b, nullptr); }), "The source is nil");
    EXPECT_EQ(MessageOf([&] { InvertBitmap(nullptr, &b); }), "Destination is nil");
    EXPECT_TRUE(SamePixels(b, Picture({"Wk"})));
}

// A bitmap with zero width keeps its height of 4; it is not reduced to 0 by 0.
TEST(InvertBitmap, EmptyBitmap_StaysEmpty)
{
    TBitmap32 b(0, 4);
    InvertBitmap(&b, &b);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 4);
}

} // namespace
