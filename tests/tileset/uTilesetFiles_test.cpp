#include "tileset/uTilesetFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "tileset/formats/uBmpFormat.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uPngFormat.h"

namespace {

using namespace filetest;

const std::map<char, TColor32> Legend = {
    {'.', 0x000000}, {'r', 0xFF0000}, {'g', 0x00FF00}, {'b', 0x0000FF}, {'w', 0xFFFFFF}, {'y', 0xFFFF00},
};

// A 24-bit picture drawn from ASCII art, top row first.
TBitmap Draw(const std::vector<std::string>& art)
{
    TBitmap b(int(art[0].size()), int(art.size()), 24);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixelRGB(x, y, Legend.at(art[std::size_t(y)][std::size_t(x)]));
    return b;
}

std::vector<std::string> Art(const TBitmap& b)
{
    std::vector<std::string> out;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            char c = '?';
            for (const auto& [key, colour] : Legend)
                if (colour == b.PixelRGB(x, y))
                    c = key;
            row += c;
        }
        out.push_back(row);
    }
    return out;
}

bool SameBytes(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitsPerPixel() != b.BitsPerPixel())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Stride())) != 0)
            return false;
    return true;
}

TEST(TilesetFiles, FormatFollowsExtensionAlone_IgnoringCase)
{
    const struct {
        const char* path;
        TTilesetFormat format;
    } cases[] = {
        {"/x/a.bmp", TTilesetFormat::Bitmap},   {"/x/A.BMP", TTilesetFormat::Bitmap},
        {"/x/a.Png", TTilesetFormat::Png},      {"/x/a.sets", TTilesetFormat::Sets},
        {"/x/a.dat", TTilesetFormat::Sets},     {"/x/a.txt", TTilesetFormat::Sets},
        {"/x/noext", TTilesetFormat::Sets},     {"/x.bmp/noext", TTilesetFormat::Sets},
        {"/x/a.bmp.txt", TTilesetFormat::Sets}, {"/x/a.png.bmp", TTilesetFormat::Bitmap},
        {"a.bmpx", TTilesetFormat::Sets},       {"", TTilesetFormat::Sets},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TilesetFormatOf(c.path), c.format) << c.path;
}

TEST(TilesetFiles, WriteThenRead_EachFormat_OnlyTilesetFileCarriesSettings)
{
    TTempDir dir;
    const TBitmap picture = Draw({"rgb", "wyb"});
    const TTilesetGeometry header{3, 4, 5, -1, 8, 7};
    for (const char* name : {"t.bmp", "t.PNG", "t.sets", "t.dat"}) {
        const std::string path = dir.Path(name);
        WriteTilesetPicture(path, picture, header);
        const TTilesetPicture back = ReadTilesetPicture(path);
        EXPECT_EQ(Art(back.Picture), Art(picture)) << name;
        EXPECT_EQ(back.Picture.BitsPerPixel(), 24) << name;
        EXPECT_EQ(back.Grid.has_value(), TilesetFormatOf(path) == TTilesetFormat::Sets) << name;
        if (back.Grid) {
            EXPECT_EQ(*back.Grid, header) << name;
        }
    }
}

TEST(TilesetFiles, UnknownExtension_IsWrittenInTilesetFormat_UpperCaseBmpAsBitmap)
{
    TTempDir dir;
    const TTilesetGeometry header{16, 16, 16, 0, 30, 16};
    WriteTilesetPicture(dir.Path("a.txt"), Draw({"r"}), header);
    WriteTilesetPicture(dir.Path("b.BMP"), Draw({"r"}), header);
    EXPECT_EQ(ReadAll(dir.Path("a.txt"))[0], 16) << "starts with the cell width";
    EXPECT_EQ(ReadAll(dir.Path("b.BMP"))[0], 'B');
}

TEST(TilesetFiles, FailingRead_LeavesWhatTheCallerHoldsUnchanged)
{
    TTempDir dir;
    WriteAll(dir.Path("bad.bmp"), Bytes(60, 'x'));
    WriteAll(dir.Path("bad.png"), EncodeBmp(Draw({"r"})));
    WriteAll(dir.Path("bad.sets"), Bytes(20, 0));
    TTilesetPicture held{Draw({"gb"}), TTilesetGeometry{1, 2, 3, 4, 6, 5}};
    const TBitmap before = held.Picture;
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"bad.bmp", "Bitmap image is not valid"},
        {"bad.png", "Not a PNG file"},
        {"bad.sets", "Stream read error"},
        {"missing.sets", "Cannot open file " + dir.Path("missing.sets")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { held = ReadTilesetPicture(dir.Path(c.name)); }), c.message) << c.name;
        EXPECT_TRUE(SameBytes(held.Picture, before)) << c.name;
        EXPECT_EQ(held.Grid, (TTilesetGeometry{1, 2, 3, 4, 6, 5})) << c.name;
    }
}

