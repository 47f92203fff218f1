// A Tiled tileset read and saved again keeps everything the editor does not
// edit.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tests/tileset/formats/TiledSamples.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"
#include "tileset/formats/uTiledFormat.h"

namespace {

using namespace filetest;
using namespace tiledsample;

// Copies the bytes unchanged into a string, so saved files can be compared with the text samples.
std::string TextOf(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// `text` with each of `changes` (old, new) made once; a change whose old
// text is missing fails the test.
std::string Changed(std::string text, const std::vector<std::pair<std::string, std::string>>& changes)
{
    // Only the first occurrence of each old text is replaced, and changes apply in order, so a
    // later change sees the text the earlier ones made.
    for (const auto& [from, to] : changes) {
        const std::string::size_type at = text.find(from);
        // The check is non-fatal, so the remaining changes are still made and every missing text
        // is reported.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

QJsonObject JsonOf(const Bytes& bytes)
{
    // Invalid JSON, or a top-level value that is not an object, yields an empty object.
    return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())))
        .object();
}

QJsonObject JsonOf(const std::string& text)
{
    return JsonOf(Bytes(text.begin(), text.end()));
}

// Saves what was read from `path` to `target`, with the read grid or
// `grid`, keeping the description.
void SaveKeeping(const std::string& target, const TTilesetPicture& read, const TTilesetGeometry& grid)
{
    // The kept description is handed over as a pointer, and the picture is saved at the PNG
    // format's compression level.
    FormatForPath(target).SaveKeeping(target, read.Picture, grid, TPngFormat::CompressionLevel, read.Kept.get());
}

// A tile painted over: tile (1, 1) turns white where it was red.
TBitmap WithTileOnePainted(TBitmap picture)
{
    // With 2 × 2 tiles, margin 1 and spacing 1, tile (1, 1) starts at 1 + 1 × (2 + 1) = 4, so
    // pixels 4..5 cover exactly that tile.
    for (int y = 4; y < 6; ++y)
        for (int x = 4; x < 6; ++x)
            picture.SetPixelRGB(x, y, 0xFFFFFF);
    return picture;
}

TEST(TiledKept, SavedInPlace_TheDescriptionIsUnchangedAndTheEditsGoToItsOwnPicture)
{
    // The same checks run on the XML form and on the JSON form.
    for (const std::string name : {"desert.tsx", "desert.tsj"}) {
        SCOPED_TRACE(name);
        TTempDir dir;
        WriteDesert(dir.Path(""), name);
        const std::string path = dir.Path(name);
        TTilesetPicture read = ReadTilesetPicture(path);
        ASSERT_TRUE(read.Kept);
        EXPECT_TRUE(read.Kept->NamesTiles);
        EXPECT_EQ(read.Kept->Columns, 4);
        // 4 columns × 3 rows give 12 tiles.
        EXPECT_EQ(read.Kept->TileCount, 12);
        read.Picture = WithTileOnePainted(read.Picture);

        SaveKeeping(path, read, *read.Grid);
        // XML must match byte for byte. JSON is compared as parsed objects, so key order and
        // whitespace do not matter.
        if (name.ends_with(".tsx"))
            EXPECT_EQ(TextOf(ReadAll(path)), DesertTsx);
        else
            EXPECT_EQ(JsonOf(ReadAll(path)), JsonOf(DesertTsj));
        // No file is added: the edits overwrite the picture the description already names.
        EXPECT_EQ(FilesIn(dir.Path("")), (std::vector<std::string>{name, "desert_sheet.png"}));
        EXPECT_EQ(Art(ReadTilesetPicture(dir.Path("desert_sheet.png")).Picture), Art(read.Picture));
    }
}

TEST(TiledKept, WhatTheEditorOwnsChanges_EverythingElseStaysInItsPlace)
{
    TTempDir dir;
    WriteDesert(dir.Path(""));
    const std::string path = dir.Path("desert.tsx");
    const TTilesetPicture read = ReadTilesetPicture(path);
    // Two more rows of tiles, spacing 2 and margin 3: 3 + 4 x 2 + 3 x 2 + 3
    // by 3 + 5 x 2 + 4 x 2 + 3 pixels.
    TTilesetPicture grown = read;
    // Only the picture's size matters here; its pixels stay blank.
    grown.Picture = TBitmap(20, 24, 24);
    TTilesetGeometry grid = *read.Grid;
    // Skip is written out as the spacing attribute.
    grid.Skip = 2;
    grid.Margin = 3;
    grid.Rows = 5;
    SaveKeeping(path, grown, grid);
    // Only spacing, margin, tilecount and the image size change; tilecount becomes 4 columns × 5
    // rows = 20.
    EXPECT_EQ(TextOf(ReadAll(path)),
              Changed(DesertTsx, {{R"(spacing="1" margin="1" tilecount="12")", R"(spacing="2" margin="3" tilecount="20")"},
                                  {R"(width="13" height="10")", R"(width="20" height="24")"}}));

    // A file that left values out gets them after its own attributes;
    // spacing and margin of 0 stay left out.
    TTempDir other;
    WriteDesert(other.Path(""));
    const std::string bare = R"(<tileset name="b" tilewidth="2" tileheight="2"><image source="desert_sheet.png"/></tileset>)";
    WriteAll(other.Path("bare.tsx"), {bare.begin(), bare.end()});
    const TTilesetPicture bareRead = ReadTilesetPicture(other.Path("bare.tsx"));
    SaveKeeping(other.Path("bare.tsx"), bareRead, *bareRead.Grid);
    // The 13 × 10 picture holds 2 × 2 tiles with no spacing or margin, so 13 / 2 gives 6 columns
    // and 10 / 2 gives 5 rows, 30 tiles.
    EXPECT_EQ(TextOf(ReadAll(other.Path("bare.tsx"))),
              R"(<tileset name="b" tilewidth="2" tileheight="2" tilecount="30" columns="6">)"
              R"(<image source="desert_sheet.png" width="13" height="10"/></tileset>)"
              "\n");
}

TEST(TiledKept, SavedUnderANewName_IsANewPair_TheOldPictureStays)
{
    TTempDir dir;
    WriteDesert(dir.Path(""));
    // The old picture's bytes are kept to show that saving under a new name leaves them alone.
    const Bytes oldPicture = ReadAll(dir.Path("desert_sheet.png"));
    TTilesetPicture read = ReadTilesetPicture(dir.Path("desert.tsx"));
    read.Picture = WithTileOnePainted(read.Picture);
    // The picture is named after the new description, copy.png, and is listed before it.
    EXPECT_EQ(FormatForPath(dir.Path("copy.tsx")).SavedPaths(dir.Path("copy.tsx"), read.Kept.get()),
              (std::vector<std::string>{dir.Path("copy.png"), dir.Path("copy.tsx")}));
    SaveKeeping(dir.Path("copy.tsx"), read, *read.Grid);
    EXPECT_EQ(TextOf(ReadAll(dir.Path("copy.tsx"))), Changed(DesertTsx, {{"desert_sheet.png", "copy.png"}}));
    EXPECT_EQ(Art(ReadTilesetPicture(dir.Path("copy.png")).Picture), Art(read.Picture));
    EXPECT_EQ(ReadAll(dir.Path("desert_sheet.png")), oldPicture);
    EXPECT_EQ(ReadAll(dir.Path("desert.tsx")), Bytes(DesertTsx.begin(), DesertTsx.end()));

    // Into the other form, the description cannot be carried over: the
    // grid alone, as from a picture.
    SaveKeeping(dir.Path("other.tsj"), read, *read.Grid);
    EXPECT_FALSE(JsonOf(ReadAll(dir.Path("other.tsj"))).contains(QStringLiteral("wangsets")));
}

TEST(TiledKept, SavedUnderItsNameElsewhere_ThePictureKeepsItsNameAndFormat)
{
    TTempDir dir;
    // The picture as a bitmap in a folder of its own.
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path("art")));
    // The picture lies in a subfolder and is stored as a bitmap.
    WriteAll(dir.Path("art/desert_sheet.bmp"), EncodeBmp(DesertSheet()));
    const std::string text = Changed(DesertTsx, {{"desert_sheet.png", "art/desert_sheet.bmp"}});
    WriteAll(dir.Path("desert.tsx"), {text.begin(), text.end()});
    TTilesetPicture read = ReadTilesetPicture(dir.Path("desert.tsx"));
    read.Picture = WithTileOnePainted(read.Picture);

    ASSERT_TRUE(std::filesystem::create_directory(dir.Path("out")));
    // The description keeps its relative path art/desert_sheet.bmp, so the picture is written
    // under out/art and stays a bitmap, as the BM signature shows.
    SaveKeeping(dir.Path("out/desert.tsx"), read, *read.Grid);
    EXPECT_EQ(TextOf(ReadAll(dir.Path("out/desert.tsx"))), text);
    const Bytes picture = ReadAll(dir.Path("out/art/desert_sheet.bmp"));
    ASSERT_GE(picture.size(), 2u);
    EXPECT_EQ(TextOf(Bytes(picture.begin(), picture.begin() + 2)), "BM");
    EXPECT_EQ(Art(ReadTilesetPicture(dir.Path("out/desert.tsx")).Picture), Art(read.Picture));

    // Saved in place, the bitmap is written where it lies.
    SaveKeeping(dir.Path("desert.tsx"), read, *read.Grid);
    // In place, the bitmap is rewritten under art and no file appears beside the description.
    EXPECT_EQ(Art(ReadTilesetPicture(dir.Path("art/desert_sheet.bmp")).Picture), Art(read.Picture));
    EXPECT_EQ(FilesIn(dir.Path("")), (std::vector<std::string>{"desert.tsx"}));
    EXPECT_EQ(FilesIn(dir.Path("art")), (std::vector<std::string>{"desert_sheet.bmp"}));
}

