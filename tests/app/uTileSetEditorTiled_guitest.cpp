// Saving a Tiled tileset from the window writes two files, the description
// and its picture beside it; Save As asks before either is replaced.
#include <QAction>
#include <QFileInfo>

#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"

namespace {

class TiledSave : public MainWindowTest {
protected:
    void SaveAs(const QString& path)
    {
        dialogs.FileAnswers << path;
        window->findChild<QAction*>(QStringLiteral("SaveAs1"))->trigger();
    }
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

} // namespace
