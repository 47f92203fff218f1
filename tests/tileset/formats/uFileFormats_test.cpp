/*
 * Tests the registry of tileset file formats: FileFormats() lists them in a fixed order, and
 * FormatForPath picks one by the path's extension, ignoring letter case and falling back to the
 * tileset format. Each format then writes and reads pictures, either in memory or through
 * WriteTilesetPicture, ReadTilesetPicture, ExportPicture and SaveAtLevel. Expected file bytes come
 * straight from EncodeBmp, EncodePng and EncodeTileset, so each file test checks that dispatch
 * reached the right codec with the right arguments. Of the formats written in memory, only the
 * tileset format keeps the grid, and only PNG takes a compression level. A parameterised suite
 * checks that pictures with and without colour tables come back with the same colours, and indexed
 * ones with the same depth.
 */
#include "tileset/formats/uFileFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uPngFormat.h"
#include "tileset/formats/uTilesetFormat.h"

namespace {

using namespace filetest;

// The display names Name() must return; the tests identify formats by these strings, except where
// they compare object addresses.
constexpr std::string_view SetsName = "Tessarel Tileset";
constexpr std::string_view BmpName = "Bitmap";
constexpr std::string_view PngName = "Portable Network Graphic";
constexpr std::string_view TsxName = "Tiled Tileset";
constexpr std::string_view TsjName = "Tiled JSON Tileset";

// std::toupper needs a value representable as unsigned char, so each char is cast first; this
// keeps bytes above 0x7F defined.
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
    // Starting at index 1 leaves the leading dot alone, so ".sets" becomes ".SeTs".
    for (std::size_t i = 1; i < out.size(); i += 2)
        out[i] = char(std::toupper(static_cast<unsigned char>(out[i])));
    return out;
}

// FileFormats() must list formats in this order, since entry i is checked against expected[i].
// Extensions are compared as exact lists, so they must be lower case and include the dot.
TEST(FileFormats, ListsEveryFormat_InDialogOrder_WithLowerCaseDottedExtensions)
{
    const struct {
        std::string_view name;
        std::vector<std::string_view> extensions;
    } expected[] = {
        {SetsName, {".sets"}},
        {BmpName, {".bmp"}},
        {PngName, {".png"}},
        {TsxName, {".tsx"}},
        {TsjName, {".tsj"}},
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
                // The three paths cover a one-letter stem, a directory whose name holds a dot, and
                // a path that is nothing but the extension, such as ".PnG".
                for (const std::string& path : {"a" + spelling, "/some.dir/tile" + spelling, spelling}) {
                    // Comparing addresses requires FormatForPath to return a reference to the very
                    // object FileFormats() lists, not an equal copy.
                    EXPECT_EQ(&FormatForPath(path), &format) << path;
                }
            }
        }
    }
}

// Only the text after the last dot of the final path component decides the format. "/x.bmp/noext"
// has its dot in a directory, so it falls back; "a.bmp.txt" is judged by ".txt"; "a.bmpx" and
// "a.tsx.json" match nothing registered; and the empty path also falls back to the tileset format.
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
        {"/x/a.TSX", TsxName},       {"/x/a.tsj", TsjName},     {"/x/a.tsx.json", SetsName},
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
        // Formats flagged PictureApart have no in-memory round trip here, so they are skipped.
        if (format.PictureApart())
            continue; // read and written as files only (uTiledFormat_test.cpp)
        const bool keepsGrid = format.Name() == SetsName;
        const auto bytes = format.Write(picture, grid);
        // Writing the same picture with two different grids shows whether the grid reaches the
        // bytes: the output differs only if the format stores it.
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
    // The 40 x 30 picture is filled with varied colours so that PNG output at different
    // compression levels can differ; the mask keeps only the 24 RGB bits.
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
    // Without this precondition, level 9 and level 1 could give identical bytes, and the test
    // could not tell which level WriteTilesetPicture used.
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
        // Every format is saved at level 1. Formats that ignore the level must produce exactly
        // their usual bytes.
        FormatForPath(path).SaveAtLevel(path, picture, grid, 1);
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
        // Each file is read back at 24 bits per pixel, matching the 24-bit picture Draw produced.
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
    // The tileset header opens with the cell width, 16 here; a BMP file starts with the signature
    // "BM", so 'B' shows that "b.BMP" was written as a bitmap.
    EXPECT_EQ(ReadAll(dir.Path("a.txt"))[0], 16) << "starts with the cell width";
    EXPECT_EQ(ReadAll(dir.Path("b.BMP"))[0], 'B');
}

