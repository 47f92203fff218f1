// Saving from the window while the save fails at each of its steps in turn:
// the stop box says "Cannot create file <path>", the file saved before is
// intact byte for byte, and the caption and the recent files stay as they
// were. The colour settings file, saved at close, and the presets file,
// saved by Add and Delete in the Special Effects Engine, likewise.
#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "ui/dialogs/uConvolve5.h"

#include "tests/app/MainWindowFixture.h"
#include "tests/ui/Controls.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"

namespace {

class WindowSaveFailure : public MainWindowTest, public testing::WithParamInterface<const char*> {
protected:
    void Trigger(const char* name) { window->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
    void SaveAs(const QString& path)
    {
        dialogs.FileAnswers << path;
        Trigger("SaveAs1");
    }
    void Open(const QString& path)
    {
        dialogs.FileAnswers << path;
        Trigger("Open1");
    }
};

TEST_P(WindowSaveFailure, EveryStepKeepsThePreviousFileCaptionAndRecentFiles)
{
    const QString path = TempPath(QString::fromLatin1(GetParam()));
    const QString other = TempPath(QStringLiteral("other.sets"));
    WriteTilesetPicture(other.toStdString(), Gradient(20, 10), {4, 4, 4, 0, 1, 1});

    UsePicture(Gradient(40, 30));
    std::vector<TSaveStep> steps;
    {
        // Only this file's saves: a recovery copy saves on a thread of its own.
        filetest::TFailingSaves counting(-1, GetParam());
        SaveAs(path);
        steps = counting.Steps();
    }
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    ASSERT_GE(steps.size(), 3u);
    const filetest::Bytes previous = filetest::ReadAll(path.toStdString());

    Open(other);
    UsePicture(Gradient(64, 64));
    const QString caption = window->windowTitle();
    const QStringList recent = window->RecentFiles().Items();
    ASSERT_EQ(caption, QStringLiteral("other.sets - Tessarel"));
    for (int step = 0; step < int(steps.size()); ++step) {
        filetest::TFailingSaves fault(step, GetParam());
        SaveAs(path);
        ASSERT_EQ(dialogs.Stops.size(), step + 1);
        EXPECT_EQ(dialogs.Stops.last(), QStringLiteral("Cannot create file ") + path) << step;
        EXPECT_EQ(filetest::ReadAll(path.toStdString()), previous) << step;
        EXPECT_EQ(filetest::FilesIn(dir.path().toStdString()).size(), 2u) << step;
        EXPECT_EQ(window->windowTitle(), caption) << step;
        EXPECT_EQ(window->RecentFiles().Items(), recent) << step;
    }
    SaveAs(path);
    EXPECT_EQ(dialogs.Stops.size(), int(steps.size()));
    EXPECT_NE(filetest::ReadAll(path.toStdString()), previous);
}

INSTANTIATE_TEST_SUITE_P(Formats, WindowSaveFailure, testing::Values("x.sets", "x.bmp", "x.png"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(2);
                         });

class ColourSaveFailure : public MainWindowTest {};

TEST_F(ColourSaveFailure, ClosingKeepsThePreviousColourFileAtEveryStep)
{
    const std::string path = SiblingFile(QStringLiteral(".setPre")).toStdString();
    window->SetForegroundColor(0xFF102030u);
    window->close();
    const filetest::Bytes previous = filetest::ReadAll(path);
    ASSERT_FALSE(previous.empty());

    std::vector<TSaveStep> steps;
    {
        window = MakeWindow();
        window->SetForegroundColor(0xFF405060u);
        filetest::TFailingSaves counting(-1, ".setPre");
        window->close();
        steps = counting.Steps();
    }
    ASSERT_GE(steps.size(), 3u);
    filetest::WriteAll(path, previous);
    for (int step = 0; step < int(steps.size()); ++step) {
        window = MakeWindow();
        window->SetForegroundColor(0xFF405060u);
        filetest::TFailingSaves fault(step, ".setPre");
        window->close();
        ASSERT_EQ(dialogs.Stops.size(), step + 1) << dialogs.Stops.join(u'\n').toStdString();
        EXPECT_EQ(dialogs.Stops.last().toStdString(), "Cannot create file " + path) << dialogs.Stops.join(u'\n').toStdString();
        EXPECT_EQ(filetest::ReadAll(path), previous) << step;
    }
    QFile::remove(QString::fromStdString(path));
}

// Add and Delete in the Special Effects Engine each rewrite the presets file.
class PresetsSaveFailure : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        UsePicture(Gradient(32, 32));
        ClickTileset(3, 3);
    }
    void TearDown() override { QFile::remove(QString::fromStdString(path)); }

