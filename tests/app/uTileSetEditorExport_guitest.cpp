// File > Export for Game Engine...: the tileset written for a game engine,
// every cell extruded, while the document stays as it was.
#include <QAction>
#include <QComboBox>
#include <QFile>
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

// Each test drives the export dialog through dialogs.OnExec and reads back the files it writes.
class Export : public MainWindowTest {
protected:
    // A saved tileset, opened: it has a file name and nothing unsaved.
    QString OpenSavedSheet()
    {
        const QString path = TempPath(QStringLiteral("level.sets"));
        // 35 = margin 1 + cell 16 + skip 1 + cell 16 + margin 1, so the 35 x 35 picture holds
        // exactly the 2 x 2 cells of SheetGrid.
        WriteTilesetPicture(path.toStdString(), Gradient(35, 35), SheetGrid);
        dialogs.FileAnswers << path;
        Control<QAction>("Open1")->trigger();
        return path;
    }

    // Runs the command; the dialog is filled in with the format's extension,
    // the extrusion and the file name, then OK (or Cancel).
    void RunExport(const QString& format, int extrusion, const QString& fileName, bool ok = true)
    {
        // The lambda copies the arguments and runs only while the action below is triggered. The
        // format is chosen by its item data, which is the extension string.
        dialogs.OnExec = [=](QDialog& dialog) {
            auto* formats = Child<QComboBox>(dialog, "cboFormat");
            formats->setCurrentIndex(formats->findData(format));
            Child<TSpinEdit>(dialog, "seExtrusion")->SetValue(extrusion);
            Child<QLineEdit>(dialog, "edtFileName")->setText(fileName);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        };
        Control<QAction>("ExportforGameEngine1")->trigger();
        // Cleared so that any later dialog is not answered with this run's values.
        dialogs.OnExec = nullptr;
    }
};

TEST_F(Export, WritesTheExtrudedSheetAndItsGrid_AndLeavesTheDocumentAsItWas)
{
    const QString source = OpenSavedSheet();
    const TBitmap picture = Doc().TilesetImage();
    // Records the undo index and which slots hold snapshots, so the test can show that export adds
    // and drops nothing in the history.
    const auto history = [this] {
        std::vector<bool> held;
        for (int i = 0; i < TUndoHistory::SlotCount; ++i)
            held.push_back(Doc().UndoHistory().SlotHolds(i));
        return std::pair(Doc().UndoHistory().UndoIndex(), held);
    };
    // The cell is taken before the state is recorded, so the comparison covers the document with a
    // cell in hand.
    ClickTileset(20, 20);
    const auto historyBefore = history();
    const QString title = window->windowTitle();

    // The name is given without an extension; the files checked below are export.tsx and
    // export.png beside it.
    RunExport(QStringLiteral(".tsx"), 2, TempPath(QStringLiteral("export")));
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();

    TTilesetGeometry extrudedGrid;
    // The expected picture is built straight from the sheet tools, with no dialog involved.
    const TBitmap extruded = ExtrudeSheet(picture, SheetGrid, 2, extrudedGrid);
    const TTilesetPicture written = ReadTilesetPicture(TempPath(QStringLiteral("export.tsx")).toStdString());
    EXPECT_TRUE(filetest::SamePixelRGB(written.Picture, extruded));
    ASSERT_TRUE(written.Grid.has_value());
    // An extrusion of 2 on each side of every cell adds 2 + 2 between cells and 2 at the edge:
    // skip 1 becomes 5 and margin 1 becomes 3, while cell size and column count stay.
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
    // The exported file is not added to the recent files.
    EXPECT_FALSE(window->RecentFiles().Items().contains(TempPath(QStringLiteral("export.tsx"))));
}