TEST(TiledKept, TileIdsChange_WhenColumnsChangeOrTilesGo_AndOnlyWhereTheFileNamesTiles)
{
    TTempDir dir;
    WriteDesert(dir.Path(""));
    const std::string path = dir.Path("desert.tsx");
    const TTilesetPicture read = ReadTilesetPicture(path);
    // Each case gives the new picture's size, the grid's columns and rows, and whether tile ids
    // are expected to shift.
    struct Case {
        const char* what;
        int width, height, cols, rows;
        bool changes;
    };
    // The sizes fit margin 1 and spacing 1; for example, 5 columns need 1 + 5 × 2 + 4 + 1 = 16
    // pixels. Of the changes, only an added row leaves the existing ids alone.
    for (const Case& c : {Case{"unchanged", 13, 10, 4, 3, false}, Case{"a row more", 13, 13, 4, 4, false},
                          Case{"a row less", 13, 7, 4, 2, true}, Case{"a column more", 16, 10, 5, 3, true},
                          Case{"a column less", 10, 10, 3, 3, true}}) {
        SCOPED_TRACE(c.what);
        TTilesetGeometry grid = *read.Grid;
        grid.Cols = c.cols;
        grid.Rows = c.rows;
        const TBitmap picture(c.width, c.height, 24);
        EXPECT_EQ(TileIdsWouldChange(read.Kept.get(), FormatForPath(path), picture, grid), c.changes);
        // A new pair, or no description, keeps no tile data to lose.
        EXPECT_EQ(TileIdsWouldChange(read.Kept.get(), FormatForPath(dir.Path("new.tsx")), picture, grid), c.changes);
        // The JSON form does not carry the XML description, so there is no tile data to lose.
        EXPECT_FALSE(TileIdsWouldChange(read.Kept.get(), FormatForPath(dir.Path("new.tsj")), picture, grid));
        EXPECT_FALSE(TileIdsWouldChange(read.Kept.get(), FormatForPath(dir.Path("new.png")), picture, grid));
        EXPECT_FALSE(TileIdsWouldChange(nullptr, FormatForPath(path), picture, grid));
    }
    // A description without tile data loses nothing.
    const std::string bare = R"(<tileset name="b" tilewidth="2" tileheight="2" spacing="1" margin="1"><properties/><image source="desert_sheet.png"/></tileset>)";
    WriteAll(dir.Path("bare.tsx"), {bare.begin(), bare.end()});
    const TTilesetPicture bareRead = ReadTilesetPicture(dir.Path("bare.tsx"));
    TTilesetGeometry fewer = *bareRead.Grid;
    fewer.Cols = 2;
    // Even with fewer columns, nothing changes, since the description holds no per-tile data.
    EXPECT_FALSE(TileIdsWouldChange(bareRead.Kept.get(), FormatForPath(dir.Path("bare.tsx")), bareRead.Picture, fewer));
}

