#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include "editor/uRecovery.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"

namespace {

// The recovery copies a program that died left in the test's own folder.
class Recovery : public MainWindowTest {
protected:
    void SetUp() override
    {
        folder = dir.filePath(QStringLiteral("recovery"));
        SetRecoveryFolder(folder);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        window.reset();
        SetRecoveryFolder(previous);
    }

    // A copy as a program with the process number 999999 left it.
    QString LeaveCopy(const std::vector<std::uint8_t>& bytes)
    {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("recovery-999999-1a2b.tsrecovery"));
        filetest::WriteAll(path.toStdString(), bytes);
        return path;
    }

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
    const QString previous = RecoveryFolder();
};

} // namespace

TEST_F(Recovery, RestoreOpensTheWorkUnsavedUnderItsFileName)
{
    window.reset();
    const TRecoveryState left = LeftState();
    const QString copy = LeaveCopy(EncodeRecovery(left));
    dialogs.ConfirmAnswers = {true};
    window = MakeWindow();

    ASSERT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_EQ(dialogs.Confirms[0], QStringLiteral("Tessarel did not close normally. Restore the work you had not "
                                                  "saved? [&Restore*|&Discard]"));
    EXPECT_EQ(Doc().CurrentFileName(), left.FileName);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("castle.sets - Tessarel"));
    EXPECT_EQ(Doc().Geometry(), left.Grid);
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(23, 15), Color32(23, 15, 100) & 0x00FFFFFFu);
    EXPECT_EQ(Doc().CellRect(), left.CellRect);
    ASSERT_EQ(Doc().CellBitmap().Width(), 8);
    EXPECT_EQ(Doc().CellBitmap().Pixel(7, 7), 0x00123456u) << "the cell shows what it held";
    EXPECT_TRUE(Doc().TilesetModified());
    EXPECT_FALSE(QFile::exists(copy)) << "the window keeps its own copy from here on";
    QTRY_COMPARE(CopiesIn().size(), 1);

    // Closing asks about the work again; Save writes it under its name.
    dialogs.SaveAnswers = {TSaveAnswer::Save};
    window->close();
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(dialogs.SaveQuestions.size(), 1);
    EXPECT_TRUE(dialogs.SaveQuestions[0].startsWith(QStringLiteral("Save changes to castle.sets?")));
    const TTilesetPicture saved = ReadTilesetPicture(left.FileName.toStdString());
    EXPECT_EQ(saved.Picture.PixelRGB(8, 0), 0x123456u) << "the cell written back";
    window.reset();
    EXPECT_TRUE(CopiesIn().isEmpty()) << "a clean exit leaves no copy";
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

TEST_F(Recovery, DiscardRemovesTheCopy_ADamagedOneIsReportedAndRemoved)
{
    window.reset();
    const QString copy = LeaveCopy(EncodeRecovery(LeftState()));
    dialogs.ConfirmAnswers = {false};
    window = MakeWindow();
    EXPECT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(Doc().TilesetModified());
    EXPECT_TRUE(Doc().CurrentFileName().isEmpty());

    window.reset();
    dialogs.Confirms.clear();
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

    Trigger("Invert1");
    // Inverted twice: nothing unsaved.
    QTRY_VERIFY(CopiesIn().isEmpty());

    Trigger("Invert1");
    Trigger("ReplaceCell1");
    QTRY_COMPARE(CopiesIn().size(), 1);
    dialogs.FileAnswers << TempPath(QStringLiteral("kept.sets"));
    Trigger("Save1");
    QTRY_VERIFY(CopiesIn().isEmpty()); // saved

    Trigger("Invert1");
    QTRY_COMPARE(CopiesIn().size(), 1);
    dialogs.SaveAnswers = {TSaveAnswer::DontSave};
    window->close();
    window.reset();
    EXPECT_TRUE(CopiesIn().isEmpty()) << "let go of";
}

TEST_F(Recovery, AnUnwritableFolderIsReportedOnceAndEditingGoesOn)
{
    window.reset();
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    filetest::WriteAll(blocker.toStdString(), {1});
    SetRecoveryFolder(blocker + QStringLiteral("/recovery"));
    window = MakeWindow();
    UsePicture(Gradient(32, 32));
    ClickTileset(3, 3);
    Trigger("Invert1");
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
