// The window as an installed program: where help, colours and presets are
// found, and its icon.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QToolButton>
#include <optional>

#include "resources/uAppIcon.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/ui/Controls.h"
#include "ui/dialogs/uConvolve5.h"

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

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
        window.reset();
        SetExecutablePath(buildTree);
        if (savedHome)
            qputenv("HOME", *savedHome);
    }

    void Trigger(const char* name) { window->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    // The program as installed under a throw-away prefix, with a home of
    // its own for the user's data folder; a new window on it.
    void Install()
    {
        ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/tessarel")));
        window.reset();
        savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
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
    QTemporaryDir prefix;
    QTemporaryDir home;
    // HOME before Install changed it.
    std::optional<QByteArray> savedHome;
};

} // namespace

TEST_F(Desktop, Help_OpensTheGuideBesideTheProgram)
{
    Write(SiblingFile(QStringLiteral(".html")), "<html></html>");
    Trigger("Contents1");
    EXPECT_EQ(dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(SiblingFile(QStringLiteral(".html")))});
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    QFile::remove(SiblingFile(QStringLiteral(".html")));
}

TEST_F(Desktop, Help_OpensTheGuideInTheInstalledDataFolder)
{
    Install();
    Write(Installed("tessarel.html"), "<html></html>");
    window = MakeWindow();
    window->findChild<QToolButton*>(QStringLiteral("btnHelp"))->click();
    EXPECT_EQ(dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(Installed("tessarel.html"))});
}

TEST_F(Desktop, Help_WithNoHelpFileSaysWhichFileItLookedFor)
{
    Install();
    window = MakeWindow();
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_TRUE(dialogs.Opened.isEmpty()) << "nothing to open";
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains(Beside("tessarel.html"))) << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(dialogs.Messages[0].contains(Installed("tessarel.html"))) << dialogs.Messages[0].toStdString();
}

TEST_F(Desktop, Help_PrefersCompiledHelpBesideTheProgramToTheGuide)
{
    Install();
    Write(Beside("tessarel.chm"), "ITSF");
    Write(Installed("tessarel.html"), "<html></html>");
    window = MakeWindow();
    Trigger("Contents1");
    EXPECT_EQ(dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(Beside("tessarel.chm"))});
}

TEST_F(Desktop, Installed_KeepsTheColoursInTheUsersDataFolder)
{
    Install();
    window = MakeWindow();
    window->SetForegroundColor(Color32(1, 2, 3));
    window->SetBackgroundColor(Color32(250, 251, 252));
    window->close();
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << "closing wrote the colours: " << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Beside("tessarel.setPre"))) << "nothing is written beside an installed program";
    EXPECT_TRUE(Read(UserFile("tessarel.setPre")).contains("ForegroundColor_B=3"));

    window = MakeWindow();
    EXPECT_EQ(window->ForegroundColor(), Color32(1, 2, 3)) << "read back at the next start";
    EXPECT_EQ(window->BackgroundColor(), Color32(250, 251, 252));
}

TEST_F(Desktop, Installed_StartsFromTheShippedPresetsAndAddsToTheUsersCopy)
{
    Install();
    const QByteArray shipped = "Identity,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,1\r\n"
                               "Box Blur,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,25\r\n";
    Write(Installed("tessarel.Conv5Pre"), shipped);
    ASSERT_TRUE(QFile::setPermissions(Installed("tessarel.Conv5Pre"), QFileDevice::ReadOwner | QFileDevice::ReadOther));
    window = MakeWindow();
    UsePicture(Gradient(32, 32));
    ClickTileset(4, 4);
    QStringList names;
    dialogs.TextAnswers << QStringLiteral("Mine");
    dialogs.OnExec = [&](QDialog& d) {
        auto& engine = dynamic_cast<TfrmEFFConv5&>(d);
        const auto* presets = Child<QComboBox>(engine, "cboPresets");
        for (int i = 0; i < presets->count(); ++i)
            names << presets->itemText(i);
        engine.btnAddClick();
        return int(QDialog::Rejected);
    };
    Trigger("Convolve5x51");
    EXPECT_EQ(names, (QStringList{"Identity", "Box Blur"}));
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(Read(Installed("tessarel.Conv5Pre")), shipped) << "the installed presets stay as shipped";
    const QByteArray mine = Read(UserFile("tessarel.Conv5Pre"));
    EXPECT_TRUE(mine.startsWith(shipped)) << mine.toStdString();
    EXPECT_TRUE(mine.contains("\r\nMine,")) << mine.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Beside("tessarel.Conv5Pre")));
}

TEST_F(Desktop, TheWindowShowsTheApplicationIconAtEverySize)
{
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    for (const int size : AppIconSizes())
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}