TEST(TiledKept, ReadKeptDescription_OfATiledFileOnly)
{
    TTempDir dir;
    WriteDesert(dir.Path(""));
    const auto kept = ReadKeptDescription(dir.Path("desert.tsx"));
    ASSERT_TRUE(kept);
    // The kept description holds the file's bytes as read, alongside the parsed values.
    EXPECT_EQ(TextOf(kept->Bytes), DesertTsx);
    EXPECT_EQ(kept->Values.Name, "Desert");
    // A picture file and a missing file both give no description.
    EXPECT_FALSE(ReadKeptDescription(dir.Path("desert_sheet.png")));
    EXPECT_FALSE(ReadKeptDescription(dir.Path("gone.tsx")));
}

// Text the writer must escape again, comments, instructions, character
// data and name spaces come back as the reader gave them.
TEST(TiledKept, RewritingAgain_GivesTheSameBytes)
{
    // The sample mixes a namespaced attribute with entities, a single-quoted value containing
    // &#10;, CDATA, a comment and a processing instruction.
    const std::string text =
        "<?xml version=\"1.0\"?>\n<?note keep me?>\n"
        R"(<tileset xmlns:x="urn:later" x:extra="1 &lt; 2 &amp; &quot;q&quot;" name='single &#10;quoted' tilewidth="2" tileheight="2">)"
        "\n <x:later><![CDATA[<raw> & stuff]]></x:later>\n <!-- a comment -->\n"
        R"( <image source="desert_sheet.png"/>)"
        "\n</tileset>";
    TTempDir dir;
    WriteAll(dir.Path("odd.tsx"), {text.begin(), text.end()});
    // The picture is written so that the description's image resolves when read.
    WriteAll(dir.Path("desert_sheet.png"), EncodePng(DesertSheet(), 9));
    const TTilesetPicture read = ReadTilesetPicture(dir.Path("odd.tsx"));
    SaveKeeping(dir.Path("odd.tsx"), read, *read.Grid);
    const Bytes once = ReadAll(dir.Path("odd.tsx"));
    const TTilesetPicture again = ReadTilesetPicture(dir.Path("odd.tsx"));
    // The reader decodes &#10; into a real newline in the name.
    EXPECT_EQ(again.Kept->Values.Name, "single \nquoted");
    SaveKeeping(dir.Path("odd.tsx"), again, *again.Grid);
    // A second save gives identical bytes, so rewriting a file this writer produced is stable.
    EXPECT_EQ(ReadAll(dir.Path("odd.tsx")), once);
    const std::string written = TextOf(once);
    // The single-quoted name comes back double-quoted, with the newline escaped again as &#10;.
    for (const char* kept : {"<?note keep me?>", R"(x:extra="1 &lt; 2 &amp; &quot;q&quot;")", "<![CDATA[<raw> & stuff]]>",
                             "<x:later>", R"(xmlns:x="urn:later")", "name=\"single &#10;quoted\""})
        EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
}

} // namespace
