/*
 * GUI tests that drive the main window's file commands through its named QActions. After each step
 * they check the document, the caption, the recent-files menu, the files written and the dialogs
 * the window builds. The Files fixture writes tileset files into the temporary folder with
 * MakeFile. It queues the path a file dialog is to return in dialogs.FileAnswers and only then
 * triggers the action, so an answer must be queued before the trigger that consumes it. The same
 * dialogs object collects error messages in Stops, confirm questions in Confirms and each file
 * dialog's starting file and filter, and the tests read these after each step. Some tests close or
 * reset the window and build a new one with MakeWindow to check what survives in QSettings or
 * comes from the command line.
 */
#include <QAction>
#include <QDir>
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

#include "app/uCommandLine.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/ui/Controls.h"
#include "tileset/formats/uFileFormats.h"
#include "ui/dialogs/uAbout.h"
#include "ui/dialogs/uNewTilesetDialog.h"
#include "ui/uDialogs.h"
#include "ui/widgets/TColorButton.h"
#include "ui/widgets/TSpinEdit.h"

namespace {

// Fixture adding file helpers to MainWindowTest; every helper finds its widgets by object name, so
// a renamed action or menu makes findChild return null here.
class Files : public MainWindowTest {
protected:
    // Writes a small tileset file of the format its name asks for.
    QString MakeFile(const QString& name, const TBitmap& picture = Gradient(32, 32),
                     const TTilesetGeometry& header = {8, 9, 10, -2, 4, 3})
    {
        // TempPath places the file in the fixture's temporary folder, and the extension of name
        // picks the format WriteTilesetPicture writes.
        const QString path = TempPath(name);
        WriteTilesetPicture(path.toStdString(), picture, header);
        return path;
    }

    void Open(const QString& path)
    {
        // The answer is queued first because triggering Open1 at once asks the file dialog for a
        // path and takes it from this queue.
        dialogs.FileAnswers << path;
        window->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
    }

    void Trigger(const char* action) { window->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }

    // Lists the recent-files submenu as shown, with each separator as "-", so a test can compare
    // the whole layout in one list.
    QStringList RecentEntries() const
    {
        QStringList out;
        for (const QAction* a : window->findChild<QMenu*>(QStringLiteral("RecentFiles1Menu"))->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
};

} // namespace

TEST_F(Files, OpeningATilesetFileSetsTheGridCaptionTitleAndRecentList)
{
    // The default header passed by MakeFile is what the Geometry check below expects back, so the
    // file's grid is read rather than kept from the previous document.
    const QString path = MakeFile(QStringLiteral("level.sets"));
    Open(path);
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(Doc().Geometry(), (TTilesetGeometry{8, 9, 10, -2, 4, 3}));
    // The top byte of Color32 is masked off because PixelRGB returns only the 24 colour bits.
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(31, 5), Color32(31, 5, 100) & 0x00FFFFFFu);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("level.sets - Tessarel"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("level.sets"));
    EXPECT_EQ(Doc().CurrentFileName(), path);
    EXPECT_EQ(window->RecentFiles().Items(), QStringList{path});

