/*
 * Checks the PNG reader and writers (DecodePng, EncodePng, EncodeIndexedPng, SavePngImage,
 * LoadPngImage) against files built with libpng itself and against files edited chunk by chunk.
 * MakePng writes any colour type, depth and interlacing from a PngSpec into memory. Chunk,
 * WithoutChunk, ChunkData and WithChunkBeforeImageData then add, drop or read single chunks to
 * make damaged or unusual inputs. Parameterised suites pair each input with the picture format,
 * colours, opacities or error message expected, and round-trip tests encode a TBitmap and decode
 * it again. Header fields are read at the offsets IHDR has when it directly follows the 8-byte
 * signature: bit depth at 24, colour type at 25, interlace method at 28.
 */
#include "tileset/formats/uPngFormat.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/tileset/formats/OpacityTestHelpers.h"
#include "tileset/formats/uBmpFormat.h"

namespace {

using namespace filetest;

// --- A tiny PNG writer for test inputs, any colour type and bit depth ------

struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Each row goes to libpng as it is, and libpng takes only the bytes the width and depth need.
    // A row may therefore be longer than needed, as the three-byte rows used for 1-bit palette
    // pictures are.
    std::vector<Bytes> rows; // packed as the PNG stores them
    // Written as a PLTE chunk only when non-empty.
    std::vector<png_color> palette;
    // Opacities of palette entries from entry 0 on, written as tRNS only when non-empty; entries
    // past its end stay opaque in the file.
    Bytes paletteAlpha;
};

// libpng's error handler must not return, so it jumps back to the setjmp in WritePngRaw, which
// then reports failure.
void OnTestError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng's write callback appends each block it produces to the Bytes whose address MakePng
// registered with png_set_write_fn.
void OnTestWrite(png_structp png, png_bytep data, std::size_t count)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        out->insert(out->end(), data, data + count);
    } catch (...) {
        failed = true;
    }
    // The failed insert is only noted inside the catch block; png_error, which leaves by longjmp
    // through OnTestError, is called once the handler has finished rather than from within it.
    if (failed)
        png_error(png, "out of memory");
}

// No object with a destructor lives in this frame.
bool WritePngRaw(png_structp png, png_infop info, const PngSpec* spec, png_bytepp rows)
{
    // A libpng error returns here a second time with a non-zero value; the function then gives
    // false, and the caller still destroys the structs.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // ADAM7 is chosen when asked for, so the reader's deinterlacing is exercised with real
    // interlaced files.
    png_set_IHDR(png, info, png_uint_32(spec->width), png_uint_32(spec->height), spec->bitDepth, spec->colorType,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec->palette.empty())
        png_set_PLTE(png, info, spec->palette.data(), int(spec->palette.size()));
    if (!spec->paletteAlpha.empty())
        png_set_tRNS(png, info, spec->paletteAlpha.data(), int(spec->paletteAlpha.size()), nullptr);
    // Header chunks, then all rows, then the end; png_write_image runs the interlace passes
    // itself, so the rows are given in plain top-to-bottom order either way.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// On a libpng error this records a non-fatal test failure and returns whatever bytes were written
// before it, so a broken spec shows up as a failure rather than a crash.
Bytes MakePng(const PngSpec& spec)
{
    Bytes out;
    // One pointer per spec row into the spec's own storage, which outlives the write; the
    // const_cast is there because libpng's row pointer type is not const.
    std::vector<png_bytep> rows;
    for (const Bytes& r : spec.rows)
        rows.push_back(const_cast<png_bytep>(r.data()));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnTestError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, OnTestWrite, nullptr);
    const bool ok = WritePngRaw(png, info, &spec, rows.data());
    // Runs on both paths, after WritePngRaw and its setjmp frame have returned.
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok) << "test PNG could not be written";
    return out;
}

// Builds one PNG chunk: a 4-byte big-endian data length, the 4-byte type, the data, then a
// big-endian CRC. Chunk("IEND", {}) is 12 bytes: four zeros, "IEND" and its CRC.
Bytes Chunk(const char* type, const Bytes& data)
{
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    // zlib's crc32 seeded with 0 is the CRC PNG uses; it covers the type and data but not the
    // length field.
    const auto crc = std::uint32_t(crc32(0, body.data(), uInt(body.size())));
    Bytes out = {std::uint8_t(data.size() >> 24), std::uint8_t(data.size() >> 16), std::uint8_t(data.size() >> 8),
                 std::uint8_t(data.size())};
    out.insert(out.end(), body.begin(), body.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(crc >> shift));
    return out;
}

// The file with every chunk of the given type left out.
Bytes WithoutChunk(const Bytes& png, const char* type)
{
    // The signature is copied without being checked.
    Bytes out(png.begin(), png.begin() + 8);
    // The walk stops once fewer than 12 bytes, the size of an empty chunk, remain, so trailing
    // bytes too short for a chunk are dropped.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (std::size_t(png[at]) << 24) | (std::size_t(png[at + 1]) << 16) |
                                   (std::size_t(png[at + 2]) << 8) | png[at + 3];
        // A length field that runs past the file ends the chunk at the file's end: length 1000 at
        // offset 33 of a 100-byte file gives end 100, and no byte beyond is read.
        const std::size_t end = std::min(png.size(), at + 12 + length);
        if (std::memcmp(png.data() + at + 4, type, 4) != 0)
            out.insert(out.end(), png.begin() + std::ptrdiff_t(at), png.begin() + std::ptrdiff_t(end));
        at = end;
    }
    return out;
}

// The data of the first chunk of the given type; empty without one.
Bytes ChunkData(const Bytes& png, const char* type)
{
    // Same walk as WithoutChunk; the data lies between the type field and the 4-byte CRC. The loop
    // condition keeps end at least 12 past at, so the slice is never reversed.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (std::size_t(png[at]) << 24) | (std::size_t(png[at + 1]) << 16) |
                                   (std::size_t(png[at + 2]) << 8) | png[at + 3];
        const std::size_t end = std::min(png.size(), at + 12 + length);
        if (std::memcmp(png.data() + at + 4, type, 4) == 0)
            return Bytes(png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(end - 4));
        at = end;
    }
    return {};
}