    // Opens the dialog, chooses the first preset and presses the button.
    void Press(const char* button)
    {
        dialogs.OnExec = [button](QDialog& dialog) {
            auto& d = dynamic_cast<TfrmEFFConv5&>(dialog);
            auto* presets = Child<QComboBox>(d, "cboPresets");
            presets->setCurrentIndex(0);
            emit presets->activated(0);
            QTest::mouseClick(Child<QToolButton>(d, button), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
        window->findChild<QAction*>(QStringLiteral("Convolve5x51"))->trigger();
        dialogs.OnExec = nullptr;
    }

    void Add()
    {
        dialogs.TextAnswers << QStringLiteral("added");
        Press("btnAdd");
    }

    const std::string path = SiblingFile(QStringLiteral(".Conv5Pre")).toStdString();
};

TEST_F(PresetsSaveFailure, AddAndDeleteKeepThePreviousFileAtEveryStep)
{
    const std::string identity = "Identity,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,1\r\n";
    const filetest::Bytes previous(identity.begin(), identity.end());
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"Add", [this] { Add(); }},
        {"Delete", [this] { Press("btnDelete"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        filetest::WriteAll(path, previous);
        dialogs.Stops.clear();
        std::vector<TSaveStep> steps;
        {
            filetest::TFailingSaves counting(-1, ".Conv5Pre");
            change();
            steps = counting.Steps();
        }
        ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
        // Deleting the only preset writes an empty file: no write step.
        ASSERT_GE(steps.size(), 2u);
        ASSERT_NE(filetest::ReadAll(path), previous) << "the change reaches the file when nothing fails";
        for (int step = 0; step < int(steps.size()); ++step) {
            filetest::WriteAll(path, previous);
            dialogs.Stops.clear();
            filetest::TFailingSaves fault(step, ".Conv5Pre");
            change();
            EXPECT_EQ(dialogs.Stops, QStringList{QString::fromStdString("Cannot create file " + path)}) << step;
            EXPECT_EQ(filetest::ReadAll(path), previous) << step;
        }
    }
}

} // namespace

namespace {

// The settings store (placement and recent files), written at close.
class SettingsStoreFailure : public MainWindowTest {
protected:
    // A window whose recent files differ from the stored ones, so that its
    // close has something to write.
    void MakeChangedWindow(int round)
    {
        window = MakeWindow();
        const QString path = TempPath(QStringLiteral("f%1.sets").arg(round));
        WriteTilesetPicture(path.toStdString(), Gradient(8, 8), {4, 4, 4, 0, 1, 1});
        dialogs.FileAnswers << path;
        window->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
    }
};

TEST_F(SettingsStoreFailure, ClosingKeepsThePreviousStoreAtEveryStepAndUnderASizeLimit)
{
    const std::string store = QSettings().fileName().toStdString();
    MakeChangedWindow(0);
    window->close();
    const filetest::Bytes previous = filetest::ReadAll(store);
    ASSERT_FALSE(previous.empty());
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();

    std::vector<TSaveStep> steps;
    {
        MakeChangedWindow(1);
        filetest::TFailingSaves counting(-1, ".conf");
        window->close();
        steps = counting.Steps();
    }
    ASSERT_GE(steps.size(), 3u);
    filetest::WriteAll(store, previous);
    for (int step = 0; step < int(steps.size()); ++step) {
        MakeChangedWindow(2 + step);
        filetest::TFailingSaves fault(step, ".conf");
        window->close();
        ASSERT_EQ(dialogs.Stops.size(), step + 1);
        EXPECT_EQ(dialogs.Stops.last().toStdString(), "Cannot create file " + store) << step;
        EXPECT_EQ(filetest::ReadAll(store), previous) << step;
    }

    // A file size limit that lets the old store be copied but cuts the new
    // one short: QSettings itself would put the cut file in place here and
    // report nothing.
    MakeChangedWindow(100);
    {
        filetest::TFileSizeLimit limit(previous.size() + 10);
        window->close();
    }
    ASSERT_EQ(dialogs.Stops.size(), int(steps.size()) + 1);
    EXPECT_EQ(dialogs.Stops.last().toStdString(), "Cannot create file " + store);
    EXPECT_EQ(filetest::ReadAll(store), previous);

    MakeChangedWindow(101);
    window->close();
    EXPECT_NE(filetest::ReadAll(store), previous) << "the save itself works";
    window = MakeWindow();
    EXPECT_EQ(window->RecentFiles().Items().first(), TempPath(QStringLiteral("f101.sets")));
}

} // namespace
