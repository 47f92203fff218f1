// Maps rewritten after their tileset was rearranged, checked by the map
// editor's own tools (Debian's tiled package): its renderer draws every
// kind of map the same before the rearrangement and after it and the batch
// tool's remap, and its JSON export reads every map we rewrote. Skipped when
// the tools are not installed; make test installs them.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uTileLayerData.h"

namespace {

using namespace filetest;

// Result of one external program run, filled in by RunTool.
struct TToolRun {
    // Stays -1 when the program times out or does not exit normally; otherwise it holds the exit
    // code.
    int Status = -1;
    std::string Output;
};

// Starts the program and waits up to 60 seconds; the output combines standard output followed by
// standard error.
TToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the editor's graphical tools start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {-1, "did not finish"};
    // A crash gives -1 whatever exit code the process reports.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            (process.readAllStandardOutput() + process.readAllStandardError()).toStdString()};
}

// Eight cells of 2 x 2 pixels in a row, each unlike the others; the tileset is rearranged by the permutation below.
const std::vector<std::string> Sheet = {
    "rrggbbwwryrgrbrw",
    "rgbgwbyw.r.g.b.w",
};
// The new place of each old cell.
const std::vector<int> NewPlace = {5, 2, 7, 0, 1, 3, 6, 4};

// Moves old cell k's two pixel columns to columns 2 * NewPlace[k]; for example, old cell 0 ("rr"
// over "rg") lands at columns 10 and 11. NewPlace is a permutation of 0 to 7, so every '.' in the
// starting rows is overwritten.
std::vector<std::string> Rearranged()
{
    std::vector<std::string> rows(2, std::string(16, '.'));
    for (std::size_t old = 0; old < NewPlace.size(); ++old)
        for (std::size_t y = 0; y < 2; ++y)
            rows[y].replace(std::size_t(NewPlace[old]) * 2, 2, Sheet[y].substr(old * 2, 2));
    return rows;
}

// The tiles of a 4 x 3 layer: each of ours (firstgid 1) and of the other
// tileset (firstgid 9), some flipped, some empty.
const std::vector<std::uint32_t> Layer = {1, 2, 3, 4, 5, 6, 7, 8, 0x80000003u, 0x40000006u, 0x20000002u, 10};
// Mostly empty (0), so the lower layer shows through; the high bits of 0xC0000007 and 0x80000008
// flag flips, and gids 9, 11 and 12 fall in the other tileset.
const std::vector<std::uint32_t> Upper = {0, 9, 0, 0xC0000007u, 0, 11, 12, 0, 0, 0, 0x80000008u, 0};

// Skips unless both tools are found on the path, then writes both tilesets into a fresh temporary
// directory.
class TiledMapChecks : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tiled")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("tmxrasterizer")).isEmpty())
            GTEST_SKIP() << "the map editor's tools (Debian package tiled) are not installed; make test installs them";
        // Eight cells of 2 x 2 pixels in one row with no skip, which matches Sheet.
        const TTilesetGeometry grid{2, 2, 2, 0, 8, 1};
        WriteTilesetPicture(dir.Path("tiles.tsx"), Draw(Sheet), grid);
        WriteAll(dir.Path("old.png"), ReadAll(dir.Path("tiles.png")));
        WriteTilesetPicture(dir.Path("other.tsx"), Draw({"yyww..gg", "yyww..gg"}), {2, 2, 2, 0, 4, 1});
    }

    // Rasterizes a map to a PNG beside it and reads that file back. A failure records a non-fatal
    // expectation and returns an empty bitmap, so the caller decides whether to stop.
    TBitmap Rendered(const std::string& map)
    {
        const std::string out = map + ".png";
        const TToolRun run = RunTool(QStringLiteral("tmxrasterizer"),
                                 {QStringLiteral("--no-smoothing"), QString::fromStdString(map), QString::fromStdString(out)});
        EXPECT_EQ(run.Status, 0) << map << ": " << run.Output;
        return run.Status == 0 ? ReadTilesetPicture(out).Picture : TBitmap();
    }

    TTempDir dir;
};