// Assigning to held happens only after ReadTilesetPicture returns, so an exception must leave both
// picture and grid as they were. Decode errors carry the path as a prefix, while a missing file
// gives "Cannot open file". "bad.png" holds valid BMP bytes, so it also shows that the extension
// alone picks the reader.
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
        {"bad.bmp", dir.Path("bad.bmp") + ": Bitmap image is not valid"},
        {"bad.png", dir.Path("bad.png") + ": Not a PNG file"},
        {"bad.sets", dir.Path("bad.sets") + ": the file ends early (Stream read error)"},
        {"missing.sets", "Cannot open file " + dir.Path("missing.sets")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { held = ReadTilesetPicture(dir.Path(c.name)); }), c.message) << c.name;
        EXPECT_TRUE(SameBytes(held.Picture, before)) << c.name;
        EXPECT_EQ(held.Grid, (TTilesetGeometry{1, 2, 3, 4, 6, 5})) << c.name;
    }
}

// --- Export of a picture with or without a colour table --------------------

struct ExportCase {
    // Also used as the test-name suffix by the instantiation's name generator.
    const char* name;
    int bpp;
    int entries; // in the colour table; 0 for a picture without one
};

// A picture 37 x 9 (odd rows, so each carries padding) whose pixels run
// through every entry of the table, or through many colours.
TBitmap ExportSample(const ExportCase& c)
{
    TBitmap picture(37, 9, c.bpp);
    if (c.entries > 0) {
        std::vector<TColor32> table;
        for (int i = 0; i < c.entries; ++i)
            table.push_back((TColor32((i * 37) & 0xFF) << 16) | (TColor32((i * 91 + 5) & 0xFF) << 8) |
                            TColor32(255 - i));
        picture.SetPalette(table);
        for (int y = 0; y < picture.Height(); ++y) {
            std::uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x) {
                // The index runs through the table in reading order across rows, so every entry is
                // used whenever the 37 x 9 = 333 pixels reach the table size.
                const unsigned index = unsigned(x + y * picture.Width()) % unsigned(c.entries);
                const int bit = x * c.bpp;
                // Pixels are packed high bits first. With 4 bpp, x = 3 gives bit = 12, so byte 1
                // and shift 8 - 4 - 4 = 0 (the low nibble); with 1 bpp, x = 0 goes to the top bit.
                // The OR yields the index only if those bits start clear.
                row[bit >> 3] = std::uint8_t(row[bit >> 3] | (index << (8 - c.bpp - (bit & 7))));
            }
        }
    } else {
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                picture.SetPixelRGB(x, y, TColor32(x * 2654435761u + y * 40503u) & 0xFFFFFF);
    }
    // At 32 bpp, byte 3 of each 4-byte pixel is alpha. SamePixelRGB later compares only RGB, so
    // losing alpha is accepted.
    if (c.bpp == 32)
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                picture.ScanLine(y)[4 * x + 3] = std::uint8_t(x * 7); // alpha, which no file keeps
    return picture;
}

struct PngChunk {
    std::string type;
    Bytes data;
};

// Splits a PNG into chunks without checking CRCs. After the 8-byte signature, each chunk is a
// 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, hence the 12 bytes of
// overhead.
std::vector<PngChunk> PngChunks(const Bytes& png)
{
    std::vector<PngChunk> chunks;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (std::size_t(png[at]) << 24) | (std::size_t(png[at + 1]) << 16) |
                                   (std::size_t(png[at + 2]) << 8) | png[at + 3];
        // A chunk claiming more data than remains ends the walk, so a truncated file yields only
        // its complete chunks.
        if (at + 12 + length > png.size())
            break;
        chunks.push_back({std::string(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8)),
                          Bytes(png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length))});
        at += 12 + length;
    }
    return chunks;
}

class ExportPictureTable : public testing::TestWithParam<ExportCase> {};

