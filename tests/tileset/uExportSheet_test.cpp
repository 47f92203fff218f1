/*
 * Tests exporting a tile sheet. It checks the offered formats and their order, and how the
 * exported file's name is built from the sheet's name. It checks that writing over any input is
 * refused. It also checks the picture and grid written with and without extrusion. FormatForPath
 * gives a TFileFormat, whose SavedPaths lists every file a save writes. RefuseWritingOverInputs
 * checks those paths against InputFiles. ExportSheet writes through the format, and
 * ReadTilesetPicture reads the result back for comparison.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uExportSheet.h"
#include "tileset/uSheetTools.h"

namespace {

// Gives each pixel its own colour: red rises by 7 per column and green by 5 per row, over blue
// 100. Any shifted or misplaced pixel then fails the comparison.
TBitmap Sheet(int w, int h)
{
    TBitmap b(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixelRGB(x, y, TColor32((x * 7) << 16 | (y * 5) << 8 | 100));
    return b;
}

TEST(ExportSheet, OffersEveryFormatTheTiledTilesetsFirst)
{
    std::vector<std::string> extensions;
    // Only each format's first extension is kept, so the list shows the order in which formats are
    // offered.
    for (const TFileFormat& format : ExportFormats())
        extensions.emplace_back(format.Extensions().front());
    EXPECT_EQ(extensions, (std::vector<std::string>{".tsx", ".tsj", ".png", ".sets", ".bmp"}));
    // Every known format is offered for export, none left out.
    EXPECT_EQ(ExportFormats().size(), FileFormats().size());
}

TEST(ExportSheet, NameTakesTheFormatsExtension)
{
    const TFileFormat& tsx = FormatForPath("x.tsx");
    const struct {
        const char* name;
        const char* exported;
    } cases[] = {{"level.png", "level.tsx"},          {"dir/level.SETS", "dir/level.tsx"},
                 {"level", "level.tsx"},              {"level.v2", "level.v2.tsx"},
                 {"my.dir/level", "my.dir/level.tsx"}, {"level.tsx", "level.tsx"},
                 {"", ""}};
    // An extension is replaced whatever its case ("SETS"). An unknown suffix such as ".v2" is kept
    // and extended. A dot in a directory name is not taken as an extension. An empty name stays
    // empty.
    for (const auto& c : cases)
        EXPECT_EQ(WithFormatExtension(c.name, tsx), c.exported) << c.name;
}

// The name offered is never the sheet's own: "-atlas" goes before the
// extension, which the format then replaces.
TEST(ExportSheet, AtlasNameMarksTheSheetsName)
{
    const TFileFormat& tsx = FormatForPath("x.tsx");
    const struct {
        const char* sheet;
        const char* atlas;
        const char* exported;
    } cases[] = {{"level.png", "level-atlas", "level-atlas.tsx"},
                 {"dir/level.SETS", "dir/level-atlas", "dir/level-atlas.tsx"},
                 {"level.tsx", "level-atlas", "level-atlas.tsx"},
                 {"level.v2", "level.v2-atlas", "level.v2-atlas.tsx"},
                 {"my.dir/level", "my.dir/level-atlas", "my.dir/level-atlas.tsx"},
                 {":pic.png", ":pic-atlas", ":pic-atlas.tsx"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        // A leading colon, as in ":pic.png", is kept like any other character of the name.
        EXPECT_EQ(AtlasFileName(c.sheet), c.atlas) << c.sheet;
        EXPECT_EQ(WithFormatExtension(AtlasFileName(c.sheet), tsx), c.exported) << c.sheet;
    }
}

// A save is refused when a file it writes is an input, by whatever name or
// link leads to it; a Tiled input counts with its picture, a Tiled output
// with the picture it writes.
TEST(ExportSheet, WritingOverAnInputIsRefusedNamingTheFile)
{
    // sheet.png is a plain picture and t.tsx a Tiled tileset with a grid. link.png reaches
    // sheet.png by a second name.
    filetest::TTempDir dir;
    WriteTilesetPicture(dir.Path("sheet.png"), Sheet(8, 8), {});
    // Writing t.tsx also writes its picture t.png, the file the Tiled cases below name.
    WriteTilesetPicture(dir.Path("t.tsx"), Sheet(8, 8), {4, 4, 4, 0, 2, 2, 0});
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir.Path("sheet.png")),
                            QString::fromStdString(dir.Path("link.png"))));
    // The refusal is the path as given, followed by this sentence.
    const std::string refused = " is the sheet you are exporting from; choose another name";
    const struct {
        const char* input;
        const char* output;
        // The file the refusal names; empty: the save may go ahead.
        std::string file;
    } cases[] = {
        {"sheet.png", "sheet.png", dir.Path("sheet.png")},
        {"sheet.png", "./sheet.png", dir.Path("./sheet.png")},
        {"sheet.png", "sub/../sheet.png", dir.Path("sub/../sheet.png")},
        {"sheet.png", "link.png", dir.Path("link.png")},
        {"link.png", "sheet.png", dir.Path("sheet.png")},
        {"sheet.png", "sheet.tsx", dir.Path("sheet.png")},
        {"sheet.png", "sheet.tsj", dir.Path("sheet.png")},
        {"t.tsx", "t.png", dir.Path("t.png")},
        {"t.tsx", "t.tsj", dir.Path("t.png")},
        {"t.tsx", "t.tsx", dir.Path("t.png")},
        {"sheet.png", "other.png", ""},
        {"sheet.png", "sheet-atlas.tsx", ""},
        {"t.tsx", "u.tsx", ""},
        {"missing.png", "missing.png", ""},
    };
    // "sub" must exist so that "sub/../sheet.png" resolves through a real directory to sheet.png.
    QDir(QString::fromStdString(dir.Path(""))).mkpath(QStringLiteral("sub"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " to " + c.output);
        const std::string output = dir.Path(c.output);
        EXPECT_EQ(filetest::MessageOf([&] {
                      // SavedPaths holds every file the output format writes. That is why
                      // "sheet.png" to "sheet.tsx" is refused naming sheet.png: the Tiled save
                      // writes that picture. The test expects "(no error)" when nothing is thrown.
                      RefuseWritingOverInputs(FormatForPath(output).SavedPaths(output), InputFiles({dir.Path(c.input)}));
                  }),
                  c.file.empty() ? "(no error)" : c.file + refused);
    }
}

TEST(ExportSheet, WritesTheExtrudedSheetAndGrid_OrTheSheetAsItIsWithoutExtrusion)
{
    QTemporaryDir dir;
    const TBitmap sheet = Sheet(35, 35);
    // Two 16-pixel cells with skip 1 and margin 1 fill 1+16+1+16+1 = 35 pixels, exactly the
    // sheet's width and height.
    const TTilesetGeometry grid{16, 16, 16, 1, 2, 2, 1};
    for (const int extrusion : {0, 2}) {
        SCOPED_TRACE(extrusion);
        const std::string path = dir.filePath(QStringLiteral("out%1.tsx").arg(extrusion)).toStdString();
        ExportSheet(FormatForPath(path), path, sheet, grid, extrusion);
        TTilesetGeometry expectedGrid = grid;
        // ExtrudeSheet builds the expected picture and updates expectedGrid in place. Only the
        // column count is taken from it; skip and margin are checked against fixed amounts.
        const TBitmap expected = extrusion ? ExtrudeSheet(sheet, grid, extrusion, expectedGrid) : sheet;
        const TTilesetPicture read = ReadTilesetPicture(path);
        EXPECT_TRUE(filetest::SamePixelRGB(read.Picture, expected));
        ASSERT_TRUE(read.Grid.has_value());
        // Extrusion widens every gap between cells by twice its size and the margin by once: with
        // 2, the skip goes from 1 to 5 and the margin from 1 to 3.
        EXPECT_EQ(read.Grid->Skip, grid.Skip + 2 * extrusion);
        EXPECT_EQ(read.Grid->Margin, grid.Margin + extrusion);
        EXPECT_EQ(read.Grid->Cols, expectedGrid.Cols);
    }
}

TEST(ExportSheet, AGridWithoutAWholeCellFailsAndWritesNothing)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("out.tsx")).toStdString();
    const std::string message =
        filetest::MessageOf([&] { ExportSheet(FormatForPath(path), path, Sheet(8, 8), {16, 16, 16, 0, 1, 1}, 2); });
    EXPECT_NE(message.find("larger than the picture"), std::string::npos) << message;
    EXPECT_TRUE(filetest::FilesIn(dir.path().toStdString()).empty());
}

} // namespace
