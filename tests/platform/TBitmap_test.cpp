#include <gtest/gtest.h>

#include "platform/EError.h"
#include "platform/TBitmap.h"


TEST(TBitmapConversion, AlphaIsOpaqueExceptFor32BitPictures)
{
    TBitmap b24(2, 1, 24);
    b24.SetPixelRGB(0, 0, 0x00112233u);
    EXPECT_EQ(BitmapToBitmap32(b24).Pixel(0, 0), 0xFF112233u);
    TBitmap b32(2, 1, 32);
    b32.ScanLine(0)[0] = 0x33, b32.ScanLine(0)[1] = 0x22, b32.ScanLine(0)[2] = 0x11, b32.ScanLine(0)[3] = 0x40;
    EXPECT_EQ(BitmapToBitmap32(b32).Pixel(0, 0), 0x40112233u);
    EXPECT_EQ(CopyRectOpaque(b32, 0, 0, 1, 1).Pixel(0, 0), 0xFF112233u);
}

TEST(TBitmapFormats, EveryDepthStoresAndReadsItsColours)
{
    struct Case {
        int bpp;
        TColor32 written;
        TColor32 read;
    };
    for (const Case c : {Case{24, 0x00123456u, 0x00123456u}, Case{32, 0x00ABCDEFu, 0x00ABCDEFu},
                         Case{16, 0x00FF8000u, 0x00FF8400u}}) {
        TBitmap b(5, 3, c.bpp);
        b.SetPixelRGB(4, 2, c.written);
        EXPECT_EQ(b.PixelRGB(4, 2), c.read) << c.bpp;
        EXPECT_EQ(b.PixelRGB(0, 0), 0u);
        EXPECT_EQ(b.Stride() % 4, 0);
    }
    for (const int bpp : {1, 4, 8}) {
        TBitmap b(9, 2, bpp);
        b.SetPalette({0x000000, 0xFF0000});
        b.SetPixelRGB(8, 1, 0x00F01010u);
        EXPECT_EQ(b.PixelRGB(8, 1), 0x00FF0000u) << "nearest colour of the table, " << bpp;
        EXPECT_EQ(b.PixelRGB(7, 1), 0u);
    }
}

TEST(TBitmapSharing, CopiesShareUntilWrittenAndWritingDropsTheSourceEncoding)
{
    TBitmap a(4, 4, 24);
    a.SetSourceEncoding(std::make_shared<const std::vector<std::uint8_t>>(3, 1));
    TBitmap b = a;
    EXPECT_TRUE(b.SharesPixelsWith(a));
    b.SetPixelRGB(0, 0, 0xFFFFFF);
    EXPECT_FALSE(b.SharesPixelsWith(a));
    EXPECT_EQ(a.PixelRGB(0, 0), 0u);
    EXPECT_NE(a.SourceEncoding(), nullptr);
    EXPECT_EQ(b.SourceEncoding(), nullptr);
}

TEST(TBitmapSize, RefusesSizesThatCannotBeHeld)
{
    EXPECT_THROW(TBitmap(-1, 5), ETessarel);
    EXPECT_THROW(TBitmap(100000, 100000), ETessarel);
    EXPECT_NO_THROW(TBitmap(0, 100000));
}

TEST(TBitmapDraw, DrawIsClippedAndMapsToTheTargetTable)
{
    TBitmap target(4, 4, 8);
    target.SetPalette({0x000000, 0x0000FF, 0xFFFFFF});
    TBitmap source(3, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            source.SetPixelRGB(x, y, 0x000010F0u);
    DrawBitmap(target, -1, 2, source);
    EXPECT_EQ(target.PixelRGB(0, 2), 0x000000FFu);
    EXPECT_EQ(target.PixelRGB(1, 3), 0x000000FFu);
    EXPECT_EQ(target.PixelRGB(2, 3), 0u) << "outside the drawn area";
    EXPECT_EQ(target.PixelRGB(0, 1), 0u);
}

TEST(TBitmapStretch, EnlargingRepeatsPixelsAndShrinkingAndsThem)
{
    TBitmap32 two(2, 1);
    two.SetPixel(0, 0, 0xFF0000FFu);
    two.SetPixel(1, 0, 0xFF00FF00u);
    TBitmap wide(4, 2, 24);
    StretchDrawDefault(wide, two);
    EXPECT_EQ(wide.PixelRGB(0, 0), 0x0000FFu);
    EXPECT_EQ(wide.PixelRGB(1, 1), 0x0000FFu);
    EXPECT_EQ(wide.PixelRGB(2, 0), 0x00FF00u);
    EXPECT_EQ(wide.PixelRGB(3, 1), 0x00FF00u);

    TBitmap32 four(4, 1);
    four.SetPixel(0, 0, 0xFFF0F0F0u);
    four.SetPixel(1, 0, 0xFF0F0FFFu);
    four.SetPixel(2, 0, 0xFFFFFFFFu);
    four.SetPixel(3, 0, 0xFF00FF00u);
    TBitmap narrow(2, 1, 24);
    StretchDrawDefault(narrow, four);
    EXPECT_EQ(narrow.PixelRGB(0, 0), 0x0000F0u);
    EXPECT_EQ(narrow.PixelRGB(1, 0), 0x00FF00u);

    const TBitmap roundTrip = [&] {
        TBitmap same(2, 1, 32);
        StretchDrawDefault(same, two);
        return same;
    }();
    EXPECT_EQ(roundTrip.PixelRGB(1, 0), 0x00FF00u);
}