// Builds a map's <data> element: with an empty encoding, one <tile gid> element per tile;
// otherwise the encoded text inside the element.
std::string Data(const std::vector<std::uint32_t>& tiles, const std::string& encoding, const std::string& compression)
{
    if (encoding.empty()) {
        std::string data = "<data>\n";
        for (const std::uint32_t gid : tiles)
            data += "   <tile gid=\"" + std::to_string(gid) + "\"/>\n";
        return data + "  </data>";
    }
    // For CSV the template is zeros with a line break before every fourth one, which gives rows of
    // four, the layer's width. For 12 tiles this is "\n0,0,0,0,\n0,0,0,0,\n0,0,0,0", and a closing
    // "\n" is then added.
    std::string csv;
    for (std::size_t i = 0; i < tiles.size(); ++i)
        csv += (i ? "," : "") + std::string(i % 4 == 0 ? "\n" : "") + "0";
    // Base64 uses an indented template whose surrounding whitespace the encoder keeps.
    return "<data encoding=\"" + encoding + "\"" + (compression.empty() ? "" : " compression=\"" + compression + "\"") +
           ">" + EncodeLayerData(tiles, encoding == "csv" ? csv + "\n" : "\n   x\n  ", LayerDataFormat(encoding, compression), -1) +
           "</data>";
}

// A map of two tile layers (one in a group) and tile objects; infinite maps
// hold their layers in chunks.
std::string Tmx(const std::string& orientation, bool infinite, const std::string& encoding, const std::string& compression)
{
    // A finite layer wraps the data element directly. An infinite layer moves the data's body into
    // one chunk that covers the whole 4 x 3 layer at the origin.
    const auto layer = [&](int id, const std::vector<std::uint32_t>& tiles) {
        const std::string data = Data(tiles, encoding, compression);
        if (!infinite)
            return "<layer id=\"" + std::to_string(id) + "\" name=\"l" + std::to_string(id) +
                   "\" width=\"4\" height=\"3\">\n  " + data + "\n </layer>\n";
        // open points just past the first '>', which ends the data opening tag in both forms, and
        // close points at the closing tag.
        const std::size_t open = data.find('>') + 1;
        const std::size_t close = data.rfind("</data>");
        return "<layer id=\"" + std::to_string(id) + "\" name=\"l" + std::to_string(id) +
               "\" width=\"4\" height=\"3\">\n  " + data.substr(0, open) +
               "<chunk x=\"0\" y=\"0\" width=\"4\" height=\"3\">" + data.substr(open, close - open) + "</chunk>" +
               data.substr(close) + "\n </layer>\n";
    };
    // Our tileset has 8 cells, so the other one starts at firstgid 9. The second object's gid
    // 2147483652 is gid 4 with the top flag bit set. nextlayerid and nextobjectid lie above the
    // ids used.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"" + orientation +
           "\" renderorder=\"right-down\" width=\"4\" height=\"3\" tilewidth=\"2\" tileheight=\"2\" infinite=\"" +
           (infinite ? "1" : "0") + "\" nextlayerid=\"5\" nextobjectid=\"3\">\n"
           " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n <tileset firstgid=\"9\" source=\"other.tsx\"/>\n " +
           layer(1, Layer) + " <group id=\"3\" name=\"above\">\n " + layer(2, Upper) +
           " </group>\n"
           " <objectgroup id=\"4\" name=\"things\">\n"
           "  <object id=\"1\" gid=\"2\" x=\"0\" y=\"6\" width=\"2\" height=\"2\"/>\n"
           "  <object id=\"2\" gid=\"2147483652\" x=\"4\" y=\"4\" width=\"2\" height=\"2\"/>\n"
           " </objectgroup>\n</map>\n";
}