TEST_F(Export, CancelWritesNothing_AndAReplaceRefusedKeepsTheOldFiles)
{
    OpenSavedSheet();
    // With Cancel nothing is written, and no replace question is asked.
    RunExport(QStringLiteral(".png"), 1, TempPath(QStringLiteral("out.png")), false);
    EXPECT_FALSE(QFileInfo::exists(TempPath(QStringLiteral("out.png"))));
    EXPECT_EQ(dialogs.Confirms.size(), 0);

    const std::string old = TempPath(QStringLiteral("out.png")).toStdString();
    WriteTilesetPicture(old, Gradient(4, 4), {});
    const filetest::Bytes before = filetest::ReadAll(old);
    // The queued false answers the replace question with no.
    dialogs.ConfirmAnswers << false;
    RunExport(QStringLiteral(".png"), 1, TempPath(QStringLiteral("out.png")));
    ASSERT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_TRUE(dialogs.Confirms[0].contains(QStringLiteral("out.png already exists")))
        << dialogs.Confirms[0].toStdString();
    EXPECT_EQ(filetest::ReadAll(old), before);

    dialogs.ConfirmAnswers << true;
    RunExport(QStringLiteral(".png"), 1, TempPath(QStringLiteral("out.png")));
    // An extrusion of 1 adds 2 pixels per cell across 2 columns: 35 + 4 = 39.
    EXPECT_EQ(ReadTilesetPicture(old).Picture.Width(), 35 + 2 * 2) << "replaced when the user says so";
}

TEST_F(Export, AFailureIsShownAndWritesNoFile)
{
    // An 8 x 8 picture under the default grid makes the export fail; the empty directory shows
    // that not even a partial file was left behind.
    UsePicture(Gradient(8, 8));
    RunExport(QStringLiteral(".tsj"), 2, TempPath(QStringLiteral("out.tsj")));
    ASSERT_EQ(dialogs.Stops.size(), 1);
    EXPECT_TRUE(dialogs.Stops[0].contains(QStringLiteral("larger than the picture"))) << dialogs.Stops[0].toStdString();
    EXPECT_TRUE(filetest::FilesIn(dir.path().toStdString()).empty());
}

