// The window as an installed program: where help, colours and presets are
// found, and its icon.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <optional>

#include "resources/uAppIcon.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/ui/Controls.h"
#include "ui/dialogs/uConvolve5.h"
#include "ui/dialogs/uHelpViewer.h"

namespace {

// Returns the marker text (missing) for a file that cannot be opened, so comparisons fail with
// readable output instead of matching an empty file.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Fails the test, printing the path, when the file cannot be created.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

class Desktop : public MainWindowTest {
protected:
    void TearDown() override
    {
        // The window goes first, then the executable path returns to the build tree and HOME to
        // its saved value, so later tests see the normal setup again.
        window.reset();
        SetExecutablePath(buildTree);
        if (savedHome)
            qputenv("HOME", *savedHome);
    }

    void Trigger(const char* name) { window->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    // The guide's own window, when one is shown.
    static TfrmHelp* HelpWindow()
    {
        // Scans the top-level widgets; a help window that exists but is hidden yields nullptr, the
        // same as none at all.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* help = qobject_cast<TfrmHelp*>(w); help && help->isVisible())
                return help;
        return nullptr;
    }

    // The program as installed under a throw-away prefix, with a home of
    // its own for the user's data folder; a new window on it.
    void Install()
    {
        // The bin folder holds the apparent executable and share/tessarel is the installed data
        // folder where files such as tessarel.html are looked for.
        ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/tessarel")));
        // The fixture's window is dropped here, before the paths change; each test makes a new one
        // with MakeWindow after Install.
        window.reset();
        // HOME is saved before it is replaced, for TearDown to restore.
        savedHome = qgetenv("HOME");
        // Points HOME at the temporary home so the user's data folder lies inside it.
        qputenv("HOME", home.path().toLocal8Bit());
        // The program now appears to run from prefix/bin, and help, colours and presets are looked
        // for relative to that.
        SetExecutablePath(prefix.filePath(QStringLiteral("bin/tessarel")));
    }
    QString Installed(const char* name) const
    {
        return prefix.filePath(QStringLiteral("share/tessarel/") + QString::fromLatin1(name));
    }
    QString Beside(const char* name) const { return prefix.filePath(QStringLiteral("bin/") + QString::fromLatin1(name)); }
    // The user's data folder under the test home (test mode keeps it apart).
    QString UserFile(const char* name) const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') +
               QString::fromLatin1(name);
    }

    // The executable path the test programs run with: no extension, so it
    // is its own sibling with none.
    const QString buildTree = SiblingFile(QString());
    // QTemporaryDir removes both folders when the fixture is destroyed.
    QTemporaryDir prefix;
    QTemporaryDir home;
    // HOME before Install changed it.
    std::optional<QByteArray> savedHome;
};

} // namespace

TEST_F(Desktop, Help_OpensTheGuideBesideTheProgram)
{
    // A help page beside the program, named like it with .html.
    Write(SiblingFile(QStringLiteral(".html")), "<html></html>");
    Trigger("Contents1");
    // The desktop was asked to open exactly this page, and no message was shown.
    EXPECT_EQ(dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(SiblingFile(QStringLiteral(".html")))});
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    // Removed so it cannot affect other tests run from the build folder.
    QFile::remove(SiblingFile(QStringLiteral(".html")));
}

TEST_F(Desktop, Help_OpensTheGuideInTheInstalledDataFolder)
{
    Install();
    Write(Installed("tessarel.html"), "<html></html>");
    window = MakeWindow();
    // The toolbar Help button takes the same path as the menu command.
    window->findChild<QToolButton*>(QStringLiteral("btnHelp"))->click();
    EXPECT_EQ(dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(Installed("tessarel.html"))});
}