    ASSERT_NE(Control<QFileDialog>("dlgOpen"), nullptr);
    EXPECT_EQ(Control<QFileDialog>("dlgOpen")->windowTitle(), QStringLiteral("Load Tileset"));
    EXPECT_EQ(Control<QFileDialog>("dlgOpen")->nameFilters(),
              (QStringList{QStringLiteral("All Known Tileset Formats (*.bmp;*.png) (*.bmp *.png *.sets *.tsj *.tsx)"),
                           QStringLiteral("Tessarel Tileset (*.sets)"), QStringLiteral("Bitmap (*.bmp)"),
                           QStringLiteral("Portable Network Graphic (*.png)"), QStringLiteral("Tiled Tileset (*.tsx)"),
                           QStringLiteral("Tiled JSON Tileset (*.tsj)")}));
    // AnyFile lets the user type a name that does not exist; the open then fails with a message
    // instead of the dialog refusing it.
    EXPECT_EQ(Control<QFileDialog>("dlgOpen")->fileMode(), QFileDialog::AnyFile) << "the typed file need not exist";
}

TEST_F(Files, TiledTilesets_OpenWithTheirGrid_AndSaveTheDescriptionWithItsPicture)
{
    const TBitmap picture = Gradient(32, 24);
    // This geometry has seven fields, unlike MakeFile's six-field default; the check on the next
    // grid read compares all seven.
    const QString path = MakeFile(QStringLiteral("map.tsx"), picture, {8, 8, 8, 0, 4, 3, 0});
    Open(path);
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(Doc().Geometry(), (TTilesetGeometry{8, 8, 8, 0, 4, 3, 0}));
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(31, 5), picture.PixelRGB(31, 5));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("map.tsx - Tessarel"));
    EXPECT_EQ(Doc().CurrentFileName(), path);
    // A freshly opened file counts as unmodified, so the change below is the only thing that sets
    // the flag.
    EXPECT_FALSE(Doc().TilesetModified());

    // The description keeps the grid, so a grid change is a change to save.
    Doc().SetGeometry({16, 8, 16, 0, 2, 3, 0});
    EXPECT_TRUE(Doc().TilesetModified());
    window->findChild<QAction*>(QStringLiteral("Save1"))->trigger();
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_FALSE(Doc().TilesetModified());
    const TTilesetPicture saved = ReadTilesetPicture(path.toStdString());
    EXPECT_EQ(saved.Grid, std::optional(TTilesetGeometry{16, 8, 16, 0, 2, 3, 0}));
    EXPECT_EQ(saved.Picture.PixelRGB(31, 5), picture.PixelRGB(31, 5));

    // Save As a .tsj writes it and its picture beside it.
    dialogs.FileAnswers << TempPath(QStringLiteral("copy.tsj"));
    window->findChild<QAction*>(QStringLiteral("SaveAs1"))->trigger();
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(TempPath(QStringLiteral("copy.png"))));
    EXPECT_EQ(ReadTilesetPicture(TempPath(QStringLiteral("copy.tsj")).toStdString()).Grid, saved.Grid);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("copy.tsj - Tessarel"));
}

// A typed name beginning with a colon is the file of that name in the
// working folder, not a resource: it opens, saves, and is asked about
// before it is replaced.
TEST_F(Files, NamesBeginningWithAColon_AreFilesOfTheWorkingFolder)
{
    const std::string folder = dir.path().toStdString();
    // TWorkingFolder makes the temporary folder the working folder for this test's scope, so the
    // bare ":in.png" resolves inside it.
    const filetest::TWorkingFolder working(folder);
    // The file is written under the real folder path, so the name with its leading colon exists on
    // disk before it is opened by its relative name.
    WriteTilesetPicture(folder + "/:in.png", Gradient(24, 20), {});
    Open(QStringLiteral(":in.png"));
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(Doc().TilesetImage().Width(), 24);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(":in.png - Tessarel"));

    dialogs.FileAnswers << QStringLiteral(":out.sets");
    window->findChild<QAction*>(QStringLiteral("SaveAs1"))->trigger();
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(ReadTilesetPicture(folder + "/:out.sets").Picture.Width(), 24);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(":out.sets - Tessarel"));
    // No confirm is asked the first time because :out.sets did not exist yet.
    EXPECT_TRUE(dialogs.Confirms.isEmpty());

    // The bytes are kept so the refused overwrite below can be shown to leave the file untouched.
    const filetest::Bytes saved = filetest::ReadAll(folder + "/:out.sets");
    // Answering no to the overwrite question must stop the save; the byte comparison at the end
    // proves nothing was written.
    dialogs.ConfirmAnswers << false;
    dialogs.FileAnswers << QStringLiteral(":out.sets");
    window->findChild<QAction*>(QStringLiteral("SaveAs1"))->trigger();
    ASSERT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_TRUE(dialogs.Confirms[0].contains(QStringLiteral(":out.sets already exists")))
        << dialogs.Confirms[0].toStdString();
    EXPECT_EQ(filetest::ReadAll(folder + "/:out.sets"), saved);
}

