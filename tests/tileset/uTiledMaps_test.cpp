/*
 * Tests how Tiled maps are rewritten when cells of a tileset move. Tile numbers of tiles.tsx are
 * changed by the moves read in SetUp in each XML and JSON encoding, in chunks and in objects,
 * while other tilesets' numbers, flip bits and all other text stay. Remap writes a map beside the
 * tileset and passes its bytes to RemapTiledMap. The result carries the new bytes and the counts
 * of renumbered and emptied cells. Later tests cover UpdateMapFile's backups and dry runs, and the
 * single message that refuses each bad map.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uTileLayerData.h"
#include "tileset/uTiledMaps.h"

namespace {

using namespace filetest;

// Map layers of 3 x 2 tiles drawn with tiles.tsx (firstgid 1, four tiles)
// and another tileset from 5. The moves swap the first two cells and remove
// the third; the flip bits of a tile stay.
const std::vector<std::uint32_t> Before = {1, 2, 3, 4, 0x80000002u, 5};
// Traced: gid 1 is cell 0, moved to 1, so 2; gid 2 becomes 1; gid 3 is cell 2, removed, so 0; gid
// 4 is cell 3, kept; 0x80000002 keeps its high bit while its tile 2 becomes 1; gid 5 belongs to
// the other tileset and stays.
const std::vector<std::uint32_t> After = {2, 1, 0, 4, 0x80000001u, 5};
// One move per line, the cell and then its new cell; a dash removes the cell.
const char* MovesText = "0 1\n1 0\n2 -\n3 3\n";

// Converts bytes to text one char per byte, so remapped maps can be compared as strings.
std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

class TiledMaps : public testing::Test {
protected:
    void SetUp() override
    {
        // An 8 x 2 picture cut as four 2 x 2 cells in one row, which gives the four tiles that the
        // maps number 1 to 4.
        WriteTilesetPicture(dir.Path("tiles.tsx"), Draw({"rrggbbww", "rrggbbww"}), {2, 2, 2, 0, 4, 1});
        // Built before each test, so every Remap below starts from the same four tiles and the
        // same moves.
        tileset = MapTilesetOf(dir.Path("tiles.tsx"));
        moves = ReadCellMoves(Bytes(MovesText), "moves.txt");
    }

    // A map with the tilesets above and `layers` after them.
    static std::string Tmx(const std::string& layers, const std::string& attributes = "infinite=\"0\"")
    {
        // A 3 x 2 map of 2-pixel tiles; `attributes` closes the map's opening tag, and `layers`
        // follows both tileset references.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<map version=\"1.8\" orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"2\" "
               "tileheight=\"2\" " +
               attributes +
               ">\n"
               " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n"
               " <tileset firstgid=\"5\" source=\"other.tsx\"/>\n" +
               layers + "</map>\n";
    }

    TMapRemap Remap(const std::string& name, const std::string& text)
    {
        // The map is written into the folder that holds tiles.tsx, and its path is passed with the
        // bytes, so its source="tiles.tsx" names a file beside it.
        WriteAll(dir.Path(name), Bytes(text));
        return RemapTiledMap(Bytes(text), dir.Path(name), tileset, moves);
    }

    TTempDir dir;
    TMapTileset tileset;
    TCellMoves moves;
};

// The numbers in the first <data> of an XML map, or of its first chunk.
std::vector<std::uint32_t> XmlTiles(const std::string& map, std::int64_t count)
{
    std::smatch m;
    // Captures the encoding, an optional compression (group 2 is empty without one) and the text
    // after an optional opening <chunk> tag, up to the next tag.
    if (std::regex_search(map, m, std::regex("<data encoding=\"(\\w+)\"(?: compression=\"(\\w+)\")?>(?:\\s*<chunk[^>]*>)?([^<]*)<")))
        return DecodeLayerData(m[3].str(), LayerDataFormat(m[1].str(), m[2].str()), count);
    // Without an encoding the data is a list of <tile> elements, and a tile without a gid reads as
    // 0, the empty cell.
    std::vector<std::uint32_t> tiles;
    const std::regex tile("<tile(?: gid=\"(\\d+)\")?/>");
    for (auto it = std::sregex_iterator(map.begin(), map.end(), tile); it != std::sregex_iterator(); ++it)
        tiles.push_back((*it)[1].matched ? std::uint32_t(std::stoul((*it)[1].str())) : 0);
    return tiles;
}

TEST_F(TiledMaps, EveryXmlEncoding_FollowsTheMoves_KeepingFlipsAndOtherTilesets)
{
    // The empty encoding stands for plain <tile> elements; the others are csv and base64, raw and
    // under each compression.
    for (const auto& [encoding, compression] : std::vector<std::pair<std::string, std::string>>{
             {"csv", ""}, {"base64", ""}, {"base64", "zlib"}, {"base64", "gzip"}, {"base64", "zstd"}, {"", ""}}) {
        SCOPED_TRACE(encoding + " " + compression);
        std::string data;
        if (encoding.empty()) {
            data = "  <data>\n";
            for (const std::uint32_t gid : Before)
                data += gid ? "   <tile gid=\"" + std::to_string(gid) + "\"/>\n" : "   <tile/>\n";
            data += "  </data>\n";
        } else {
            const TLayerDataFormat format = LayerDataFormat(encoding, compression);
            data = "  <data encoding=\"" + encoding + "\"" +
                   (compression.empty() ? "" : " compression=\"" + compression + "\"") + ">" +
                   EncodeLayerData(Before, encoding == "csv" ? "\n0,0,0,\n0,0,0\n" : "\n   x\n  ", format, -1) +
                   "</data>\n";
        }
        const TMapRemap remap = Remap("map.tmx", Tmx(" <layer id=\"1\" name=\"ground\" width=\"3\" height=\"2\">\n" + data +
                                                     " </layer>\n"));
        // Three cells are renumbered (1, 2 and the flipped 2) and one is emptied (3); 4 and 5
        // count as neither.
        EXPECT_TRUE(remap.UsesTileset);
        EXPECT_EQ(remap.Renumbered, 3);
        EXPECT_EQ(remap.Emptied, 1);
        EXPECT_EQ(XmlTiles(Text(remap.Bytes), 6), After);
    }
}

// Everything but the numbers stays as it was written, byte for byte in a
// map as the map editor writes it: comments, properties, groups, object
// layers, attributes of later versions.
TEST_F(TiledMaps, TheRestOfAnXmlMapStaysAsWritten)
{
    const std::string before = Tmx(R"( <!-- the world -->
 <properties>
  <property name="music" value="desert &amp; wind"/>
 </properties>
 <group id="4" name="below" futureattribute="kept">
  <layer id="1" name="ground" width="3" height="2" opacity="0.5">
   <data encoding="csv">
1,2,3,
4,2147483650,5
</data>
  </layer>
 </group>
 <objectgroup id="2" name="things">
  <object id="1" gid="1073741825" x="0" y="2" width="2" height="2"/>
  <object id="2" gid="3" x="2" y="2" width="2" height="2">
   <properties>
    <property name="kind" value="rock"/>
   </properties>
  </object>
  <object id="3" x="1" y="1" width="4" height="1"/>
 </objectgroup>
)",
                                   "infinite=\"0\" nextlayerid=\"5\" nextobjectid=\"4\"");
    // Only the numbers differ: the csv data becomes After, the object's flagged tile 1 becomes 2,
    // and the removed tile 3 loses its gid attribute together with its leading space.
    std::string expected = before;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"1,2,3,\n4,2147483650,5", "2,1,0,\n4,2147483649,5"},
             {"gid=\"1073741825\"", "gid=\"1073741826\""},
             {" gid=\"3\"", ""}})
        expected.replace(expected.find(from), from.size(), to);
    const TMapRemap remap = Remap("map.tmx", before);
    EXPECT_EQ(Text(remap.Bytes), expected);
    // Four renumbered: the layer's 1, 2 and 2147483650, and the object's flagged 1; two emptied:
    // the layer's 3 and the object's 3.
    EXPECT_EQ(remap.Renumbered, 4);
    EXPECT_EQ(remap.Emptied, 2);
}

TEST_F(TiledMaps, InfiniteMapsChunks_AndAMapsOwnCopyOfTheTileset)
{
    // The map's own copy is ours by its picture, and takes the tileset's
    // counts and picture size.
    const std::string map = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="isometric" width="3" height="2" tilewidth="2" tileheight="2" infinite="1">
 <tileset firstgid="1" name="tiles" tilewidth="2" tileheight="2" tilecount="3" columns="3">
  <image source="tiles.png" width="6" height="2"/>
 </tileset>
 <layer id="1" name="ground" width="3" height="2">
  <data encoding="base64" compression="zlib">
   <chunk x="0" y="0" width="3" height="2">)" +
                            EncodeLayerData({1, 2, 3, 0, 0, 0}, "x", LayerDataFormat("base64", "zlib"), -1) +
                            R"(</chunk>
   <chunk x="-16" y="0" width="1" height="1">)" +
                            EncodeLayerData({2}, "x", LayerDataFormat("base64", "zlib"), -1) + R"(</chunk>
  </data>
 </layer>
</map>
)";
    // The map holds its own copy of the tileset rather than a source, with three tiles, and two
    // zlib chunks, one at a negative origin.
    const TMapRemap remap = Remap("map.tmx", map);
    const std::string out = Text(remap.Bytes);
    // Counted over both chunks: 1 and 2 in the first and the 2 in the second are renumbered, and
    // the first chunk's 3 is emptied.
    EXPECT_EQ(remap.Renumbered, 3);
    EXPECT_EQ(remap.Emptied, 1);
    // XmlTiles reads only the first chunk, whose 1, 2, 3 become 2, 1, 0.
    EXPECT_EQ(XmlTiles(out, 6), (std::vector<std::uint32_t>{2, 1, 0, 0, 0, 0}));
    // The second chunk is rewritten in place, its single 2 now 1, with its attributes as they
    // were.
    EXPECT_NE(out.find("<chunk x=\"-16\" y=\"0\" width=\"1\" height=\"1\">" +
                       EncodeLayerData({1}, "x", LayerDataFormat("base64", "zlib"), -1) + "</chunk>"),
              std::string::npos);
    // The own copy takes the tileset's four tiles and its picture's width of 8, up from three
    // tiles and 6 pixels.
    EXPECT_NE(out.find("tilecount=\"4\" columns=\"4\""), std::string::npos);
    EXPECT_NE(out.find("<image source=\"tiles.png\" width=\"8\" height=\"2\"/>"), std::string::npos);
}

TEST_F(TiledMaps, JsonMaps_ArraysBase64ChunksGroupsAndObjects)
{
    // The packed layer's data: Before as base64 of zstd.
    const std::string zstd = EncodeLayerData(Before, "", LayerDataFormat("base64", "zstd"), -1);
    // The map mixes plain arrays, base64 data, chunks inside a group, and objects; futurekey is an
    // unknown key that must survive the rewrite.
    const std::string map = R"({"type": "map", "width": 3, "height": 2, "infinite": false, "futurekey": [1, "two"],
 "tilesets": [{"firstgid": 1, "source": "tiles.tsx"}, {"firstgid": 5, "source": "other.tsj"}],
 "layers": [
  {"type": "tilelayer", "name": "plain", "width": 3, "height": 2, "data": [1, 2, 3, 4, 2147483650, 5]},
  {"type": "group", "name": "group", "layers": [
   {"type": "tilelayer", "name": "packed", "width": 3, "height": 2, "encoding": "base64", "compression": "zstd",
    "data": ")" + zstd + R"("},
   {"type": "tilelayer", "name": "chunks", "width": 3, "height": 2, "chunks": [
     {"x": 0, "y": 0, "width": 3, "height": 2, "data": [1, 2, 3, 4, 2147483650, 5]}]}]},
  {"type": "objectgroup", "name": "things", "objects": [{"id": 1, "gid": 2, "x": 0.5}, {"id": 2, "gid": 3}]}]})";
    const TMapRemap remap = Remap("map.tmj", map);
    // Each of the three tile layers renumbers three cells and empties one, as in the XML tests;
    // the objects add a renumbered gid 2 and an emptied gid 3.
    EXPECT_EQ(remap.Renumbered, 3 * 3 + 1);
    EXPECT_EQ(remap.Emptied, 3 + 1);
    const QJsonObject out = QJsonDocument::fromJson(QByteArray::fromStdString(Text(remap.Bytes))).object();
    const QJsonArray layers = out.value(QStringLiteral("layers")).toArray();
    // 2147483649 does not fit an int, so it is given as a long long; it is the flipped tile 1.
    const QJsonArray expected = {2, 1, 0, 4, 2147483649ll, 5};
    EXPECT_EQ(layers[0].toObject().value(QStringLiteral("data")).toArray(), expected);
    const QJsonArray group = layers[1].toObject().value(QStringLiteral("layers")).toArray();
    EXPECT_EQ(DecodeLayerData(group[0].toObject().value(QStringLiteral("data")).toString().toStdString(),
                              LayerDataFormat("base64", "zstd"), 6),
              After);
    EXPECT_EQ(group[1].toObject().value(QStringLiteral("chunks")).toArray()[0].toObject().value(QStringLiteral("data")).toArray(),
              expected);
    const QJsonArray objects = layers[2].toObject().value(QStringLiteral("objects")).toArray();
    // The first object's gid 2 becomes 1 and its other keys, such as x, keep their values.
    EXPECT_EQ(objects[0].toObject().value(QStringLiteral("gid")).toInteger(), 1);
    EXPECT_EQ(objects[0].toObject().value(QStringLiteral("x")).toDouble(), 0.5);
    // The removed tile leaves the second object with no gid key at all, not a gid of 0.
    EXPECT_FALSE(objects[1].toObject().contains(QStringLiteral("gid")));
    EXPECT_EQ(out.value(QStringLiteral("futurekey")).toArray(), (QJsonArray{1, QStringLiteral("two")}));
}

TEST_F(TiledMaps, AMapOfOtherTilesets_OrWithNothingToMove_IsLeftAlone)
{
    const std::string layer = " <layer id=\"1\" name=\"ground\" width=\"3\" height=\"2\">\n"
                              "  <data encoding=\"csv\">4,4,5,5,6,0</data>\n </layer>\n";
    // Renaming the first tileset's source leaves a map that refers to no file named tiles.tsx; 9
    // is the length of that name.
    std::string other = Tmx(layer);
    other.replace(other.find("tiles.tsx"), 9, "else.tsx");
    const TMapRemap unused = Remap("other.tmx", other);
    EXPECT_FALSE(unused.UsesTileset);
    // A map that does not use the tileset yields no bytes at all.
    EXPECT_TRUE(unused.Bytes.empty());
    EXPECT_EQ(MapUpdateSummary("other.tmx", unused, tileset, true), "other.tmx: does not use tiles.tsx; left alone");
    // Gid 4 is cell 3, which the moves keep in place, and 5 and 6 belong to the other tileset, so
    // nothing changes.
    const TMapRemap still = Remap("still.tmx", Tmx(layer));
    EXPECT_TRUE(still.UsesTileset);
    EXPECT_FALSE(still.Changes());
    EXPECT_EQ(MapUpdateSummary("still.tmx", still, tileset, true), "still.tmx: no tile of tiles.tsx moved; left alone");
}

TEST_F(TiledMaps, UpdateMapFile_KeepsTheOldMapAsBak_UnlessAskedNot_AndADryRunWritesNothing)
{
    const std::string map = Tmx(" <layer id=\"1\" name=\"ground\" width=\"3\" height=\"2\">\n"
                                "  <data encoding=\"csv\">1,2,3,4,5,0</data>\n </layer>\n");
    const std::string path = dir.Path("map.tmx");
    WriteAll(path, Bytes(map));
    // The fourth argument asks for writing and the fifth for a backup; with writing off, no .bak
    // appears even though a backup is asked for.
    const TMapRemap dry = UpdateMapFile(path, tileset, moves, false, true);
    // In 1,2,3,4,5,0, 1 and 2 swap and 3 empties, while 4, 5 and 0 stay: two renumbered, one
    // emptied.
    EXPECT_EQ(MapUpdateSummary("map.tmx", dry, tileset, false), "map.tmx: 2 tiles renumbered, 1 emptied (nothing written)");
    EXPECT_EQ(Text(ReadAll(path)), map);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    const TMapRemap done = UpdateMapFile(path, tileset, moves, true, true);
    EXPECT_EQ(MapUpdateSummary("map.tmx", done, tileset, true), "map.tmx: 2 tiles renumbered, 1 emptied");
    EXPECT_EQ(ReadAll(path), done.Bytes);
    // The backup holds the map as it was before the update.
    EXPECT_EQ(Text(ReadAll(path + ".bak")), map);
    WriteAll(dir.Path("second.tmx"), Bytes(map));
    // Writing without a backup leaves only the rewritten map.
    UpdateMapFile(dir.Path("second.tmx"), tileset, moves, true, false);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("second.tmx.bak")));
    EXPECT_EQ(ReadAll(dir.Path("second.tmx")), done.Bytes);
}

// Each refusal names the map (and the layer, where one is at fault), and
// leaves the file as it was, without a backup.
TEST_F(TiledMaps, BadMapsAreRefusedWithOneMessage_AndNothingWritten)
{
    // A ground layer around `data`; `size` replaces the width and height attributes, so a case can
    // drop one or enlarge both.
    const auto layer = [](const std::string& data, const std::string& size = "width=\"3\" height=\"2\"") {
        return " <layer id=\"1\" name=\"ground\" " + size + ">\n  " + data + "\n </layer>\n";
    };
    // Data of 100000 tiles, far more than the 6 of a 3 x 2 layer; the expected message reports
    // that the zstd data decompresses to more than 6.
    const std::string bomb = EncodeLayerData(std::vector<std::uint32_t>(100000, 1), "", LayerDataFormat("base64", "zstd"), 19);
    std::string grown = Tmx(layer("<data encoding=\"csv\">1,2,3,4,5,0</data>"));
    // Moving the second tileset to firstgid 4 leaves tiles.tsx only three numbers, fewer than its
    // four tiles.
    grown.replace(grown.find("firstgid=\"5\""), 12, "firstgid=\"4\"");
    // Each case gives the file name, whose extension selects XML or JSON, the map text, and the
    // start of the expected message.
    const struct {
        const char* Name;
        std::string Map;
        const char* Message;
    } cases[] = {
        {"a.tmx", "<map><layer>", "a.tmx: malformed XML: "},
        {"a.tmx", "<?xml version=\"1.0\"?><!DOCTYPE map [<!ENTITY e \"1\">]><map/>", "a.tmx: the map holds a document type declaration"},
        {"a.tmx", "<tileset/>", "a.tmx: not a Tiled map: its first element is <tileset>, not <map>"},
        {"a.tmx", Tmx(layer("<data encoding=\"xml\">1</data>")), "a.tmx: layer \"ground\": the data's encoding \"xml\" is not one"},
        {"a.tmx", Tmx(layer("<data encoding=\"base64\" compression=\"lz4\">AAAA</data>")), "a.tmx: layer \"ground\": the data's compression \"lz4\""},
        {"a.tmx", Tmx(layer("<data encoding=\"csv\">1,2,3,4,5</data>")), "a.tmx: layer \"ground\": the data holds 5 tiles, but the layer has 6"},
        {"a.tmx", Tmx(layer("<data><tile gid=\"1\"/></data>")), "a.tmx: layer \"ground\": the data holds 1 tiles, but the layer has 6"},
        {"a.tmx", Tmx(layer("<data encoding=\"base64\" compression=\"zstd\">" + bomb + "</data>")),
         "a.tmx: layer \"ground\": the zstd data decompresses to more than the 6 tiles the layer has"},
        {"a.tmx", Tmx(layer("<data encoding=\"csv\">1,2,3,4,5,0</data>", "width=\"3\"")), "a.tmx: layer \"ground\": no height is given"},
        {"a.tmx", Tmx(layer("<data encoding=\"csv\">1</data>", "width=\"100000\" height=\"100000\"")),
         "a.tmx: layer \"ground\": the layer declares 100000 x 100000 tiles; Tessarel reads at most"},
        {"b.tmx", [&] { std::string m = Tmx(layer("<data encoding=\"csv\">1,2,3,4,5,0</data>")); m.replace(m.find("firstgid=\"1\""), 12, "firstgid=\"2\""); m.replace(m.find("firstgid=\"5\""), 12, "firstgid=\"6\""); return m; }(),
         "b.tmx: layer \"ground\": tile number 1 lies before every tileset's first number"},
        {"c.tmx", [&] { std::string m = Tmx(layer("<data encoding=\"csv\">1,2,3,4,5,0</data>")); m.replace(m.find(" <tileset firstgid=\"5\""), 40, ""); return m; }(),
         "c.tmx: layer \"ground\": tile number 5 lies past the 4 tiles of tiles.tsx and is not among the moves"},
        {"d.tmx", grown, "d.tmx: tiles.tsx now has 4 tiles, but the map numbers only 3 of them before the next tileset's first number (firstgid 4)"},
        {"e.tmx", Tmx(layer("<data encoding=\"csv\">1,2,3,4,5,0</data>")) + "<", "e.tmx: malformed XML"},
        {"f.tmx", Tmx(" <tileset firstgid=\"x\" source=\"z.tsx\"/>\n"), "f.tmx: tileset \"\": its firstgid \"x\" is not a whole number"},
        {"a.tmj", "{\"layers\": [", "a.tmj: malformed JSON: "},
        {"a.tmj", R"({"type": "tileset"})", "a.tmj: not a Tiled map: its type is not \"map\""},
        {"a.tmj", R"({"tilesets": [{"firstgid": 1, "source": "tiles.tsx"}], "layers": [{"type": "tilelayer", "name": "top", "width": 2, "height": 1, "data": [1, "x"]}]})",
         "a.tmj: layer \"top\": the data's value 1 (from 0) is not a tile number"},
        {"a.tmj", R"({"tilesets": [{"firstgid": 1, "source": "tiles.tsx"}], "layers": [{"type": "tilelayer", "name": "top", "width": 2, "height": 1, "data": [1]}]})",
         "a.tmj: layer \"top\": the data holds 1 tiles, but the layer has 2"},
        {"a.tmj", R"({"tilesets": [{"firstgid": 1, "source": "tiles.tsx"}], "layers": [{"type": "tilelayer", "name": "top", "width": 2, "height": 1, "encoding": "base64", "compression": "brotli", "data": ""}]})",
         "a.tmj: layer \"top\": the data's compression \"brotli\""},
        {"a.tmj", R"({"tilesets": [{"firstgid": 1, "image": "tiles.png", "tilewidth": 2, "tileheight": 2, "tiles": [{"id": 0}]}], "layers": []})",
         "a.tmj: tileset \"\": the map's own copy of tiles.tsx holds data by tile number"},
        {"a.txt", "<map/>", "a.txt: not a Tiled map (.tmx, .tmj or .json)"},
    };
    // The trace shows the map text, so a failing case can be told apart from the others that share
    // a file name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Map);
        const std::string path = dir.Path(c.Name);
        WriteAll(path, Bytes(c.Map));
        const std::string message = MessageOf([&] { UpdateMapFile(path, tileset, moves, true, true); });
        // The message must begin with the map's full path, so dir.Path is applied to the expected
        // text, which starts with the file name; the rest of the message is checked only as far as
        // the case gives it.
        EXPECT_EQ(message.find(dir.Path(c.Message)), 0u) << message;
        // A refused map keeps its bytes and gets no backup, although both writing and a backup are
        // asked for.
        EXPECT_EQ(Text(ReadAll(path)), c.Map);
        EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    }
    // Moves that place a cell past the tileset's tiles.
    const TCellMoves far = ReadCellMoves(Bytes("0 4\n"), "far.txt");
    // A map with no layers is refused too, so the moves' fault is found without any layer data.
    EXPECT_EQ(MessageOf([&] { RemapTiledMap(Bytes(Tmx("")), dir.Path("g.tmx"), tileset, far); }),
              "The moves place a cell at 4, but tiles.tsx has 4 tiles (0 to 3)");
}

} // namespace
