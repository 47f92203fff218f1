/*
 * Tests the bitmap type across its pixel depths. It covers colour storage, conversion to the
 * 32-bit pixel type, copy-on-write sharing, size limits, clipped drawing, stretching, and the
 * opacity kept in the fourth byte of 32-bit pictures. A parameterised suite builds a 5 x 3 picture
 * for each of eight formats through a local helper. It checks that a picture without alpha reads
 * fully opaque and that enabling alpha moves it to 32 bits without changing a colour. Local
 * helpers flatten a picture's colours or opacities row by row, so whole pictures compare as
 * vectors.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "platform/TBitmap.h"


TEST(TBitmapConversion, AlphaIsOpaqueExceptFor32BitPictures)
{
    // A 24-bit picture has no alpha, so converting it to the 32-bit type puts 0xFF in the top
    // byte.
    TBitmap b24(2, 1, 24);
    b24.SetPixelRGB(0, 0, 0x00112233u);
    EXPECT_EQ(BitmapToBitmap32(b24).Pixel(0, 0), 0xFF112233u);
    TBitmap b32(2, 1, 32);
    // The four bytes of pixel 0 are written low to high as blue, green, red, then 0x40, so
    // conversion reads 0x40112233 while CopyRectOpaque forces the top byte back to 0xFF.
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
    // At 16 bits each channel keeps fewer bits. Green 0x80 in a five-bit field is 16, and widened
    // by repeating its bits it returns as (16 << 3) | (16 >> 2) = 0x84. Red 0xFF survives whole,
    // and 24 and 32 bits return the colour unchanged.
    for (const Case c : {Case{24, 0x00123456u, 0x00123456u}, Case{32, 0x00ABCDEFu, 0x00ABCDEFu},
                         Case{16, 0x00FF8000u, 0x00FF8400u}}) {
        TBitmap b(5, 3, c.bpp);
        b.SetPixelRGB(4, 2, c.written);
        EXPECT_EQ(b.PixelRGB(4, 2), c.read) << c.bpp;
        EXPECT_EQ(b.PixelRGB(0, 0), 0u);
        // For this 5-pixel row the stride is a multiple of four bytes at each depth tested.
        EXPECT_EQ(b.Stride() % 4, 0);
    }
    // At 1, 4 and 8 bits a written colour is matched to the nearest palette entry. 0xF01010 lies
    // nearer 0xFF0000 than black, so entry 1 is stored and reads back as pure red. x = 8 lies past
    // the first byte of the row at 1 and 4 bits.
    for (const int bpp : {1, 4, 8}) {
        TBitmap b(9, 2, bpp);
        b.SetPalette({0x000000, 0xFF0000});
        b.SetPixelRGB(8, 1, 0x00F01010u);
        EXPECT_EQ(b.PixelRGB(8, 1), 0x00FF0000u) << "nearest colour of the table, " << bpp;
        // The pixel before it was never written and still reads entry 0, black.
        EXPECT_EQ(b.PixelRGB(7, 1), 0u);
    }
}

TEST(TBitmapSharing, CopiesShareUntilWrittenAndWritingDropsTheSourceEncoding)
{
    TBitmap a(4, 4, 24);
    a.SetSourceEncoding(std::make_shared<const std::vector<std::uint8_t>>(3, 1));
    // The copy shares a's pixel buffer until one of them is written.
    TBitmap b = a;
    EXPECT_TRUE(b.SharesPixelsWith(a));
    // Writing detaches b from a's buffer and clears only b's source encoding. a keeps black at (0,
    // 0) and its encoding.
    b.SetPixelRGB(0, 0, 0xFFFFFF);
    EXPECT_FALSE(b.SharesPixelsWith(a));
    EXPECT_EQ(a.PixelRGB(0, 0), 0u);
    EXPECT_NE(a.SourceEncoding(), nullptr);
    EXPECT_EQ(b.SourceEncoding(), nullptr);
}

TEST(TBitmapSize, RefusesSizesThatCannotBeHeld)
{
    // Negative sizes and 100000 x 100000 throw ETessarel. A large height alone is not refused,
    // since 0 x 100000 holds no pixels.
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
    // The 3 x 3 source placed at (-1, 2) in a 4 x 4 target covers only columns 0 and 1 of rows 2
    // and 3. Its colour 0x0010F0 becomes the nearest target entry, 0x0000FF, and every other pixel
    // stays entry 0.
    DrawBitmap(target, -1, 2, source);
    EXPECT_EQ(target.PixelRGB(0, 2), 0x000000FFu);
    EXPECT_EQ(target.PixelRGB(1, 3), 0x000000FFu);
    EXPECT_EQ(target.PixelRGB(2, 3), 0u) << "outside the drawn area";
    EXPECT_EQ(target.PixelRGB(0, 1), 0u);
}

TEST(TBitmapStretch, EnlargingRepeatsPixelsAndShrinkingAndsThem)
{
    // TBitmap32 pixels carry alpha in the top byte, while PixelRGB of the 24-bit target returns
    // only the colour.
    TBitmap32 two(2, 1);
    two.SetPixel(0, 0, 0xFF0000FFu);
    two.SetPixel(1, 0, 0xFF00FF00u);
    TBitmap wide(4, 2, 24);
    // Enlarging 2 x 1 to 4 x 2 repeats each source pixel as a 2 x 2 block.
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
    // Shrinking 4 to 2 combines each pair with bitwise AND: 0xF0F0F0 & 0x0F0FFF = 0x0000F0, and
    // 0xFFFFFF & 0x00FF00 = 0x00FF00.
    StretchDrawDefault(narrow, four);
    EXPECT_EQ(narrow.PixelRGB(0, 0), 0x0000F0u);
    EXPECT_EQ(narrow.PixelRGB(1, 0), 0x00FF00u);

    // A same-size stretch into a 32-bit picture copies the pixels one to one, returned by value
    // from the lambda.
    const TBitmap roundTrip = [&] {
        TBitmap same(2, 1, 32);
        StretchDrawDefault(same, two);
        return same;
    }();
    EXPECT_EQ(roundTrip.PixelRGB(1, 0), 0x00FF00u);
}

// --- Opacity -----------------------------------------------------------------

namespace {

// A picture of the given format whose pixels all differ in colour.
TBitmap Coloured(int bpp, const TBitMasks* masks = nullptr)
{
    // For palette depths the table holds at most 15 entries, 2 at 1 bit and 15 at 4 and 8 bits.
    // Pixel x + 5 * y takes the entry at that index modulo the table size, so at 1 bit only two
    // colours alternate.
    TBitmap b(5, 3, bpp);
    if (bpp <= 8) {
        std::vector<TColor32> table;
        for (int i = 0; i < (1 << bpp) && i < 15; ++i)
            table.push_back(Color32(i * 17, 255 - i * 9, i * 5, 0) & 0x00FFFFFFu);
        b.SetPalette(table);
    }
    // Masks are set before any pixel is written, so every colour is packed under them.
    if (masks)
        b.SetMasks(*masks);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            b.SetPixelRGB(x, y, bpp <= 8 ? b.Palette()[std::size_t(x + 5 * y) % b.Palette().size()]
                                         : Color32(x * 50, y * 90, 255 - x * y * 11, 0) & 0x00FFFFFFu);
    return b;
}

// Colours in row order, index x + width * y.
std::vector<TColor32> Colours(const TBitmap& b)
{
    std::vector<TColor32> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(b.PixelRGB(x, y));
    return out;
}

// Opacities in the same row order as Colours.
std::vector<int> Opacities(const TBitmap& b)
{
    std::vector<int> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(b.Opacity(x, y));
    return out;
}

struct FormatCase {
    const char* name;
    int bpp;
    TBitMasks masks;
    // With false, SetMasks is not called and the picture keeps the masks its depth starts with.
    // The name becomes the suffix of each test's name.
    bool customMasks;
};

class TBitmapEveryFormat : public testing::TestWithParam<FormatCase> {
protected:
    TBitmap Make() const { return Coloured(GetParam().bpp, GetParam().customMasks ? &GetParam().masks : nullptr); }
};

// Even at 32 bits, with a fourth byte present, a picture without alpha reads 255 at all 15 pixels
// and counts none transparent. SetOpacity throws logic_error instead of writing.
TEST_P(TBitmapEveryFormat, PictureWithoutAlpha_IsOpaqueEverywhere_AndRefusesAnOpacity)
{
    TBitmap b = Make();
    EXPECT_FALSE(b.HasAlpha());
    EXPECT_EQ(Opacities(b), std::vector<int>(15, 255));
    EXPECT_FALSE(AnyTransparent(b));
    EXPECT_EQ(TransparentPixelCount(b), 0);
    EXPECT_THROW(b.SetOpacity(0, 0, 0), std::logic_error);
}

// EnableAlpha turns every format into 32 bits with the default 32-bit masks. It keeps each pixel's
// colour exactly, makes all of them opaque, and leaves the copy it came from in its old format.
TEST_P(TBitmapEveryFormat, EnableAlpha_KeepsEveryColour_AndMakesEveryPixelOpaque)
{
    const TBitmap original = Make();
    TBitmap b = original;
    b.EnableAlpha();
    EXPECT_TRUE(b.HasAlpha());
    EXPECT_EQ(b.BitsPerPixel(), 32);
    EXPECT_EQ(b.Masks(), TBitmap::DefaultMasks(32));
    EXPECT_EQ(Colours(b), Colours(original));
    EXPECT_EQ(Opacities(b), std::vector<int>(15, 255));
    EXPECT_FALSE(original.HasAlpha()) << "the copy it was made from keeps its format";
    EXPECT_EQ(original.BitsPerPixel(), GetParam().bpp);
    // Only after enabling can an opacity be written; one pixel at 0 makes the transparent count 1.
    b.SetOpacity(4, 2, 0);
    EXPECT_EQ(b.Opacity(4, 2), 0);
    EXPECT_EQ(TransparentPixelCount(b), 1);
}

// The two custom-mask cases use masks other than their depth's own, so EnableAlpha must also
// unpack a non-default layout.
INSTANTIATE_TEST_SUITE_P(Formats, TBitmapEveryFormat,
                         testing::Values(FormatCase{"OneBit", 1, {}, false}, FormatCase{"FourBit", 4, {}, false},
                                         FormatCase{"EightBit", 8, {}, false},
                                         FormatCase{"SixteenBit555", 16, {}, false},
                                         FormatCase{"SixteenBit565", 16, {0xF800, 0x07E0, 0x001F}, true},
                                         FormatCase{"TwentyFourBit", 24, {}, false},
                                         FormatCase{"ThirtyTwoBit", 32, {}, false},
                                         FormatCase{"ThirtyTwoBitFields", 32, {0xFF, 0xFF00, 0xFF0000}, true}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(TBitmapOpacity, TransparentPicture_StartsTransparentBlack)
{
    // The factory gives a 32-bit picture with alpha in which every colour is 0 and every opacity
    // is 0.
    const TBitmap b = TBitmap::Transparent(3, 2);
    EXPECT_TRUE(b.HasAlpha());
    EXPECT_EQ(b.BitsPerPixel(), 32);
    EXPECT_EQ(Colours(b), std::vector<TColor32>(6, 0));
    EXPECT_EQ(Opacities(b), std::vector<int>(6, 0));
    EXPECT_EQ(TransparentPixelCount(b), 6);
}

TEST(TBitmapOpacity, LivesInTheFourthByte_ApartFromTheColour)
{
    TBitmap b = TBitmap::Transparent(2, 1);
    // Colour and opacity are written independently; neither write touches the other.
    b.SetPixelRGB(1, 0, 0x00123456u);
    EXPECT_EQ(b.Opacity(1, 0), 0) << "writing a colour keeps the opacity";
    b.SetOpacity(1, 0, 0x80);
    EXPECT_EQ(b.PixelRGB(1, 0), 0x00123456u) << "writing an opacity keeps the colour";
    // Pixel 1 starts at byte 4 of the row, and its opacity is its fourth byte, index 7.
    EXPECT_EQ(b.ScanLine(0)[4 + 3], 0x80);
    b.SetPixelRGB(1, 0, 0x00ABCDEFu);
    EXPECT_EQ(b.Opacity(1, 0), 0x80);
    TColor32 read = 0;
    ReadPixels32(b, 1, 0, 1, &read);
    EXPECT_EQ(read, 0x80ABCDEFu) << "32-bit colours carry the opacity as alpha";
    EXPECT_EQ(BitmapToBitmap32(b).Pixel(1, 0), 0x80ABCDEFu);
    // ReadPixels32 and BitmapToBitmap32 carry the opacity as alpha, while CopyRectOpaque sets it
    // to 0xFF.
    EXPECT_EQ(CopyRectOpaque(b, 0, 0, 2, 1).Pixel(1, 0), 0xFFABCDEFu) << "a cell is cut opaque";
}

TEST(TBitmapOpacity, EnableAlpha_OnAPictureWithAlpha_ChangesNothing)
{
    TBitmap b = TBitmap::Transparent(2, 2);
    b.SetOpacity(1, 1, 77);
    const TBitmap before = b;
    b.EnableAlpha();
    // Enabling alpha again makes no copy; the buffer stays shared with the earlier copy.
    EXPECT_TRUE(b.SharesPixelsWith(before));
    EXPECT_EQ(Opacities(b), (std::vector<int>{0, 0, 0, 77}));
}

// A transparent entry is told by its index: another entry of the same
// colour stays opaque, at every depth that has a colour table.
TEST(TBitmapOpacity, EnableAlpha_MakesTheTransparentEntrysPixelsTransparent)
{
    for (const int bpp : {1, 4, 8}) {
        TBitmap b(3, 1, bpp);
        // Both entries hold the same colour, so only the index decides which pixel turns
        // transparent.
        b.SetPalette({0x00112233u, 0x00112233u});
        b.SetPixelRGB(0, 0, 0x00112233u); // entry 0
        // At 1 bit, 0x40 sets the second-highest bit, so pixel 1 takes entry 1 and pixels 0 and 2
        // stay 0. At 4 bits, 0x01 puts entry 1 in the low nibble, pixel 1. At 8 bits, byte 0 is
        // reset to 0 and byte 1 is set on the next line.
        b.ScanLine(0)[0] = std::uint8_t(bpp == 1 ? 0x40 : bpp == 4 ? 0x01 : 0); // pixel 1 takes entry 1
        if (bpp == 8)
            b.ScanLine(0)[1] = 1;
        b.SetTransparentIndex(1);
        b.EnableAlpha();
        EXPECT_EQ(Opacities(b), (std::vector<int>{255, 0, 255})) << bpp;
        EXPECT_EQ(b.PixelRGB(1, 0), 0x00112233u) << bpp;
    }
    // SetTransparentIndex throws logic_error at a depth without a colour table, and for index 2 at
    // 1 bit, where an index is only 0 or 1.
    TBitmap deep(1, 1, 24);
    EXPECT_THROW(deep.SetTransparentIndex(0), std::logic_error);
    TBitmap small(1, 1, 1);
    EXPECT_THROW(small.SetTransparentIndex(2), std::logic_error);
}

TEST(TBitmapOpacity, DropAlpha_LeavesTheBytes_AndEveryPixelCountsOpaque)
{
    TBitmap b = TBitmap::Transparent(2, 1);
    b.SetPixelRGB(0, 0, 0x00102030u);
    b.SetOpacity(0, 0, 9);
    const TBitmap withAlpha = b;
    // DropAlpha clears only the flag: opacity 9 stays in byte 3 but every pixel now reads 255. The
    // copy taken before keeps its own alpha.
    b.DropAlpha();
    EXPECT_FALSE(b.HasAlpha());
    EXPECT_EQ(b.ScanLine(0)[3], 9);
    EXPECT_EQ(b.PixelRGB(0, 0), 0x00102030u);
    EXPECT_EQ(Opacities(b), (std::vector<int>{255, 255}));
    EXPECT_TRUE(withAlpha.HasAlpha()) << "a copy keeps its alpha";
    EXPECT_EQ(withAlpha.Opacity(0, 0), 9);
}

TEST(TBitmapOpacity, OtherMasks_LeaveNoRoomForAnOpacity)
{
    TBitmap b = TBitmap::Transparent(1, 1);
    // Whether a 32-bit picture has alpha follows its masks. The default masks keep it, while the
    // layout below leaves no byte for an opacity.
    b.SetMasks(TBitmap::DefaultMasks(32));
    EXPECT_TRUE(b.HasAlpha());
    b.SetMasks({0xFF, 0xFF00, 0xFF0000});
    EXPECT_FALSE(b.HasAlpha());
}

TEST(TBitmapOpacity, CopiesShareUntilOneWritesAnOpacity)
{
    TBitmap a = TBitmap::Transparent(2, 2);
    TBitmap b = a;
    EXPECT_TRUE(b.SharesPixelsWith(a));
    // Writing an opacity detaches the copy just as a colour write does, leaving a's 0 in place.
    b.SetOpacity(0, 1, 200);
    EXPECT_FALSE(b.SharesPixelsWith(a));
    EXPECT_EQ(a.Opacity(0, 1), 0);
    EXPECT_EQ(b.Opacity(0, 1), 200);
}

TEST(TBitmapOpacity, TransparentPixels_AreCountedByTheirOpacity)
{
    // AnyTransparent is true for any opacity below 255, but the count includes only opacity 0. {0,
    // 255, 254, 0} gives true and 2, and a lone 128 gives true and 0.
    const struct {
        const char* name;
        std::vector<int> opacities; // of a 4 x 1 picture with alpha; empty: no alpha
        bool any;
        std::int64_t count;
    } cases[] = {
        {"no alpha", {}, false, 0},
        {"all opaque", {255, 255, 255, 255}, false, 0},
        {"one half transparent", {255, 128, 255, 255}, true, 0},
        {"two fully transparent, one nearly opaque", {0, 255, 254, 0}, true, 2},
        {"all fully transparent", {0, 0, 0, 0}, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The no-alpha case writes no opacity, since SetOpacity on a picture without alpha throws.
        TBitmap b = c.opacities.empty() ? TBitmap(4, 1, 32) : TBitmap::Transparent(4, 1);
        for (std::size_t x = 0; x < c.opacities.size(); ++x)
            b.SetOpacity(int(x), 0, std::uint8_t(c.opacities[x]));
        EXPECT_EQ(AnyTransparent(b), c.any);
        EXPECT_EQ(TransparentPixelCount(b), c.count);
    }
}

TEST(TBitmapOpacity, Draw_CarriesOpacityOnlyIntoAPictureWithAlpha)
{
    TBitmap source = TBitmap::Transparent(2, 1);
    source.SetPixelRGB(0, 0, 0x00FF0000u);
    source.SetPixelRGB(1, 0, 0x0000FF00u);
    source.SetOpacity(1, 0, 60);

    TBitmap withAlpha = TBitmap::Transparent(3, 1);
    // Into a picture with alpha, DrawBitmap copies colour and opacity. Target pixel 0 lies outside
    // the drawn area and keeps colour 0 and opacity 0.
    DrawBitmap(withAlpha, 1, 0, source);
    EXPECT_EQ(Colours(withAlpha), (std::vector<TColor32>{0, 0xFF0000, 0x00FF00}));
    EXPECT_EQ(Opacities(withAlpha), (std::vector<int>{0, 0, 60}));

    TBitmap opaque(3, 1, 24);
    // Into a 24-bit target only colours are copied, and the target gains no alpha.
    DrawBitmap(opaque, 1, 0, source);
    EXPECT_FALSE(opaque.HasAlpha());
    EXPECT_EQ(Colours(opaque), (std::vector<TColor32>{0, 0xFF0000, 0x00FF00}));

    TBitmap fromOpaque = TBitmap::Transparent(3, 1);
    // A source without alpha draws as opacity 255 everywhere.
    DrawBitmap(fromOpaque, 0, 0, opaque);
    EXPECT_EQ(Opacities(fromOpaque), (std::vector<int>{255, 255, 255}));

    TBitmap32 cell(2, 1);
    cell.SetPixel(0, 0, 0x00112233u); // alpha 0, as painting leaves it
    cell.SetPixel(1, 0, 0x40445566u);
    TBitmap fromCell = TBitmap::Transparent(2, 1);
    // DrawBitmap32 ignores the TBitmap32 alpha byte: alpha 0 and 0x40 both land fully opaque.
    DrawBitmap32(fromCell, 0, 0, cell);
    EXPECT_EQ(Colours(fromCell), (std::vector<TColor32>{0x112233, 0x445566}));
    EXPECT_EQ(Opacities(fromCell), (std::vector<int>{255, 255})) << "a bitmap's alpha is not an opacity";
}

TEST(TBitmapOpacity, MaskedChannel_WidensAnyFieldToEightBits)
{
    const struct {
        std::uint32_t value;
        std::uint32_t mask;
        int channel;
    } cases[] = {
        {0xAB000000u, 0xFF000000u, 0xAB}, {0x8000, 0x8000, 255}, {0x0000, 0x8000, 0},
        {0xF000, 0xF000, 255},            {0x7000, 0xF000, 0x77}, {0x12345678u, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskedChannel(c.value, c.mask), c.channel) << std::hex << c.value << " " << c.mask;
}

} // namespace