TEST_F(Files, OpeningBitmapsAndPngsLeavesTheGridAloneWhateverTheCaseOfTheExtension)
{
    const TTilesetGeometry before = Doc().Geometry();
    // Upper-case "BMP" checks that extension matching ignores case; neither picture format carries
    // a grid, so the geometry stays as before.
    for (const char* name : {"a.BMP", "b.png"}) {
        Open(MakeFile(QString::fromLatin1(name), Gradient(24, 20)));
        EXPECT_EQ(Doc().Geometry(), before) << name;
        EXPECT_EQ(Doc().TilesetImage().Width(), 24) << name;
    }
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}

TEST_F(Files, AFailedOpenChangesNothing)
{
    const QString good = MakeFile(QStringLiteral("good.sets"));
    Open(good);
    const TTilesetGeometry geometry = Doc().Geometry();
    // The file is never created, so the open fails with the "Cannot open file" message followed by
    // the full path.
    const QString missing = TempPath(QStringLiteral("missing.sets"));
    Open(missing);
    ASSERT_EQ(dialogs.Stops.size(), 1);
    EXPECT_EQ(dialogs.Stops[0], QStringLiteral("Cannot open file ") + missing);
    // A .bmp holding plain text reaches the bitmap reader and fails there, which gives the second,
    // different message.
    QFile garbage(TempPath(QStringLiteral("garbage.bmp")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a bitmap at all");
    garbage.close();
    Open(garbage.fileName());
    ASSERT_EQ(dialogs.Stops.size(), 2);
    EXPECT_EQ(dialogs.Stops[1], garbage.fileName() + QStringLiteral(": Bitmap image is not valid"));
    // Neither failed open may replace the geometry, caption, current file name or recent list left
    // by good.sets.
    EXPECT_EQ(Doc().Geometry(), geometry);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("good.sets - Tessarel"));
    EXPECT_EQ(Doc().CurrentFileName(), good);
    EXPECT_EQ(window->RecentFiles().Items(), QStringList{good});

    // Save after a failed open still writes to the file that was current.
    window->findChild<QAction*>(QStringLiteral("Save1"))->trigger();
    // No new Stop means the save went to good.sets without error; the caption and file name were
    // never moved to the failed paths.
    EXPECT_EQ(dialogs.Stops.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(good));
}

TEST_F(Files, SaveAsAddsTheDefaultExtensionAndOtherExtensionsGetTheTilesetFormat)
{
    // Save1 with no current file falls through to the save dialog, which returns "plain" with no
    // extension; defaultSuffix adds ".sets".
    dialogs.FileAnswers << TempPath(QStringLiteral("plain"));
    window->findChild<QAction*>(QStringLiteral("Save1"))->trigger();
    const QString saved = TempPath(QStringLiteral("plain.sets"));
    ASSERT_TRUE(QFileInfo::exists(saved));
    // Pins the exact byte size of the default tileset written in the native format.
    EXPECT_EQ(QFileInfo(saved).size(), 102482) << "the default tileset";
    EXPECT_EQ(Doc().CurrentFileName(), saved);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("plain.sets - Tessarel"));
    ASSERT_NE(Control<QFileDialog>("dlgSave"), nullptr);
    EXPECT_EQ(Control<QFileDialog>("dlgSave")->windowTitle(), QStringLiteral("Save Tile Set To File"));
    EXPECT_EQ(Control<QFileDialog>("dlgSave")->defaultSuffix(), QStringLiteral("sets"));
    EXPECT_EQ(Control<QFileDialog>("dlgSave")->nameFilters(),
              (QStringList{QStringLiteral("Tessarel Tileset (*.sets)"), QStringLiteral("Bitmap (*.bmp)"),
                           QStringLiteral("Portable Network Graphic (*.png)"), QStringLiteral("Tiled Tileset (*.tsx)"),
                           QStringLiteral("Tiled JSON Tileset (*.tsj)")}));

    // A .txt extension matches no known format, so the tileset format is used; reading it back
    // with a grid proves it.
    dialogs.FileAnswers << TempPath(QStringLiteral("notes.txt"));
    window->findChild<QAction*>(QStringLiteral("SaveAs1"))->trigger();
    const TTilesetPicture back = ReadTilesetPicture(TempPath(QStringLiteral("notes.txt")).toStdString());
    ASSERT_TRUE(back.Grid.has_value()) << "saved in the tileset format whatever the extension";
    EXPECT_EQ(back.Grid->Cols, 30);
    EXPECT_EQ(window->RecentFiles().Items().first(), TempPath(QStringLiteral("notes.txt")));
}

