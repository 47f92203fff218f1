// The tilesets we write, checked by the map editor's own command-line tools
// (Debian's tiled package: its tileset export and its map renderer), run
// headless. Skipped when they are not installed; make test installs them.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tests/tileset/formats/TiledSamples.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"
#include "tileset/formats/uTiledFormat.h"
#include "tileset/uExportSheet.h"

namespace {

using namespace filetest;
using namespace tiledsample;

struct TToolRun {
    int Status = -1;
    std::string Errors;
};

TToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {-1, "did not finish"};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError().toStdString()};
}

class TiledChecks : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tiled")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("tmxrasterizer")).isEmpty())
            GTEST_SKIP() << "the map editor's tools (Debian package tiled) are not installed; make test installs them";
    }

    // The map editor's JSON export of a tileset; fails the test when it
    // cannot read it.
    QJsonObject Exported(const std::string& tileset)
    {
        const std::string out = tileset + ".exported.json";
        const TToolRun run = RunTool(QStringLiteral("tiled"), {QStringLiteral("--export-tileset"), QStringLiteral("json"),
                                                               QString::fromStdString(tileset), QString::fromStdString(out)});
        EXPECT_EQ(run.Status, 0) << tileset << ": " << run.Errors;
        const Bytes bytes = ReadAll(out);
        std::filesystem::remove(out);
        return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())))
            .object();
    }

    // The map rendered by the map editor's renderer, pixel for pixel.
    TBitmap Rendered(const std::string& map)
    {
        const std::string out = map + ".png";
        const TToolRun run = RunTool(QStringLiteral("tmxrasterizer"),
                                     {QStringLiteral("--no-smoothing"), QString::fromStdString(map), QString::fromStdString(out)});
        EXPECT_EQ(run.Status, 0) << map << ": " << run.Errors;
        return run.Status == 0 ? ReadTilesetPicture(out).Picture : TBitmap();
    }

    TTempDir dir;
};

// Every tile of the desert sheet once, last first, on a map that uses the
// tileset by its file.
void WriteMap(const std::string& path)
{
    const std::string map = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="2" tileheight="2" infinite="0" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" source="desert.tsx"/>
 <layer id="1" name="ground" width="4" height="3">
  <data encoding="csv">
12,11,10,9,
8,7,6,5,
4,3,2,1
</data>
 </layer>
</map>
)";
    WriteAll(path, {map.begin(), map.end()});
}

// The desert tileset read and saved back with the grid
// and picture of `extrusion` (0: as read) to `target`.
void Rewrite(const std::string& source, const std::string& target, int extrusion)
{
    TTilesetPicture read = ReadTilesetPicture(source);
    const TExportedSheet sheet = SheetForExport(read.Picture, *read.Grid, extrusion);
    FormatForPath(target).SaveKeeping(target, sheet.Picture, sheet.Grid, TPngFormat::CompressionLevel, read.Kept.get());
}

TEST_F(TiledChecks, ReadsEveryTilesetWeWrite)
{
    // From a picture, plain and extruded.
    const TBitmap sheet = DesertSheet();
    const TTilesetGeometry grid{2, 2, 2, 1, 3, 4, 1};
    for (const char* name : {"plain.tsx", "plain.tsj"}) {
        WriteTilesetPicture(dir.Path(name), sheet, grid);
        const QJsonObject tileset = Exported(dir.Path(name));
        EXPECT_EQ(tileset.value(QStringLiteral("tilecount")).toInt(), 12) << name;
        EXPECT_EQ(tileset.value(QStringLiteral("version")).toString(), QStringLiteral("1.8")) << name;
    }
    for (const char* name : {"extruded.tsx", "extruded.tsj"}) {
        const TExportedSheet extruded = SheetForExport(sheet, grid, 2);
        WriteTilesetPicture(dir.Path(name), extruded.Picture, extruded.Grid);
        const QJsonObject tileset = Exported(dir.Path(name));
        EXPECT_EQ(tileset.value(QStringLiteral("spacing")).toInt(), 5) << name;
        EXPECT_EQ(tileset.value(QStringLiteral("margin")).toInt(), 3) << name;
        EXPECT_EQ(tileset.value(QStringLiteral("tilecount")).toInt(), 12) << name;
    }
}

// The export of a tileset before and after our round trip differs in the
// picture's fields only: in place, under a new name, and extruded (which
// moves the tiles apart).
TEST_F(TiledChecks, ItsExportOfATilesetWeRewrote_DiffersOnlyInThePicture)
{
    for (const std::string name : {"desert.tsx", "desert.tsj"}) {
        SCOPED_TRACE(name);
        WriteDesert(dir.Path(""), name);
        const std::string stem = name.substr(0, name.size() - 4), extension = name.substr(name.size() - 4);
        QJsonObject before = Exported(dir.Path(name));
        ASSERT_TRUE(before.contains(QStringLiteral("wangsets")));
        Rewrite(dir.Path(name), dir.Path(stem + "-copy" + extension), 0);
        Rewrite(dir.Path(name), dir.Path(stem + "-extruded" + extension), 1);
        Rewrite(dir.Path(name), dir.Path(name), 0);
        const QJsonObject inPlace = Exported(dir.Path(name));
        QJsonObject copy = Exported(dir.Path(stem + "-copy" + extension));
        QJsonObject extruded = Exported(dir.Path(stem + "-extruded" + extension));
        EXPECT_EQ(inPlace, before);
        EXPECT_EQ(copy.value(QStringLiteral("image")).toString().toStdString(), stem + "-copy.png");
        EXPECT_EQ(extruded.value(QStringLiteral("spacing")).toInt(), 3);
        EXPECT_EQ(extruded.value(QStringLiteral("margin")).toInt(), 2);
        for (QJsonObject* tileset : {&before, &copy, &extruded})
            for (const char* key : {"image", "imagewidth", "imageheight", "spacing", "margin"})
                tileset->remove(QLatin1String(key));
        EXPECT_EQ(copy, before);
        EXPECT_EQ(extruded, before);
    }
}

TEST_F(TiledChecks, AMapRendersTheSame_WithOurRewriteAndWithOurExtrudedExport)
{
    WriteDesert(dir.Path(""));
    WriteMap(dir.Path("map.tmx"));
    const TBitmap original = Rendered(dir.Path("map.tmx"));
    ASSERT_FALSE(original.Empty());
    for (const int extrusion : {0, 2}) {
        SCOPED_TRACE(extrusion);
        const std::string folder = dir.Path("out" + std::to_string(extrusion));
        std::filesystem::create_directory(folder);
        Rewrite(dir.Path("desert.tsx"), folder + "/desert.tsx", extrusion);
        WriteMap(folder + "/map.tmx");
        EXPECT_TRUE(SameBytes(Rendered(folder + "/map.tmx"), original));
    }
}

} // namespace
