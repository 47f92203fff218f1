/*
 * Tests the pair of files that makes up a Tiled tileset: a description (.tsx as XML, .tsj as JSON)
 * and a picture beside it. WriteTilesetPicture checks the grid, writes the picture as a PNG named
 * after the description's stem, then writes the description. ReadTilesetPicture parses the
 * description and checks that the image path stays in the description's folder. It then decodes
 * the PNG or BMP there and turns the tile attributes into a TTilesetGeometry. The cases cover
 * round trips, files as other tools write them, refusals with their exact messages, unusual names,
 * and saves that fail part way.
 */
#include "tileset/formats/uTiledFormat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/uFilePaths.h"
#include "platform/uMessageText.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"

namespace {

using namespace filetest;

// Copies the characters byte for byte, with no terminator, so a description can be written or
// parsed from a literal.
Bytes Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

// 8 x 6 pixels, no two neighbours alike.
TBitmap Sheet()
{
    // Because no two neighbours match, a cell read from the wrong place or a pixel lost changes
    // Art, and the comparison fails.
    return Draw({"rgbwyrgb", "gbwyrgbw", "bwyrgbwy", "wyrgbwyr", "yrgbwyrg", "rgbwyrgb"});
}

// ---------------------------------------------------------------- written and read back

struct RoundTrip {
    // Suffix of the generated test name, taken by the name generator of the instantiation.
    const char* name;
    // The description's file name; its extension picks XML or JSON, and its stem names the
    // picture.
    const char* file;
    // Grid handed to the writer; its fifth and sixth values may exceed what the picture holds.
    TTilesetGeometry grid;
    // What the description says, and the grid it opens with.
    std::int32_t columns;
    std::int32_t tileCount;
    // Geometry ReadTilesetPicture must give back: the fifth value is cells across and the sixth
    // cells down, as the cases show.
    TTilesetGeometry back;
};

class TiledRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(TiledRoundTrip, WritesDescriptionAndPngBeside_ReadsBackPictureAndGrid)
{
    // Each instantiation runs this body once, with a fresh temporary folder per case.
    const RoundTrip& c = GetParam();
    TTempDir dir;
    TBitmap picture = Sheet();
    const std::string path = dir.Path(c.file);
    WriteTilesetPicture(path, picture, c.grid);
    // completeBaseName drops only the last extension, so "a.b.tsj" gives the stem "a.b" and the
    // picture "a.b.png".
    const std::string stem = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    // Exactly the picture and the description must exist afterwards, with no leftover temporary
    // files.
    EXPECT_EQ(FilesIn(dir.Path("")), (std::vector<std::string>{stem + ".png", c.file}));

    const Bytes description = ReadAll(path);
    // The extension alone picks the parser, as it picks the encoder on writing.
    const bool json = std::string(c.file).ends_with(".tsj");
    const TTiledTileset written = json ? ParseTsj(description, path) : ParseTsx(description, path);
    EXPECT_EQ(written.Name, stem);
    EXPECT_EQ(written.ImageSource, stem + ".png");
    // Image width and height are written from the picture itself, 8 x 6 for Sheet, whatever the
    // grid says.
    EXPECT_EQ(written.ImageWidth, 8);
    EXPECT_EQ(written.ImageHeight, 6);
    EXPECT_EQ(written.TileWidth, c.grid.CellWidth);
    EXPECT_EQ(written.TileHeight, c.grid.CellHeight);
    EXPECT_EQ(written.Spacing, c.grid.Skip);
    EXPECT_EQ(written.Margin, c.grid.Margin);
    EXPECT_EQ(written.Columns, c.columns);
    EXPECT_EQ(written.TileCount, c.tileCount);
    // The picture file must be byte for byte what the PNG encoder makes at the format's own
    // compression level.
    EXPECT_EQ(ReadAll(dir.Path(stem + ".png")), EncodePng(picture, TPngFormat::CompressionLevel));

