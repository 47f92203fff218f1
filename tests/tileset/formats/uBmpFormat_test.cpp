/*
 * Checks the bitmap reader and writer against bitmap files built byte by byte. It decodes fixtures
 * of several depths, header sizes and compressions to known pixels, and refuses malformed files
 * with the user's message. It finds the pixel rows when the offset field is wrong or leaves a gap,
 * writes and reads back pixel formats, saves and loads files, and reads and writes an alpha
 * channel. Info40, InfoLarge, Core12 and InfoWithAlpha build information headers that BmpFile
 * wraps in a 14-byte file header; Table, Raw and the Pixels helpers supply the bytes after them.
 * Expected pictures are art strings, top row first, that Legend turns into colours through P.
 */
#include "tileset/formats/uBmpFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/tileset/formats/OpacityTestHelpers.h"

namespace {

using namespace filetest;

using Bytes = std::vector<std::uint8_t>;

// Colour-table entry i of every palette fixture (0x00RRGGBB).
TColor32 P(int i) { return Color32(i * 17, 255 - i, i * 3, 0) & 0x00FFFFFFu; }

// Art legend: hex digits are palette entries P(i); letters are plain colours.
TColor32 Legend(char c)
{
    // Letters name fixed colours; any other character falls through to the palette lookup below.
    switch (c) {
    case 'r': return 0xFF0000;
    case 'g': return 0x00FF00;
    case 'b': return 0x0000FF;
    case 'w': return 0xFFFFFF;
    case 'k': return 0x000000;
    case 'n': return 0x000084; // 5-bit 16 widened to 8 bits
    case 'c': return 0x112233;
    case 'y': return 0x445566;
    default: break;
    }
    // A hex digit's position in this string is its palette index, so 'A' gives P(10) and 'F' gives
    // P(15).
    const std::string hex = "0123456789ABCDEF";
    return P(int(hex.find(c)));
}

// Compares a picture with art given top row first, one character per pixel; the ASSERTs return at
// the first row whose length differs, so a wrong size is reported once rather than pixel by pixel.
void ExpectPixels(const TBitmap& picture, const std::vector<std::string>& art)
{
    ASSERT_EQ(picture.Height(), int(art.size()));
    for (int y = 0; y < picture.Height(); ++y) {
        ASSERT_EQ(picture.Width(), int(art[std::size_t(y)].size()));
        for (int x = 0; x < picture.Width(); ++x)
            EXPECT_EQ(picture.PixelRGB(x, y), Legend(art[std::size_t(y)][std::size_t(x)]))
                << "pixel (" << x << ", " << y << ")";
    }
}

// Colour table of the first `entries` palette colours in file order blue, green, red; 4-byte
// entries add the reserved zero byte of the information headers, and 3-byte entries are the form
// that follows a core header (Core12).
Bytes Table(int entries, int entrySize = 4)
{
    TBytes t;
    for (int i = 0; i < entries; ++i) {
        const TColor32 c = P(i);
        t.U8({BlueComponent(c), GreenComponent(c), RedComponent(c)});
        if (entrySize == 4)
            t.U8({0});
    }
    return t.Get();
}

// BITMAPINFOHEADER of 40 bytes: size, width, height, planes, depth, compression, an image size of
// 0, two resolutions, colours used and colours important (0). A negative height makes the rows
// top-down.
Bytes Info40(std::int32_t w, std::int32_t h, int bpp, std::uint32_t compression = 0, std::uint32_t colorsUsed = 0,
             int planes = 1)
{
    return TBytes()
        .U32(40).I32(w).I32(h).U16(std::uint32_t(planes)).U16(std::uint32_t(bpp)).U32(compression)
        .U32(0).U32(2835).U32(2835).U32(colorsUsed).U32(0)
        .Get();
}

// The V4 (108) and V5 (124) headers: masks inside the header.
Bytes InfoLarge(std::uint32_t size, std::int32_t w, std::int32_t h, int bpp, std::uint32_t compression,
                std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    // Counted out: the 40 bytes of Info40, four 4-byte masks with alpha fixed at 0xFF000000, the
    // 4-byte colour space, then 48 zero bytes, making 108; the V5 form adds 16 more for 124.
    TBytes t;
    t.U32(size).I32(w).I32(h).U16(1).U16(std::uint32_t(bpp)).U32(compression).U32(0).U32(2835).U32(2835).U32(0).U32(0)
        .U32(red).U32(green).U32(blue).U32(0xFF000000u).U32(0x73524742) // "sRGB"
        .Zeros(36 + 12);                                                // end points, gamma
    if (size == 124)
        t.U32(4).U32(0).U32(0).U32(0); // intent, profile, reserved
    return t.Get();
}

// BITMAPCOREHEADER of 12 bytes with 16-bit width and height; it has no compression or colours-used
// field, and its table has 3-byte entries.
Bytes Core12(std::uint16_t w, std::uint16_t h, int bpp, int planes = 1)
{
    return TBytes().U32(12).U16(w).U16(h).U16(std::uint32_t(planes)).U16(std::uint32_t(bpp)).Get();
}

// A bitmap file: file header, then the information header and the rest
// (masks, colour table, pixel data). The offset field holds the true offset
// unless one is given.
Bytes BmpFile(const Bytes& info, const Bytes& rest, long offset = -1, std::size_t pixelStart = 0)
{
    // pixelStart counts the bytes of `rest` before the rows. Left at 0 while `rest` opens with
    // masks or a table, the offset points at those rather than at the rows; the decode fixtures do
    // this and rely on the reader placing the rows after the table, as the OffsetCases check.
    // Example: Info40 with pixelStart 21 gives 14 + 40 + 21 = 75.
    const std::size_t trueOffset = 14 + info.size() + pixelStart;
    return TBytes()
        .U8({'B', 'M'}).U32(std::uint32_t(14 + info.size() + rest.size())).U32(0)
        .U32(offset < 0 ? std::uint32_t(trueOffset) : std::uint32_t(offset))
        .Append(info).Append(rest)
        .Get();
}

// Joins byte blocks in order, such as a table followed by pixel rows.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Each int is written as one byte.
Bytes Raw(std::initializer_list<int> values) { return TBytes().U8(values).Get(); }

// One decoding fixture: the file, the depth the picture must keep and its expected art.
struct DecodeCase {
    const char* name;
    Bytes file;
    int bpp;
    std::vector<std::string> art; // top row first
};

// Rows in the file run bottom-up unless the height is negative, and each is padded to a multiple
// of 4 bytes. Example OneBit, 3 x 2: the first file row, 0xA0 = 1010 0000, gives indices 1, 0, 1
// for the bottom row "101", and 0x40 gives "010" on top. TwentyFourBitPaddedRows: width 2 takes 6
// bytes, padded to 8. ShortPixelDataLeavesRowsBlack: 11 bytes fill the bottom row and one pixel of
// the next; everything else stays black.
std::vector<DecodeCase> DecodeCases()
{
    // Rle8RunsDeltaAbsolute, 4 x 3: (2, 5) puts two 5s at the bottom left, the delta (1, 1) moves
    // from (2, 0) to (3, 1), (1, 7) writes one 7 there, (0, 0) ends the line, the absolute run 8,
    // 9, 10 is followed by one pad byte to keep the data word-aligned, and (0, 1) ends the bitmap.
    // Rle4DeltaAndClippedRun: a run of nine E nibbles starting at (1, 1) is cut to the two pixels
    // left in its row.
    return {
        {"OneBit", BmpFile(Info40(3, 2, 1), Cat({Table(2), Raw({0xA0, 0, 0, 0, 0x40, 0, 0, 0})})), 1,
         {"010", "101"}},
        {"FourBitWithColoursUsed", BmpFile(Info40(3, 2, 4, 0, 3), Cat({Table(3), Raw({0x21, 0x00, 0, 0, 0x01, 0x20, 0, 0})})),
         4, {"012", "210"}},
        {"EightBitFullTable", BmpFile(Info40(2, 2, 8), Cat({Table(256), Raw({9, 10, 0, 0, 15, 1, 0, 0})})), 8,
         {"F1", "9A"}},
        {"SixteenBitDefault555", BmpFile(Info40(2, 1, 16), Raw({0x00, 0x7C, 0x1F, 0x00})), 16, {"rb"}},
        {"SixteenBitFields565",
         BmpFile(Info40(3, 1, 16, 3), Cat({TBytes().U32(0xF800).U32(0x07E0).U32(0x001F).Get(),
                                           Raw({0x00, 0xF8, 0xE0, 0x07, 0x10, 0x00, 0, 0})})),
         16, {"rgn"}},
        {"TwentyFourBitPaddedRows",
         BmpFile(Info40(2, 2, 24), Raw({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0})), 24,
         {"bw", "rg"}},
        {"TwentyFourBitSkipsOptionalTable",
         BmpFile(Info40(1, 1, 24, 0, 2), Cat({Table(2), Raw({0x33, 0x22, 0x11, 0})})), 24, {"c"}},
        {"ThirtyTwoBit", BmpFile(Info40(2, 1, 32), Raw({0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0x00})), 32,
         {"cy"}},
        {"ThirtyTwoBitFields",
         BmpFile(Info40(1, 1, 32, 3), Cat({TBytes().U32(0x000000FF).U32(0x0000FF00).U32(0x00FF0000).Get(),
                                           Raw({0x11, 0x22, 0x33, 0x00})})),
         32, {"c"}},
        {"CoreHeaderThreeByteTable", BmpFile(Core12(2, 1, 1), Cat({Table(2, 3), Raw({0x40, 0, 0, 0})})), 1, {"01"}},
        {"V4HeaderMasks565", BmpFile(InfoLarge(108, 2, 1, 16, 3, 0xF800, 0x07E0, 0x001F), Raw({0x00, 0xF8, 0x10, 0x00})),
         16, {"rn"}},
        {"V5HeaderMasksHighBytes",
         BmpFile(InfoLarge(124, 1, 1, 32, 3, 0xFF000000u, 0x00FF0000, 0x0000FF00), Raw({0x00, 0x33, 0x22, 0x11})), 32,
         {"c"}},
        {"V5HeaderPlainRgbIgnoresMasks",
         BmpFile(InfoLarge(124, 1, 1, 24, 0, 0xFF, 0xFF00, 0xFF0000), Raw({0x33, 0x22, 0x11, 0})), 24, {"c"}},
        {"TopDownRows",
         BmpFile(Info40(2, -2, 24), Raw({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0})), 24,
         {"rg", "bw"}},
        {"OffsetFieldZeroIsIgnored", BmpFile(Info40(2, 1, 16), Raw({0x00, 0x7C, 0x1F, 0x00}), 0), 16, {"rb"}},
        {"OffsetFieldWrongIsIgnored", BmpFile(Info40(2, 1, 16), Raw({0x00, 0x7C, 0x1F, 0x00}), 9999), 16, {"rb"}},
        {"ShortPixelDataLeavesRowsBlack", BmpFile(Info40(2, 3, 24), Raw({0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255})), 24,
         {"kk", "rk", "rg"}},
        {"ShortPixelDataTopDown", BmpFile(Info40(2, -3, 24), Raw({0, 0, 255, 0, 255, 0})), 24, {"rg", "kk", "kk"}},
        {"NoPixelDataAtAll", BmpFile(Info40(2, 1, 24), {}), 24, {"kk"}},
        // Run of two 5s, a delta to (3, 1), one 7, end of line, an
        // absolute run of three, end of bitmap.
        {"Rle8RunsDeltaAbsolute",
         BmpFile(Info40(4, 3, 8, 1, 11),
                 Cat({Table(11), Raw({2, 5, 0, 2, 1, 1, 1, 7, 0, 0, 0, 3, 8, 9, 10, 0, 0, 1})})),
         8, {"89A0", "0007", "5500"}},
        // Alternating run, end of line, absolute nibbles, end of bitmap.
        {"Rle4RunsAbsolute",
         BmpFile(Info40(5, 2, 4, 2), Cat({Table(16), Raw({5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1})})), 4,
         {"34500", "12121"}},
        {"Rle4DeltaAndClippedRun",
         BmpFile(Info40(3, 2, 4, 2), Cat({Table(16), Raw({0, 2, 1, 1, 9, 0xEE, 0, 1})})), 4, {"0EE", "000"}},
        {"Rle8CutShortLeavesRestZero", BmpFile(Info40(3, 2, 8, 1), Cat({Table(256), Raw({2, 4, 0})})), 8,
         {"000", "440"}},
    };
}

class BmpDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(BmpDecode, ReadsEveryPixel_InTheFilesOwnFormat)
{
    const DecodeCase& c = GetParam();
    const TBitmap picture = DecodeBmp(c.file);
    // The depth is kept as the file has it: 1, 4 and 8 bits stay indexed and 16 stays 16.
    EXPECT_EQ(picture.BitsPerPixel(), c.bpp);
    ExpectPixels(picture, c.art);
}

// Each instance is named by its case's `name`, so a failure names the fixture.
INSTANTIATE_TEST_SUITE_P(Fixtures, BmpDecode, testing::ValuesIn(DecodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// A file that must be refused, and the exact text of the exception it must raise.
struct FailCase {
    const char* name;
    Bytes file;
    const char* message;
};

// `b` is taken by value, so the source bytes stay untouched.
Bytes WithByte(Bytes b, std::size_t at, std::uint8_t value)
{
    b[at] = value;
    return b;
}

std::vector<FailCase> FailCases()
{
    // A valid 2 x 1 8-bit file of 14 + 40 + 1024 + 4 = 1082 bytes that the cut-short cases
    // truncate: at 30 bytes it ends inside the information header, at 1054 inside the table.
    const Bytes good = BmpFile(Info40(2, 1, 8), Cat({Table(256), Raw({1, 2, 0, 0})}));
    // Two messages divide the cases: a header the reader understands but refuses gives "Bitmap
    // image is not valid", and bytes ending before a part the headers announce give "Stream read
    // error". ColoursUsedBeyondFile asks for 0xFFFFFFFF table entries where 16 bytes follow;
    // MostNegativeHeight is INT_MIN, whose negation does not fit in an int32.
    return {
        {"WrongSignature", WithByte(good, 1, 'X'), "Bitmap image is not valid"},
        {"OneByte", Raw({'B'}), "Bitmap image is not valid"},
        {"TwoPlanes", BmpFile(Info40(1, 1, 24, 0, 0, 2), Raw({0, 0, 0, 0})), "Bitmap image is not valid"},
        {"CoreHeaderZeroPlanes", BmpFile(Core12(1, 1, 24, 0), Raw({0, 0, 0, 0})), "Bitmap image is not valid"},
        {"TwoBitsPerPixel", BmpFile(Info40(1, 1, 2), Cat({Table(4), Raw({0, 0, 0, 0})})), "Bitmap image is not valid"},
        {"RunLengthOnTrueColour", BmpFile(Info40(1, 1, 24, 1), Raw({0, 0, 0, 0})), "Bitmap image is not valid"},
        {"EmbeddedJpeg", BmpFile(Info40(1, 1, 24, 4), Raw({0, 0, 0, 0})), "Bitmap image is not valid"},
        {"UnknownHeaderSize", TBytes().U8({'B', 'M'}).Zeros(12).U32(20).Zeros(16).Get(), "Bitmap image is not valid"},
        {"NegativeWidth", BmpFile(Info40(-1, 1, 24), Raw({0, 0, 0, 0})), "Bitmap image is not valid"},
        {"MostNegativeHeight", BmpFile(Info40(1, INT_MIN, 24), Raw({0, 0, 0, 0})), "Bitmap image is not valid"},
        {"FileHeaderCutShort", Raw({'B', 'M', 0, 0, 0, 0}), "Stream read error"},
        {"InfoHeaderCutShort", Bytes(good.begin(), good.begin() + 30), "Stream read error"},
        {"ColourTableCutShort", Bytes(good.begin(), good.begin() + 14 + 40 + 1000), "Stream read error"},
        {"ColoursUsedBeyondFile", BmpFile(Info40(1, 1, 8, 0, 0xFFFFFFFFu), Table(4)), "Stream read error"},
        {"MasksCutShort", BmpFile(Info40(1, 1, 16, 3), Raw({0, 0xF8, 0})), "Stream read error"},
        {"AlphaMaskCutShort", BmpFile(Info40(1, 1, 32, 6), TBytes().U32(0xFF0000).U32(0xFF00).U32(0xFF).U16(0).Get()),
         "Stream read error"},
        {"V4HeaderCutInsideAlphaMask",
         [] {
             const Bytes b = BmpFile(InfoLarge(108, 1, 1, 32, 3, 0xFF0000, 0xFF00, 0xFF), Raw({1, 2, 3, 4}));
             // The alpha mask of the 108-byte header spans file bytes 66 to 69 (14 + 40 + 12), so
             // ending at 14 + 54 = 68 leaves two of its four bytes.
             return Bytes(b.begin(), b.begin() + 14 + 54);
         }(),
         "Stream read error"},
        {"AlphaBitFieldsColourMasksOverlap",
         BmpFile(Info40(1, 1, 32, 6), Cat({TBytes().U32(0xFF0000).U32(0xFF0000).U32(0xFF).U32(0xFF000000u).Get(),
                                           Raw({1, 2, 3, 4})})),
         "Bitmap image is not valid"},
        {"AlphaBitFieldsOnTwentyFourBits", BmpFile(Info40(1, 1, 24, 6), Raw({1, 2, 3, 0})), "Bitmap image is not valid"},
    };
}

class BmpDecodeFailure : public testing::TestWithParam<FailCase> {};

TEST_P(BmpDecodeFailure, Throws_WithTheUserMessage)
{
    const FailCase& c = GetParam();
    // Only ETessarel is caught here; any other exception fails the test through gtest's own
    // handling.
    try {
        DecodeBmp(c.file);
        FAIL() << "no error";
    } catch (const ETessarel& e) {
        // STREQ compares the message text rather than the pointers.
        EXPECT_STREQ(e.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpDecodeFailure, testing::ValuesIn(FailCases()),
                         [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// Where the pixel rows start. Other programs leave gaps before the rows and
// say where the rows are in the file header's offset field; tileset files
// hold 0 there. Each file's gap is filled with 0xEE so that a reader that
// takes the gap for pixels shows it.
struct OffsetCase {
    const char* name;
    Bytes info;
    Bytes beforeGap; // masks and colour table as written
    // Number of 0xEE bytes between beforeGap and the pixel rows.
    std::size_t gap;
    Bytes pixels;
    long offset; // -1: the true start of the rows
    int bpp;
    // Expected picture, top row first.
    std::vector<std::string> art;
};

Bytes Gap(std::size_t size) { return Bytes(size, 0xEE); }

// BmpPixelStart passes beforeGap.size() + gap as pixelStart, so with offset -1 the offset field
// points exactly at the rows. TableShorterThanDepth: colours used 16 gives a 64-byte table for an
// 8-bit picture, so the rows follow at 14 + 40 + 64 rather than after 1024 table bytes, and the
// indices 15, 1, 9 read "F19".
std::vector<OffsetCase> OffsetCases()
{
    const Bytes masks565 = TBytes().U32(0xF800).U32(0x07E0).U32(0x001F).Get();
    const Bytes rgPixels = Raw({0, 0, 255, 0, 255, 0, 0, 0});
    // OffsetInsideTheMasks points 4 bytes into the 12 mask bytes; OffsetInsideACountedTable points
    // 8 bytes into a 16-byte table; CoreHeaderOffsetLeavingNoRoomForATable points right after the
    // 12-byte header, where the two 3-byte entries of a 1-bit table must still lie;
    // OffsetAtEndOfFile equals the file size of 62. In each of these the reader must take the rows
    // from after the table.
    return {
        {"V5HeaderThenRedundantMasks", InfoLarge(124, 2, 1, 16, 3, 0xF800, 0x07E0, 0x001F), masks565, 0,
         Raw({0x00, 0xF8, 0x10, 0x00}), -1, 16, {"rn"}},
        {"V4HeaderThenGap", InfoLarge(108, 1, 1, 32, 3, 0xFF000000u, 0x00FF0000, 0x0000FF00), {}, 20,
         Raw({0x00, 0x33, 0x22, 0x11}), -1, 32, {"c"}},
        {"TableShorterThanDepth", Info40(3, 1, 8, 0, 16), Table(16), 0, Raw({15, 1, 9, 0}), -1, 8, {"F19"}},
        {"TableShorterThanDepthThenGap", Info40(3, 1, 8, 0, 16), Table(16), 4, Raw({15, 1, 9, 0}), -1, 8, {"F19"}},
        {"CoreHeaderShortTable", Core12(2, 1, 8), Table(16, 3), 0, Raw({3, 14, 0, 0}), -1, 8, {"3E"}},
        {"CoreHeaderShortFourBitTableThenGap", Core12(2, 1, 4), Table(5, 3), 2, Raw({0x42, 0, 0, 0}), -1, 4, {"42"}},
        {"GapAfterFullTable", Info40(2, 1, 4), Table(16), 6, Raw({0x5A, 0, 0, 0}), -1, 4, {"5A"}},
        {"GapBeforeTrueColourRows", Info40(2, 1, 24), {}, 10, rgPixels, -1, 24, {"rg"}},
        {"GapBeforeTopDownRows", Info40(2, -2, 24), {}, 3, Cat({rgPixels, Raw({255, 255, 255, 0, 0, 0, 0, 0})}), -1,
         24, {"rg", "wk"}},
        {"GapBeforeShortRowsLeavesRestBlack", Info40(1, 2, 24), {}, 4, Raw({255, 0, 0, 0}), -1, 24, {"k", "b"}},
        {"GapBeforeRunLengthData", Info40(3, 1, 8, 1, 4), Table(4), 5, Raw({2, 3, 1, 1, 0, 1}), -1, 8, {"331"}},
        // Offsets that cannot be right: the rows follow the table.
        {"OffsetZero", Info40(2, 1, 24), {}, 0, rgPixels, 0, 24, {"rg"}},
        {"OffsetInsideTheHeader", Info40(2, 1, 24), {}, 0, rgPixels, 20, 24, {"rg"}},
        {"OffsetInsideTheMasks", Info40(2, 1, 16, 3), masks565, 0, Raw({0x00, 0xF8, 0xE0, 0x07}), 14 + 40 + 4, 16,
         {"rg"}},
        {"CoreHeaderOffsetLeavingNoRoomForATable", Core12(2, 1, 1), Table(2, 3), 0, Raw({0x40, 0, 0, 0}), 14 + 12, 1,
         {"01"}},
        {"OffsetInsideACountedTable", Info40(2, 1, 8, 0, 4), Table(4), 0, Raw({2, 3, 0, 0}), 14 + 40 + 8, 8, {"23"}},
        {"OffsetAtEndOfFile", Info40(2, 1, 24), {}, 0, rgPixels, 14 + 40 + 8, 24, {"rg"}},
        {"OffsetPastEndOfFile", Info40(2, 1, 24), {}, 0, rgPixels, 1 << 30, 24, {"rg"}},
        {"OffsetAllOnes", Info40(2, 1, 24), {}, 0, rgPixels, 0xFFFFFFFFl, 24, {"rg"}},
    };
}

class BmpPixelStart : public testing::TestWithParam<OffsetCase> {};

TEST_P(BmpPixelStart, RowsStartAtTheOffsetWhenItLiesInTheFileAfterTheTable)
{
    const OffsetCase& c = GetParam();
    // The file is header, pre-row bytes, the 0xEE gap, then the rows; a gap read as pixels would
    // show up as 0xEE colours or indices in the art.
    const Bytes file =
        BmpFile(c.info, Cat({c.beforeGap, Gap(c.gap), c.pixels}), c.offset, c.beforeGap.size() + c.gap);
    const TBitmap picture = DecodeBmp(file);
    EXPECT_EQ(picture.BitsPerPixel(), c.bpp);
    ExpectPixels(picture, c.art);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpPixelStart, testing::ValuesIn(OffsetCases()),
                         [](const testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

TEST(BmpPixelStart, CoreHeaderTable_IsAsLongAsTheRoomBeforeTheRows)
{
    // Core header, 8 bits, seven 3-byte entries: pixelStart 21 puts the rows at 14 + 12 + 21 = 47.
    // The core header cannot count its table, so the length comes from the room before the rows,
    // 21 / 3 = 7 entries rather than 256.
    const TBitmap picture = DecodeBmp(BmpFile(Core12(1, 1, 8), Cat({Table(7, 3), Raw({6, 0, 0, 0})}), -1, 21));
    ASSERT_EQ(picture.Palette().size(), 7u);
    EXPECT_EQ(picture.Palette()[6], P(6));
}

TEST(BmpPixelStart, RunLengthDataAfterAGap_IsKeptWithoutTheGap)
{
    // A 16-byte table, then a 5-byte gap, hence pixelStart 16 + 5; the RLE8 data is a run of two
    // 3s, a run of one 1 and end of bitmap.
    const Bytes file = BmpFile(Info40(3, 1, 8, 1, 4), Cat({Table(4), Gap(5), Raw({2, 3, 1, 1, 0, 1})}), -1, 16 + 5);
    const TBitmap picture = DecodeBmp(file);
    // KeepRunLength writes the stored run-length bytes back; the gap before them is not stored, so
    // the output is 5 bytes shorter.
    const Bytes kept = EncodeBmp(picture, TBmpForm::KeepRunLength);
    EXPECT_EQ(kept.size(), file.size() - 5);
    // The kept run-length data ends the written file.
    EXPECT_EQ(Bytes(kept.end() - 6, kept.end()), Raw({2, 3, 1, 1, 0, 1}));
    ExpectPixels(DecodeBmp(kept), {"331"});
}

TEST(BmpDecode, RefusesHugeSize_BeforeAllocatingPixels)
{
    // 200000 x 200000 pixels at 4 bytes each would need 1.6e11 bytes, while only 4 pixel bytes
    // follow, so the declared size alone has to be refused.
    const Bytes file = BmpFile(Info40(200000, 200000, 32), Raw({0, 0, 0, 0}));
    try {
        DecodeBmp(file);
        FAIL() << "no error";
    } catch (const ETessarel& e) {
        // Matched as a substring because the message holds more than this phrase.
        EXPECT_NE(std::string(e.what()).find("not supported"), std::string::npos) << e.what();
    }
}

TEST(BmpDecode, EmptyBuffer_GivesEmptyPicture)
{
    // An empty buffer is not an error, unlike the one-byte file of FailCases.
    EXPECT_TRUE(DecodeBmp({}).Empty());
}

TEST(BmpDecode, ThirtyTwoBitPlainRgb_KeepsAlphaByte)
{
    // In a plain 32-bit file the fourth byte of each pixel is kept where it lies in the scan line,
    // at bytes 3 and 7 of the row.
    const TBitmap picture = DecodeBmp(BmpFile(Info40(2, 1, 32), Raw({0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0x07})));
    EXPECT_EQ(picture.ScanLine(0)[3], 0x80);
    EXPECT_EQ(picture.ScanLine(0)[7], 0x07);
}

TEST(BmpDecode, ZeroWidth_GivesEmptyPictureOfThatFormat)
{
    // Width 0 gives an empty picture that still keeps the declared height.
    const TBitmap picture = DecodeBmp(BmpFile(Info40(0, 5, 24), {}));
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Height(), 5);
}

// --- Writing ---------------------------------------------------------------

// A picture of the given format with distinct colours in every pixel.
TBitmap Sample(int bpp, const TBitMasks* masks = nullptr)
{
    // 5 x 3 pixels; indexed depths get min(2^bpp, 20) palette entries, so 1 bit has 2, 4 bits 16
    // and 8 bits 20.
    TBitmap b(5, 3, bpp);
    if (bpp <= 8) {
        std::vector<TColor32> palette;
        for (int i = 0; i < (1 << bpp) && i < 20; ++i)
            palette.push_back(P(i));
        b.SetPalette(palette);
    }
    if (masks)
        b.SetMasks(*masks);
    // An indexed pixel (x, y) takes entry (x + 5y) mod that count, e.g. at 4 bits (4, 2) takes 14;
    // other depths get channels derived from the position.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            b.SetPixelRGB(x, y, bpp <= 8 ? P((x + 5 * y) % std::min(1 << bpp, 20)) : Color32(x * 60, y * 120, x * y * 17));
    return b;
}

// Compares all that a round trip must keep: size, depth, masks, palette and each row's raw bytes
// over the whole stride, padding included.
void ExpectSamePicture(const TBitmap& a, const TBitmap& b)
{
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.BitsPerPixel(), b.BitsPerPixel());
    EXPECT_EQ(a.Masks(), b.Masks());
    // The written table is padded to 2^bpp entries with black.
    const auto& pa = a.Palette();
    const auto& pb = b.Palette();
    // Entries missing from the shorter palette count as black, so a 20-entry palette equals the
    // 256-entry table read back.
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i)
        EXPECT_EQ(i < pa.size() ? pa[i] : 0, i < pb.size() ? pb[i] : 0) << "entry " << i;
    for (int y = 0; y < a.Height(); ++y)
        EXPECT_EQ(0, std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Stride()))) << "row " << y;
}

// One writing fixture: the pixel format, its masks where they are not the default, and the
// compression value and rows offset the written header must hold.
struct FormatCase {
    const char* name;
    int bpp;
    TBitMasks masks;
    bool customMasks;
    std::uint32_t compression;
    // 14 + 40, plus the table (2^bpp entries of 4 bytes) or the three 4-byte masks.
    std::uint32_t offset;
};

class BmpRoundTrip : public testing::TestWithParam<FormatCase> {};

TEST_P(BmpRoundTrip, KeepsPixelFormatAndEveryByte_AndWritesStandardHeaders)
{
    const FormatCase& c = GetParam();
    const TBitmap original = Sample(c.bpp, c.customMasks ? &c.masks : nullptr);
    const Bytes file = EncodeBmp(original);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // Reads a little-endian 32-bit field of the written file.
    const auto u32 = [&](std::size_t at) { return std::uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24); };
    // Field positions: 2 file size, 6 reserved, 10 rows offset, 14 header size, 22 height, 30
    // compression.
    EXPECT_EQ(u32(2), file.size());
    EXPECT_EQ(u32(6), 0u);
    EXPECT_EQ(u32(10), c.offset);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(22), 3u) << "rows bottom-up: positive height";
    EXPECT_EQ(u32(30), c.compression);
    // No bytes after the rows. Example FourBit: 5 pixels at 4 bits take 3 bytes, padded to a
    // stride of 4, so 118 + 4 * 3 = 130.
    EXPECT_EQ(file.size(), c.offset + std::size_t(original.Stride()) * 3);
    ExpectSamePicture(DecodeBmp(file), original);
}

// Default-mask formats are written with compression 0 and no masks; custom masks use compression 3
// and 12 mask bytes, which gives 66.
INSTANTIATE_TEST_SUITE_P(
    Formats, BmpRoundTrip,
    testing::Values(FormatCase{"OneBit", 1, {}, false, 0, 14 + 40 + 8},
                    FormatCase{"FourBit", 4, {}, false, 0, 14 + 40 + 64},
                    FormatCase{"EightBit", 8, {}, false, 0, 14 + 40 + 1024},
                    FormatCase{"SixteenBit555", 16, {}, false, 0, 54},
                    FormatCase{"SixteenBit565", 16, {0xF800, 0x07E0, 0x001F}, true, 3, 66},
                    FormatCase{"TwentyFourBit", 24, {}, false, 0, 54},
                    FormatCase{"ThirtyTwoBit", 32, {}, false, 0, 54},
                    FormatCase{"ThirtyTwoBitFields", 32, {0x000000FF, 0x0000FF00, 0x00FF0000}, true, 3, 66}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(BmpEncode, ShortPalette_IsPaddedToFullTableWithBlack)
{
    // Only one palette entry on a 4-bit picture; the table is still written with 16 entries.
    TBitmap b(1, 1, 4);
    b.SetPalette({0x123456});
    const Bytes file = EncodeBmp(b);
    // 54 header bytes, 64 table bytes and one 4-byte row.
    ASSERT_EQ(file.size(), 14u + 40 + 64 + 4);
    // Entry 0 as blue, green, red, 0, then entry 1 as black.
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 62), Raw({0x56, 0x34, 0x12, 0, 0, 0, 0, 0}));
}

TEST(BmpEncode, EmptyPicture_WritesNothing)
{
    // Neither a default picture nor a zero-width one yields any bytes, not even headers.
    EXPECT_TRUE(EncodeBmp(TBitmap()).empty());
    EXPECT_TRUE(EncodeBmp(TBitmap(0, 7, 24)).empty());
}

TEST(BmpEncode, RunLengthPicture_StandardFormIsUncompressed_KeptFormIsTheFileBytesWithOffsetZero)
{
    // The Rle8RunsDeltaAbsolute file; two 0xEE bytes are appended after its end-of-bitmap command.
    const Bytes file = BmpFile(Info40(4, 3, 8, 1, 11),
                               Cat({Table(11), Raw({2, 5, 0, 2, 1, 1, 1, 7, 0, 0, 0, 3, 8, 9, 10, 0, 0, 1})}));
    Bytes withTrailing = file;
    withTrailing.insert(withTrailing.end(), {0xEE, 0xEE});
    const TBitmap picture = DecodeBmp(withTrailing);
    // Set for the picture read from run-length data; the next test shows that setting a pixel
    // clears it.
    ASSERT_TRUE(picture.SourceEncoding());

    const Bytes kept = EncodeBmp(picture, TBmpForm::KeepRunLength);
    Bytes expected = file; // the trailing bytes after end-of-bitmap are not kept
    // The kept form holds 0 in the offset field (bytes 10 to 13), as tileset files do.
    std::memset(expected.data() + 10, 0, 4);
    EXPECT_EQ(kept, expected);
    ExpectSamePicture(DecodeBmp(kept), picture);

    const Bytes standard = EncodeBmp(picture);
    // Byte 30 is the low byte of the compression field.
    EXPECT_EQ(standard[30], 0) << "compression";
    ExpectPixels(DecodeBmp(standard), {"89A0", "0007", "5500"});
}

TEST(BmpEncode, ChangedRunLengthPicture_IsWrittenUncompressed)
{
    // 4-bit RLE, 3 x 2: a run of five alternating 1 and 2 nibbles is clipped to the 3 pixels of
    // the bottom row, "121"; end of bitmap leaves the top row at index 0.
    TBitmap picture = DecodeBmp(BmpFile(Info40(3, 2, 4, 2), Cat({Table(16), Raw({5, 0x12, 0, 1})})));
    picture.SetPixelRGB(0, 0, P(3));
    // Once a pixel changes, KeepRunLength falls back to uncompressed rows.
    EXPECT_FALSE(picture.SourceEncoding());
    const Bytes file = EncodeBmp(picture, TBmpForm::KeepRunLength);
    EXPECT_EQ(file[30], 0) << "compression";
    ExpectPixels(DecodeBmp(file), {"300", "121"});
}

// --- Files -----------------------------------------------------------------

TEST(BmpFiles, SaveThenLoad_GivesThePictureBack)
{
    TTempDir dir;
    const TBitmap original = Sample(24);
    // Goes through a real file in a temporary folder.
    SaveBmpFile(dir.Path("a.bmp"), original);
    ExpectSamePicture(LoadBmpFile(dir.Path("a.bmp")), original);
}

TEST(BmpFiles, LoadMissingFile_ReportsCannotOpenWithPath)
{
    TTempDir dir;
    const std::string path = dir.Path("missing.bmp");
    try {
        LoadBmpFile(path);
        FAIL() << "no error";
    } catch (const ETessarel& e) {
        // The message is the fixed text followed by the path.
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
    }
}

TEST(BmpFiles, FailedSave_LeavesOldFileIntact)
{
    TTempDir dir;
    const std::string path = dir.Path("old.bmp");
    // A valid 8-bit bitmap already on disk, to be left untouched by the failed save.
    const Bytes old = EncodeBmp(Sample(8));
    WriteAll(path, old);
    {
        // A 64 x 64 32-bit picture needs 54 + 16384 bytes, far past the 200 given to
        // TFileSizeLimit, so the save fails; the limit ends with this scope, before the file is
        // read back.
        TFileSizeLimit limit(200);
        try {
            SaveBmpFile(path, TBitmap(64, 64, 32));
            FAIL() << "no error";
        } catch (const ETessarel& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
        }
    }
    // The old bytes survive the failed save unchanged.
    EXPECT_EQ(ReadAll(path), old);
}

// --- Transparency ----------------------------------------------------------

// An information header of 56 bytes or more with all four masks.
Bytes InfoWithAlpha(std::uint32_t size, std::int32_t w, std::int32_t h, int bpp, std::uint32_t compression,
                    const TBitMasks& colours, std::uint32_t alpha)
{
    // The 40 header bytes plus four masks make 56 (the V3 form); 108 adds the colour space, end
    // points and gamma, and 124 the V5 tail.
    TBytes t;
    t.U32(size).I32(w).I32(h).U16(1).U16(std::uint32_t(bpp)).U32(compression).U32(0).U32(2835).U32(2835).U32(0).U32(0)
        .U32(colours.Red).U32(colours.Green).U32(colours.Blue).U32(alpha);
    if (size >= 108)
        t.U32(0x73524742).Zeros(36 + 12); // "sRGB", end points, gamma
    if (size == 124)
        t.U32(4).U32(0).U32(0).U32(0); // intent, profile, reserved
    return t.Get();
}

// Each value becomes one 32-bit pixel of 4 little-endian bytes.
Bytes Pixels32(std::initializer_list<std::uint32_t> values)
{
    TBytes t;
    for (const std::uint32_t v : values)
        t.U32(v);
    return t.Get();
}

// Each value becomes one 16-bit pixel of 2 bytes.
Bytes Pixels16(std::initializer_list<std::uint32_t> values)
{
    TBytes t;
    for (const std::uint32_t v : values)
        t.U16(v);
    return t.Get();
}

// Blue in the lowest byte, green, then red: the usual BGRA order with alpha on top.
const TBitMasks Bgr = {0x00FF0000, 0x0000FF00, 0x000000FF};

struct BmpOpacityCase {
    const char* name;
    Bytes file;
    std::vector<TColor32> pixels; // 0xOORRGGBB, top row first
};

// V4HeaderBgra, 2 x 2 bottom-up: the first two file pixels form the bottom row, so the expected
// list starts with 0x00112233 and 0x80445566 from the second; with these masks each raw value
// already reads as 0xOORRGGBB. V5HeaderRgba swaps red and blue: 0x00332211 has red 0x11 and blue
// 0x33, giving 0x00112233.
std::vector<BmpOpacityCase> BmpOpacityCases()
{
    // V4SixteenBit1555: 0x7C00 has full red and alpha bit 0, giving 0x00FF0000, and 0xFC00 sets
    // that bit, giving 0xFFFF0000. V4SixteenBit4444: 0x8F00 has alpha 8 and red 15, widened to
    // 0x88 and 0xFF; 0x00F1 gives 0x0000FF11. The last case, 2 x 2 top-down, supplies three
    // pixels, so only the final one stays 0.
    return {
        // Rows bottom-up: the second row of the file is the top one.
        {"V4HeaderBgra",
         BmpFile(InfoWithAlpha(108, 2, 2, 32, 3, Bgr, 0xFF000000u),
                 Pixels32({0xFFFFFFFFu, 0x07000000u, 0x00112233u, 0x80445566u})),
         {0x00112233, 0x80445566, 0xFFFFFFFF, 0x07000000}},
        {"V5HeaderRgba",
         BmpFile(InfoWithAlpha(124, 2, 1, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0xFF000000u),
                 Pixels32({0x00332211u, 0x40665544u})),
         {0x00112233, 0x40445566}},
        {"V3HeaderAlphaInLowByte",
         BmpFile(InfoWithAlpha(56, 2, 1, 32, 3, {0xFF000000u, 0x00FF0000, 0x0000FF00}, 0x000000FF),
                 Pixels32({0x11223300u, 0x445566FFu})),
         {0x00112233, 0xFF445566}},
        {"AlphaBitFieldsAfterTheHeader",
         BmpFile(Info40(2, 1, 32, 6), Cat({TBytes().U32(0xFF0000).U32(0xFF00).U32(0xFF).U32(0xFF000000u).Get(),
                                           Pixels32({0x00ABCDEFu, 0xC0010203u})})),
         {0x00ABCDEF, 0xC0010203}},
        {"V4SixteenBit1555",
         BmpFile(InfoWithAlpha(108, 3, 1, 16, 3, {0x7C00, 0x03E0, 0x001F}, 0x8000), Pixels16({0x7C00, 0xFC00, 0x801F})),
         {0x00FF0000, 0xFFFF0000, 0xFF0000FF}},
        {"V4SixteenBit4444",
         BmpFile(InfoWithAlpha(108, 2, 1, 16, 3, {0x0F00, 0x00F0, 0x000F}, 0xF000), Pixels16({0x8F00, 0x00F1})),
         {0x88FF0000, 0x0000FF11}},
        {"V4TopDownRows",
         BmpFile(InfoWithAlpha(108, 1, -2, 32, 3, Bgr, 0xFF000000u), Pixels32({0x00112233u, 0xFF445566u})),
         {0x00112233, 0xFF445566}},
        // A file cut short: the rows it does not supply are transparent black.
        {"V4RowsCutShort",
         BmpFile(InfoWithAlpha(108, 2, 3, 32, 3, Bgr, 0xFF000000u), Pixels32({0xFF112233u, 0xFF445566u})),
         {0, 0, 0, 0, 0xFF112233, 0xFF445566}},
        {"AlphaBitFieldsSixteenBitsCutInsideARow",
         BmpFile(Info40(2, -2, 16, 6),
                 Cat({TBytes().U32(0x7C00).U32(0x03E0).U32(0x001F).U32(0x8000).Get(), Pixels16({0xFC00, 0x83E0}),
                      Pixels16({0x801F})})),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0}},
    };
}

class BmpOpacity : public testing::TestWithParam<BmpOpacityCase> {};

TEST_P(BmpOpacity, DeclaredAlpha_GivesEveryPixelsColourAndOpacity)
{
    const TBitmap picture = DecodeBmp(GetParam().file);
    EXPECT_TRUE(picture.HasAlpha());
    EXPECT_EQ(picture.BitsPerPixel(), 32);
    // Whatever the file's depth and masks, a picture with alpha is held at 32 bits with the
    // default masks, the 16-bit cases included.
    EXPECT_EQ(picture.Masks(), TBitmap::DefaultMasks(32));
    EXPECT_EQ(opacitytest::Pixels(picture), GetParam().pixels);
}

TEST_P(BmpOpacity, WrittenInEveryFormat_ReadsBackTheSame)
{
    // Writes the decoded picture in each tileset format that keeps its picture inside the file and
    // reads it back.
    opacitytest::ExpectKeptByEveryFormat(DecodeBmp(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpOpacity, testing::ValuesIn(BmpOpacityCases()),
                         [](const testing::TestParamInfo<BmpOpacityCase>& info) {
                             return std::string(info.param.name);
                         });

// Files whose alpha field says of no pixel that it is transparent, or that
// have no alpha field to be read: the picture is the one the file gives
// without its alpha mask, byte for byte.
TEST(BmpOpacity, NoTransparentPixel_GivesThePictureReadWithoutTheAlphaMask)
{
    // The alpha mask lies at byte 52 of a header of 56 bytes or more, so at 14 + 52 in the file;
    // after a 40-byte header with compression 6 the fourth mask lies at 14 + 40 + 12.
    const struct {
        const char* name;
        Bytes file;
        std::size_t alphaMaskAt; // in the file
    } cases[] = {
        {"V4AllOpaque",
         BmpFile(InfoWithAlpha(108, 2, 1, 32, 3, Bgr, 0xFF000000u), Pixels32({0xFF112233u, 0xFF445566u})), 14 + 52},
        {"V5RgbaAllOpaque",
         BmpFile(InfoWithAlpha(124, 1, 1, 32, 3, {0xFF, 0xFF00, 0xFF0000}, 0xFF000000u), Pixels32({0xFF332211u})),
         14 + 52},
        {"SixteenBit1555AllOpaque",
         BmpFile(InfoWithAlpha(108, 2, 1, 16, 3, {0x7C00, 0x03E0, 0x001F}, 0x8000), Pixels16({0xFC00, 0x801F})),
         14 + 52},
        {"AlphaBitFieldsAllOpaque",
         BmpFile(Info40(1, 1, 32, 6), Cat({TBytes().U32(0xFF0000).U32(0xFF00).U32(0xFF).U32(0xFF000000u).Get(),
                                           Pixels32({0xFF010203u})})),
         14 + 40 + 12},
        // Uncompressed files: every mask of the header means nothing.
        {"PlainRgbV5WithAlphaMask",
         BmpFile(InfoWithAlpha(124, 2, 1, 32, 0, Bgr, 0xFF000000u), Pixels32({0x00112233u, 0x12445566u})), 14 + 52},
        // Masks no pixel can have.
        {"AlphaMaskOverlapsRed",
         BmpFile(InfoWithAlpha(108, 1, 1, 32, 3, Bgr, 0xFFFF0000u), Pixels32({0x00112233u})), 14 + 52},
        {"AlphaMaskBeyondSixteenBits",
         BmpFile(InfoWithAlpha(108, 1, 1, 16, 3, {0x7C00, 0x03E0, 0x001F}, 0x18000), Pixels16({0x7C00})), 14 + 52},
        {"AlphaMaskInTwoRuns",
         BmpFile(InfoWithAlpha(108, 1, 1, 32, 3, Bgr, 0xA0000000u), Pixels32({0x00112233u})),
         14 + 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes withoutAlphaMask = c.file;
        // Zeroing the alpha mask gives the same file read without alpha.
        std::memset(withoutAlphaMask.data() + c.alphaMaskAt, 0, 4);
        const TBitmap picture = DecodeBmp(c.file);
        const TBitmap expected = DecodeBmp(withoutAlphaMask);
        EXPECT_FALSE(picture.HasAlpha());
        // Both the picture and its written bytes must equal those of the file read without the
        // alpha mask.
        ExpectSamePicture(picture, expected);
        EXPECT_EQ(EncodeBmp(picture), EncodeBmp(expected));
    }
}

// The header that declares the alpha channel, and the rows as the picture
// keeps them, bottom row first, directly after it.
TEST(BmpOpacity, PictureWithTransparency_IsWrittenWithAV4HeaderAndItsRowsAsTheyLie)
{
    // 3 x 2 with opacity 100x + y: 0, 1, 100, 101, 200 and 201, so some pixels are transparent and
    // alpha must be written.
    TBitmap picture = TBitmap::Transparent(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            picture.SetPixelRGB(x, y, Color32(x * 80, y * 100, 7, 0) & 0xFFFFFF);
            picture.SetOpacity(x, y, std::uint8_t(x * 100 + y));
        }
    const Bytes file = EncodeBmp(picture);
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
    };
    // 14-byte file header and 108-byte V4 header; each row of three 32-bit pixels is 12 bytes with
    // no padding.
    const std::size_t headers = 14 + 108;
    ASSERT_EQ(file.size(), headers + 2 * 12);
    EXPECT_EQ(u32(2), file.size());
    EXPECT_EQ(u32(10), headers) << "offset of the rows";
    EXPECT_EQ(u32(14), 108u) << "BITMAPV4HEADER";
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u) << "bottom-up";
    // Byte 28 is the low byte of the depth field.
    EXPECT_EQ(file[28], 32);
    EXPECT_EQ(u32(30), 3u) << "bit fields";
    EXPECT_EQ(u32(34), 24u) << "image size";
    // The masks begin at header byte 40: red, green, blue and alpha at 54, 58, 62 and 66.
    EXPECT_EQ(u32(54), 0x00FF0000u);
    EXPECT_EQ(u32(58), 0x0000FF00u);
    EXPECT_EQ(u32(62), 0x000000FFu);
    EXPECT_EQ(u32(66), 0xFF000000u);
    EXPECT_EQ(u32(70), 0x73524742u) << "sRGB";
    // File row i holds picture row 1 - i byte for byte, so the scan line's own order is the file's
    // BGRA order.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(0, std::memcmp(file.data() + headers + 12 * std::size_t(i), picture.ScanLine(1 - i), 12)) << i;
    const TBitmap back = DecodeBmp(file);
    EXPECT_TRUE(back.HasAlpha());
    EXPECT_EQ(opacitytest::Pixels(back), opacitytest::Pixels(picture));
}

// A picture with alpha whose every pixel is opaque is written as the same
// picture without alpha is.
TEST(BmpOpacity, PictureWithAlphaButNoTransparentPixel_IsWrittenAsWithout)
{
    TBitmap picture = Sample(24);
    // The pixels are expected to be opaque after EnableAlpha, so the file must match the one
    // written without alpha.
    picture.EnableAlpha();
    TBitmap withoutAlpha = picture;
    withoutAlpha.DropAlpha();
    const Bytes file = EncodeBmp(picture);
    EXPECT_EQ(file, EncodeBmp(withoutAlpha));
    // Byte 14 is the header size: the plain 40-byte header, not V4.
    EXPECT_EQ(file[14], 40);
    EXPECT_FALSE(DecodeBmp(file).HasAlpha());
}

} // namespace