// --- Reading ---------------------------------------------------------------

struct DecodeCase {
    const char* name;
    PngSpec spec;
    // Expected BitsPerPixel of the decoded picture; pixels holds the expected PixelRGB values.
    int bpp;
    std::vector<TColor32> pixels; // row by row from the top
};

std::vector<DecodeCase> DecodeCases()
{
    // Entry 3 (9,8,7) differs from every primary, so an index read wrongly as 3 or as another
    // entry shows.
    const std::vector<png_color> four = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
    // Packed pixels are read from the most significant bits. Grey1's 0xA0 = 1010 0000 gives white,
    // black, white, black; Grey2's 0x1B = 00 01 10 11 gives levels 0 to 3, scaled to 0, 0x55,
    // 0xAA, 0xFF in a 4-bit picture; Palette2's 0xE4 0xC0 gives indices 3, 2, 1, 0, 3. 16-bit
    // samples keep their high byte, so 0x1234 gives 0x12. Alpha channels and a tRNS opacity of 0
    // leave the stored colour as it is.
    return {
        {"Grey1", {4, 1, PNG_COLOR_TYPE_GRAY, 1, false, {{0xA0}}, {}, {}}, 1, {0xFFFFFF, 0, 0xFFFFFF, 0}},
        {"Grey2WidensToFourBits", {4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {{0x1B}}, {}, {}}, 4,
         {0, 0x555555, 0xAAAAAA, 0xFFFFFF}},
        {"Grey4", {3, 1, PNG_COLOR_TYPE_GRAY, 4, false, {{0x05, 0xF0}}, {}, {}}, 4, {0, 0x555555, 0xFFFFFF}},
        {"Grey8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {{0x12, 0xFE}}, {}, {}}, 8, {0x121212, 0xFEFEFE}},
        {"Grey16CutToEight", {2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {{0x12, 0x34, 0xFE, 0xDC}}, {}, {}}, 8,
         {0x121212, 0xFEFEFE}},
        {"GreyAlphaKeepsGreyOfTransparentPixel",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{0x40, 0x00, 0x80, 0xFF}}, {}, {}}, 8, {0x404040, 0x808080}},
        {"Palette1", {3, 1, PNG_COLOR_TYPE_PALETTE, 1, false, {{0x40}}, {{255, 0, 0}, {0, 0, 255}}, {}}, 1,
         {0xFF0000, 0x0000FF, 0xFF0000}},
        {"Palette2WidensToFourBits", {5, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {{0xE4, 0xC0}}, four, {}}, 4,
         {0x090807, 0x0000FF, 0x00FF00, 0xFF0000, 0x090807}},
        {"Palette4", {2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {{0x21}}, four, {}}, 4, {0x0000FF, 0x00FF00}},
        // Only the bits of the pixels count against a short palette, not
        // the padding at the end of the row.
        {"Palette1ShortPaletteWithPaddingBitsSet",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 1, false, {{0x1F}}, {{9, 8, 7}}, {}}, 1, {0x090807, 0x090807, 0x090807}},
        {"Palette4ShortPaletteLastEntry", {3, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {{0x32, 0x30}}, four, {}}, 4,
         {0x090807, 0x0000FF, 0x090807}},
        {"Palette8TransparentEntryKeepsColour",
         {2, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1}, {3, 2}}, four, {255, 0}}, 8,
         {0xFF0000, 0x00FF00, 0x090807, 0x0000FF}},
        {"Rgb8", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {{1, 2, 3, 250, 251, 252}}, {}, {}}, 24, {0x010203, 0xFAFBFC}},
        {"Rgb16CutToEight", {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}, {}, {}}, 24,
         {0x12569A}},
        {"RgbaKeepsColourOfTransparentPixel",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {{10, 20, 30, 0, 40, 50, 60, 255}}, {}, {}}, 24,
         {0x0A141E, 0x28323C}},
        {"Rgb8Interlaced",
         {3, 3, PNG_COLOR_TYPE_RGB, 8, true,
          {{1, 1, 1, 2, 2, 2, 3, 3, 3}, {4, 4, 4, 5, 5, 5, 6, 6, 6}, {7, 7, 7, 8, 8, 8, 9, 9, 9}}, {}, {}},
         24, {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0x070707, 0x080808, 0x090909}},
    };
}

class PngDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(PngDecode, GivesPictureOfExpectedFormat_WithStoredColours)
{
    const DecodeCase& c = GetParam();
    // The default mode reads colours alone.
    const TBitmap picture = DecodePng(MakePng(c.spec));
    EXPECT_EQ(picture.BitsPerPixel(), c.bpp);
    // ASSERT rather than EXPECT: a wrong size would index c.pixels out of range in the loop below.
    ASSERT_EQ(picture.Width(), c.spec.width);
    ASSERT_EQ(picture.Height(), c.spec.height);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            EXPECT_EQ(picture.PixelRGB(x, y), c.pixels[std::size_t(y * picture.Width() + x)])
                << "pixel (" << x << ", " << y << ")";
}

