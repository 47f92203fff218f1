#include "tileset/formats/uTilesetFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "platform/uMessageText.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/tileset/formats/OpacityTestHelpers.h"
#include "tileset/formats/uBmpFormat.h"

namespace {

using namespace filetest;

// The picture the program starts with: 160 x 160, 32 bits, magenta with an
// alpha byte of 0.
TBitmap DefaultTileset()
{
    TBitmap b(160, 160, 32);
    for (int y = 0; y < 160; ++y) {
        std::uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < 160; ++x, p += 4) {
            p[0] = 0xFF;
            p[1] = 0x00;
            p[2] = 0xFF;
            p[3] = 0x00;
        }
    }
    return b;
}

Bytes Header(const TTilesetGeometry& h, std::int32_t n)
{
    return TBytes().I32(h.CellWidth).I32(h.CellHeight).I32(h.CellSize).I32(h.Skip).I32(h.Rows).I32(h.Cols).I32(n).Get();
}

// A 2 x 1 picture of 24 bits: red, green.
Bytes SmallBmp()
{
    return TBytes()
        .U8({'B', 'M'}).U32(62).U32(0).U32(54)
        .U32(40).I32(2).I32(1).U16(1).U16(24).U32(0).U32(8).Zeros(16)
        .U8({0, 0, 255, 0, 255, 0, 0, 0})
        .Get();
}

TEST(TilesetFormat, DefaultTileset_SavesToExampleBytesAndSize)
{
    TTempDir dir;
    const std::string path = dir.Path("default.sets");
    SaveTilesetFile(path, TTilesetGeometry{16, 16, 16, 0, 30, 16}, DefaultTileset());
    const Bytes file = ReadAll(path);
    ASSERT_EQ(file.size(), 102482u);
    const Bytes expected = {
        0x10, 0, 0, 0, 0x10, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x1E, 0, 0, 0, // header
        0x36, 0x90, 0x01, 0x00,                                                                // N
        0x42, 0x4D, 0x36, 0x90, 0x01, 0x00, 0, 0, 0, 0, 0x36, 0, 0, 0,                         // file header
        0x28, 0, 0, 0, 0xA0, 0, 0, 0, 0xA0, 0, 0, 0, 0x01, 0x00, 0x20, 0x00};                  // info header
    EXPECT_EQ(Bytes(file.begin(), file.begin() + std::ptrdiff_t(expected.size())), expected);
    // Every pixel, bottom row first: blue, green, red, alpha.
    for (std::size_t i = 28 + 54; i < file.size(); i += 4)
        ASSERT_EQ(Bytes(file.begin() + std::ptrdiff_t(i), file.begin() + std::ptrdiff_t(i + 4)), (Bytes{0xFF, 0, 0xFF, 0}))
            << "at " << i;
}

TEST(TilesetFormat, SaveThenLoad_GivesHeaderAndPictureBack)
{
    TTempDir dir;
    const std::string path = dir.Path("t.sets");
    const TTilesetGeometry header{8, 12, 10, 2, 7, 5};
    TBitmap picture(3, 2, 8);
    picture.SetPalette({0x000000, 0x123456, 0xABCDEF});
    picture.SetPixelRGB(1, 0, 0x123456);
    picture.SetPixelRGB(2, 1, 0xABCDEF);
    SaveTilesetFile(path, header, picture);
    const TilesetFile file = LoadTilesetFile(path);
    EXPECT_EQ(file.Grid, header);
    EXPECT_EQ(file.Picture.BitsPerPixel(), 8);
    EXPECT_EQ(file.Picture.PixelRGB(1, 0), 0x123456u);
    EXPECT_EQ(file.Picture.PixelRGB(2, 1), 0xABCDEFu);
    EXPECT_EQ(file.Picture.PixelRGB(0, 1), 0u);
}

TEST(TilesetFormat, EmptyPicture_SavesAs28Bytes_AndReopensEmptyWithItsSettings)
{
    TTempDir dir;
    const std::string path = dir.Path("empty.sets");
    const TTilesetGeometry header{1, 2, 3, 4, 6, 5};
    SaveTilesetFile(path, header, TBitmap(0, 40, 32));
    EXPECT_EQ(ReadAll(path), Header(header, 0));
    const TilesetFile file = LoadTilesetFile(path);
    EXPECT_EQ(file.Grid, header);
    EXPECT_TRUE(file.Picture.Empty());
}