// A tileset file keeps the margin: opening one shows it in its edit, a save
// writes what the edit shows, and a changed margin is unsaved work there.
TEST_F(Files, TheMarginOpensFromATilesetFileAndIsSavedWithIt)
{
    const QString path = MakeFile(QStringLiteral("framed.sets"), Gradient(32, 32), {8, 8, 8, 1, 3, 3, 1});
    Open(path);
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(Control<TSpinEdit>("Margin")->Value(), 1);
    EXPECT_EQ(Doc().Geometry(), (TTilesetGeometry{8, 8, 8, 1, 3, 3, 1}));
    EXPECT_FALSE(Doc().TilesetModified());

    Control<TSpinEdit>("Margin")->SetValue(2);
    EXPECT_TRUE(Doc().TilesetModified()) << "the file holds another margin";
    window->findChild<QAction*>(QStringLiteral("Save1"))->trigger();
    EXPECT_FALSE(Doc().TilesetModified());
    EXPECT_EQ(ReadTilesetPicture(path.toStdString()).Grid, (TTilesetGeometry{8, 8, 8, 1, 3, 3, 2}));

    // A picture without a grid leaves the margin as it was.
    Open(MakeFile(QStringLiteral("plain.png")));
    EXPECT_EQ(Control<TSpinEdit>("Margin")->Value(), 2);
    Control<TSpinEdit>("Margin")->SetValue(0);
    Open(path);
    EXPECT_EQ(Control<TSpinEdit>("Margin")->Value(), 2);
}

TEST_F(Files, AFailedSaveKeepsTheOldFileAndTheCaption)
{
    // The "nowhere" subfolder does not exist, so creating the file fails.
    dialogs.FileAnswers << TempPath(QStringLiteral("nowhere/x.sets"));
    window->findChild<QAction*>(QStringLiteral("SaveAs1"))->trigger();
    ASSERT_EQ(dialogs.Stops.size(), 1);
    EXPECT_TRUE(dialogs.Stops[0].startsWith(QStringLiteral("Cannot create file "))) << dialogs.Stops[0].toStdString();
    // A failed write leaves the bare caption and adds nothing to the recent list.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessarel"));
    EXPECT_TRUE(window->RecentFiles().Items().isEmpty());
    // The current file name is taken before the write, so it keeps the failed path even though
    // nothing was written.
    EXPECT_EQ(Doc().CurrentFileName(), TempPath(QStringLiteral("nowhere/x.sets"))) << "Save As set it before writing";
}

TEST_F(Files, RecentListKeepsTwentyIgnoresCaseAndDropsVanishedFiles)
{
    QStringList paths;
    // Twenty-one files, one more than the list holds, so opening them all in order must push out
    // the first one, paths[0].
    for (int i = 1; i <= 21; ++i)
        paths << MakeFile(QStringLiteral("f%1.sets").arg(i));
    for (const QString& p : paths)
        Open(p);
    ASSERT_EQ(window->RecentFiles().Items().size(), 20);
    EXPECT_FALSE(window->RecentFiles().Items().contains(paths[0]));
    EXPECT_EQ(window->RecentFiles().Items().first(), paths[20]);

    // F6.SETS copies paths[5] (f6.sets) under another case; the list treats them as one entry, so
    // it moves to the top and the count stays at twenty.
    const QString upper = TempPath(QStringLiteral("F6.SETS"));
    QFile::copy(paths[5], upper);
    Open(upper);
    EXPECT_EQ(window->RecentFiles().Items().first(), upper);
    EXPECT_EQ(window->RecentFiles().Items().size(), 20) << "held once";
    EXPECT_EQ(window->RecentFiles().Items().filter(QStringLiteral("f6.sets"), Qt::CaseInsensitive).size(), 1);

    // Deleting f11.sets and then choosing its menu entry must drop it from the list silently: no
    // Stop message and no change of caption.
    QFile::remove(paths[10]);
    QAction* entry = nullptr;
    for (QAction* a : window->findChild<QMenu*>(QStringLiteral("RecentFiles1Menu"))->actions())
        if (a->text().endsWith(paths[10]))
            entry = a;
    ASSERT_NE(entry, nullptr);
    const QString caption = window->windowTitle();
    entry->trigger();
    EXPECT_FALSE(window->RecentFiles().Items().contains(paths[10]));
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}