// The name generator makes each case's name the test's suffix, so names must be unique and usable
// as identifiers.
INSTANTIATE_TEST_SUITE_P(Fixtures, PngDecode, testing::ValuesIn(DecodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(PngDecode, GreyPicture_GetsFullGreyRamp)
{
    // 0x0F at 4 bits holds level 0 then level 15.
    const TBitmap picture = DecodePng(MakePng({2, 1, PNG_COLOR_TYPE_GRAY, 4, false, {{0x0F}}, {}, {}}));
    ASSERT_EQ(picture.Palette().size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(picture.Palette()[i], TColor32(i * 17 * 0x010101)) << "entry " << i;
}

struct FailCase {
    const char* name;
    // Each input is built when its test runs, not when the case list is made.
    std::function<Bytes()> make;
    std::string message;
};

std::vector<FailCase> FailCases()
{
    // A valid 2 x 2 8-bit RGB file that the cases below damage.
    const auto good = [] { return MakePng({2, 2, PNG_COLOR_TYPE_RGB, 8, false, {Bytes(6, 1), Bytes(6, 2)}, {}, {}}); };
    const std::vector<png_color> four = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
    // A palette picture whose pixels use only the first entries it has.
    const auto indexed = [four](int depth) {
        return [four, depth] {
            // min(4, 2^depth) entries: two at depth 1, four at depths 4 and 8. Every pixel uses
            // index 0, so once PLTE is removed its absence is the only fault.
            const std::vector<png_color> palette(four.begin(), four.begin() + std::min(4, 1 << depth));
            // Three zero bytes suit every depth: three pixels take 1 byte at depth 1, 2 at depth 4
            // and 3 at depth 8.
            return MakePng({3, 2, PNG_COLOR_TYPE_PALETTE, depth, false, {Bytes(3, 0), Bytes(3, 0)}, palette, {}});
        };
    };
    // A palette picture with one pixel whose index lies beyond its palette.
    const auto beyond = [](int depth, Bytes firstRow, std::vector<png_color> palette) {
        // Depth 1, 0x20: the third pixel has index 1 against one entry. Depth 2, 0x0C: the second
        // pixel has index 3 against three entries. Depth 4, 0x04: the second pixel has index 4
        // against four. Depth 8: the third byte is 255.
        return [=] {
            return MakePng({3, 2, PNG_COLOR_TYPE_PALETTE, depth, false, {firstRow, Bytes(3, 0)}, palette, {}});
        };
    };
    // A minimal file: signature, IHDR with the given size, depth 8 and colour type 2 (truecolour),
    // an empty IDAT and IEND. It has no pixels, so the refusal has to come from the size alone.
    const auto ihdr = [](std::uint32_t w, std::uint32_t h) {
        Bytes data = {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
                      std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h),
                      8, 2, 0, 0, 0};
        Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        for (const Bytes& c : {Chunk("IHDR", data), Chunk("IDAT", {}), Chunk("IEND", {})})
            out.insert(out.end(), c.begin(), c.end());
        return out;
    };
    // DamagedHeaderChecksum flips byte 29, the first CRC byte of IHDR (8 signature, 4 length, 4
    // type and 13 data bytes before it). CutInsideImageData drops the 12-byte IEND and the last 8
    // bytes of IDAT. HugeSize asks for 60000 x 60000 = 3.6 billion pixels, over the limit the
    // message states.
    return {
        {"Empty", [] { return Bytes(); }, "Not a PNG file"},
        {"Garbage", [] { return Bytes(100, 0x42); }, "Not a PNG file"},
        {"BitmapFile", [] { return EncodeBmp(TBitmap(2, 2, 24)); }, "Not a PNG file"},
        {"CutInsideImageData", [good] { Bytes b = good(); b.resize(b.size() - 20); return b; }, "Stream read error"},
        {"DamagedHeaderChecksum", [good] { Bytes b = good(); b[29] ^= 0xFF; return b; }, "IHDR: CRC error"},
        {"HugeSize", [ihdr] { return ihdr(60000, 60000); },
         "Picture size 60000 x 60000 is not supported (at most 268435456 pixels)"},
        // Found by fuzzing: with another chunk first, the size used to reach
        // libpng, which took two rows of 21 MB before anything was checked.
        {"HugeSizeBehindAnotherChunk",
         [ihdr] {
             Bytes b = ihdr(7276612, 33554433);
             // A chunk named iHDr, not IHDR, goes right after the signature, so the real header
             // comes second and the size check must still refuse it.
             const Bytes before = Chunk("iHDr", Bytes(13, 0x6A));
             b.insert(b.begin() + 8, before.begin(), before.end());
             return b;
         },
         "Picture size 7276612 x 33554433 is not supported (at most 268435456 pixels)"},
        {"PaletteMissingOneBit", [indexed] { return WithoutChunk(indexed(1)(), "PLTE"); },
         "IDAT: Missing PLTE before IDAT"},
        {"PaletteMissingFourBits", [indexed] { return WithoutChunk(indexed(4)(), "PLTE"); },
         "IDAT: Missing PLTE before IDAT"},
        {"PaletteMissingEightBits", [indexed] { return WithoutChunk(indexed(8)(), "PLTE"); },
         "IDAT: Missing PLTE before IDAT"},
        {"IndexBeyondPaletteOneBit", beyond(1, {0x20, 0, 0}, {{1, 2, 3}}), "Bitmap image is not valid"},
        {"IndexBeyondPaletteTwoBits", beyond(2, {0x0C, 0, 0}, {four[0], four[1], four[2]}),
         "Bitmap image is not valid"},
        {"IndexBeyondPaletteFourBits", beyond(4, {0x04, 0, 0}, four), "Bitmap image is not valid"},
        {"IndexBeyondPaletteEightBits", beyond(8, {0, 0, 255}, four), "Bitmap image is not valid"},
    };
}

class PngDecodeFailure : public testing::TestWithParam<FailCase> {};

TEST_P(PngDecodeFailure, Throws_WithTheMessage)
{
    const Bytes bytes = GetParam().make();
    // The expected text is compared with what MessageOf gives for the decode call.
    EXPECT_EQ(MessageOf([&] { DecodePng(bytes); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngDecodeFailure, testing::ValuesIn(FailCases()),
                         [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// --- Writing ---------------------------------------------------------------

TColor32 P(int i) { return Color32(i * 13, 200 - i * 7, i * 5, 0) & 0x00FFFFFFu; }

// A 7 x 4 picture. Depths up to 8 get a palette of min(2^bpp, 20) colours from P, so 2 at 1 bit,
// 16 at 4 and 20 at 8, and pixel (x, y) takes colour (x + 7y) mod that count. Deeper pictures get
// a gradient from x and y. P(i) has red 13i, green 200 - 7i and blue 5i, all within 0 to 255 for i
// below 20.
TBitmap Sample(int bpp, const TBitMasks* masks = nullptr)
{
    TBitmap b(7, 4, bpp);
    const int colours = bpp <= 8 ? std::min(1 << bpp, 20) : 0;
    if (bpp <= 8) {
        std::vector<TColor32> palette;
        for (int i = 0; i < colours; ++i)
            palette.push_back(P(i));
        b.SetPalette(palette);
    }
    // Masks are set before any pixel is written, so every pixel is stored through them.
    if (masks)
        b.SetMasks(*masks);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            b.SetPixelRGB(x, y, bpp <= 8 ? P((x + 7 * y) % colours) : Color32(x * 36, y * 80, 255 - x * y * 9));
    return b;
}

struct EncodeCase {
    const char* name;
    int bpp;
    // Whether masks is passed to Sample; the remaining fields are the expected IHDR depth and
    // colour type and the depth DecodePng gives back.
    bool customMasks;
    TBitMasks masks;
    int pngDepth;
    int pngColorType;
    int decodedBpp;
};

class PngRoundTrip : public testing::TestWithParam<EncodeCase> {};

TEST_P(PngRoundTrip, WritesPaletteOrRgb_AndReadsTheSameColoursBack)
{
    const EncodeCase& c = GetParam();
    const TBitmap original = Sample(c.bpp, c.customMasks ? &c.masks : nullptr);
    const Bytes png = EncodePng(original, 9);
    // 33 bytes are the signature and the 25-byte IHDR chunk that the checks below read from.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[24], c.pngDepth);
    EXPECT_EQ(png[25], c.pngColorType);
    EXPECT_EQ(png[28], 0) << "not interlaced";
    if (c.pngColorType == PNG_COLOR_TYPE_PALETTE) {
        // PLTE must follow IHDR directly. The low bytes of its length, at 35 and 36, must be 3 *
        // 2^bpp: 6 at 1 bit, 48 at 4, 768 at 8, though Sample uses only 20 colours at 8 bits.
        EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "PLTE");
        EXPECT_EQ((png[35] << 8) | png[36], 3 << c.bpp) << "palette of 2^bpp entries";
    }
    const TBitmap back = DecodePng(png);
    EXPECT_EQ(back.BitsPerPixel(), c.decodedBpp);
    for (int y = 0; y < original.Height(); ++y)
        for (int x = 0; x < original.Width(); ++x)
            EXPECT_EQ(back.PixelRGB(x, y), original.PixelRGB(x, y)) << "pixel (" << x << ", " << y << ")";
}

// 16- and 32-bit pictures are written as 8-bit RGB and read back as 24 bits; the 565 and
// byte-field masks check that channels are taken through the masks.
INSTANTIATE_TEST_SUITE_P(
    Formats, PngRoundTrip,
    testing::Values(EncodeCase{"OneBit", 1, false, {}, 1, PNG_COLOR_TYPE_PALETTE, 1},
                    EncodeCase{"FourBit", 4, false, {}, 4, PNG_COLOR_TYPE_PALETTE, 4},
                    EncodeCase{"EightBit", 8, false, {}, 8, PNG_COLOR_TYPE_PALETTE, 8},
                    EncodeCase{"SixteenBit", 16, false, {}, 8, PNG_COLOR_TYPE_RGB, 24},
                    EncodeCase{"SixteenBit565", 16, true, {0xF800, 0x07E0, 0x001F}, 8, PNG_COLOR_TYPE_RGB, 24},
                    EncodeCase{"TwentyFourBit", 24, false, {}, 8, PNG_COLOR_TYPE_RGB, 24},
                    EncodeCase{"ThirtyTwoBit", 32, false, {}, 8, PNG_COLOR_TYPE_RGB, 24},
                    EncodeCase{"ThirtyTwoBitFields", 32, true, {0xFF, 0xFF00, 0xFF0000}, 8, PNG_COLOR_TYPE_RGB, 24}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// Indexed output for pictures of few colours: the smallest depth, and every
// pixel's colour and opacity read back.
TEST(PngEncodeIndexed, TakesTheSmallestDepthAndReadsBackEveryPixel)
{
    const struct {
        int colours;
        int depth;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        TBitmap picture(37, 9, 24); // odd width: the last byte of a row part full
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 37; ++x) {
                // Red is i itself, so distinct indices always give distinct colours.
                const int i = (x * 7 + y * 37) % c.colours;
                picture.SetPixelRGB(x, y, Color32(i, 255 - i, (i * 13) % 256, 0));
            }
        // An empty optional means the picture has too many colours for a palette.
        const std::optional<Bytes> png = EncodeIndexedPng(picture, 9);
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ((*png)[24], c.depth);
        EXPECT_EQ((*png)[25], PNG_COLOR_TYPE_PALETTE);
        // Removing tRNS changes the file only if it had one.
        EXPECT_EQ(WithoutChunk(*png, "tRNS"), *png) << "opaque: no transparency chunk";
        const TBitmap back = DecodePng(*png, TPngOpacity::Keep);
        EXPECT_FALSE(back.HasAlpha());
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(back.PixelRGB(x, y), picture.PixelRGB(x, y)) << x << "," << y;
    }
    // x = 256 gives (0, 1, 0), unlike x = 0's (0, 0, 0), so all 257 pixels differ and exceed a
    // 256-entry palette.
    TBitmap many(257, 1, 24);
    for (int x = 0; x < 257; ++x)
        many.SetPixelRGB(x, 0, Color32(x % 256, x / 256, 0, 0));
    EXPECT_FALSE(EncodeIndexedPng(many, 9).has_value());
}

TEST(PngEncodeIndexed, KeepsOpacityInATransparencyChunk)
{
    TBitmap picture = TBitmap::Transparent(4, 2);
    const int opacity[] = {255, 0, 128, 255, 0, 255, 255, 7};
    for (int i = 0; i < 8; ++i) {
        // Even pixels are 0xFF0000, odd ones 0xFF0001, and pixel 4 is 0x123456. One colour comes
        // with several opacities (pixels 0, 2 and 6 are red at 255, 128 and 255), so entries must
        // be told apart by colour and opacity together.
        picture.SetPixelRGB(i % 4, i / 4, i == 4 ? 0x00123456u : 0x00FF0000u + std::uint32_t(i % 2));
        picture.SetOpacity(i % 4, i / 4, std::uint8_t(opacity[i]));
    }
    const std::optional<Bytes> png = EncodeIndexedPng(picture, 9);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ((*png)[25], PNG_COLOR_TYPE_PALETTE);
    const TBitmap back = DecodePng(*png, TPngOpacity::Keep);
    ASSERT_TRUE(back.HasAlpha());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(back.Opacity(i % 4, i / 4), opacity[i]) << i;
        // Colours of fully transparent pixels, such as 4 and 1, must come back too.
        EXPECT_EQ(back.PixelRGB(i % 4, i / 4), picture.PixelRGB(i % 4, i / 4)) << i;
    }

    // A 4-bit picture whose transparency comes from a transparent palette entry instead of
    // per-pixel opacity.
    TBitmap reduced(3, 1, 4);
    reduced.SetPalette({0x00FF0000u, 0x00000000u});
    // At 4 bits the high nibble is pixel 0 and the low nibble pixel 1, so 0x01 puts pixel 0 on
    // entry 0 and pixel 1 on entry 1.
    reduced.ScanLine(0)[0] = 0x01; // pixel 1 takes entry 1
    reduced.SetTransparentIndex(1);
    const TBitmap fromEntry = DecodePng(*EncodeIndexedPng(reduced, 9), TPngOpacity::Keep);
    ASSERT_TRUE(fromEntry.HasAlpha());
    EXPECT_EQ(fromEntry.Opacity(0, 0), 255);
    EXPECT_EQ(fromEntry.Opacity(1, 0), 0);
}

TEST(PngEncode, CompressionLevel_IsApplied)
{
    TBitmap flat(64, 64, 24);
    // The same picture must come out strictly smaller at level 9 than at level 0.
    EXPECT_LT(EncodePng(flat, 9).size(), EncodePng(flat, 0).size());
}

TEST(PngEncode, EmptyPicture_IsRefused_AndNoFileAppears)
{
    TTempDir dir;
    const std::string path = dir.Path("e.png");
    // A default TBitmap is the empty picture; the expected error names it, and ReadAll below must
    // find nothing at the path.
    EXPECT_EQ(MessageOf([&] { SavePngImage(path, TBitmap(), 9); }), "Cannot save an empty picture as PNG");
    EXPECT_TRUE(ReadAll(path).empty());
}

// --- Files -----------------------------------------------------------------

TEST(PngFiles, SaveThenLoad_GivesTheColoursBack)
{
    TTempDir dir;
    const std::string path = dir.Path("a.png");
    // Sample(8) has a 20-colour palette and must still read back as 8 bits; the last pixel, (6,
    // 3), is compared.
    const TBitmap original = Sample(8);
    SavePngImage(path, original, 9);
    const TBitmap back = LoadPngImage(path);
    EXPECT_EQ(back.BitsPerPixel(), 8);
    EXPECT_EQ(back.PixelRGB(6, 3), original.PixelRGB(6, 3));
}

TEST(PngFiles, LoadMissingFile_ReportsCannotOpenWithPath)
{
    TTempDir dir;
    const std::string path = dir.Path("missing.png");
    EXPECT_EQ(MessageOf([&] { LoadPngImage(path); }), "Cannot open file " + path);
}

TEST(PngFiles, FailedSave_ReportsCannotCreate_AndKeepsOldFile)
{
    TTempDir dir;
    // The parent directory does not exist, so the file cannot be created at all.
    const std::string missingDir = dir.Path("gone/a.png");
    EXPECT_EQ(MessageOf([&] { SavePngImage(missingDir, Sample(24), 9); }), "Cannot create file " + missingDir);

    const std::string path = dir.Path("old.png");
    // A valid PNG already at the path, whose bytes the failed save must leave alone.
    const Bytes old = EncodePng(Sample(4), 9);
    WriteAll(path, old);
    TBitmap noisy(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noisy.SetPixelRGB(x, y, TColor32(x * 2654435761u + y * 40503u) & 0xFFFFFF);
    {
        // The limit holds only inside this block, so WriteAll and ReadAll outside it are
        // unaffected.
        TFileSizeLimit limit(500);
        EXPECT_EQ(MessageOf([&] { SavePngImage(path, noisy, 9); }), "Cannot create file " + path);
    }
    // After the refused save the old file must read back byte for byte.
    EXPECT_EQ(ReadAll(path), old);
}

// --- Transparency ----------------------------------------------------------

// The file with a chunk put in before its image data.
Bytes WithChunkBeforeImageData(const Bytes& png, const Bytes& chunk)
{
    Bytes out = png;
    // Inserts before the first IDAT, which PNG requires of tRNS; a file without IDAT comes back
    // unchanged.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (std::size_t(png[at]) << 24) | (std::size_t(png[at + 1]) << 16) |
                                   (std::size_t(png[at + 2]) << 8) | png[at + 3];
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
            out.insert(out.begin() + std::ptrdiff_t(at), chunk.begin(), chunk.end());
            return out;
        }
        // Not clamped as in WithoutChunk; a length running past the file simply fails the loop
        // condition.
        at += 12 + length;
    }
    return out;
}

// A grey or truecolour file with a tRNS colour key of the given samples
// (16 bits each, big-endian, as the chunk holds them).
Bytes Keyed(const PngSpec& spec, std::initializer_list<int> samples)
{
    // Each sample is written as two big-endian bytes whatever the depth: {0x80} becomes 00 80, and
    // an RGB key takes three samples, six bytes.
    Bytes key;
    for (const int sample : samples)
        key.insert(key.end(), {std::uint8_t(sample >> 8), std::uint8_t(sample)});
    return WithChunkBeforeImageData(MakePng(spec), Chunk("tRNS", key));
}

struct OpacityCase {
    const char* name;
    std::function<Bytes()> make;
    // Expected width of the decoded picture.
    int width;
    std::vector<TColor32> pixels; // 0xOORRGGBB, row by row from the top
};

std::vector<OpacityCase> OpacityCases()
{
    const std::vector<png_color> four = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
    // Wraps a spec in a maker that writes the file anew on each call.
    const auto png = [](PngSpec spec) { return [spec] { return MakePng(spec); }; };
    // Rgba16: samples keep their high byte, so 0x1234, 0x5678, 0x9ABC with alpha 0x00FF give
    // 0x0012569A. GreyKey2: 0x1B holds levels 0 to 3, and key 2 makes the third pixel, 0xAAAAAA,
    // transparent. RgbKey16: the second pixel differs from the key only in blue's low byte, 0x07
    // against 0x06, so it stays opaque though both read 0x010305. Palette4: 0x31 0x00 gives
    // entries 3, 1, 0, opacities 40, 20, 10 = 0x28, 0x14, 0x0A.
    return {
        {"Rgba8", png({2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
                       {{10, 20, 30, 0, 40, 50, 60, 255}, {1, 2, 3, 128, 250, 251, 252, 7}}, {}, {}}),
         2, {0x000A141E, 0xFF28323C, 0x80010203, 0x07FAFBFC}},
        {"Rgba16CutToEightBits",
         png({2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
              {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0x80, 0x80, 0xFF, 0xFF}}, {},
              {}}),
         2, {0x0012569A, 0xFFFF0180}},
        {"Rgba8Interlaced",
         png({3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, true,
              {{1, 1, 1, 0, 2, 2, 2, 10, 3, 3, 3, 20}, {4, 4, 4, 30, 5, 5, 5, 40, 6, 6, 6, 50},
               {7, 7, 7, 60, 8, 8, 8, 70, 9, 9, 9, 255}},
              {}, {}}),
         3, {0x00010101, 0x0A020202, 0x14030303, 0x1E040404, 0x28050505, 0x32060606, 0x3C070707, 0x46080808,
             0xFF090909}},
        {"GreyAlpha8", png({3, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{0x40, 0x00, 0x80, 0xFF, 0x10, 0x33}}, {}, {}}),
         3, {0x00404040, 0xFF808080, 0x33101010}},
        {"GreyAlpha16",
         png({2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {{0x12, 0x34, 0, 0, 0xAB, 0xCD, 0xFF, 0xFF}}, {}, {}}), 2,
         {0x00121212, 0xFFABABAB}},
        {"GreyKey8", [] { return Keyed({3, 1, PNG_COLOR_TYPE_GRAY, 8, false, {{0x80, 0x81, 0x00}}, {}, {}}, {0x80}); },
         3, {0x00808080, 0xFF818181, 0xFF000000}},
        {"GreyKey2", [] { return Keyed({4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {{0x1B}}, {}, {}}, {2}); }, 4,
         {0xFF000000, 0xFF555555, 0x00AAAAAA, 0xFFFFFFFF}},
        // Both samples cut to the same 8 bits; only the one equal to the key
        // in all sixteen is transparent.
        {"GreyKey16MatchesAllSixteenBits",
         [] { return Keyed({2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {{0x12, 0x34, 0x12, 0xFF}}, {}, {}}, {0x1234}); }, 2,
         {0x00121212, 0xFF121212}},
        {"RgbKey8", [] { return Keyed({2, 1, PNG_COLOR_TYPE_RGB, 8, false, {{1, 2, 3, 1, 2, 4}}, {}, {}}, {1, 2, 3}); },
         2, {0x00010203, 0xFF010204}},
        {"RgbKey16",
         [] {
             return Keyed({2, 1, PNG_COLOR_TYPE_RGB, 16, false, {{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7}}, {}, {}},
                          {0x0102, 0x0304, 0x0506});
         },
         2, {0x00010305, 0xFF010305}},
        // Entries beyond the tRNS chunk are opaque.
        {"Palette8", png({4, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1, 2, 3}}, four, {255, 0, 128}}), 4,
         {0xFFFF0000, 0x0000FF00, 0x800000FF, 0xFF090807}},
        {"Palette4", png({3, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {{0x31, 0x00}}, four, {10, 20, 30, 40}}), 3,
         {0x28090807, 0x1400FF00, 0x0AFF0000}},
        {"Palette2", png({4, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {{0x1B}}, four, {0, 255, 255, 255}}), 4,
         {0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0xFF090807}},
        {"Palette1", png({3, 1, PNG_COLOR_TYPE_PALETTE, 1, false, {{0x40}}, {{1, 2, 3}, {4, 5, 6}}, {0}}), 3,
         {0x00010203, 0xFF040506, 0x00010203}},
    };
}

class PngOpacity : public testing::TestWithParam<OpacityCase> {};

TEST_P(PngOpacity, ReadWithOpacity_GivesEveryPixelsColourAndOpacity)
{
    const OpacityCase& c = GetParam();
    // Reading with Keep gives a 32-bit picture with alpha.
    const TBitmap picture = DecodePng(c.make(), TPngOpacity::Keep);
    EXPECT_TRUE(picture.HasAlpha());
    EXPECT_EQ(picture.BitsPerPixel(), 32);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(opacitytest::Pixels(picture), c.pixels);
}

TEST_P(PngOpacity, ReadAsColoursAlone_AsBefore)
{
    const OpacityCase& c = GetParam();
    const TBitmap colours = DecodePng(c.make());
    EXPECT_FALSE(colours.HasAlpha());
    // The expected colours with the top byte forced to 0xFF, the opacity a picture without alpha
    // is compared with.
    std::vector<TColor32> opaque = c.pixels;
    for (TColor32& p : opaque)
        p |= 0xFF000000u;
    EXPECT_EQ(opacitytest::Pixels(colours), opaque);
}

TEST_P(PngOpacity, WrittenInEveryFormat_ReadsBackTheSame)
{
    opacitytest::ExpectKeptByEveryFormat(DecodePng(GetParam().make(), TPngOpacity::Keep));
}

// A palette file is written indexed again (its own table); any other as
// 8-bit RGBA.
TEST_P(PngOpacity, WrittenAsPng_KeepsAPaletteFileIndexed_ElseIsEightBitRgba)
{
    const Bytes file = GetParam().make();
    const Bytes png = EncodePng(DecodePng(file, TPngOpacity::Keep), 9);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[28], 0) << "not interlaced";
    // file[25] is the colour type of the input's own IHDR.
    if (file[25] == PNG_COLOR_TYPE_PALETTE) {
        EXPECT_EQ(png[24], file[24]) << "bit depth";
        EXPECT_EQ(png[25], PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(ChunkData(png, "PLTE"), ChunkData(file, "PLTE"));
        // Palette2's {0, 255, 255, 255} is written as {0}; Palette8's {255, 0, 128} stays as it
        // is.
        Bytes opacity = ChunkData(file, "tRNS"); // written up to its last entry less than opaque
        while (!opacity.empty() && opacity.back() == 255)
            opacity.pop_back();
        EXPECT_EQ(ChunkData(png, "tRNS"), opacity);
        return;
    }
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], PNG_COLOR_TYPE_RGB_ALPHA);
    // Stripping PLTE and tRNS leaves the file unchanged only if it held neither.
    EXPECT_EQ(WithoutChunk(WithoutChunk(png, "PLTE"), "tRNS"), png);
}