TEST(TilesetFormat, NegativeSettings_RoundTripUnchanged)
{
    const TTilesetGeometry cases[] = {
        {16, 16, 16, -2, 16, 30},
        {16, 16, 16, 0, -1, -5},
        {-7, -8, -9, INT32_MIN, INT32_MAX, -2147483647},
    };
    for (const TTilesetGeometry& header : cases) {
        const Bytes bytes = EncodeTileset(header, TBitmap(1, 1, 24));
        const Bytes prefix = Header(header, 0);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 24), Bytes(prefix.begin(), prefix.begin() + 24));
        EXPECT_EQ(DecodeTileset(bytes).Grid, header);
    }
}

TEST(TilesetFormat, TrailingBytes_AreIgnored)
{
    const TTilesetGeometry header{16, 16, 16, 0, 30, 16};
    Bytes file = TBytes().Append(Header(header, 62)).Append(SmallBmp()).U8({0xDE, 0xAD, 0xBE, 0xEF}).Get();
    const TilesetFile result = DecodeTileset(file);
    EXPECT_EQ(result.Grid, header);
    ASSERT_EQ(result.Picture.Width(), 2);
    EXPECT_EQ(result.Picture.PixelRGB(0, 0), 0xFF0000u);
    EXPECT_EQ(result.Picture.PixelRGB(1, 0), 0x00FF00u);
}

// A 1 x 2 picture of 24 bits whose file header's offset field is `offset`:
// rows bottom-up, blue under red, then four more bytes of green, which an
// offset one row too far takes for the top row.
Bytes TwoRowBmp(std::uint32_t offset)
{
    return TBytes()
        .U8({'B', 'M'}).U32(66).U32(0).U32(offset)
        .U32(40).I32(1).I32(2).U16(1).U16(24).U32(0).U32(8).Zeros(16)
        .U8({255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0})
        .Get();
}

// The bitmap inside a tileset file has its rows right after its headers and
// table, whatever its offset field says; a .bmp file goes by the field.
TEST(TilesetFormat, PictureRows_FollowTheTable_WhateverTheOffsetField)
{
    struct Case {
        std::uint32_t offset;
        TColor32 bmpTop; // the top pixel a .bmp reader finds
    };
    const Case cases[] = {
        {0, 0xFF0000},     // tileset files of old hold 0
        {54, 0xFF0000},    // where the rows lie
        {58, 0x00FF00},    // a row too far: a .bmp file starts there
        {20, 0xFF0000},    // inside the headers
        {5000, 0xFF0000},  // past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const Bytes bmp = TwoRowBmp(c.offset);
        const TilesetFile read = DecodeTileset(TBytes().Append(Header({}, std::int32_t(bmp.size()))).Append(bmp).Get());
        ASSERT_EQ(read.Picture.Height(), 2);
        EXPECT_EQ(read.Picture.PixelRGB(0, 0), 0xFF0000u);
        EXPECT_EQ(read.Picture.PixelRGB(0, 1), 0x0000FFu);
        const TBitmap plain = DecodeBmp(bmp);
        EXPECT_EQ(plain.PixelRGB(0, 0), c.bmpTop);
    }
}

TEST(TilesetFormat, SavingOverLongerFile_ReplacesItEntirely)
{
    TTempDir dir;
    const std::string path = dir.Path("t.sets");
    WriteAll(path, Bytes(200000, 0x55));
    SaveTilesetFile(path, TTilesetGeometry{}, TBitmap());
    EXPECT_EQ(ReadAll(path).size(), 28u);
}