    const TTilesetPicture read = ReadTilesetPicture(path);
    EXPECT_EQ(Art(read.Picture), Art(picture));
    ASSERT_TRUE(read.Grid.has_value());
    // Compares the grid after Tiled's columns and tile count have been turned back into geometry,
    // not the grid that was written.
    EXPECT_EQ(*read.Grid, c.back);
}

// The first two cases write 4 columns and 8 tiles: an 8 x 6 picture holds 8 / 2 = 4 cells of width
// 2 and 6 / 3 = 2 of height 3, so 4 x 2 = 8.
INSTANTIATE_TEST_SUITE_P(
    Tiled, TiledRoundTrip,
    testing::Values(
        // The columns and rows are the whole cells the picture holds, not the
        // grid's own larger counts.
        RoundTrip{"XmlEdgeToEdge", "level.tsx", {2, 3, 3, 0, 30, 16, 0}, 4, 8, {2, 3, 3, 0, 4, 2, 0}},
        RoundTrip{"JsonEdgeToEdge", "level.tsj", {2, 3, 3, 0, 30, 16, 0}, 4, 8, {2, 3, 3, 0, 4, 2, 0}},
        // 1 + 2 + 1 + 2 = 6 of 8 pixels across: a third cell would need 9.
        RoundTrip{"XmlSpacingAndMargin", "s.tsx", {2, 2, 2, 1, 30, 16, 1}, 2, 4, {2, 2, 2, 1, 2, 2, 1}},
        RoundTrip{"JsonSpacingAndMargin", "s.tsj", {2, 2, 2, 1, 30, 16, 1}, 2, 4, {2, 2, 2, 1, 2, 2, 1}},
        // Fewer columns and rows than fit stay as they are; the cell size is
        // the larger side whatever it was.
        RoundTrip{"FewerThanFit", "few.tsx", {2, 3, 7, 0, 3, 1, 0}, 3, 3, {2, 3, 3, 0, 3, 1, 0}},
        RoundTrip{"DotsInTheName", "a.b.tsj", {4, 2, 4, 0, 2, 3, 0}, 2, 6, {4, 2, 4, 0, 2, 3, 0}}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// One pixel is fully opaque with a colour and one is half transparent; every other pixel stays
// fully transparent.
TEST(TiledFormat, PictureWithTransparency_KeepsEveryPixelsOpacity)
{
    TTempDir dir;
    TBitmap picture = TBitmap::Transparent(4, 2);
    picture.SetPixelRGB(1, 0, 0x123456);
    picture.SetOpacity(1, 0, 255);
    picture.SetOpacity(2, 1, 128);
    WriteTilesetPicture(dir.Path("t.tsx"), picture, {2, 2, 2, 0, 2, 1, 0});
    const TBitmap back = ReadTilesetPicture(dir.Path("t.tsx")).Picture;
    // The picture read back must still carry an alpha channel, not only matching pixel values.
    ASSERT_TRUE(back.HasAlpha());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(back.Opacity(x, y), picture.Opacity(x, y)) << x << "," << y;
            EXPECT_EQ(back.PixelRGB(x, y), picture.PixelRGB(x, y)) << x << "," << y;
        }
}

// The name holds XML's special characters, quotes and a letter beyond ASCII, so both encoders must
// escape them and both parsers must undo it.
TEST(TiledFormat, NameIsEscapedInXmlAndJson)
{
    TTiledTileset t;
    t.Name = "a<b>&\"c\" é";
    t.TileWidth = t.TileHeight = 2;
    t.ImageSource = "x & y.png";
    t.ImageWidth = t.ImageHeight = 4;
    EXPECT_EQ(ParseTsx(EncodeTsx(t), "t.tsx").Name, t.Name);
    // The image source goes through the same XML escaping, so "&" in a file name survives.
    EXPECT_EQ(ParseTsx(EncodeTsx(t), "t.tsx").ImageSource, t.ImageSource);
    EXPECT_EQ(ParseTsj(EncodeTsj(t), "t.tsj").Name, t.Name);
}

// A name from a JSON file or a file name may hold what XML cannot; values
// not known are left out rather than written as -1.
TEST(TiledFormat, XmlLeavesOutWhatItCannotHold_AndBothFormsLeaveOutUnknownValues)
{
    TTiledTileset t;
    // The literal is split in two because a hex escape takes as many hex digits as follow, and
    // "\x01b" would be read as one character.
    t.Name = "a\x01" "b\tc";
    t.TileWidth = t.TileHeight = 2;
    t.ImageSource = "p\x02.png";
    const TTiledTileset fromXml = ParseTsx(EncodeTsx(t), "t.tsx");
    // XML 1.0 cannot hold the control characters 0x01 and 0x02, so the writer drops them, while
    // the tab is allowed and kept.
    EXPECT_EQ(fromXml.Name, "ab\tc");
    EXPECT_EQ(fromXml.ImageSource, "p.png");
    const TTiledTileset fromJson = ParseTsj(EncodeTsj(t), "t.tsj");
    EXPECT_EQ(fromJson.Name, t.Name);
    for (const TTiledTileset& back : {fromXml, fromJson}) {
        // No image size, columns or tile count was set, so each parser gives -1 for the absent
        // value.
        EXPECT_EQ(back.ImageWidth, -1);
        EXPECT_EQ(back.ImageHeight, -1);
        EXPECT_EQ(back.Columns, -1);
        EXPECT_EQ(back.TileCount, -1);
    }
}

TEST(TiledFormat, GridsThatCannotBeDescribed_AreRefusedBeforeAnythingIsWritten)
{
    // Each case gives a picture, a grid and the exact message WriteTilesetPicture must throw.
    const struct {
        TBitmap picture;
        TTilesetGeometry grid;
        const char* message;
    } cases[] = {
        {Sheet(), {2, 2, 2, -1, 3, 3, 0}, "A Tiled tileset cannot have a negative skip or margin (skip -1, margin 0)"},
        {Sheet(), {0, 2, 2, 0, 3, 3, 0}, "A Tiled tileset needs cells of 1 to 10000 pixels a side; the grid's are 0 x 2"},
        {Sheet(), {9, 2, 9, 0, 3, 3, 0},
         "A Tiled tileset needs at least one whole cell: the picture of 8 x 6 pixels holds no cell of 9 x 2"},
        {TBitmap(), {2, 2, 2, 0, 3, 3, 0}, "Cannot save an empty picture as a Tiled tileset"},
    };
    // The grid is checked before any file is opened, so the folder must stay empty whichever check
    // fails.
    for (const auto& c : cases) {
        TTempDir dir;
        EXPECT_EQ(MessageOf([&] { WriteTilesetPicture(dir.Path("t.tsj"), c.picture, c.grid); }), c.message);
        // The message is streamed so that a failure shows which case left files behind.
        EXPECT_TRUE(FilesIn(dir.Path("")).empty()) << c.message;
    }
}

TEST(TiledFormat, BytesAloneCannotBeReadOrWritten)
{
    // The format is looked up by extension, as the rest of the program does.
    const TFileFormat& format = FormatForPath("x.tsx");
    // The picture lives in a file apart from the description, and the format keeps a grid, so
    // reading it needs a path.
    EXPECT_TRUE(format.PictureApart());
    EXPECT_TRUE(format.KeepsGrid());
    // Both byte-only calls must throw: the message must differ from the one MessageOf gives when
    // nothing is thrown.
    EXPECT_NE(MessageOf([&] { format.Read(Text("<tileset/>")); }), "(no error)");
    EXPECT_NE(MessageOf([&] { format.Write(Sheet(), {}); }), "(no error)");
}

// ---------------------------------------------------------------- files as others write them

struct Written {
    const char* name;
    const char* file;
    // The description exactly as another tool could write it.
    std::string text;
    // Geometry the description must open with.
    TTilesetGeometry grid;
};

class TiledRead : public testing::TestWithParam<Written> {};

TEST_P(TiledRead, OpensThePictureWithTheDescribedGrid)
{
    const Written& c = GetParam();
    TTempDir dir;
    // One folder holds a PNG under art and a BMP at the top, both made from Sheet, so a
    // description may name either one.
    QDir(QString::fromStdString(dir.Path(""))).mkpath(QStringLiteral("art"));
    WriteAll(dir.Path("art/sheet.png"), EncodePng(Sheet(), 9));
    WriteAll(dir.Path("sheet.bmp"), EncodeBmp(Sheet()));
    // Tiles whose image holds properties, and JSON keys such as tiledversion and tiles, are left
    // as written; they must not stop the read.
    WriteAll(dir.Path(c.file), Text(c.text));
    const TTilesetPicture read = ReadTilesetPicture(dir.Path(c.file));
    EXPECT_EQ(Art(read.Picture), Art(Sheet()));
    ASSERT_TRUE(read.Grid.has_value());
    EXPECT_EQ(*read.Grid, c.grid);
}

// Rows are derived from the tile count rounded up by columns, for example 7 tiles in 4 columns
// give (7 + 3) / 4 = 2 rows. Without those counts the rows come from the picture's size, spacing
// and margin.
INSTANTIATE_TEST_SUITE_P(
    Tiled, TiledRead,
    testing::Values(
        Written{"XmlWithDeclaration", "t.tsx",
                R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="t" tilewidth="2" tileheight="3" spacing="0" margin="0" tilecount="8" columns="4">
 <image source="art/sheet.png" width="8" height="6"/>
 <tile id="0"><properties><property name="solid" value="true"/></properties></tile>
</tileset>
)",
                {2, 3, 3, 0, 4, 2, 0}},
        Written{"XmlWithoutDeclaration", "t.tsx",
                R"(<tileset name="t" tilewidth="3" tileheight="2" tilecount="4" columns="2"><image source="./art/../art/sheet.png"/></tileset>)",
                {3, 2, 3, 0, 2, 2, 0}},
        // Seven tiles in rows of four: the last row is not full but counts.
        Written{"XmlRowsRoundedUp", "t.tsx",
                R"(<tileset tilewidth="2" tileheight="3" tilecount="7" columns="4"><image source="art/sheet.png" width="8" height="6"/></tileset>)",
                {2, 3, 3, 0, 4, 2, 0}},
        // Without columns and tile count: every whole cell the picture holds.
        Written{"XmlCountsFromThePicture", "t.tsx",
                R"(<tileset tilewidth="2" tileheight="2" spacing="1" margin="1"><image source="art/sheet.png"/></tileset>)",
                {2, 2, 2, 1, 2, 2, 1}},
        Written{"XmlBitmapPicture", "t.tsx",
                R"(<tileset tilewidth="4" tileheight="3" tilecount="4" columns="2"><image source="sheet.bmp" width="8" height="6"/></tileset>)",
                {4, 3, 4, 0, 2, 2, 0}},
        Written{"Json", "t.tsj",
                R"({"type": "tileset", "name": "t", "tilewidth": 2, "tileheight": 3, "spacing": 0, "margin": 0,
                    "tilecount": 8, "columns": 4, "image": "art/sheet.png", "imagewidth": 8, "imageheight": 6,
                    "tiledversion": "x", "tiles": []})",
                {2, 3, 3, 0, 4, 2, 0}},
        Written{"JsonWithoutType", "t.tsj",
                R"({"tilewidth": 2, "tileheight": 2, "spacing": 1, "margin": 1, "image": "art/sheet.png"})",
                {2, 2, 2, 1, 2, 2, 1}}),
    [](const testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- refused

struct Bad {
    const char* name;
    const char* file;
    // Contents written to the description file.
    std::string text;
    // The message after "<path of the description>: ".
    std::string message;
};

class TiledRefused : public testing::TestWithParam<Bad> {};

TEST_P(TiledRefused, WithOneMessageNamingTheFile)
{
    // Every case gets the same fixture folder, so a description can point at each kind of bad
    // picture.
    const Bad& c = GetParam();
    TTempDir dir;
    // A folder whose name ends in .png, so a picture path can reach something that is not a
    // regular file.
    QDir(QString::fromStdString(dir.Path(""))).mkpath(QStringLiteral("sub/folder.png"));
    QDir(QString::fromStdString(dir.Path(""))).mkpath(QStringLiteral("inner"));
    WriteAll(dir.Path("sheet.png"), EncodePng(Sheet(), 9));
    // PNG bytes under a .gif name: the extension alone causes the refusal.
    WriteAll(dir.Path("sheet.gif"), EncodePng(Sheet(), 9));
    WriteAll(dir.Path("broken.png"), Text("not a picture"));
    const Bytes sheet = EncodePng(Sheet(), 9);
    // The last 20 bytes are removed, so the decoder runs out of data partway through the file.
    WriteAll(dir.Path("cut.png"), Bytes(sheet.begin(), sheet.end() - 20));
    // A link inside the folder to a picture outside it.
    TTempDir outside;
    WriteAll(outside.Path("far.png"), EncodePng(Sheet(), 9));
    // The link is created inside the folder and points to a file in another temporary folder; the
    // test stops if the link cannot be made.
    ASSERT_TRUE(QFile::link(QString::fromStdString(outside.Path("far.png")),
                            QString::fromStdString(dir.Path("inner/link.png"))));
    const std::string path = dir.Path(c.file);
    WriteAll(path, Text(c.text));
    // Each refusal is one exception whose message starts with the description's path and ": ".
    EXPECT_EQ(MessageOf([&] { ReadTilesetPicture(path); }), path + ": " + c.message);
}

// Builds a valid description of 4 columns and 8 tiles of 2 x 3, with an image of 8 x 6 matching
// Sheet. Extra attributes go into the tileset element, and cases alter one attribute with replace.
std::string Tsx(const std::string& source, const std::string& extra = "")
{
    return R"(<tileset name="t" tilewidth="2" tileheight="3" tilecount="8" columns="4")" + extra +
           R"(><image source=")" + source + R"(" width="8" height="6"/></tileset>)";
}

const char* const InFolder = "; the picture of a Tiled tileset must lie in it or below it";
const char* const DocumentTypeMessage = "the tileset holds a document type declaration (<!DOCTYPE>), which Tessarel "
                                        "does not read: it could not write the file back as it was";

// TileTooLarge replaces the first "2", which is tilewidth. CollectionXml expects the collection
// message despite columns="0", so a tile with its own image is recognised before the columns range
// is checked.
INSTANTIATE_TEST_SUITE_P(
    Tiled, TiledRefused,
    testing::Values(
        Bad{"MalformedXml", "t.tsx", "<tileset tilewidth=\"2\"><image", "malformed XML: Premature end of document. (line 1, column 29)"},
        Bad{"NotATileset", "t.tsx", "<map/>", "not a Tiled tileset: its first element is <map>, not <tileset>"},
        Bad{"EmptyXml", "t.tsx", "", "malformed XML: Premature end of document. (line 1, column 0)"},
        Bad{"MalformedJson", "t.tsj", "{\"tilewidth\": 2,", "malformed JSON: unterminated object (at byte 16)"},
        Bad{"JsonArray", "t.tsj", "[1, 2]", "not a Tiled tileset: the JSON is not an object"},
        Bad{"JsonOtherType", "t.tsj", R"({"type": "map", "tilewidth": 2, "tileheight": 2, "image": "sheet.png"})",
            "not a Tiled tileset: its type is not \"tileset\""},
        Bad{"JsonFraction", "t.tsj", R"({"tilewidth": 2.5, "tileheight": 2, "image": "sheet.png"})",
            "the tileset's tilewidth is not a whole number"},
        Bad{"JsonImageNotText", "t.tsj", R"({"tilewidth": 2, "tileheight": 2, "image": 7})",
            "the tileset's image is not a path"},
        Bad{"NoTileWidth", "t.tsx", R"(<tileset tileheight="2"><image source="sheet.png"/></tileset>)",
            "the tileset has no tilewidth"},
        Bad{"WordForNumber", "t.tsx", R"(<tileset tilewidth="two" tileheight="2"><image source="sheet.png"/></tileset>)",
            "the tileset's tilewidth \"two\" is not a whole number"},
        Bad{"TileTooLarge", "t.tsx", Tsx("sheet.png").replace(Tsx("sheet.png").find("\"2\""), 3, "\"10001\""),
            "the tileset's tilewidth is 10001; it must be 1 to 10000"},
        Bad{"NegativeSpacing", "t.tsx", Tsx("sheet.png", R"( spacing="-1")"),
            "the tileset's spacing is -1; it must be 0 or more"},
        Bad{"NoColumns", "t.tsx", Tsx("sheet.png").replace(Tsx("sheet.png").find("columns=\"4\""), 11, "columns=\"0\""),
            "the tileset's columns is 0; it must be 1 or more"},
        Bad{"CollectionXml", "t.tsx",
            R"(<tileset name="c" tilewidth="16" tileheight="16" tilecount="2" columns="0"><tile id="0"><image source="a.png"/></tile></tileset>)",
            "a collection of separate images, which Tessarel cannot open; only a tileset of one picture opens"},
        Bad{"CollectionXmlWithoutColumns", "t.tsx",
            R"(<tileset name="c" tilewidth="16" tileheight="16" tilecount="2"><tile id="0"><image source="a.png" width="16" height="16"/></tile></tileset>)",
            "a collection of separate images, which Tessarel cannot open; only a tileset of one picture opens"},
        Bad{"CollectionJson", "t.tsj",
            R"({"type": "tileset", "tilewidth": 16, "tileheight": 16, "columns": 0, "tiles": [{"id": 0, "image": "a.png"}]})",
            "a collection of separate images, which Tessarel cannot open; only a tileset of one picture opens"},
        Bad{"NoImage", "t.tsx", R"(<tileset tilewidth="2" tileheight="2"/>)", "the tileset names no image"},
        // Entities, declared in the file or naming others, are never expanded.
        Bad{"DocumentType", "t.tsx", "<!DOCTYPE tileset>" + Tsx("sheet.png"), DocumentTypeMessage},
        Bad{"InternalEntity", "t.tsx",
            R"(<!DOCTYPE tileset [<!ENTITY png "sheet.png">]>)" + Tsx("&png;"), DocumentTypeMessage},
        Bad{"ExternalEntity", "t.tsx",
            R"(<!DOCTYPE tileset [<!ENTITY name SYSTEM "sheet.png">]><tileset name="&name;" tilewidth="2" tileheight="3"><image source="sheet.png"/></tileset>)",
            DocumentTypeMessage},
        Bad{"MissingPicture", "t.tsx", Tsx("gone.png"), "its picture \"gone.png\" does not exist"},
        Bad{"UpAndOut", "t.tsx", Tsx("../sheet.png"),
            "the picture's path \"../sheet.png\" leaves the tileset's folder" + std::string(InFolder)},
        Bad{"DownUpAndOut", "t.tsj", R"({"tilewidth": 2, "tileheight": 2, "image": "inner/../../x/sheet.png"})",
            "the picture's path \"inner/../../x/sheet.png\" leaves the tileset's folder" + std::string(InFolder)},
        Bad{"ThroughALink", "t.tsx", Tsx("inner/link.png"),
            "its picture \"inner/link.png\" lies outside the tileset's folder through a symbolic link"},
        Bad{"AFolder", "t.tsx", Tsx("sub/folder.png"), "its picture \"sub/folder.png\" is not a regular file"},
        Bad{"NotPngOrBmp", "t.tsx", Tsx("sheet.gif"), "its picture \"sheet.gif\" is not a .png or .bmp file"},
        Bad{"BrokenPicture", "t.tsx", Tsx("broken.png"), "its picture \"broken.png\": Not a PNG file"},
        Bad{"PictureCutShort", "t.tsx", Tsx("cut.png"), "its picture \"cut.png\": the file ends early (Stream read error)"},
        // Values from the file are quoted by their first 40 characters.
        Bad{"WordOf64KiBForNumber", "t.tsx",
            "<tileset tilewidth=\"" + std::string(65536, 'w') + R"(" tileheight="2"><image source="sheet.png"/></tileset>)",
            "the tileset's tilewidth \"" + std::string(40, 'w') + "\u2026\" is not a whole number"},
        Bad{"MissingPictureOfLongName", "t.tsx", Tsx(std::string(300, 'p') + ".png"),
            "its picture \"" + std::string(40, 'p') + "\u2026\" does not exist"},
        Bad{"SizeDisagrees", "t.tsx", Tsx("sheet.png").replace(Tsx("sheet.png").find("height=\"6\""), 10, "height=\"7\""),
            "the tileset gives its picture as 8 x 7 pixels, but \"sheet.png\" is 8 x 6"},
        // A size left out is not compared.
        Bad{"WidthDisagrees", "t.tsj", R"({"tilewidth": 2, "tileheight": 2, "image": "sheet.png", "imagewidth": 9})",
            "the tileset gives its picture as 9 x 6 pixels, but \"sheet.png\" is 8 x 6"},
        Bad{"TooManyColumns", "t.tsx", Tsx("sheet.png").replace(Tsx("sheet.png").find("columns=\"4\""), 11, "columns=\"5\""),
            "the tileset's 5 columns and 2 rows of 2 x 3 tiles (spacing 0, margin 0) do not fit its picture of 8 x 6 "
            "pixels"},
        Bad{"TooManyTiles", "t.tsx", Tsx("sheet.png").replace(Tsx("sheet.png").find("tilecount=\"8\""), 13, "tilecount=\"9\""),
            "the tileset's 4 columns and 3 rows of 2 x 3 tiles (spacing 0, margin 0) do not fit its picture of 8 x 6 "
            "pixels"},
        Bad{"MarginLeavesNoRoom", "t.tsx", Tsx("sheet.png", R"( margin="1")"),
            "the tileset's 4 columns and 2 rows of 2 x 3 tiles (spacing 0, margin 1) do not fit its picture of 8 x 6 "
            "pixels"}),
    [](const testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

// The absolute path's message holds the temporary folder's name.
TEST(TiledFormat, AbsolutePictureIsRefusedEvenWhenItExists)
{
    // A second folder keeps the picture outside the description's folder even though the file
    // exists.
    TTempDir dir, outside;
    WriteAll(outside.Path("far.png"), EncodePng(Sheet(), 9));
    const std::string path = dir.Path("t.tsx");
    WriteAll(path, Text(Tsx(outside.Path("far.png"))));
    // The absolute path is quoted through MessageExcerpt, as every value is, so a long temporary
    // path is shortened in the expected text too.
    EXPECT_EQ(MessageOf([&] { ReadTilesetPicture(path); }),
              path + ": the picture's path \"" + MessageExcerpt(outside.Path("far.png")) +
                  "\" is absolute; the picture of a Tiled tileset must lie in the tileset's folder or below it");
}

// ---------------------------------------------------------------- unusual names

// A name beginning with a colon is an ordinary relative name here, not a
// resource; spaces and letters beyond ASCII are written and read as they are.
TEST(TiledFormat, PicturesWithColonsSpacesAndNonAsciiNames_AreWrittenAndReadBack)
{
    // Each stem contains a colon, a space or a character beyond ASCII, and is written in both
    // forms.
    const char* const stems[] = {":pic", ":a b", "two words", "bild \u00e4\u00f6\u00fc", "\u30bf\u30a4\u30eb", "a:b"};
    for (const char* stem : stems) {
        for (const char* extension : {".tsx", ".tsj"}) {
            SCOPED_TRACE(std::string(stem) + extension);
            TTempDir dir;
            const std::string path = dir.Path(std::string(stem) + extension);
            // The picture takes the description's stem, so every name must survive being used
            // twice.
            WriteTilesetPicture(path, Sheet(), {2, 3, 3, 0, 4, 2, 0});
            EXPECT_EQ(FilesIn(dir.Path("")), (std::vector<std::string>{std::string(stem) + ".png",
                                                                       std::string(stem) + extension}));
            const Bytes description = ReadAll(path);
            const TTiledTileset written =
                extension == std::string(".tsj") ? ParseTsj(description, path) : ParseTsx(description, path);
            EXPECT_EQ(written.Name, stem);
            EXPECT_EQ(written.ImageSource, std::string(stem) + ".png");
            const TTilesetPicture read = ReadTilesetPicture(path);
            EXPECT_EQ(Art(read.Picture), Art(Sheet()));
            // Comparing the optionals also fails when no grid is returned at all.
            EXPECT_EQ(read.Grid, std::optional(TTilesetGeometry{2, 3, 3, 0, 4, 2, 0}));
        }
    }
}

// A description naming a picture with a leading colon, in its own folder or
// below it; the refusals of paths that leave the folder still hold.
TEST(TiledFormat, PicturePathWithALeadingColon_IsRelative)
{
    TTempDir dir;
    // A folder whose own name starts with a colon, holding a BMP whose name has a colon and a
    // space.
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path(":art")));
    WriteAll(dir.Path(":pic.png"), EncodePng(Sheet(), 9));
    WriteAll(dir.Path(":art/:pic 2.bmp"), EncodeBmp(Sheet()));
    const struct {
        const char* source;
        std::string message;
    } cases[] = {
        {":pic.png", ""},
        {"./:pic.png", ""},
        {":art/:pic 2.bmp", ""},
        {":art/../:pic.png", ""},
        {":gone.png", "its picture \":gone.png\" does not exist"},
        {":art/../../:pic.png",
         "the picture's path \":art/../../:pic.png\" leaves the tileset's folder" + std::string(InFolder)},
    };
    // The same description path is rewritten for each case, and the picture files stay in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string path = dir.Path(":t.tsx");
        WriteAll(path, Text(Tsx(c.source)));
        // An empty message marks a case that must open.
        if (c.message.empty()) {
            const TTilesetPicture read = ReadTilesetPicture(path);
            EXPECT_EQ(Art(read.Picture), Art(Sheet()));
        } else {
            EXPECT_EQ(MessageOf([&] { ReadTilesetPicture(path); }), path + ": " + c.message);
        }
    }
}