TEST_F(Desktop, Help_WithNoHelpFileSaysWhichFileItLookedFor)
{
    Install();
    window = MakeWindow();
    // F1 with no help file anywhere.
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_TRUE(dialogs.Opened.isEmpty()) << "nothing to open";
    ASSERT_EQ(dialogs.Messages.size(), 1);
    // The message names both places tried: beside the program and in the installed data folder.
    EXPECT_TRUE(dialogs.Messages[0].contains(Beside("tessarel.html"))) << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(dialogs.Messages[0].contains(Installed("tessarel.html"))) << dialogs.Messages[0].toStdString();
}

TEST_F(Desktop, Help_PrefersCompiledHelpBesideTheProgramToTheGuide)
{
    Install();
    // A compiled help file and an installed guide both exist; the compiled one beside the program
    // is the one opened.
    Write(Beside("tessarel.chm"), "ITSF");
    Write(Installed("tessarel.html"), "<html></html>");
    window = MakeWindow();
    Trigger("Contents1");
    EXPECT_EQ(dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(Beside("tessarel.chm"))});
}

// Where the desktop cannot open the help (no browser, no program for the
// file), the guide shows in the program's own window; with no guide to show,
// a message names the files looked for. Never nothing.
TEST_F(Desktop, Help_WhenTheDesktopCannotOpenIt_ShowsTheGuideInItsOwnWindowOrSaysWhy)
{
    enum class TGuide { None, Beside, Installed };
    const struct {
        const char* name;
        bool compiled;
        TGuide guide;
    } cases[] = {
        {"guide beside the program", false, TGuide::Beside},
        {"installed guide", false, TGuide::Installed},
        {"compiled help, installed guide", true, TGuide::Installed},
        {"compiled help alone", true, TGuide::None},
    };
    Install();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no help files, so one case's files cannot serve the next.
        for (const char* file : {"bin/tessarel.chm", "bin/tessarel.html", "share/tessarel/tessarel.html"})
            QFile::remove(prefix.filePath(QString::fromLatin1(file)));
        if (c.compiled)
            Write(Beside("tessarel.chm"), "ITSF");
        const QString guide = c.guide == TGuide::Beside      ? Beside("tessarel.html")
                              : c.guide == TGuide::Installed ? Installed("tessarel.html")
                                                             : QString();
        if (!guide.isEmpty())
            Write(guide, "<html><head><title>Guide</title></head><body><h1>The guide</h1></body></html>");
        window = MakeWindow();
        dialogs.Opened.clear();
        dialogs.Messages.clear();
        // Makes every desktop open fail, so the fallback is used.
        dialogs.DesktopFails = true;
        Trigger("Contents1");
        ASSERT_EQ(dialogs.Opened.size(), 1) << "the desktop is asked first";
        // The desktop is asked first for the compiled help when it exists, otherwise for the
        // guide; in the compiled-only case the chm is the one asked for.
        EXPECT_EQ(dialogs.Opened[0], QUrl::fromLocalFile(c.compiled ? Beside("tessarel.chm") : guide));
        TfrmHelp* help = HelpWindow();
        // Empty when no help window is shown, which must match the empty guide path of the last
        // case.
        const QString shown = help ? Child<QTextBrowser>(*help, "txtGuide")->source().toLocalFile() : QString();
        EXPECT_EQ(shown, guide) << "the guide in the program's own window";
        if (guide.isEmpty()) {
            ASSERT_EQ(dialogs.Messages.size(), 1);
            // With nothing to show, one message lists all three paths looked for.
            for (const QString& path : {Beside("tessarel.chm"), Beside("tessarel.html"), Installed("tessarel.html")})
                EXPECT_TRUE(dialogs.Messages[0].contains(path)) << dialogs.Messages[0].toStdString();
        } else {
            EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(u'\n').toStdString();
        }
        // The editor is closed before the next case and takes its help window with it.
        window.reset();
    }
}