TEST_P(ExportPictureTable, EachFormat_ReadsBackTheSameColours_IndexedStaysIndexed)
{
    const ExportCase& c = GetParam();
    const TBitmap picture = ExportSample(c);
    const TTilesetGeometry grid{4, 3, 4, 1, 2, 6};
    TTempDir dir;
    for (const char* name : {"x.bmp", "x.png", "x.sets"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.Path(name);
        ExportPicture(path, picture, grid);
        const TTilesetPicture back = ReadTilesetPicture(path);
        EXPECT_TRUE(SamePixelRGB(back.Picture, picture));
        if (c.entries > 0) {
            // Depth is checked only for indexed pictures; direct-colour pictures need only the
            // same RGB values.
            EXPECT_EQ(back.Picture.BitsPerPixel(), c.bpp);
        }
        EXPECT_EQ(back.Grid.has_value(), std::string(name) == "x.sets");
        if (back.Grid) {
            EXPECT_EQ(*back.Grid, grid);
        }
    }

    const Bytes png = ReadAll(dir.Path("x.png"));
    // IHDR ends at byte 33 (8 signature + 8 length and type + 13 data + 4 CRC). Bit depth is at
    // offset 24 and colour type at 25, right after the width and height.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[24], c.entries > 0 ? c.bpp : 8) << "bit depth";
    // Colour type 3 means a palette and 2 means RGB, so a 32-bit picture is stored without alpha
    // and at 8 bits per sample.
    EXPECT_EQ(png[25], c.entries > 0 ? 3 : 2) << "colour type: palette, or RGB";
    const std::vector<PngChunk> chunks = PngChunks(png);
    const auto plte = std::find_if(chunks.begin(), chunks.end(), [](const PngChunk& k) { return k.type == "PLTE"; });
    EXPECT_EQ(plte != chunks.end(), c.entries > 0);
    if (plte != chunks.end()) {
        const auto& table = picture.Palette();
        // PLTE may hold more entries than the table; only the first table.size() triples are
        // compared, in red, green, blue order.
        ASSERT_GE(plte->data.size(), 3 * table.size());
        for (std::size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ(Bytes(plte->data.begin() + std::ptrdiff_t(3 * i), plte->data.begin() + std::ptrdiff_t(3 * i + 3)),
                      (Bytes{RedComponent(table[i]), GreenComponent(table[i]), BlueComponent(table[i])}))
                << "entry " << i;
    }
    EXPECT_TRUE(std::none_of(chunks.begin(), chunks.end(), [](const PngChunk& k) { return k.type == "tRNS"; }))
        << "colour tables carry no transparency";
}

TEST_P(ExportPictureTable, AtALevel_OnlyThePngTakesIt)
{
    const TBitmap picture = ExportSample(GetParam());
    const TTilesetGeometry grid{4, 3, 4, 1, 2, 6};
    TTempDir dir;
    const struct {
        const char* name;
        Bytes expected;
    } cases[] = {
        {"x.bmp", EncodeBmp(picture)},
        {"x.png", EncodePng(picture, 0)},
        {"x.sets", EncodeTileset(grid, picture)},
    };
    for (const auto& f : cases) {
        // Level 0 is passed to every format, and only the PNG output is expected to reflect it.
        FormatForPath(dir.Path(f.name)).SaveAtLevel(dir.Path(f.name), picture, grid, 0);
        EXPECT_EQ(ReadAll(dir.Path(f.name)), f.expected) << f.name;
    }
}

// Five indexed cases include tables shorter than their depth allows (20 of 256 and 5 of 16), plus
// two direct-colour cases. The lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(Pictures, ExportPictureTable,
                         testing::Values(ExportCase{"OneBitTwoEntries", 1, 2},
                                         ExportCase{"FourBitsSixteenEntries", 4, 16},
                                         ExportCase{"EightBits256Entries", 8, 256},
                                         // The twenty static colours: a table shorter than the depth allows.
                                         ExportCase{"EightBitsTwentyEntries", 8, 20},
                                         ExportCase{"FourBitsFiveEntries", 4, 5},
                                         ExportCase{"TwentyFourBits", 24, 0}, ExportCase{"ThirtyTwoBits", 32, 0}),
                         [](const testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

} // namespace
