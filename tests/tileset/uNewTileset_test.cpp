/*
 * Checks the new-tileset helpers: the three-line size label, the 32-bit width and height
 * arithmetic, and CreateBlankTileset, which fills a 32-bit picture with one colour and refuses
 * negative or oversized dimensions with ETessarel.
 */
#include <gtest/gtest.h>

#include "platform/EError.h"
#include "tileset/uNewTileset.h"

TEST(NewTileset, SizeLabelHasThreeLinesWithoutBlanksAfterTheColons)
{
    EXPECT_EQ(NewTilesetSizeText(16, 0, 10, 10), QStringLiteral("Image Size\n\rWidth :160\n\rHeight :160"));
    // Cells of 32 with skip 1, 8 x 4 cells: 8 * (32 + 1) = 264 wide and 4 * (32 + 1) = 132 high.
    EXPECT_EQ(NewTilesetSizeText(32, 1, 8, 4), QStringLiteral("Image Size\n\rWidth :264\n\rHeight :132"));
    EXPECT_EQ(NewTilesetSizeText(16, 0, 0, 3), QStringLiteral("Image Size\n\rWidth :0\n\rHeight :48"));
}

TEST(NewTileset, SizesWrapInThirtyTwoBits)
{
    // 65536 * 65536 is 2^32, which wraps to 0; -1 rows of 65536 give -65536.
    const TNewTilesetSize s = NewTilesetSize(65536, 0, 65536, -1);
    EXPECT_EQ(s.Width, 0);
    EXPECT_EQ(s.Height, -65536);
}

TEST(NewTileset, BlankTilesetIsOneColourAndAbsurdSizesFailBeforeAllocating)
{
    const TBitmap b = CreateBlankTileset(264, 132, 0x00FF00FFu);
    EXPECT_EQ(b.BitsPerPixel(), 32);
    EXPECT_EQ(b.Width(), 264);
    EXPECT_EQ(b.PixelRGB(263, 131), 0x00FF00FFu);
    EXPECT_EQ(CreateBlankTileset(0, 160, 0).Width(), 0);
    EXPECT_THROW(CreateBlankTileset(-16, 160, 0), ETessarel);
    EXPECT_THROW(CreateBlankTileset(1 << 20, 1 << 20, 0), ETessarel);
}