TEST_F(Files, RecentSubmenuPutsASeparatorAfterEveryFiveEntries)
{
    QStringList paths;
    for (int i = 1; i <= 7; ++i)
        Open(paths.emplace_back(MakeFile(QStringLiteral("m%1.sets").arg(i))));
    const QStringList entries = RecentEntries();
    // With seven files: "&Clear", two separators, entries &1 to &5 at indices 3 to 7, a separator
    // at 8 after the fifth, then &6 and &7 at 9 and 10, eleven in all.
    ASSERT_EQ(entries.size(), 11);
    EXPECT_EQ(entries.mid(0, 3), (QStringList{QStringLiteral("&Clear"), QStringLiteral("-"), QStringLiteral("-")}));
    EXPECT_EQ(entries[3], QStringLiteral("&1 ") + paths[6]);
    EXPECT_EQ(entries[8], QStringLiteral("-"));
    EXPECT_EQ(entries[10], QStringLiteral("&7 ") + paths[0]);

    // Choosing an entry opens it and makes it the current file.
    Doc().SetCurrentFileName({});
    // Index 5 is the entry &3, the third newest, which is paths[4] of the seven opened.
    window->findChild<QMenu*>(QStringLiteral("RecentFiles1Menu"))->actions()[5]->trigger();
    EXPECT_EQ(Doc().CurrentFileName(), paths[4]);

    // After Clear and a restart only the Clear item and the first separator remain, so the cleared
    // list was also stored.
    window->findChild<QAction*>(QStringLiteral("Clear1"))->trigger();
    window->close();
    window = MakeWindow();
    EXPECT_EQ(RecentEntries(), (QStringList{QStringLiteral("&Clear"), QStringLiteral("-")}));
}

TEST_F(Files, RecentListAndPlacementSurviveARestart)
{
    const QString path = MakeFile(QStringLiteral("keep.sets"));
    Open(path);
    // The position and the recent list are written when the window closes; MakeWindow then reads
    // them back from QSettings.
    window->move(300, 310);
    window->close();
    window = MakeWindow();
    EXPECT_EQ(window->RecentFiles().Items(), QStringList{path});
    EXPECT_EQ(window->pos(), QPoint(300, 310));
    // Reads the stored entry straight from QSettings to pin the key under which the first recent
    // item is kept.
    EXPECT_EQ(QSettings().value(QStringLiteral("Settings/TfrmTileSetEditor.sysMRU/Item_0")).toString(), path);
}

TEST_F(Files, CommandLineFileIsShownButSaveAsksForAName)
{
    const QString path = MakeFile(QStringLiteral("start.sets"));
    window.reset();
    // A bare path on the command line is loaded and shown, but it does not become the current file
    // and is not added to the recent list.
    window = MakeWindow({path});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("start.sets - Tessarel"));
    EXPECT_EQ(Doc().Geometry().CellWidth, 8);
    EXPECT_TRUE(Doc().CurrentFileName().isEmpty());
    EXPECT_TRUE(window->RecentFiles().Items().isEmpty()) << "the stored list replaced it at first display";
    window->findChild<QAction*>(QStringLiteral("Save1"))->trigger();
    EXPECT_EQ(dialogs.FileDialogTitles, QStringList{QStringLiteral("Save Tile Set To File")});
    // The save dialog starts on the path the picture was loaded from, even though it is not the
    // current file.
    EXPECT_EQ(Control<QFileDialog>("dlgSave")->selectedFiles().value(0), path) << "offered where it came from";
    EXPECT_TRUE(dialogs.Stops.isEmpty());

    window.reset();
    // A missing start file gives one Stop, yet the window still shows with the bare caption.
    window = MakeWindow({TempPath(QStringLiteral("absent.sets"))});
    EXPECT_EQ(dialogs.Stops.size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessarel"));
}