// The guide as the build makes it, in the program's own window: its
// pictures are there and a link of its contents goes to its section.
TEST_F(Desktop, Help_OwnWindowShowsTheBuiltGuideWithItsPicturesAndFollowsItsLinks)
{
    QFile::remove(SiblingFile(QStringLiteral(".html")));
    // TESSAREL_GUIDE is the path of the built guide, copied beside the test program as its help
    // page.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSAREL_GUIDE), SiblingFile(QStringLiteral(".html"))));
    dialogs.DesktopFails = true;
    QTest::keyClick(window.get(), Qt::Key_F1);
    TfrmHelp* help = HelpWindow();
    ASSERT_NE(help, nullptr) << "the window was shown";
    TfrmHelp& shown = *help;
    auto* guide = Child<QTextBrowser>(shown, "txtGuide");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Tessarel User Guide"));
    EXPECT_TRUE(guide->toPlainText().contains(QStringLiteral("The grid and skip")));
    // Every picture of the page is loaded (they are inside the built page).
    int pictures = 0;
    // Walks every fragment of every block and counts those formatted as images; each one must
    // resolve to a non-null image in the document's resources.
    for (QTextBlock block = guide->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextImageFormat image = it.fragment().charFormat().toImageFormat(); image.isValid()) {
                ++pictures;
                const QVariant loaded = guide->document()->resource(QTextDocument::ImageResource, QUrl(image.name()));
                EXPECT_TRUE(loaded.isValid() && !loaded.value<QImage>().isNull()) << "picture " << pictures;
            }
    // The built guide must carry at least five pictures.
    EXPECT_GE(pictures, 5);

    // A click on the contents' link to section 2.
    QTextCursor link = guide->document()->find(QStringLiteral("The grid and skip"));
    EXPECT_FALSE(link.isNull());
    // Scrolled to the top so the link's rectangle is taken from a known position and any scrolling
    // after the click shows the jump.
    guide->verticalScrollBar()->setValue(0);
    // cursorRect gives the caret at the end of the found text, and moving left by half its width
    // plus 20 pixels puts the click on the link's words.
    const QPoint at = guide->cursorRect(link).center() - QPoint(guide->cursorRect(link).width() / 2 + 20, 0);
    QTest::mouseClick(guide->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The link's target is the fragment grid in the same file.
    EXPECT_EQ(guide->source().fragment(), QStringLiteral("grid"));
    EXPECT_EQ(guide->source().toLocalFile(), SiblingFile(QStringLiteral(".html")));
    EXPECT_GT(guide->verticalScrollBar()->value(), 0) << "scrolled to the section";
    // Following a link enables Back.
    EXPECT_TRUE(Child<QPushButton>(shown, "btnBack")->isEnabled());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    QFile::remove(SiblingFile(QStringLiteral(".html")));
}

// The guide's own window stands beside the editor: nothing modal, the editor
// goes on taking commands, F1 again brings the same window forward, and it
// closes with the editor.
TEST_F(Desktop, Help_OwnWindowLeavesTheEditorFreeAndClosesWithIt)
{
    Write(SiblingFile(QStringLiteral(".html")), "<html><head><title>Guide</title></head><body>x</body></html>");
    dialogs.DesktopFails = true;
    Trigger("Contents1");
    TfrmHelp* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    // Execs counts dialogs run modally, and the help window is shown without exec.
    EXPECT_EQ(dialogs.Execs, 0) << "not run as a dialog";
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->parentWidget(), nullptr) << "a window of its own, not one above the editor";

    // The editor still works while the guide is open.
    EXPECT_TRUE(window->isEnabled());
    // While the guide is open, the editor still loads a picture, selects a cell and inverts it.
    UsePicture(Gradient(32, 32));
    ClickTileset(3, 3);
    EXPECT_EQ(Doc().CellBitmap().Width(), 16) << "a cell selected with the guide open";
    Trigger("Invert1");
    EXPECT_TRUE(Doc().CellModified());

    Trigger("Contents1");
    // A second request returns the same window rather than a new one.
    EXPECT_EQ(HelpWindow(), help) << "the same window again";
    // Close only hides the window; the next request shows the same object again.
    Child<QPushButton>(*help, "btnClose")->click();
    EXPECT_FALSE(help->isVisible());
    Trigger("Contents1");
    EXPECT_TRUE(help->isVisible()) << "shown again";

    // The inverted cell is unsaved, so closing asks what to do, and Don't Save lets the close go
    // ahead.
    dialogs.SaveAnswers = {TSaveAnswer::DontSave};
    window->close();
    // Closing the editor also closes the help window.
    EXPECT_EQ(HelpWindow(), nullptr) << "closed with the editor";
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    QFile::remove(SiblingFile(QStringLiteral(".html")));
}

