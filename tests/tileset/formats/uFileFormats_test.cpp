#include "tileset/formats/uFileFormats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uPngFormat.h"
#include "tileset/formats/uTilesetFormat.h"

namespace {

using namespace filetest;

constexpr std::string_view SetsName = "Tessarel Tileset";
constexpr std::string_view BmpName = "Bitmap";
constexpr std::string_view PngName = "Portable Network Graphic";

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Every other letter upper case: ".PnG".
std::string Mixed(std::string_view s)
{
    std::string out(s);
    for (std::size_t i = 1; i < out.size(); i += 2)
        out[i] = char(std::toupper(static_cast<unsigned char>(out[i])));
    return out;
}

TEST(FileFormats, ListsEveryFormat_InDialogOrder_WithLowerCaseDottedExtensions)
{
    const struct {
        std::string_view name;
        std::vector<std::string_view> extensions;
    } expected[] = {
        {SetsName, {".sets"}},
        {BmpName, {".bmp"}},
        {PngName, {".png"}},
    };
    const auto formats = FileFormats();
    ASSERT_EQ(formats.size(), std::size(expected));
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const TFileFormat& format = formats[i];
        EXPECT_EQ(format.Name(), expected[i].name);
        const auto extensions = format.Extensions();
        EXPECT_EQ(std::vector<std::string_view>(extensions.begin(), extensions.end()), expected[i].extensions)
            << format.Name();
    }
}

TEST(FileFormats, EachFormat_IsFoundByEachOfItsExtensions_InAnyLetterCase)
{
    for (const TFileFormat& format : FileFormats()) {
        for (const std::string_view ext : format.Extensions()) {
            for (const std::string& spelling : {std::string(ext), Upper(ext), Mixed(ext)}) {
                for (const std::string& path : {"a" + spelling, "/some.dir/tile" + spelling, spelling}) {
                    EXPECT_EQ(&FormatForPath(path), &format) << path;
                }
            }
        }
    }
}