// Save As, the colour reduction's export and Save Palette start on the
// file the work belongs to: its folder, its name and its format's filter, not
// on the folder and format used last.
TEST_F(Files, SaveDialogsStartOnTheFilesFolderNameAndFormat)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("b")));
    // Each case pairs a file with the filter its extension should select; the upper-case ".BMP"
    // must still pick the bitmap filter.
    const struct {
        QString file;
        const char* filter;
    } cases[] = {
        {MakeFile(QStringLiteral("a/castle.png")), "Portable Network Graphic (*.png)"},
        {MakeFile(QStringLiteral("b/level.BMP")), "Bitmap (*.bmp)"},
        {MakeFile(QStringLiteral("a/tiles.sets")), "Tessarel Tileset (*.sets)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        Open(c.file);
        ASSERT_EQ(Doc().CurrentFileName(), c.file);
        // Starting points are cleared before each trigger so the indices 0 and 1 below belong to
        // Save As and Save Palette of this case.
        dialogs.FileDialogStarts.clear();
        Trigger("SaveAs1");
        ASSERT_EQ(dialogs.FileDialogStarts.size(), 1);
        EXPECT_EQ(dialogs.FileDialogStarts[0].File, c.file);
        EXPECT_EQ(dialogs.FileDialogStarts[0].Filter, QString::fromLatin1(c.filter));
        Trigger("SavePalette1");
        ASSERT_EQ(dialogs.FileDialogStarts.size(), 2);
        const QFileInfo file(c.file);
        // The palette dialog starts beside the file with the same base name and a ".gpl"
        // extension, e.g. a/castle.png gives a/castle.gpl.
        EXPECT_EQ(dialogs.FileDialogStarts[1].File, file.dir().filePath(file.completeBaseName() + QStringLiteral(".gpl")));
        EXPECT_EQ(dialogs.FileDialogStarts[1].Filter, QStringLiteral("GIMP Palette (*.gpl)"));
    }
    // A new tileset has no file: the dialog offers the tileset format.
    Doc().NewTileset(8, 0, 2, 2, 0);
    dialogs.FileDialogStarts.clear();
    Trigger("SaveAs1");
    ASSERT_EQ(dialogs.FileDialogStarts.size(), 1);
    EXPECT_EQ(dialogs.FileDialogStarts[0].Filter, QStringLiteral("Tessarel Tileset (*.sets)"));
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

// The desktop entry passes a file with --open: it becomes the current file,
// which Save writes without asking. --help says so.
TEST_F(Files, CommandLineOpenOptionMakesTheFileCurrent)
{
    const QString path = MakeFile(QStringLiteral("desk.sets"));
    // The original bytes are kept so the save below is shown to have rewritten the file.
    const std::vector<std::uint8_t> before = filetest::ReadAll(path.toStdString());
    window.reset();
    window = MakeWindow({QStringLiteral("--open"), path});
    EXPECT_EQ(Doc().CurrentFileName(), path);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("desk.sets - Tessarel"));
    EXPECT_FALSE(Doc().TilesetModified());
    // Changing seTW both marks the document modified and gives the save a value to check: the
    // saved cell width becomes 5.
    Control<TSpinEdit>("seTW")->SetValue(5);
    window->findChild<QAction*>(QStringLiteral("Save1"))->trigger();
    // With --open the file is current, so Save1 writes straight to it and no file dialog is built.
    EXPECT_TRUE(dialogs.FileDialogTitles.isEmpty()) << "no name asked for";
    EXPECT_NE(filetest::ReadAll(path.toStdString()), before);
    EXPECT_EQ(ReadTilesetPicture(path.toStdString()).Grid->CellWidth, 5);
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();

    // Started from the menu, the entry's %f gives nothing: --open alone is
    // accepted and opens nothing.
    window.reset();
    // --open with no path is accepted and opens nothing, with no error message.
    window = MakeWindow({QStringLiteral("--open")});
    EXPECT_TRUE(Doc().CurrentFileName().isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessarel"));
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();

    QCommandLineParser parser;
    DescribeCommandLine(parser);
    EXPECT_TRUE(parser.helpText().contains(QStringLiteral("--open"))) << parser.helpText().toStdString();
    // parse returns true here even though --open has no value after it, so the option takes no
    // argument.
    EXPECT_TRUE(parser.parse({QStringLiteral("tessarel"), QStringLiteral("--open")})) << "as the program checks it";
    const struct {
        QStringList arguments;
        TStartFile start;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("a.png")}, {QStringLiteral("a.png"), false}},
        {{QStringLiteral("--open"), QStringLiteral("a.png")}, {QStringLiteral("a.png"), true}},
        {{QStringLiteral("a.png"), QStringLiteral("--open")}, {QStringLiteral("a.png"), true}},
        {{QStringLiteral("--open")}, {QString(), true}},
        {{QStringLiteral("--"), QStringLiteral("--open")}, {QStringLiteral("--open"), false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const TStartFile start = StartFileOf(c.arguments);
        EXPECT_EQ(start.Path, c.start.Path);
        EXPECT_EQ(start.Current, c.start.Current);
    }
}

TEST_F(Files, ImportsStretchIntoTheCellOrDrawAtTheirOwnSize)
{
    // A 64x64 gradient picture; the clicked cell below spans 16 to 31 in both directions.
    UsePicture(Gradient(64, 64));
    ClickTileset(20, 20); // CellRect (16, 16, 32, 32)
    TBitmap red(4, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            red.SetPixelRGB(x, y, 0x00FF0000u);
    // The name ends in .bmp, so the picture is written as a bitmap; importing it with AddfromFile1
    // stretches it over the whole cell.
    const QString small = MakeFile(QStringLiteral("red.png.bmp"), red);
    dialogs.FileAnswers << small;
    window->findChild<QAction*>(QStringLiteral("AddfromFile1"))->trigger();
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(16, 16), 0x00FF0000u);
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(31, 31), 0x00FF0000u) << "stretched over the whole cell";
    // Pixel (32,32) lies outside the 16..31 cell, so it keeps the gradient.
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(32, 32), Color32(32, 32, 100) & 0x00FFFFFFu);

    TBitmap big(24, 24, 24);
    const QString large = MakeFile(QStringLiteral("big.bmp"), big);
    dialogs.FileAnswers << large;
    // Add1 draws at the picture's own size from the cell corner, so the 24x24 black bitmap covers
    // 16 to 39 and spills into the neighbouring cells; pixel 40 is untouched.
    window->findChild<QAction*>(QStringLiteral("Add1"))->trigger();
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(39, 39), 0u) << "neighbouring cells overwritten";
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(40, 40), Color32(40, 40, 100) & 0x00FFFFFFu);

    // A PNG file is read as one.
    ClickTileset(40, 40); // CellRect (32, 32, 48, 48)
    dialogs.FileAnswers << MakeFile(QStringLiteral("real.png"), red);
    window->findChild<QAction*>(QStringLiteral("Add1"))->trigger();
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(35, 35), 0x00FF0000u);
    // The 4x4 red PNG drawn at (32,32) covers 32 to 35; pixel 36 is still black from the 24x24
    // picture, which reached 39.
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(36, 36), 0u) << "at its own size, the black of the big one beside it";

    // Anything that is neither is refused as the bitmap reader refuses it.
    const QString notes = TempPath(QStringLiteral("notes.png"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    dialogs.FileAnswers << notes;
    window->findChild<QAction*>(QStringLiteral("Add1"))->trigger();
    // Text in a .png file is refused with the same message the bitmap reader gives.
    EXPECT_EQ(dialogs.Stops, QStringList{notes + QStringLiteral(": Bitmap image is not valid")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessarel"));
}

TEST_F(Files, NewTilesetLabelAndResult)
{
    QString label;
    dialogs.OnExec = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmNewTileSet&>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Tileset"));
        EXPECT_EQ(Child<TColorButton>(dialog, "dfsColorButton1")->Color(), QColor(255, 0, 255));
        // Cell 32, 8 columns, 4 rows and skip 1 give 8x(32+1)=264 by 4x(32+1)=132, the size the
        // label and the new picture must show.
        Child<TSpinEdit>(dialog, "seCell")->SetValue(32);
        Child<TSpinEdit>(dialog, "seCols")->SetValue(8);
        Child<TSpinEdit>(dialog, "seRows")->SetValue(4);
        Child<TSpinEdit>(dialog, "Skip")->SetValue(1);
        label = Child<QLabel>(dialog, "lblSize")->text();
        return int(QDialog::Accepted);
    };
    Doc().SetCurrentFileName(QStringLiteral("/old.sets"));
    window->findChild<QAction*>(QStringLiteral("New1"))->trigger();
    EXPECT_EQ(label, QStringLiteral("Image Size\n\rWidth :264\n\rHeight :132"));
    EXPECT_EQ(Doc().TilesetImage().Width(), 264);
    EXPECT_EQ(Doc().TilesetImage().Height(), 132);
    // The bottom-right pixel is filled with the dialog's default magenta colour, 0x00FF00FF in
    // 24-bit RGB.
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(263, 131), 0x00FF00FFu);
    EXPECT_EQ(Doc().Geometry(), (TTilesetGeometry{16, 16, 32, 1, 30, 16}));
    // A new tileset drops the old file name set just before, so the caption returns to the bare
    // program name.
    EXPECT_TRUE(Doc().CurrentFileName().isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessarel"));
}

TEST_F(Files, NewTilesetCancelChangesNothingButRestartsTheHistory)
{
    UsePicture(Gradient(64, 64));
    ClickTileset(5, 5);
    // One snapshot makes the undo index 1, so its reset to 0 after a cancelled New is visible.
    Doc().RecordSnapshot();
    ASSERT_EQ(Doc().UndoHistory().UndoIndex(), 1);
    // No OnExec handler is set, so the dialog returns without Accepted; the picture stays but the
    // undo history restarts.
    window->findChild<QAction*>(QStringLiteral("New1"))->trigger();
    EXPECT_EQ(dialogs.Execs, 1);
    EXPECT_EQ(Doc().TilesetImage().Width(), 64);
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), 0);

    dialogs.OnExec = [](QDialog& d) {
        // A negative column count is accepted by the dialog but refused when the tileset is made,
        // giving one Stop and leaving the 64-pixel picture.
        Child<TSpinEdit>(dynamic_cast<TfrmNewTileSet&>(d), "seCols")->SetValue(-5);
        return int(QDialog::Accepted);
    };
    Doc().SetCurrentFileName(QStringLiteral("/kept.sets"));
    window->findChild<QAction*>(QStringLiteral("New1"))->trigger();
    EXPECT_EQ(dialogs.Stops.size(), 1) << "a size that cannot be held is refused";
    EXPECT_EQ(Doc().TilesetImage().Width(), 64);
}