TEST_F(Desktop, Installed_KeepsTheColoursInTheUsersDataFolder)
{
    Install();
    window = MakeWindow();
    window->SetForegroundColor(Color32(1, 2, 3));
    window->SetBackgroundColor(Color32(250, 251, 252));
    window->close();
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << "closing wrote the colours: " << dialogs.Stops.join(u'\n').toStdString();
    // Nothing is written to the program folder when the program is installed.
    EXPECT_FALSE(QFileInfo::exists(Beside("tessarel.setPre"))) << "nothing is written beside an installed program";
    // The colours file in the user's folder holds the blue channel of the foreground, 3.
    EXPECT_TRUE(Read(UserFile("tessarel.setPre")).contains("ForegroundColor_B=3"));

    window = MakeWindow();
    EXPECT_EQ(window->ForegroundColor(), Color32(1, 2, 3)) << "read back at the next start";
    EXPECT_EQ(window->BackgroundColor(), Color32(250, 251, 252));
}

TEST_F(Desktop, Installed_StartsFromTheShippedPresetsAndAddsToTheUsersCopy)
{
    Install();
    // Two presets, each line a name followed by comma-separated numbers.
    const QByteArray shipped = "Identity,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,1\r\n"
                               "Box Blur,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,25\r\n";
    Write(Installed("tessarel.Conv5Pre"), shipped);
    // The installed file is made read-only, so the test also shows the program never needs to
    // write to it.
    ASSERT_TRUE(QFile::setPermissions(Installed("tessarel.Conv5Pre"), QFileDevice::ReadOwner | QFileDevice::ReadOther));
    window = MakeWindow();
    UsePicture(Gradient(32, 32));
    ClickTileset(4, 4);
    QStringList names;
    dialogs.TextAnswers << QStringLiteral("Mine");
    // Records the preset names the dialog lists, adds one named from the queued text answer, then
    // cancels.
    dialogs.OnExec = [&](QDialog& d) {
        auto& engine = dynamic_cast<TfrmEFFConv5&>(d);
        const auto* presets = Child<QComboBox>(engine, "cboPresets");
        for (int i = 0; i < presets->count(); ++i)
            names << presets->itemText(i);
        engine.btnAddClick();
        return int(QDialog::Rejected);
    };
    Trigger("Convolve5x51");
    // The list comes from the shipped file.
    EXPECT_EQ(names, (QStringList{"Identity", "Box Blur"}));
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(Read(Installed("tessarel.Conv5Pre")), shipped) << "the installed presets stay as shipped";
    const QByteArray mine = Read(UserFile("tessarel.Conv5Pre"));
    // The user's copy begins with the shipped presets and adds Mine after them, even though the
    // dialog was cancelled.
    EXPECT_TRUE(mine.startsWith(shipped)) << mine.toStdString();
    EXPECT_TRUE(mine.contains("\r\nMine,")) << mine.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Beside("tessarel.Conv5Pre")));
}

TEST_F(Desktop, TheWindowShowsTheApplicationIconAtEverySize)
{
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    // Each size from AppIconSizes must be in the icon as a square of that size.
    for (const int size : AppIconSizes())
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}