INSTANTIATE_TEST_SUITE_P(Files, PngOpacity, testing::ValuesIn(OpacityCases()),
                         [](const testing::TestParamInfo<OpacityCase>& info) { return std::string(info.param.name); });

// Files that could say a pixel is transparent but say of none: the picture
// is the one their colours alone give, byte for byte, without alpha.
TEST(PngOpacity, FileWhoseEveryPixelIsOpaque_GivesThePictureOfItsColours)
{
    const std::vector<png_color> four = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
    // Each input could mark pixels transparent yet marks none. GreyKeyUnused's 0x05 0xF0 holds
    // levels 0, 5, 15, none equal to key 3. GreyKeyAlikeInEightBitsOnly's sample 0x12FF shares
    // only its high byte with key 0x1234.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"Rgba8", MakePng({2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {{1, 2, 3, 255, 4, 5, 6, 255}}, {}, {}})},
        {"Rgba16", MakePng({1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {{1, 2, 3, 4, 5, 6, 255, 255}}, {}, {}})},
        {"GreyAlpha8", MakePng({2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{0x40, 255, 0x80, 255}}, {}, {}})},
        {"GreyAlpha16", MakePng({1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {{0x40, 0x41, 255, 255}}, {}, {}})},
        {"GreyKeyUnused", Keyed({3, 1, PNG_COLOR_TYPE_GRAY, 4, false, {{0x05, 0xF0}}, {}, {}}, {3})},
        {"GreyKeyAlikeInEightBitsOnly",
         Keyed({1, 1, PNG_COLOR_TYPE_GRAY, 16, false, {{0x12, 0xFF}}, {}, {}}, {0x1234})},
        {"RgbKeyUnused", Keyed({2, 1, PNG_COLOR_TYPE_RGB, 8, false, {{1, 2, 3, 4, 5, 6}}, {}, {}}, {1, 2, 4})},
        {"PaletteTransparentEntryUnused",
         MakePng({3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1, 3}}, four, {255, 255, 0}})},
        {"PaletteTableAllOpaque", MakePng({2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {{0x12}}, four, {255, 255, 255}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap kept = DecodePng(c.file, TPngOpacity::Keep);
        const TBitmap colours = DecodePng(c.file);
        EXPECT_FALSE(kept.HasAlpha());
        // Keep must give the same bytes and palette as reading colours alone, and both must encode
        // to identical files.
        EXPECT_TRUE(SameBytes(kept, colours));
        EXPECT_EQ(kept.Palette(), colours.Palette());
        EXPECT_EQ(EncodePng(kept, 9), EncodePng(colours, 9));
    }
}

// A palette picture with a transparent entry (what a colour reduction of a
// picture with transparent pixels makes) keeps its depth and palette and
// says in tRNS which entry is transparent.
TEST(PngOpacity, TransparentEntry_IsWrittenAsATransparencyChunk)
{
    for (const int bpp : {1, 4, 8}) {
        SCOPED_TRACE(bpp);
        // Entry 1 (green) is the transparent one; only pixel (3, 1) is set to it.
        TBitmap picture(5, 2, bpp);
        picture.SetPalette({0x00FF0000u, 0x0000FF00u});
        picture.SetPixelRGB(3, 1, 0x0000FF00u);
        picture.SetTransparentIndex(1);

        const Bytes png = EncodePng(picture, 9);
        EXPECT_EQ(png[24], bpp) << "bit depth";
        EXPECT_EQ(png[25], PNG_COLOR_TYPE_PALETTE);
        // Removing tRNS changes the file only if it has one.
        EXPECT_NE(WithoutChunk(png, "tRNS"), png);

        const TBitmap kept = DecodePng(png, TPngOpacity::Keep);
        ASSERT_TRUE(kept.HasAlpha());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x) {
                // Pixels other than (3, 1) must read back fully opaque.
                EXPECT_EQ(kept.Opacity(x, y), x == 3 && y == 1 ? 0 : 255) << x << "," << y;
                EXPECT_EQ(kept.PixelRGB(x, y), picture.PixelRGB(x, y)) << x << "," << y;
            }
        // Read for colours alone, the picture keeps its depth and the transparent pixel shows its
        // entry's own colour.
        const TBitmap colours = DecodePng(png);
        EXPECT_EQ(colours.BitsPerPixel(), bpp);
        EXPECT_EQ(colours.PixelRGB(3, 1), 0x0000FF00u);
    }
}

