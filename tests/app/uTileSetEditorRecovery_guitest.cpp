/*
 * Tests the recovery copies. While work is unsaved, the main window keeps a copy in a recovery
 * folder, and a new window that finds a copy left by another process asks whether to restore it.
 * The fixture points that folder into the test's directory before the base SetUp makes the window,
 * and sets the previous folder back once the window is gone. Tests reset the window before leaving
 * a copy, so the next MakeWindow finds it when it starts.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "editor/uRecovery.h"
#include "platform/ViewMapping.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"
#include "ui/widgets/TImgView32.h"

namespace {

// The recovery copies a program that died left in the test's own folder.
class Recovery : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The folder must be set before MainWindowTest::SetUp, which creates the window that looks
        // for copies.
        folder = dir.filePath(QStringLiteral("recovery"));
        SetRecoveryFolder(folder);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The window goes first, while the folder still points here, so whatever it does with its
        // copy on closing happens in the test's folder.
        window.reset();
        SetRecoveryFolder(previous);
    }

    // A copy as a program with the process number 999999 left it.
    QString LeaveCopy(const std::vector<std::uint8_t>& bytes)
    {
        // mkpath creates the folder and any parents, and also succeeds when they already exist.
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("recovery-999999-1a2b.tsrecovery"));
        filetest::WriteAll(path.toStdString(), bytes);
        return path;
    }

    // A copy of this process's, which is never offered to it, left as by a
    // program that died.
    void LeaveAsOrphan(const QString& own)
    {
        // Read before RemoveRecovery deletes the file.
        const std::vector<std::uint8_t> bytes = filetest::ReadAll(own.toStdString());
        RemoveRecovery(own);
        LeaveCopy(bytes);
    }

    // A 24 x 16 picture with an 8 x 8 cell cut from x 8 to 16 and filled with 0x00123456, so
    // restored cell pixels are easy to tell from the gradient.
    TRecoveryState LeftState() const
    {
        TRecoveryState state;
        state.FileName = TempPath(QStringLiteral("castle.sets"));
        state.Picture = Gradient(24, 16);
        state.Grid = {8, 8, 8, 0, 3, 2};
        state.CellRect = {8, 0, 16, 8};
        state.Cell = TBitmap32(8, 8, 0x00123456u);
        return state;
    }

    QStringList CopiesIn() const
    {
        return QDir(folder).entryList({QStringLiteral("*.tsrecovery")}, QDir::Files);
    }

    void Trigger(const char* action) { window->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }

    QString folder;
    // Initialised when the fixture is built, before SetUp changes the folder, so TearDown can set
    // it back.
    const QString previous = RecoveryFolder();
};

} // namespace

TEST_F(Recovery, RestoreOpensTheWorkUnsavedUnderItsFileName)
{
    // The window made by SetUp is closed first, so that the next window finds the copy when it
    // starts.
    window.reset();
    const TRecoveryState left = LeftState();
    const QString copy = LeaveCopy(EncodeRecovery(left));
    // A single yes: the start question is answered with Restore.
    dialogs.ConfirmAnswers = {true};
    window = MakeWindow();

    ASSERT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_EQ(dialogs.Confirms[0], QStringLiteral("Tessarel did not close normally. Restore the work you had not "
                                                  "saved? [&Restore*|&Discard]"));
    EXPECT_EQ(Doc().CurrentFileName(), left.FileName);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("castle.sets - Tessarel"));
    EXPECT_EQ(Doc().Geometry(), left.Grid);
    // The restored picture matches the gradient at its last pixel, (23, 15), comparing only the
    // RGB part.
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(23, 15), Color32(23, 15, 100) & 0x00FFFFFFu);
    EXPECT_EQ(Doc().CellRect(), left.CellRect);
    ASSERT_EQ(Doc().CellBitmap().Width(), 8);
    EXPECT_EQ(Doc().CellBitmap().Pixel(7, 7), 0x00123456u) << "the cell shows what it held";
    EXPECT_TRUE(Doc().TilesetModified());
    // The left copy is deleted at once, while the window's own copy is written later, so
    // QTRY_COMPARE waits for it.
    EXPECT_FALSE(QFile::exists(copy)) << "the window keeps its own copy from here on";
    QTRY_COMPARE(CopiesIn().size(), 1);

    // Closing asks about the work again; Save writes it under its name.
    dialogs.SaveAnswers = {TSaveAnswer::Save};
    window->close();
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(dialogs.SaveQuestions.size(), 1);
    EXPECT_TRUE(dialogs.SaveQuestions[0].startsWith(QStringLiteral("Save changes to castle.sets?")));
    const TTilesetPicture saved = ReadTilesetPicture(left.FileName.toStdString());
    // Saving writes the cell back into the picture at x 8, so the saved file holds 0x123456 there.
    EXPECT_EQ(saved.Picture.PixelRGB(8, 0), 0x123456u) << "the cell written back";
    window.reset();
    EXPECT_TRUE(CopiesIn().isEmpty()) << "a clean exit leaves no copy";
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

// The cell comes back at the scale it was shown at; a copy of an older
// program, which keeps none, shows it as a selection would. Without a cell
// the tool bar shows no scale.
TEST_F(Recovery, RestoreShowsTheCellAtItsScale_AnOlderCopyAsASelectionWould)
{
    EXPECT_EQ(Control<QLabel>("lblZoom")->text(), QString()) << "no cell at start";
    const struct {
        const char* name;
        float kept;
        float shown;
        const char* label;
    } cases[] = {
        {"copy with its scale", 3.3f, 3.3f, "330 %"},
        {"copy with a scale below 10 %", 0.05f, 0.05f, "5.0 %"},
        {"older copy", 0.0f, 10.0f, "1000 %"},
    };
    // A kept scale is used as it is: 3.3 shows as 330 % and 0.05 as 5.0 %. A kept 0, as an older
    // copy stores, makes the view use 10, shown as 1000 %.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        TRecoveryState left = LeftState();
        left.Scale = c.kept;
        LeaveCopy(EncodeRecovery(left));
        dialogs.ConfirmAnswers = {true};
        window = MakeWindow();
        EXPECT_FLOAT_EQ(Control<TImgView32>("imgView")->Scale(), c.shown);
        EXPECT_EQ(Control<QLabel>("lblZoom")->text(), QString::fromLatin1(c.label));
    }
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

// The window's copy keeps the scale in force, also one zoomed to after the
// last edit.
TEST_F(Recovery, TheCopyKeepsTheScale_AlsoOneZoomedToAfterTheLastEdit)
{
    UsePicture(Gradient(32, 32));
    ClickTileset(3, 3);
    Trigger("Invert1");
    QTRY_COMPARE(CopiesIn().size(), 1);
    const QString copy = QDir(folder).filePath(CopiesIn()[0]);
    QTRY_COMPARE(LoadRecovery(copy).Scale, Zoom::SelectedCell);
    Control<QToolButton>("btnZoomIn")->click();
    // The copy is rewritten after the zoom-in even without a new edit, so its Scale moves from
    // Zoom::SelectedCell to Zoom::In of it.
    QTRY_COMPARE(LoadRecovery(copy).Scale, Zoom::In(Zoom::SelectedCell));
    window.reset();
    LeaveAsOrphan(copy);
    dialogs.ConfirmAnswers = {true};
    window = MakeWindow();
    EXPECT_EQ(Control<TImgView32>("imgView")->Scale(), Zoom::In(Zoom::SelectedCell));
    EXPECT_EQ(Control<QLabel>("lblZoom")->text(), QStringLiteral("1100 %"));
}

// A cell that held no edits comes back as such: once the restored work is
// saved, closing asks nothing. A cell with edits not written back still
// asks, as it would have before the crash.
TEST_F(Recovery, AfterRestoreAndSave_ClosingAsksOnlyAboutACellThatHeldEdits)
{
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "cell with edits" : "cell as cut");
        window.reset();
        dialogs.SaveQuestions.clear();
        TRecoveryState left = LeftState();
        // The cell gets the picture's own pixels from x 8, just as a cut would give them; only the
        // edited case changes (0, 0) and sets CellEdited.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                left.Cell.SetPixel(x, y, Color32(8 + x, y, 100));
        if (edited)
            left.Cell.SetPixel(0, 0, 0x00FFFFFFu);
        left.CellEdited = edited;
        LeaveCopy(EncodeRecovery(left));
        dialogs.ConfirmAnswers = {true};
        window = MakeWindow();
        EXPECT_EQ(Doc().CellModified(), edited);
        Trigger("Save1");
        ASSERT_TRUE(QFile::exists(left.FileName));
        // After Save the tileset is unmodified, so closing asks only when the cell still differs.
        EXPECT_FALSE(Doc().TilesetModified());
        window->close();
        if (edited) {
            ASSERT_EQ(dialogs.SaveQuestions.size(), 1);
            EXPECT_TRUE(dialogs.SaveQuestions[0].contains(QStringLiteral("Only the cell in the editor has changed")))
                << dialogs.SaveQuestions[0].toStdString();
        } else {
            EXPECT_TRUE(dialogs.SaveQuestions.isEmpty()) << dialogs.SaveQuestions.join(u'\n').toStdString();
            EXPECT_FALSE(window->isVisible());
        }
        QFile::remove(left.FileName);
    }
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

// Work on a file only shown (named bare on the command line) comes back
// under that file's name, and still not as the current file: Save asks for a
// name, starting on that file.
TEST_F(Recovery, WorkOnAFileShownFromTheCommandLineComesBackUnderItsName)
{
    const QString shown = TempPath(QStringLiteral("shown.png"));
    WriteTilesetPicture(shown.toStdString(), Gradient(32, 32), {});
    window.reset();
    // The picture is named bare on the command line, so it is shown but is not the current file.
    window = MakeWindow({shown});
    ClickTileset(3, 3);
    Trigger("Invert1");
    QTRY_COMPARE(CopiesIn().size(), 1);
    const QString copy = QDir(folder).filePath(CopiesIn()[0]);
    QTRY_COMPARE(LoadRecovery(copy).PictureFileName, shown);
    window.reset();
    LeaveAsOrphan(copy);

    dialogs.ConfirmAnswers = {true};
    window = MakeWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("shown.png - Tessarel"));
    // Restored, the title uses the shown name while CurrentFileName stays empty, so Save opens the
    // dialog on that file with the PNG filter.
    EXPECT_TRUE(Doc().CurrentFileName().isEmpty());
    EXPECT_EQ(Doc().PictureFileName(), shown);
    Trigger("Save1");
    EXPECT_EQ(dialogs.FileDialogTitles, QStringList{QStringLiteral("Save Tile Set To File")});
    auto* save = Control<QFileDialog>("dlgSave");
    EXPECT_EQ(save->selectedFiles().value(0), shown);
    EXPECT_EQ(save->selectedNameFilter(), QStringLiteral("Portable Network Graphic (*.png)"));
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

TEST_F(Recovery, DiscardRemovesTheCopy_ADamagedOneIsReportedAndRemoved)
{
    window.reset();
    const QString copy = LeaveCopy(EncodeRecovery(LeftState()));
    // No discards: the copy is deleted and the window starts with an unmodified, unnamed document.
    dialogs.ConfirmAnswers = {false};
    window = MakeWindow();
    EXPECT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(Doc().TilesetModified());
    EXPECT_TRUE(Doc().CurrentFileName().isEmpty());

    window.reset();
    dialogs.Confirms.clear();
    // These ten bytes do not restore. The start question is still asked, then one message follows,
    // the copy is deleted and the window shows.
    LeaveCopy({'T', 'S', 'R', 'E', 'C', 'O', 'V', 0x1A, 1, 0});
    window = MakeWindow();
    EXPECT_EQ(dialogs.Confirms.size(), 1);
    ASSERT_EQ(dialogs.Messages.size(), 1) << "one line, and the program starts";
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("could not be restored"))) << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(CopiesIn().isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Recovery, ACopyIsKeptWhileWorkIsUnsaved_AndGoesWithASaveOrDontSave)
{
    UsePicture(Gradient(32, 32));
    ClickTileset(3, 3);
    EXPECT_TRUE(CopiesIn().isEmpty()) << "nothing unsaved yet";
    Trigger("Invert1");
    QTRY_COMPARE(CopiesIn().size(), 1);
    const TRecoveryState kept = LoadRecovery(QDir(folder).filePath(CopiesIn()[0]));
    EXPECT_EQ(kept.Cell.Pixel(0, 0), Doc().CellBitmap().Pixel(0, 0)) << "the newest state";

    // Inverting a second time brings back the cell's first state, so with nothing unsaved the copy
    // goes away.
    Trigger("Invert1");
    // Inverted twice: nothing unsaved.
    QTRY_VERIFY(CopiesIn().isEmpty());

    Trigger("Invert1");
    // Invert then ReplaceCell leaves unsaved tileset work, so a copy is kept until Save writes
    // kept.sets.
    Trigger("ReplaceCell1");
    QTRY_COMPARE(CopiesIn().size(), 1);
    dialogs.FileAnswers << TempPath(QStringLiteral("kept.sets"));
    Trigger("Save1");
    QTRY_VERIFY(CopiesIn().isEmpty()); // saved

    Trigger("Invert1");
    QTRY_COMPARE(CopiesIn().size(), 1);
    // Don't Save on closing also removes the copy.
    dialogs.SaveAnswers = {TSaveAnswer::DontSave};
    window->close();
    window.reset();
    EXPECT_TRUE(CopiesIn().isEmpty()) << "let go of";
}

TEST_F(Recovery, AnUnwritableFolderIsReportedOnceAndEditingGoesOn)
{
    window.reset();
    // A plain file stands where the folder would go, so the recovery path below it cannot be
    // created.
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    filetest::WriteAll(blocker.toStdString(), {1});
    SetRecoveryFolder(blocker + QStringLiteral("/recovery"));
    window = MakeWindow();
    UsePicture(Gradient(32, 32));
    ClickTileset(3, 3);
    Trigger("Invert1");
    // The first failed write gives one message. Two more edits and a 200 ms wait, which lets any
    // later write run, add no second message, and the cell stays modified.
    QTRY_COMPARE(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith(QStringLiteral("Unsaved work cannot be kept for recovery")))
        << dialogs.Messages[0].toStdString();
    Trigger("Invert1");
    Trigger("Invert1");
    QTest::qWait(200);
    EXPECT_EQ(dialogs.Messages.size(), 1) << "said once";
    EXPECT_TRUE(Doc().CellModified());
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}