// --- Add From File: stretch by pixel selection ------------------------------

struct StretchCase {
    const char* name;
    std::vector<std::string> tileset;
    TRect rect;
    std::vector<std::string> picture;
    std::vector<std::string> expected;
};

class StretchIntoRectCases : public testing::TestWithParam<StretchCase> {};

TEST_P(StretchIntoRectCases, SelectsSourcePixels_ClippedToTileset)
{
    const StretchCase& c = GetParam();
    TBitmap tileset = Draw(c.tileset);
    StretchIntoRect(tileset, c.rect, Draw(c.picture));
    EXPECT_EQ(Art(tileset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StretchIntoRectCases,
    testing::Values(
        StretchCase{"EnlargesByRepeating", {"....", "....", "....", "...."}, {0, 0, 4, 4}, {"rg", "by"},
                    {"rrgg", "rrgg", "bbyy", "bbyy"}},
        StretchCase{"ShrinksByDroppingWithoutBlending", {"...", "..."}, {1, 0, 3, 2}, {"rgby", "wwww", "bbbb", "yryr"},
                    {".rb", ".bb"}},
        StretchCase{"UnevenScale", {"......"}, {0, 0, 5, 1}, {"rgb"}, {"rrggb."}},
        StretchCase{"RectPartlyOutside", {"...", "..."}, {-1, -1, 3, 3}, {"rg", "by"}, {"rgg", "byy"}},
        StretchCase{"RectBeyondRightAndBottom", {"...", "..."}, {2, 1, 4, 3}, {"rg", "by"}, {"...", "..r"}},
        StretchCase{"EmptyRectDrawsNothing", {"..", ".."}, {1, 1, 1, 2}, {"r"}, {"..", ".."}},
        StretchCase{"InvertedRectDrawsNothing", {"..", ".."}, {2, 2, 0, 0}, {"r"}, {"..", ".."}},
        StretchCase{"RectEntirelyOutside", {"..", ".."}, {5, 5, 8, 8}, {"r"}, {"..", ".."}}),
    [](const testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

TEST(TilesetFiles, StretchIntoPaletteTileset_MapsToNearestEntry)
{
    TBitmap tileset(2, 1, 8);
    tileset.SetPalette({0x000000, 0xFE0101, 0x0000FF});
    StretchIntoRect(tileset, {0, 0, 2, 1}, Draw({"rb"}));
    EXPECT_EQ(tileset.ScanLine(0)[0], 1);
    EXPECT_EQ(tileset.ScanLine(0)[1], 2);
}

TEST(TilesetFiles, AddFromFile_ReadsBitmapWhateverTheExtension)
{
    TTempDir dir;
    const std::string path = dir.Path("cell.png");
    WriteAll(path, EncodeBmp(Draw({"rg", "by"})));
    TBitmap tileset = Draw({"....", "....", "...."});
    AddFromFile(tileset, {1, 1, 3, 3}, path);
    EXPECT_EQ(Art(tileset), (std::vector<std::string>{"....", ".rg.", ".by."}));
}

// --- Replace From File: drawn at its own size ------------------------------

TEST(TilesetFiles, ReplaceFromFile_DrawsAtOwnSize_OverwritingNeighbours_Clipped)
{
    TTempDir dir;
    const std::string path = dir.Path("big.sets");
    WriteAll(path, EncodeBmp(Draw({"rgb", "wyr", "bbb"})));
    const struct {
        TRect rect;
        std::vector<std::string> expected;
    } cases[] = {
        {{1, 0, 3, 2}, {".rgb", ".wyr", ".bbb"}},
        {{-1, -2, 1, 0}, {"bb..", "....", "...."}},
        {{3, 2, 5, 4}, {"....", "....", "...r"}},
    };
    for (const auto& c : cases) {
        TBitmap tileset = Draw({"....", "....", "...."});
        ReplaceFromFile(tileset, c.rect, path);
        EXPECT_EQ(Art(tileset), c.expected);
    }
}

TEST(TilesetFiles, Imports_FailingRead_LeaveTilesetUnchanged)
{
    TTempDir dir;
    WriteAll(dir.Path("real.png"), EncodePng(Draw({"rg"}), 9));
    const TBitmap original = Draw({"gg", "gg"});
    for (const char* name : {"real.png", "missing.bmp"}) {
        TBitmap tileset = original;
        const std::string path = dir.Path(name);
        const std::string expected =
            std::string(name) == "real.png" ? "Bitmap image is not valid" : "Cannot open file " + path;
        EXPECT_EQ(MessageOf([&] { AddFromFile(tileset, {0, 0, 2, 2}, path); }), expected);
        EXPECT_EQ(MessageOf([&] { ReplaceFromFile(tileset, {0, 0, 2, 2}, path); }), expected);
        EXPECT_TRUE(SameBytes(tileset, original)) << name;
    }
}

} // namespace