TEST(TilesetFormat, RunLengthPicture_IsStoredInEncodedFormWithOffsetZero_AndSurvivesResave)
{
    const Bytes rle = TBytes()
                          .U8({'B', 'M'}).U32(0).U32(0).U32(0) // size and offset not trusted
                          .U32(40).I32(3).I32(2).U16(1).U16(8).U32(1).U32(0).Zeros(8).U32(2).U32(0)
                          .U32(0x000000).U32(0x00FF00)
                          .U8({3, 1, 0, 0, 1, 1, 0, 1})
                          .Get();
    const TTilesetGeometry header{3, 2, 3, 0, 1, 1};
    const Bytes first = TBytes().Append(Header(header, std::int32_t(rle.size()))).Append(rle).Get();
    const TilesetFile file = DecodeTileset(first);
    // Bottom row: a run of three; top row: a run of one.
    EXPECT_EQ(file.Picture.PixelRGB(2, 1), 0x00FF00u);
    EXPECT_EQ(file.Picture.PixelRGB(0, 0), 0x00FF00u);
    EXPECT_EQ(file.Picture.PixelRGB(1, 0), 0u);

    const Bytes resaved = EncodeTileset(file.Grid, file.Picture);
    Bytes expected = first;
    const Bytes size = TBytes().U32(std::uint32_t(rle.size())).Get();
    std::copy(size.begin(), size.end(), expected.begin() + 28 + 2); // the file header's length is made true
    EXPECT_EQ(resaved, expected);
    EXPECT_EQ(Bytes(resaved.begin() + 38, resaved.begin() + 42), (Bytes{0, 0, 0, 0})) << "offset field";
}

struct BadFile {
    const char* name;
    Bytes bytes;
    const char* message;
};

std::vector<BadFile> BadFiles()
{
    const TTilesetGeometry h{};
    Bytes bmp = SmallBmp();
    Bytes badPlanes = bmp;
    badPlanes[26] = 2;
    Bytes badSignature = bmp;
    badSignature[0] = 'X';
    const Bytes cutTable = TBytes()
                               .U8({'B', 'M'}).U32(0).U32(0).U32(0)
                               .U32(40).I32(1).I32(1).U16(1).U16(8).U32(0).Zeros(20)
                               .Zeros(100)
                               .Get();
    // A bitmap whose header ends inside its alpha mask.
    const Bytes cutAlphaHeader = TBytes()
                                     .U8({'B', 'M'}).U32(0).U32(0).U32(0)
                                     .U32(108).I32(1).I32(1).U16(1).U16(32).U32(3).Zeros(20)
                                     .U32(0xFF0000).U32(0xFF00).U32(0xFF).U16(0)
                                     .Get();
    return {
        {"Nothing", {}, "Stream read error"},
        {"ShorterThanHeaderAndLength", Bytes(27, 0), "Stream read error"},
        {"NegativeLength", Header(h, -1), "Stream read error"},
        {"LengthBeyondFile", TBytes().Append(Header(h, 63)).Append(bmp).Get(), "Stream read error"},
        {"NotBM", TBytes().Append(Header(h, 62)).Append(badSignature).Get(), "Bitmap image is not valid"},
        {"TwoPlanes", TBytes().Append(Header(h, 62)).Append(badPlanes).Get(), "Bitmap image is not valid"},
        {"ColourTableCutShort", TBytes().Append(Header(h, std::int32_t(cutTable.size()))).Append(cutTable).Get(),
         "Stream read error"},
        {"AlphaHeaderCutShort",
         TBytes().Append(Header(h, std::int32_t(cutAlphaHeader.size()))).Append(cutAlphaHeader).Get(),
         "Stream read error"},
        // The margin block after the picture: "MRGN", its length 4, the margin.
        {"MarginBlockLengthCutShort", TBytes().Append(Header(h, 62)).Append(bmp).U8({'M', 'R', 'G', 'N', 4, 0}).Get(),
         "Stream read error"},
        {"MarginBlockWithoutItsValue", TBytes().Append(Header(h, 62)).Append(bmp).U8({'M', 'R', 'G', 'N'}).I32(4).Get(),
         "Stream read error"},
        {"MarginBlockValueCutShort",
         TBytes().Append(Header(h, 62)).Append(bmp).U8({'M', 'R', 'G', 'N'}).I32(4).U8({1, 0}).Get(),
         "Stream read error"},
        {"MarginBlockOfAnotherLength",
         TBytes().Append(Header(h, 62)).Append(bmp).U8({'M', 'R', 'G', 'N'}).I32(8).I32(1).I32(1).Get(),
         "Stream read error"},
        {"MarginBlockOfNegativeLength",
         TBytes().Append(Header(h, 62)).Append(bmp).U8({'M', 'R', 'G', 'N'}).I32(-4).I32(1).Get(),
         "Stream read error"},
    };
}

class TilesetFormatBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(TilesetFormatBadFile, IsRefused_WithTheUserMessage)
{
    TTempDir dir;
    const std::string path = dir.Path("bad.sets");
    WriteAll(path, GetParam().bytes);
    EXPECT_EQ(MessageOf([&] { DecodeTileset(GetParam().bytes); }), GetParam().message);
    // Read from its file, the message names it.
    EXPECT_EQ(MessageOf([&] { LoadTilesetFile(path); }), FileReadFailure(path, GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TilesetFormatBadFile, testing::ValuesIn(BadFiles()),
                         [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(TilesetFormat, MissingFile_ReportsCannotOpenWithPath)
{
    TTempDir dir;
    const std::string path = dir.Path("missing.sets");
    EXPECT_EQ(MessageOf([&] { LoadTilesetFile(path); }), "Cannot open file " + path);
}

TEST(TilesetFormat, FailedSave_ReportsCannotCreate_AndKeepsOldFile)
{
    TTempDir dir;
    const std::string missingDir = dir.Path("gone/t.sets");
    EXPECT_EQ(MessageOf([&] { SaveTilesetFile(missingDir, TTilesetGeometry{}, DefaultTileset()); }),
              "Cannot create file " + missingDir);

    const std::string path = dir.Path("old.sets");
    const Bytes old = EncodeTileset(TTilesetGeometry{1, 1, 1, 1, 1, 1}, TBitmap(2, 2, 24));
    WriteAll(path, old);
    {
        TFileSizeLimit limit(1000);
        EXPECT_EQ(MessageOf([&] { SaveTilesetFile(path, TTilesetGeometry{}, DefaultTileset()); }),
                  "Cannot create file " + path);
    }
    EXPECT_EQ(ReadAll(path), old);
}

// A tileset with transparency keeps it in its bitmap, the one a .bmp file
// of the picture holds (a 32-bit bitmap with the header that declares the
// alpha mask): the grid, N and those bytes, and the file opens again with
// every pixel's colour and opacity.
TEST(TilesetFormat, PictureWithTransparency_IsStoredAsItsBitmapFile_AndReadBack)
{
    TBitmap picture = TBitmap::Transparent(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            picture.SetPixelRGB(x, y, Color32(x * 60, y * 120, 33, 0) & 0xFFFFFF);
            picture.SetOpacity(x, y, std::uint8_t((x + 4 * y) * 23));
        }
    const TTilesetGeometry grid{2, 1, 2, 0, 3, 2};
    const Bytes bmp = EncodeBmp(picture);
    const Bytes file = EncodeTileset(grid, picture);
    EXPECT_EQ(file, TBytes().Append(Header(grid, std::int32_t(bmp.size()))).Append(bmp).Get());
    EXPECT_EQ(file[28 + 14], 108) << "BITMAPV4HEADER";

    TTempDir dir;
    SaveTilesetFile(dir.Path("t.sets"), grid, picture);
    EXPECT_EQ(ReadAll(dir.Path("t.sets")), file) << "the save writes the same bytes";
    const TilesetFile back = LoadTilesetFile(dir.Path("t.sets"));
    EXPECT_EQ(back.Grid, grid);
    EXPECT_TRUE(back.Picture.HasAlpha());
    EXPECT_EQ(opacitytest::Pixels(back.Picture), opacitytest::Pixels(picture));
}

} // namespace

// ---- The margin ------------------------------------------------------------------

namespace {

// A reader that knows the file as it was first laid out: the six grid
// values, N and the bitmap, and nothing after it.
TilesetFile ReadAsTheFirstLayout(const Bytes& file)
{
    TilesetFile result;
    const auto at = [&](std::size_t i) {
        return std::int32_t(std::uint32_t(file.at(i)) | std::uint32_t(file.at(i + 1)) << 8 |
                            std::uint32_t(file.at(i + 2)) << 16 | std::uint32_t(file.at(i + 3)) << 24);
    };
    result.Grid.CellWidth = at(0);
    result.Grid.CellHeight = at(4);
    result.Grid.CellSize = at(8);
    result.Grid.Skip = at(12);
    result.Grid.Rows = at(16);
    result.Grid.Cols = at(20);
    const std::size_t n = std::size_t(at(24));
    result.Picture = DecodeBmp(std::span(file).subspan(28, n));
    return result;
}

TBitmap SmallPicture()
{
    TBitmap picture(3, 2, 24);
    picture.SetPixelRGB(0, 0, 0x123456);
    picture.SetPixelRGB(2, 1, 0xABCDEF);
    return picture;
}

} // namespace

// A margin other than 0 follows the picture as "MRGN", 4 and the margin;
// the file opens with it again, and a reader of the first layout opens it
// with everything but the margin.
TEST(TilesetFormat, Margin_FollowsThePicture_IsReadBack_AndAStrictReaderLosesOnlyIt)
{
    const TBitmap picture = SmallPicture();
    const Bytes bmp = EncodeBmp(picture);
    for (const std::int32_t margin : {1, 2, 40, -3, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(margin);
        const TTilesetGeometry grid{8, 12, 10, 1, 7, 5, margin};
        const Bytes file = EncodeTileset(grid, picture);
        TTilesetGeometry six = grid;
        six.Margin = 0;
        EXPECT_EQ(file, TBytes()
                            .Append(Header(six, std::int32_t(bmp.size())))
                            .Append(bmp)
                            .U8({'M', 'R', 'G', 'N'})
                            .I32(4)
                            .I32(margin)
                            .Get());

        TTempDir dir;
        SaveTilesetFile(dir.Path("m.sets"), grid, picture);
        EXPECT_EQ(ReadAll(dir.Path("m.sets")), file) << "the save writes the same bytes";
        const TilesetFile back = LoadTilesetFile(dir.Path("m.sets"));
        EXPECT_EQ(back.Grid, grid);
        EXPECT_TRUE(SameBytes(back.Picture, picture));

        const TilesetFile strict = ReadAsTheFirstLayout(file);
        EXPECT_EQ(strict.Grid, six);
        EXPECT_TRUE(SameBytes(strict.Picture, picture));
    }
}

TEST(TilesetFormat, MarginZero_WritesTheFileAsItAlwaysWas)
{
    const TBitmap picture = SmallPicture();
    const TTilesetGeometry grid{8, 12, 10, 1, 7, 5, 0};
    const Bytes bmp = EncodeBmp(picture);
    EXPECT_EQ(EncodeTileset(grid, picture), TBytes().Append(Header(grid, std::int32_t(bmp.size()))).Append(bmp).Get());
    EXPECT_EQ(EncodeTileset(grid, TBitmap()), Header(grid, 0));
    EXPECT_EQ(DecodeTileset(EncodeTileset(grid, picture)).Grid.Margin, 0);
}

// Bytes after the picture that are not a margin block are ignored, as they
// always were; a margin block after an empty picture is read as well.
TEST(TilesetFormat, Margin_OnlyABlockWithItsLettersCounts)
{
    const TTilesetGeometry grid{16, 16, 16, 0, 30, 16};
    const struct {
        const char* name;
        Bytes tail;
        std::int32_t margin;
    } cases[] = {
        {"three of the letters", TBytes().U8({'M', 'R', 'G'}).Get(), 0},
        {"the letters in lower case", TBytes().U8({'m', 'r', 'g', 'n'}).I32(4).I32(9).Get(), 0},
        {"another block", TBytes().U8({'A', 'B', 'C', 'D'}).I32(4).I32(9).Get(), 0},
        {"a margin block", TBytes().U8({'M', 'R', 'G', 'N'}).I32(4).I32(9).Get(), 9},
        {"a margin block and more", TBytes().U8({'M', 'R', 'G', 'N'}).I32(4).I32(9).U8({1, 2, 3}).Get(), 9},
    };
    for (const auto& c : cases) {
        const TilesetFile read = DecodeTileset(TBytes().Append(Header(grid, 62)).Append(SmallBmp()).Append(c.tail).Get());
        EXPECT_EQ(read.Grid.Margin, c.margin) << c.name;
        EXPECT_EQ(read.Picture.Width(), 2) << c.name;
        const TilesetFile empty = DecodeTileset(TBytes().Append(Header(grid, 0)).Append(c.tail).Get());
        EXPECT_EQ(empty.Grid.Margin, c.margin) << c.name;
    }
}