// Relative names with a colon reach the files in the working folder, for
// the description and its picture alike.
TEST(TiledFormat, RelativeNamesWithALeadingColon_AreFilesOfTheWorkingFolder)
{
    TTempDir dir;
    // While working lives, relative names resolve inside dir; both files must appear there.
    const TWorkingFolder working(dir.Path(""));
    WriteTilesetPicture(":t.tsx", Sheet(), {2, 3, 3, 0, 4, 2, 0});
    EXPECT_EQ(FilesIn(dir.Path("")), (std::vector<std::string>{":t.png", ":t.tsx"}));
    EXPECT_EQ(Art(ReadTilesetPicture(":t.tsx").Picture), Art(Sheet()));
    // The same entry point also opens a plain PNG, without a description.
    EXPECT_EQ(Art(ReadTilesetPicture(":t.png").Picture), Art(Sheet()));
    // ReadPaths lists the files a read touches: the description as given, then the picture it
    // names.
    const std::vector<std::string> read = TTsxFormat().ReadPaths(":t.tsx");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], ":t.tsx");
    // The picture path may not be spelled as the folder path was, so the two are compared as
    // files.
    EXPECT_TRUE(SameFile(read[1], dir.Path(":t.png"))) << read[1];
}

// ---------------------------------------------------------------- saving the pair