TEST(FileFormats, FormatFollowsExtensionAlone_IgnoringCase)
{
    const struct {
        const char* path;
        std::string_view format;
    } cases[] = {
        {"/x/a.bmp", BmpName},       {"/x/A.BMP", BmpName},     {"/x/a.Png", PngName},
        {"/x/a.sets", SetsName},     {"/x/a.dat", SetsName},    {"/x/a.txt", SetsName},
        {"/x/noext", SetsName},      {"/x.bmp/noext", SetsName}, {"/x/a.bmp.txt", SetsName},
        {"/x/a.png.bmp", BmpName},   {"a.bmpx", SetsName},      {"", SetsName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatForPath(c.path).Name(), c.format) << c.path;
}

TEST(FileFormats, WriteThenRead_InMemory_GivesPictureBack_GridOnlyFromTilesetFormat)
{
    const TBitmap picture = Draw({"rgb", "wyb"});
    const TTilesetGeometry grid{3, 4, 5, -1, 8, 7};
    const TTilesetGeometry otherGrid{9, 9, 9, 9, 9, 9};
    for (const TFileFormat& format : FileFormats()) {
        const bool keepsGrid = format.Name() == SetsName;
        const auto bytes = format.Write(picture, grid);
        EXPECT_EQ(bytes != format.Write(picture, otherGrid), keepsGrid) << "grid written: " << format.Name();
        const TTilesetPicture back = format.Read(bytes);
        EXPECT_EQ(Art(back.Picture), Art(picture)) << format.Name();
        EXPECT_EQ(back.Grid.has_value(), keepsGrid) << format.Name();
        if (back.Grid) {
            EXPECT_EQ(*back.Grid, grid) << format.Name();
        }
    }
}

TEST(FileFormats, WriteTilesetPicture_WritesTheCodecsOwnBytes_PngAtLevelNine)
{
    TTempDir dir;
    TBitmap picture(40, 30, 24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.SetPixelRGB(x, y, TColor32(x * 2654435761u + y * 40503u) & 0xFFFFFF);
    const TTilesetGeometry grid{8, 8, 8, 1, 3, 4};
    const struct {
        const char* name;
        Bytes expected;
    } cases[] = {
        {"t.bmp", EncodeBmp(picture)},
        {"t.png", EncodePng(picture, 9)},
        {"t.sets", EncodeTileset(grid, picture)},
    };
    ASSERT_NE(EncodePng(picture, 9), EncodePng(picture, 1)) << "the level must show in the bytes";
    for (const auto& c : cases) {
        WriteTilesetPicture(dir.Path(c.name), picture, grid);
        EXPECT_EQ(ReadAll(dir.Path(c.name)), c.expected) << c.name;
    }
}

// Only PNG compresses, so only PNG takes a level; the others write what they
// always write whatever level they are given.
TEST(FileFormats, CompressionLevel_IsTakenByThePngFormatAlone)
{
    TTempDir dir;
    TBitmap picture(40, 30, 24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.SetPixelRGB(x, y, TColor32(x * 2654435761u + y * 40503u) & 0xFFFFFF);
    const TTilesetGeometry grid{8, 8, 8, 1, 3, 4};
    const struct {
        const char* name;
        bool takesLevel;
        Bytes atLevelOne;
    } cases[] = {
        {"t.bmp", false, EncodeBmp(picture)},
        {"t.png", true, EncodePng(picture, 1)},
        {"t.PNG", true, EncodePng(picture, 1)},
        {"t.sets", false, EncodeTileset(grid, picture)},
        {"t.dat", false, EncodeTileset(grid, picture)},
    };
    ASSERT_NE(EncodePng(picture, 9), EncodePng(picture, 1));
    for (const auto& c : cases) {
        const std::string path = dir.Path(c.name);
        EXPECT_EQ(FormatForPath(path).TakesCompressionLevel(), c.takesLevel) << c.name;
        WriteTilesetPicture(path, picture, grid, 1);
        EXPECT_EQ(ReadAll(path), c.atLevelOne) << c.name;
    }
}

TEST(FileFormats, WriteThenRead_EachFormat_OnlyTilesetFileCarriesSettings)
{
    TTempDir dir;
    const TBitmap picture = Draw({"rgb", "wyb"});
    const TTilesetGeometry header{3, 4, 5, -1, 8, 7};
    const struct {
        const char* name;
        bool carriesSettings;
    } cases[] = {{"t.bmp", false}, {"t.PNG", false}, {"t.sets", true}, {"t.dat", true}};
    for (const auto& [name, carriesSettings] : cases) {
        const std::string path = dir.Path(name);
        WriteTilesetPicture(path, picture, header);
        const TTilesetPicture back = ReadTilesetPicture(path);
        EXPECT_EQ(Art(back.Picture), Art(picture)) << name;
        EXPECT_EQ(back.Picture.BitsPerPixel(), 24) << name;
        EXPECT_EQ(back.Grid.has_value(), carriesSettings) << name;
        if (back.Grid) {
            EXPECT_EQ(*back.Grid, header) << name;
        }
    }
}

TEST(FileFormats, UnknownExtension_IsWrittenInTilesetFormat_UpperCaseBmpAsBitmap)
{
    TTempDir dir;
    const TTilesetGeometry header{16, 16, 16, 0, 30, 16};
    WriteTilesetPicture(dir.Path("a.txt"), Draw({"r"}), header);
    WriteTilesetPicture(dir.Path("b.BMP"), Draw({"r"}), header);
    EXPECT_EQ(ReadAll(dir.Path("a.txt"))[0], 16) << "starts with the cell width";
    EXPECT_EQ(ReadAll(dir.Path("b.BMP"))[0], 'B');
}

TEST(FileFormats, FailingRead_LeavesWhatTheCallerHoldsUnchanged)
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

} // namespace