TEST_F(Files, HelpAboutAndMakerPage)
{
    // Compiled help beside the program comes first.
    {
        // The empty file only has to exist beside the program for the help action to prefer it; it
        // is removed right after the trigger.
        QFile chm(SiblingFile(QStringLiteral(".chm")));
        ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    }
    window->findChild<QAction*>(QStringLiteral("Contents1"))->trigger();
    QFile::remove(SiblingFile(QStringLiteral(".chm")));
    ASSERT_EQ(dialogs.Opened.size(), 1);
    EXPECT_EQ(dialogs.Opened[0], QUrl::fromLocalFile(SiblingFile(QStringLiteral(".chm"))));
    EXPECT_TRUE(dialogs.Opened[0].toLocalFile().endsWith(QStringLiteral("/tessarel.chm")));
    window->findChild<QAction*>(QStringLiteral("Quillmoor1"))->trigger();
    ASSERT_EQ(dialogs.Opened.size(), 2);
    // The maker-page action opens an https address.
    EXPECT_EQ(dialogs.Opened[1].scheme(), QStringLiteral("https"));

    QString version, caption;
    dialogs.OnExec = [&](QDialog& d) {
        caption = d.windowTitle();
        version = Child<QLabel>(dynamic_cast<TfrmAbout&>(d), "lblVersion")->text();
        return int(QDialog::Accepted);
    };
    window->findChild<QAction*>(QStringLiteral("About1"))->trigger();
    EXPECT_EQ(caption, QStringLiteral("About - Tessarel"));
    // The About label joins the four version macros with dots.
    EXPECT_EQ(version, QStringLiteral("%1.%2.%3.%4")
                           .arg(TESSAREL_VERSION_MAJOR)
                           .arg(TESSAREL_VERSION_MINOR)
                           .arg(TESSAREL_VERSION_PATCH)
                           .arg(TESSAREL_VERSION_TWEAK));
}
