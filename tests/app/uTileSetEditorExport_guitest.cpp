// File > Export for Game Engine...: the tileset written for a game engine,
// every cell extruded, while the document stays as it was.
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/ui/Controls.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uSheetTools.h"
#include "ui/dialogs/uExportGameEngine.h"
#include "ui/widgets/TSpinEdit.h"

namespace {

// 2 x 2 cells of 16 x 16, skip 1, margin 1.
const TTilesetGeometry SheetGrid{16, 16, 16, 1, 2, 2, 1};

class Export : public MainWindowTest {
protected:
    // A saved tileset, opened: it has a file name and nothing unsaved.
    QString OpenSavedSheet()
    {
        const QString path = TempPath(QStringLiteral("level.sets"));
        WriteTilesetPicture(path.toStdString(), Gradient(35, 35), SheetGrid);
        dialogs.FileAnswers << path;
        Control<QAction>("Open1")->trigger();
        return path;
    }

    // Runs the command; the dialog is filled in with the format's extension,
    // the extrusion and the file name, then OK (or Cancel).
    void RunExport(const QString& format, int extrusion, const QString& fileName, bool ok = true)
    {
        dialogs.OnExec = [=](QDialog& dialog) {
            auto* formats = Child<QComboBox>(dialog, "cboFormat");
            formats->setCurrentIndex(formats->findData(format));
            Child<TSpinEdit>(dialog, "seExtrusion")->SetValue(extrusion);
            Child<QLineEdit>(dialog, "edtFileName")->setText(fileName);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        };
        Control<QAction>("ExportforGameEngine1")->trigger();
        dialogs.OnExec = nullptr;
    }
};

TEST_F(Export, WritesTheExtrudedSheetAndItsGrid_AndLeavesTheDocumentAsItWas)
{
    const QString source = OpenSavedSheet();
    const TBitmap picture = Doc().TilesetImage();
    const auto history = [this] {
        std::vector<bool> held;
        for (int i = 0; i < TUndoHistory::SlotCount; ++i)
            held.push_back(Doc().UndoHistory().SlotHolds(i));
        return std::pair(Doc().UndoHistory().UndoIndex(), held);
    };
    ClickTileset(20, 20);
    const auto historyBefore = history();
    const QString title = window->windowTitle();

    RunExport(QStringLiteral(".tsx"), 2, TempPath(QStringLiteral("export")));
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();

    TTilesetGeometry extrudedGrid;
    const TBitmap extruded = ExtrudeSheet(picture, SheetGrid, 2, extrudedGrid);
    const TTilesetPicture written = ReadTilesetPicture(TempPath(QStringLiteral("export.tsx")).toStdString());
    EXPECT_TRUE(filetest::SamePixelRGB(written.Picture, extruded));
    ASSERT_TRUE(written.Grid.has_value());
    EXPECT_EQ(written.Grid->Skip, SheetGrid.Skip + 4);
    EXPECT_EQ(written.Grid->Margin, SheetGrid.Margin + 2);
    EXPECT_EQ(written.Grid->CellWidth, 16);
    EXPECT_EQ(written.Grid->Cols, 2);
    const TTilesetPicture beside = ReadTilesetPicture(TempPath(QStringLiteral("export.png")).toStdString());
    EXPECT_TRUE(filetest::SamePixelRGB(beside.Picture, extruded)) << "the picture beside the description";

    EXPECT_EQ(Doc().CurrentFileName(), source);
    EXPECT_EQ(Doc().Geometry(), SheetGrid);
    EXPECT_TRUE(filetest::SameBytes(Doc().TilesetImage(), picture));
    EXPECT_FALSE(Doc().TilesetModified());
    EXPECT_EQ(history(), historyBefore);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_FALSE(window->RecentFiles().Items().contains(TempPath(QStringLiteral("export.tsx"))));
}

TEST_F(Export, CancelWritesNothing_AndAReplaceRefusedKeepsTheOldFiles)
{
    OpenSavedSheet();
    RunExport(QStringLiteral(".png"), 1, TempPath(QStringLiteral("out.png")), false);
    EXPECT_FALSE(QFileInfo::exists(TempPath(QStringLiteral("out.png"))));
    EXPECT_EQ(dialogs.Confirms.size(), 0);

    const std::string old = TempPath(QStringLiteral("out.png")).toStdString();
    WriteTilesetPicture(old, Gradient(4, 4), {});
    const filetest::Bytes before = filetest::ReadAll(old);
    dialogs.ConfirmAnswers << false;
    RunExport(QStringLiteral(".png"), 1, TempPath(QStringLiteral("out.png")));
    ASSERT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_TRUE(dialogs.Confirms[0].contains(QStringLiteral("out.png already exists")))
        << dialogs.Confirms[0].toStdString();
    EXPECT_EQ(filetest::ReadAll(old), before);

    dialogs.ConfirmAnswers << true;
    RunExport(QStringLiteral(".png"), 1, TempPath(QStringLiteral("out.png")));
    EXPECT_EQ(ReadTilesetPicture(old).Picture.Width(), 35 + 2 * 2) << "replaced when the user says so";
}

TEST_F(Export, AFailureIsShownAndWritesNoFile)
{
    UsePicture(Gradient(8, 8));
    RunExport(QStringLiteral(".tsj"), 2, TempPath(QStringLiteral("out.tsj")));
    ASSERT_EQ(dialogs.Stops.size(), 1);
    EXPECT_TRUE(dialogs.Stops[0].contains(QStringLiteral("larger than the picture"))) << dialogs.Stops[0].toStdString();
    EXPECT_TRUE(filetest::FilesIn(dir.path().toStdString()).empty());
}

TEST_F(Export, TheFormatAndExtrusionAreOfferedAgain_AlsoInTheNextRun)
{
    OpenSavedSheet();
    RunExport(QStringLiteral(".tsj"), 3, TempPath(QStringLiteral("out.tsj")));
    const auto offered = [this] {
        QString shown;
        dialogs.OnExec = [&](QDialog& dialog) {
            shown = Child<QComboBox>(dialog, "cboFormat")->currentData().toString() + QLatin1Char(' ') +
                    QString::number(Child<TSpinEdit>(dialog, "seExtrusion")->Value()) + QLatin1Char(' ') +
                    QFileInfo(Child<QLineEdit>(dialog, "edtFileName")->text()).fileName();
            return int(QDialog::Rejected);
        };
        Control<QAction>("ExportforGameEngine1")->trigger();
        dialogs.OnExec = nullptr;
        return shown;
    };
    EXPECT_EQ(offered(), QStringLiteral(".tsj 3 level.tsj")) << "the name is the tileset's";
    window->close();
    window = MakeWindow();
    EXPECT_EQ(offered(), QStringLiteral(".tsj 3 ")) << "no tileset name in a new run";
}

} // namespace
