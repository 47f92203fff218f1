#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uExportSheet.h"
#include "tileset/uSheetTools.h"

namespace {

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
    for (const TFileFormat& format : ExportFormats())
        extensions.emplace_back(format.Extensions().front());
    EXPECT_EQ(extensions, (std::vector<std::string>{".tsx", ".tsj", ".png", ".sets", ".bmp"}));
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
    for (const auto& c : cases)
        EXPECT_EQ(WithFormatExtension(c.name, tsx), c.exported) << c.name;
}

TEST(ExportSheet, WritesTheExtrudedSheetAndGrid_OrTheSheetAsItIsWithoutExtrusion)
{
    QTemporaryDir dir;
    const TBitmap sheet = Sheet(35, 35);
    const TTilesetGeometry grid{16, 16, 16, 1, 2, 2, 1};
    for (const int extrusion : {0, 2}) {
        SCOPED_TRACE(extrusion);
        const std::string path = dir.filePath(QStringLiteral("out%1.tsx").arg(extrusion)).toStdString();
        ExportSheet(FormatForPath(path), path, sheet, grid, extrusion);
        TTilesetGeometry expectedGrid = grid;
        const TBitmap expected = extrusion ? ExtrudeSheet(sheet, grid, extrusion, expectedGrid) : sheet;
        const TTilesetPicture read = ReadTilesetPicture(path);
        EXPECT_TRUE(filetest::SamePixelRGB(read.Picture, expected));
        ASSERT_TRUE(read.Grid.has_value());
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