// Every step of both files' saves fails in turn: until the picture is
// renamed into place both old files stay; the one step after it (the
// description's rename) leaves the new picture with the old description,
// which still opens when the picture kept its size.
TEST(TiledFormat, SaveFailingAtEveryStep_KeepsBothOldFilesUntilTheLastRename)
{
    TTempDir dir;
    const std::string path = dir.Path("t.tsx"), picturePath = dir.Path("t.png");
    const TBitmap first = Sheet();
    TBitmap second = Sheet();
    second.SetPixelRGB(0, 0, 0xFFFFFF);
    WriteTilesetPicture(path, first, {2, 3, 3, 0, 4, 2, 0});
    const Bytes oldDescription = ReadAll(path), oldPicture = ReadAll(picturePath);
    const TTilesetGeometry newGrid{4, 3, 4, 0, 2, 2, 0};

    std::vector<TSaveStep> steps;
    {
        // The save is first run in a separate folder, only to count the steps of the pair's save;
        // nothing is made to fail there.
        TTempDir scratch;
        TFailingSaves counting;
        WriteTilesetPicture(scratch.Path("t.tsx"), second, newGrid);
        steps = counting.Steps();
    }
    // Both files are opened and written first, picture then description, and only then committed
    // in the same order.
    ASSERT_EQ(steps, (std::vector<TSaveStep>{TSaveStep::Open, TSaveStep::Write, TSaveStep::Open, TSaveStep::Write,
                                             TSaveStep::Commit, TSaveStep::Commit}));
    // Each pass makes exactly one step fail, numbered from 0 in the recorded order.
    for (int step = 0; step < int(steps.size()); ++step) {
        TFailingSaves fault(step);
        // Steps 0 and 1 (open and write) and 4 (commit) belong to the picture; 2, 3 and 5 to the
        // description, so the message names that file.
        const bool pictureStep = step < 2 || step == 4;
        EXPECT_EQ(MessageOf([&] { WriteTilesetPicture(path, second, newGrid); }),
                  "Cannot create file " + (pictureStep ? picturePath : path))
            << "step " << step;
        // The description is the last file committed, so a failure at any step leaves the old one
        // in place.
        EXPECT_EQ(ReadAll(path), oldDescription) << "step " << step;
        EXPECT_EQ(FilesIn(dir.Path("")), (std::vector<std::string>{"t.png", "t.tsx"})) << "step " << step;
        // Up to the picture's commit the old picture stays. A failure at step 5 leaves the new
        // picture beside the old description.
        if (step < 5) {
            EXPECT_EQ(ReadAll(picturePath), oldPicture) << "step " << step;
        } else {
            const TTilesetPicture read = ReadTilesetPicture(path);
            EXPECT_EQ(Art(read.Picture), Art(second));
            // The old description still opens because the new picture is 8 x 6 like the first one,
            // giving the old grid of 4 x 2 cells of 2 x 3.
            EXPECT_EQ(*read.Grid, (TTilesetGeometry{2, 3, 3, 0, 4, 2, 0}));
            // Puts the old picture back so that the next pass starts from the state of the first
            // save.
            WriteAll(picturePath, oldPicture);
        }
    }
    // With no step made to fail, the save goes through and the new grid of 4 x 3 cells is read
    // back.
    WriteTilesetPicture(path, second, newGrid);
    EXPECT_EQ(*ReadTilesetPicture(path).Grid, newGrid);
}

} // namespace