// The open sheet's own file is never written over: not by the offered
// name, and, by any name that leads to it, only with a refusal that names
// it; the document and the file stay as they were.
TEST_F(Export, TheSheetsOwnFileIsRefused_ByAnyName)
{
    const QString source = TempPath(QStringLiteral("level.png"));
    WriteTilesetPicture(source.toStdString(), Gradient(35, 35), {});
    dialogs.FileAnswers << source;
    Control<QAction>("Open1")->trigger();
    // The grid is set by hand on the opened .png. The modified flag is captured so each refusal
    // can be shown to leave it untouched.
    Doc().SetGeometry(SheetGrid);
    const bool modified = Doc().TilesetModified();
    // A symbolic link is a second name that leads to the source file.
    ASSERT_TRUE(QFile::link(source, TempPath(QStringLiteral("link.png"))));
    const filetest::Bytes before = filetest::ReadAll(source.toStdString());

    const struct {
        const char* format;
        QString fileName;
        // The file the refusal names.
        QString refused;
    } cases[] = {
        // A Tiled tileset writes its picture beside it, under its name.
        {".tsx", TempPath(QStringLiteral("level.tsx")), TempPath(QStringLiteral("level.png"))},
        {".tsj", TempPath(QStringLiteral("level")), TempPath(QStringLiteral("level.png"))},
        {".png", TempPath(QStringLiteral("level.png")), TempPath(QStringLiteral("level.png"))},
        {".png", TempPath(QStringLiteral("./level.png")), TempPath(QStringLiteral("./level.png"))},
        {".png", TempPath(QStringLiteral("link.png")), TempPath(QStringLiteral("link.png"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        // Cleared for each case so that the count of one belongs to that case.
        dialogs.Stops.clear();
        // The .tsj case gives a bare name, yet the refusal still names level.png, the picture
        // written beside it.
        RunExport(QString::fromLatin1(c.format), 2, c.fileName);
        ASSERT_EQ(dialogs.Stops.size(), 1);
        EXPECT_EQ(dialogs.Stops[0], c.refused + QStringLiteral(" is the sheet you are exporting from; choose "
                                                               "another name"));
        EXPECT_TRUE(dialogs.Confirms.isEmpty()) << "refused before any question";
        EXPECT_EQ(filetest::ReadAll(source.toStdString()), before);
        EXPECT_EQ(Doc().TilesetModified(), modified);
    }

    // The name offered is not the sheet's, and is written at once.
    dialogs.Stops.clear();
    // The file name is left as offered; it is the tileset's name marked -atlas, so it does not
    // clash with level.png.
    dialogs.OnExec = [](QDialog& dialog) {
        Child<QComboBox>(dialog, "cboFormat")->setCurrentIndex(Child<QComboBox>(dialog, "cboFormat")->findData(
            QStringLiteral(".tsx")));
        Child<TSpinEdit>(dialog, "seExtrusion")->SetValue(1);
        return int(QDialog::Accepted);
    };
    Control<QAction>("ExportforGameEngine1")->trigger();
    dialogs.OnExec = nullptr;
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.Confirms.isEmpty());
    // An extrusion of 1 gives 35 + 2 * 1 * 2 = 39 pixels.
    EXPECT_EQ(ReadTilesetPicture(TempPath(QStringLiteral("level-atlas.tsx")).toStdString()).Picture.Width(),
              35 + 2 * 1 * 2);
    EXPECT_TRUE(QFileInfo::exists(TempPath(QStringLiteral("level-atlas.png"))));
    EXPECT_EQ(filetest::ReadAll(source.toStdString()), before);
}

// Cells that overlap (a negative skip) cannot be extruded: refused naming
// the skip, and nothing is written; without extrusion they export as they are.
TEST_F(Export, OverlappingCellsAreNotExtruded)
{
    const QString path = TempPath(QStringLiteral("overlap.sets"));
    // Skip -2 makes neighbouring 16-pixel cells share 2 columns and 2 rows.
    WriteTilesetPicture(path.toStdString(), Gradient(35, 35), {16, 16, 16, -2, 2, 2, 0});
    dialogs.FileAnswers << path;
    Control<QAction>("Open1")->trigger();
    RunExport(QStringLiteral(".png"), 1, TempPath(QStringLiteral("out.png")));
    ASSERT_EQ(dialogs.Stops.size(), 1);
    EXPECT_EQ(dialogs.Stops[0],
              QStringLiteral("Cells that overlap cannot be extruded: the skip must be 0 or more; it is -2"));
    EXPECT_FALSE(QFileInfo::exists(TempPath(QStringLiteral("out.png"))));
    // With extrusion 0 the overlapping grid is accepted: no second stop appears, and the written
    // .sets keeps skip -2.
    RunExport(QStringLiteral(".sets"), 0, TempPath(QStringLiteral("out.sets")));
    EXPECT_EQ(dialogs.Stops.size(), 1);
    EXPECT_EQ(ReadTilesetPicture(TempPath(QStringLiteral("out.sets")).toStdString()).Grid->Skip, -2);
}

TEST_F(Export, TheFormatAndExtrusionAreOfferedAgain_AlsoInTheNextRun)
{
    OpenSavedSheet();
    RunExport(QStringLiteral(".tsj"), 3, TempPath(QStringLiteral("out.tsj")));
    // Opens the dialog, records the format, extrusion and bare file name it shows, then cancels.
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
    // The offered name is the tileset's base name marked -atlas, with the chosen format's
    // extension.
    EXPECT_EQ(offered(), QStringLiteral(".tsj 3 level-atlas.tsj")) << "the name is the tileset's, marked";
    window->close();
    // A fresh window still offers the format and extrusion from the last run, but with no file
    // open it offers no name.
    window = MakeWindow();
    EXPECT_EQ(offered(), QStringLiteral(".tsj 3 ")) << "no tileset name in a new run";
}

} // namespace
