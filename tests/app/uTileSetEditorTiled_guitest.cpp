// Saving a Tiled tileset from the window writes two files, the description
// and its picture; Save As asks before either is replaced, and a tileset
// read from a file comes back whole.
#include <QAction>
#include <QFileInfo>

#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/tileset/formats/TiledSamples.h"
#include "tileset/formats/uFileFormats.h"

namespace {

class TiledSave : public MainWindowTest {
protected:
    void SaveAs(const QString& path)
    {
        dialogs.FileAnswers << path;
        Trigger("SaveAs1");
    }
    void Trigger(const char* action) { window->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
};

TEST_F(TiledSave, SaveAs_AsksBeforeReplacingThePictureBesideTheDescription)
{
    UsePicture(Gradient(32, 16));
    // An unrelated picture that happens to have the name the save would give
    // the tileset's picture.
    const QString picture = TempPath(QStringLiteral("level.png"));
    const QString description = TempPath(QStringLiteral("level.tsx"));
    WriteTilesetPicture(picture.toStdString(), Gradient(4, 4), {});
    const filetest::Bytes before = filetest::ReadAll(picture.toStdString());

    dialogs.ConfirmAnswers << false;
    SaveAs(description);
    ASSERT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_TRUE(dialogs.Confirms[0].contains(QStringLiteral("level.png already exists")))
        << dialogs.Confirms[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(description));
    EXPECT_EQ(filetest::ReadAll(picture.toStdString()), before);

    // Replace: both are written, and Save As to the same name asks about
    // each of the two files now there.
    dialogs.ConfirmAnswers << true;
    SaveAs(description);
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(ReadTilesetPicture(description.toStdString()).Picture.Width(), 32);
    dialogs.Confirms.clear();
    dialogs.ConfirmAnswers << true << true;
    SaveAs(description);
    ASSERT_EQ(dialogs.Confirms.size(), 2);
    EXPECT_TRUE(dialogs.Confirms[0].contains(QStringLiteral("level.png already exists")));
    EXPECT_TRUE(dialogs.Confirms[1].contains(QStringLiteral("level.tsx already exists")));
}

// Open, paint a tile, Replace Cell, Save: the description stays as it was
// and the tile lands in the picture it names. A grid that renumbers the
// tiles asks first.
TEST_F(TiledSave, OpenEditSave_KeepsTheDescriptionWhole_AndAsksBeforeTilesAreRenumbered)
{
    tiledsample::WriteDesert(TempPath({}).toStdString());
    const QString description = TempPath(QStringLiteral("desert.tsx"));
    dialogs.FileAnswers << description;
    Trigger("Open1");
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    // Tile (1, 1) lies at (4, 4).
    ClickTileset(4, 4);
    Doc().CellForTesting().Clear(Color32(255, 255, 255));
    Trigger("ReplaceCell1");
    Trigger("Save1");
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.Confirms.isEmpty());
    EXPECT_EQ(filetest::ReadAll(description.toStdString()),
              filetest::Bytes(tiledsample::DesertTsx.begin(), tiledsample::DesertTsx.end()));
    const std::vector<std::string> art = filetest::Art(ReadTilesetPicture(TempPath("desert_sheet.png").toStdString()).Picture);
    EXPECT_EQ(art[4], ".yy.ww.gg.bb.");
    EXPECT_EQ(art[5], ".yy.ww.gg.bb.");
    EXPECT_FALSE(QFileInfo::exists(TempPath(QStringLiteral("desert.png"))));

    // Three columns: the question, and Cancel writes nothing.
    TTilesetGeometry grid = Doc().Geometry();
    grid.Cols = 3;
    Doc().SetGeometry(grid);
    const filetest::Bytes picture = filetest::ReadAll(TempPath("desert_sheet.png").toStdString());
    dialogs.ConfirmAnswers << false;
    Trigger("Save1");
    ASSERT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_EQ(dialogs.Confirms[0].toStdString(), "The tiles of this tileset would get other numbers; their terrain, "
                                                 "properties and animations would no longer match. Save anyway? "
                                                 "[&Save|&Cancel]");
    EXPECT_EQ(filetest::ReadAll(TempPath("desert_sheet.png").toStdString()), picture);
    EXPECT_TRUE(Doc().TilesetModified());
    dialogs.ConfirmAnswers << true;
    Trigger("Save1");
    EXPECT_FALSE(Doc().TilesetModified());
    const filetest::Bytes saved = filetest::ReadAll(description.toStdString());
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(R"(tilecount="9" columns="3")"), std::string::npos);
}

} // namespace