// A finite orthogonal JSON map with the same two layers, one of them in a group. Its data is a
// plain number array, or a quoted encoded string when an encoding is given.
std::string Tmj(const std::string& encoding, const std::string& compression)
{
    const auto data = [&](const std::vector<std::uint32_t>& tiles) {
        if (encoding.empty()) {
            std::string array;
            for (const std::uint32_t gid : tiles)
                array += (array.empty() ? "" : ", ") + std::to_string(gid);
            return "[" + array + "]";
        }
        return "\"" + EncodeLayerData(tiles, "", LayerDataFormat(encoding, compression), -1) + "\"";
    };
    // With no encoding both keys are left out, so the data is read as an array.
    const std::string format = encoding.empty() ? "" : "\"encoding\": \"" + encoding + "\", \"compression\": \"" + compression + "\", ";
    return R"({"type": "map", "version": "1.8", "orientation": "orthogonal", "renderorder": "right-down", "infinite": false,
 "width": 4, "height": 3, "tilewidth": 2, "tileheight": 2, "nextlayerid": 4, "nextobjectid": 2,
 "tilesets": [{"firstgid": 1, "source": "tiles.tsx"}, {"firstgid": 9, "source": "other.tsx"}],
 "layers": [
  {"type": "tilelayer", "id": 1, "name": "l1", "x": 0, "y": 0, "width": 4, "height": 3, "opacity": 1, "visible": true, )" +
           format + "\"data\": " + data(Layer) + R"(},
  {"type": "group", "id": 2, "name": "above", "x": 0, "y": 0, "opacity": 1, "visible": true, "layers": [
   {"type": "tilelayer", "id": 3, "name": "l3", "x": 0, "y": 0, "width": 4, "height": 3, "opacity": 1, "visible": true, )" +
           format + "\"data\": " + data(Upper) + R"(}]}]}
)";
}

// Renders every map, rearranges the tileset picture, remaps all the maps in one call, and then
// expects a backup, a byte-identical render and a successful JSON export for each map.
TEST_F(TiledMapChecks, EveryKindOfMapRendersTheSame_AfterTheTilesetIsRearrangedAndTheMapRemapped)
{
    std::vector<std::string> maps;
    for (const auto& [encoding, compression] : std::vector<std::pair<std::string, std::string>>{
             {"csv", ""}, {"base64", ""}, {"base64", "zlib"}, {"base64", "gzip"}, {"base64", "zstd"}, {"", ""}}) {
        // The stem is "tiles" for the XML tile form and, for example, "base64-zlib" otherwise.
        const std::string stem = (encoding.empty() ? "tiles" : encoding) + (compression.empty() ? "" : "-" + compression);
        // Four TMX maps per data format: both orientations, each finite and infinite.
        for (const std::string orientation : {"orthogonal", "isometric"})
            for (const bool infinite : {false, true}) {
                const std::string name = stem + "-" + orientation + (infinite ? "-infinite" : "") + ".tmx";
                const std::string text = Tmx(orientation, infinite, encoding, compression);
                WriteAll(dir.Path(name), {text.begin(), text.end()});
                maps.push_back(name);
            }
        // CSV has no JSON variant here, because Tmj is only given base64 or no encoding; the find
        // check keeps a name from being added twice.
        if (encoding != "csv") {
            const std::string text = Tmj(encoding == "base64" ? encoding : "", compression);
            const std::string name = stem + ".tmj";
            if (std::find(maps.begin(), maps.end(), name) == maps.end()) {
                WriteAll(dir.Path(name), {text.begin(), text.end()});
                maps.push_back(name);
            }
        }
    }
    std::vector<TBitmap> before;
    for (const std::string& map : maps) {
        before.push_back(Rendered(dir.Path(map)));
        // An empty render would make the later comparisons meaningless, so the test stops.
        ASSERT_FALSE(before.back().Empty()) << map;
    }
    // Same geometry as before, with the cells moved according to NewPlace.
    WriteTilesetPicture(dir.Path("tiles.tsx"), Draw(Rearranged()), {2, 2, 2, 0, 8, 1});
    QStringList arguments = {QStringLiteral("remap")};
    for (const std::string& map : maps)
        arguments << QString::fromStdString(dir.Path(map));
    arguments << QStringLiteral("--tileset") << QString::fromStdString(dir.Path("tiles.tsx")) << QStringLiteral("--from")
              << QString::fromStdString(dir.Path("old.png"));
    const TToolRun remap = RunTool(QStringLiteral(TESSAREL_CLI), arguments);
    // Every check that follows reads the rewritten maps, so the test stops if the remap fails.
    ASSERT_EQ(remap.Status, 0) << remap.Output;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(maps[i]);
        EXPECT_TRUE(std::filesystem::exists(dir.Path(maps[i] + ".bak")));
        // Identical bytes mean each remapped gid, flip bits included, now points to the moved
        // cell.
        EXPECT_TRUE(SameBytes(Rendered(dir.Path(maps[i])), before[i]));
        const std::string exported = dir.Path(maps[i] + ".exported.json");
        // Exporting to JSON shows the editor still reads each rewritten file.
        const TToolRun run = RunTool(QStringLiteral("tiled"), {QStringLiteral("--export-map"), QStringLiteral("json"),
                                                           QString::fromStdString(dir.Path(maps[i])),
                                                           QString::fromStdString(exported)});
        EXPECT_EQ(run.Status, 0) << run.Output;
        EXPECT_TRUE(std::filesystem::exists(exported));
    }
    // And the render changed only because the map followed: the old map
    // drawn with the new tileset differs.
    std::filesystem::copy_file(dir.Path(maps[0] + ".bak"), dir.Path("stale.tmx"));
    EXPECT_FALSE(SameBytes(Rendered(dir.Path("stale.tmx")), before[0]));
}

} // namespace
