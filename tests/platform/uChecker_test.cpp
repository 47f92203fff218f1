/*
 * Tests the checkerboard shown behind transparent pixels. OverChecker blends one colour by its
 * opacity over the light or dark square at a position, and the tileset view's RenderGrid draws
 * that board under transparent pixels with the grid on top.
 */
#include "platform/uChecker.h"

#include <gtest/gtest.h>

#include "platform/TBitmap.h"
#include "tileset/uTilesetGrid.h"

TEST(Checker, BlendsByOpacity_AndLeavesOpaqueColoursExact)
{
    struct Case {
        TColor32 rgb;
        int opacity;
        int x, y;
        TColor32 shown;
    };
    // Squares alternate every CheckerSquare pixels along each axis, so one square across and down
    // is light again. Half black over white works out to (0 * 128 + 255 * 127 + 127) / 255 = 127
    // per channel. At opacity 255 the alpha byte of the input is ignored.
    const Case cases[] = {
        {0x00123456u, 255, 0, 0, 0x00123456u},        // opaque: the colour itself
        {0xAB123456u, 255, 9, 0, 0x00123456u},        // whatever the alpha byte holds
        {0x00123456u, 0, 0, 0, CheckerLight},          // transparent: the light square
        {0x00123456u, 0, CheckerSquare, 0, CheckerDark}, // the next square
        {0x00123456u, 0, CheckerSquare, CheckerSquare, CheckerLight},
        {0x00000000u, 128, 0, 0, 0x007F7F7Fu},         // half over white: (255 * 127 + 127) / 255
        {0x00FF0000u, 51, 8, 0, 0x00D6A3A3u},          // a fifth of red over light grey
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverChecker(c.rgb, std::uint8_t(c.opacity), c.x, c.y), c.shown)
            << std::hex << c.rgb << " at opacity " << std::dec << c.opacity;
}

TEST(Checker, TheTilesetViewShowsItBehindTransparentPixels_WithTheGridOverIt)
{
    TBitmap picture(16, 16, 32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.SetPixelRGB(x, y, 0x00204060u);
    const TTilesetGeometry grid{8, 8, 8, 0, 2, 2};
    const TBitmap32 opaque = RenderGrid(picture, grid);
    // RenderGrid output is fully opaque, with 0xFF in the top byte.
    EXPECT_EQ(opaque.Pixel(3, 3), 0xFF204060u) << "an opaque picture as it was";

    picture.EnableAlpha();
    picture.SetOpacity(3, 3, 0);
    picture.SetOpacity(12, 3, 0);
    const TBitmap32 shown = RenderGrid(picture, grid);
    // Pixels 3 and 12 of the same row fall on light and dark squares.
    EXPECT_EQ(shown.Pixel(3, 3), 0xFF000000u | CheckerLight);
    EXPECT_EQ(shown.Pixel(12, 3), 0xFF000000u | CheckerDark);
    EXPECT_EQ(shown.Pixel(4, 3), 0xFF204060u) << "opaque neighbours unchanged";
    EXPECT_EQ(shown.Pixel(3, 0), opaque.Pixel(3, 0)) << "grid lines as before on opaque pixels";
    picture.SetOpacity(3, 0, 0);
    // A grid line over a transparent pixel is drawn as the inverse of the checker colour beneath
    // it.
    EXPECT_EQ(RenderGrid(picture, grid).Pixel(3, 0), 0xFF000000u | (~CheckerLight & 0x00FFFFFFu))
        << "a grid line inverts the checkerboard under it";
}