// A picture read from an indexed PNG is written indexed again, in the
// file's depth and table, as long as every pixel is an entry of the table:
// also after changes within it, and for a transparent pixel of any colour
// when the table has a transparent entry. A colour from outside the table
// gives the file a picture of that kind gets (RGBA, or RGB when opaque).
TEST(PngOpacity, IndexedFile_IsWrittenIndexedAgain_WhileItsColoursFitItsTable)
{
    // Entry 0 transparent, then red, green, blue; 2 bits a pixel.
    const std::vector<png_color> four = {{9, 9, 9}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Row 0's 0x1B 0x60 gives entries 0, 1, 2, 3, 1, 2; row 1's 0xE4 0x10 gives 3, 2, 1, 0, 0, 1.
    // tRNS {0} makes entry 0 fully transparent, so pixels (0, 0), (3, 1) and (4, 1) are
    // transparent.
    const Bytes file = MakePng({6, 2, PNG_COLOR_TYPE_PALETTE, 2, false, {{0x1B, 0x60}, {0xE4, 0x10}}, four, {0}});
    // Colour and opacity of each pixel in reading order, so expected and actual compare in one
    // EXPECT.
    const auto pixels = [](const TBitmap& b) {
        std::vector<std::pair<TColor32, int>> all;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                all.emplace_back(b.PixelRGB(x, y), b.Opacity(x, y));
        return all;
    };
    const struct {
        const char* name;
        std::function<void(TBitmap&)> change;
        // Expected colour type of the file EncodePng writes after the change.
        int colorType; // of the file written
    } cases[] = {
        {"Unchanged", [](TBitmap&) {}, PNG_COLOR_TYPE_PALETTE},
        {"AnotherEntrysColour", [](TBitmap& b) { b.SetPixelRGB(1, 0, 0x0000FFu); }, PNG_COLOR_TYPE_PALETTE},
        {"TransparentOfAnyColour",
         [](TBitmap& b) {
             // Pixel (2, 1), entry 1 red, becomes fully transparent in a colour outside the table;
             // it can still take transparent entry 0, so the file stays indexed.
             b.SetPixelRGB(2, 1, 0x123456u);
             b.SetOpacity(2, 1, 0);
         },
         PNG_COLOR_TYPE_PALETTE},
        {"ColourFromOutside", [](TBitmap& b) { b.SetPixelRGB(1, 0, 0x808080u); }, PNG_COLOR_TYPE_RGB_ALPHA},
        {"HalfTransparent", [](TBitmap& b) { b.SetOpacity(1, 0, 128); }, PNG_COLOR_TYPE_RGB_ALPHA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap picture = DecodePng(file, TPngOpacity::Keep);
        ASSERT_TRUE(picture.HasAlpha());
        c.change(picture);
        const Bytes png = EncodePng(picture, 9);
        EXPECT_EQ(png[25], c.colorType);
        if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
            EXPECT_EQ(png[24], 2) << "bit depth";
            EXPECT_EQ(ChunkData(png, "PLTE"), ChunkData(file, "PLTE"));
            // Only entry 0 is less than opaque, so tRNS holds a single 0.
            EXPECT_EQ(ChunkData(png, "tRNS"), Bytes{0});
        }
        // In an indexed file a transparent pixel can only come back as entry 0's 0x090909; RGBA
        // output keeps its colour.
        TBitmap shown = picture;
        for (int y = 0; y < 2; ++y) // a transparent pixel comes back as the entry's colour
            for (int x = 0; x < 6; ++x)
                if (shown.Opacity(x, y) == 0 && c.colorType == PNG_COLOR_TYPE_PALETTE)
                    shown.SetPixelRGB(x, y, 0x090909u);
        EXPECT_EQ(pixels(DecodePng(png, TPngOpacity::Keep)), pixels(shown));
    }
    // Without transparency the picture keeps its palette pixels, and a
    // 2-bit file is written in 2 bits again, not widened to 4.
    const Bytes opaque = MakePng({4, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {{0x1B}}, four, {}});
    // The file has no tRNS, so the picture is opaque and must be written at 2 bits with the same
    // PLTE and no tRNS.
    const Bytes again = EncodePng(DecodePng(opaque, TPngOpacity::Keep), 9);
    EXPECT_EQ(again[24], 2);
    EXPECT_EQ(ChunkData(again, "PLTE"), ChunkData(opaque, "PLTE"));
    EXPECT_TRUE(ChunkData(again, "tRNS").empty());

    // A table whose entries 2 and 3 are one colour: each pixel keeps its
    // own entry, so the file reads back as the same picture, byte for byte.
    const std::vector<png_color> repeated = {{0, 255, 0}, {19, 254, 0}, {0, 0, 0}, {0, 0, 0}};
    // Row 0's 0x1B gives entries 0, 1, 2, 3 and row 1's 0xE4 gives 3, 2, 1, 0, so both black
    // entries are used.
    const Bytes twice = MakePng({4, 2, PNG_COLOR_TYPE_PALETTE, 2, false, {{0x1B}, {0xE4}}, repeated, {}});
    const TBitmap read = DecodePng(twice, TPngOpacity::Keep);
    const TBitmap back = DecodePng(EncodePng(read, 9), TPngOpacity::Keep);
    EXPECT_TRUE(SameBytes(back, read));
    EXPECT_EQ(back.Palette(), read.Palette());
}

TEST(PngOpacity, DamagedFiles_AreRefusedAsWhenReadForColoursAlone)
{
    const std::vector<png_color> two = {{1, 2, 3}, {4, 5, 6}};
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"IndexBeyondPaletteWithOpacities",
         MakePng({3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1, 2}}, two, {0, 128}}), "Bitmap image is not valid"},
        {"RgbaCutInsideImageData",
         [] {
             // 8 x 8 RGBA rows are 32 bytes; cutting 20 bytes removes IEND and the end of IDAT.
             Bytes b = MakePng({8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, std::vector<Bytes>(8, Bytes(32, 7)), {}, {}});
             b.resize(b.size() - 20);
             return b;
         }(),
         "Stream read error"},
        {"KeyedGreyCutInsideImageData",
         [] {
             // Key 7 equals every sample, so the keyed path handles every pixel before the cut
             // data is reached.
             Bytes b = Keyed({8, 8, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<Bytes>(8, Bytes(8, 7)), {}, {}}, {7});
             b.resize(b.size() - 20);
             return b;
         }(),
         "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both reading modes must refuse the file with the same message.
        EXPECT_EQ(MessageOf([&] { DecodePng(c.file, TPngOpacity::Keep); }), c.message);
        EXPECT_EQ(MessageOf([&] { DecodePng(c.file); }), c.message);
    }
}

} // namespace
