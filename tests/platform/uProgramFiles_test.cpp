/*
 * Tests the helpers that place the program's own files. SiblingPath swaps the extension of the
 * file name. SiblingFile, InstalledDataFolder, FindProgramFile and WritableProgramFile all work
 * from an executable path that a test sets through SetExecutablePath and clears with an empty path
 * afterwards, so no later test sees it. PlanWritableFile turns five facts about the disk into a
 * path to write and an optional file to seed it from, and WritableProgramFile acts on that choice.
 * The disk tests point XDG_DATA_HOME at a temporary folder, so the user's copy lands there.
 */
#include "platform/uProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/TestNames.h"

namespace {

// The executable's path, the extension to put in place with its leading dot, and the path expected
// back.
struct PathCase {
    const char* executable;
    const char* extension;
    const char* expected;
};

class SiblingPathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(SiblingPathTable, ReplacesTheExtensionOfTheFileNameOnly)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(SiblingPath(QString::fromUtf8(c.executable), QString::fromUtf8(c.extension)).toStdString(),
              c.expected);
}

// Each case is named from both strings through IdentifierName, so no two cases may share them. A
// dot in a folder name is left alone ("/opt/v1.2"). Only the last extension is replaced ("a.b.c"
// gives "a.b.setPre"). A name that starts with a dot keeps it and gets the extension appended.
INSTANTIATE_TEST_SUITE_P(
    ProgramFiles, SiblingPathTable,
    ::testing::Values(PathCase{"/opt/tessarel/tessarel", ".setPre", "/opt/tessarel/tessarel.setPre"},
                      PathCase{"/opt/tessarel/Tessarel.exe", ".setPre", "/opt/tessarel/Tessarel.setPre"},
                      PathCase{"/opt/v1.2/tessarel", ".chm", "/opt/v1.2/tessarel.chm"},
                      PathCase{"/opt/a.b.c", ".setPre", "/opt/a.b.setPre"},
                      PathCase{"tessarel", ".setPre", "tessarel.setPre"},
                      PathCase{"/opt/.tessarel", ".Conv5Pre", "/opt/.tessarel.Conv5Pre"}),
    [](const auto& info) { return IdentifierName(info.param.executable) + "_" + IdentifierName(info.param.extension); });

// SiblingFile takes the stem of "/tmp/x/prog.bin" and adds ".setPre", giving "/tmp/x/prog.setPre".
TEST(ProgramFiles, SiblingFile_FollowsTheExecutablePathATestSets)
{
    SetExecutablePath(QStringLiteral("/tmp/x/prog.bin"));
    EXPECT_EQ(SiblingFile(QStringLiteral(".setPre")), QStringLiteral("/tmp/x/prog.setPre"));
    SetExecutablePath({});
}

} // namespace

namespace {

// The three places a presets file can lie, as the plans below name them.
const TWritableFilePlaces Places{QStringLiteral("/b/tessarel.Conv5Pre"),
                                 QStringLiteral("/share/tessarel/tessarel.Conv5Pre"),
                                 QStringLiteral("/home/u/tessarel.Conv5Pre")};

// what describes the case and is printed when a check fails, since the generated name only lists
// the facts.
struct PlanCase {
    const char* what;
    TWritableFileFacts facts;
    TWritableFilePlan expected;
};

class PlanWritableFileTable : public ::testing::TestWithParam<PlanCase> {};

// The facts that hold, as a case name: "Installed_FileInstalled_UserCopy".
std::string FactsName(const TWritableFileFacts& f)
{
    // The array fixes the order of the words in a name. For example, {false, true, false, true,
    // true} gives "Installed_FileInstalled_UserCopy". Every case in the table below has a
    // different set of facts, so the names stay unique, as gtest needs.
    const std::pair<bool, const char*> facts[] = {{f.BesideFolderWritable, "WritableFolder"},
                                                  {f.InstalledFolderExists, "Installed"},
                                                  {f.BesideExists, "FileBeside"},
                                                  {f.InstalledExists, "FileInstalled"},
                                                  {f.UserExists, "UserCopy"}};
    std::string name;
    for (const auto& [holds, word] : facts)
        if (holds)
            name += (name.empty() ? "" : "_") + std::string(word);
    // A case where no fact holds still needs a non-empty test name.
    return name.empty() ? "Nothing" : name;
}

// In the table, a writable folder beside the program with no installed folder keeps the file
// beside it, with nothing to seed from. Otherwise the user's copy is chosen: it is seeded from the
// file beside the program before the installed one, and not seeded at all once the user's copy
// exists.
TEST_P(PlanWritableFileTable, ChoosesWhereTheFileIsReadAndWritten)
{
    const PlanCase& c = GetParam();
    // PlanWritableFile only weighs the facts it is given; nothing on disk is read.
    const TWritableFilePlan plan = PlanWritableFile(Places, c.facts);
    EXPECT_EQ(plan.Path, c.expected.Path) << c.what;
    EXPECT_EQ(plan.SeedFrom, c.expected.SeedFrom) << c.what;
}

// Facts: beside folder writable, installed folder exists, beside file,
// installed file, user file.
INSTANTIATE_TEST_SUITE_P(
    ProgramFiles, PlanWritableFileTable,
    ::testing::Values(
        PlanCase{"a build tree keeps its file beside the program", {true, false, true, false, false},
                 {Places.Beside, {}}},
        PlanCase{"a build tree without the file yet still writes beside the program",
                 {true, false, false, false, true},
                 {Places.Beside, {}}},
        PlanCase{"installed in a folder the user may write: the user's copy, from the installed file",
                 {true, true, false, true, false},
                 {Places.User, Places.Installed}},
        PlanCase{"installed, read-only: the user's copy, from the installed file", {false, true, false, true, false},
                 {Places.User, Places.Installed}},
        PlanCase{"the user's copy once made is used as it is", {false, true, false, true, true}, {Places.User, {}}},
        PlanCase{"a read-only folder with the file beside the program seeds from it", {false, false, true, false, false},
                 {Places.User, Places.Beside}},
        PlanCase{"the file beside the program comes before the installed one", {false, true, true, true, false},
                 {Places.User, Places.Beside}},
        PlanCase{"nothing shipped: the user's file, empty at first", {false, true, false, false, false},
                 {Places.User, {}}}),
    [](const auto& info) { return FactsName(info.param.facts); });

// A program laid out as installed under a throw-away prefix, and a user data
// folder of its own.
class InstalledProgram : public ::testing::Test {
protected:
    // Lays out prefix/bin and prefix/share/tessarel and runs the program as prefix/bin/tessarel,
    // so its data folder is found beside the bin folder.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/tessarel")));
        SetExecutablePath(prefix.filePath(QStringLiteral("bin/tessarel")));
        // The old value is kept before it is overwritten, so TearDown can restore it.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }
    // An empty saved value is taken as unset. A variable that was set but empty before the test
    // ends up removed.
    void TearDown() override
    {
        SetExecutablePath({});
        if (savedDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome);
    }
    // An ASSERT inside this void helper only leaves the helper, not the test that called it.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as "(missing)", so it can never equal expected content
    // and the failure says why.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir prefix;
    QTemporaryDir home;
    QByteArray savedDataHome;
};

TEST_F(InstalledProgram, TheDataFolderLiesBesideTheBinFolder)
{
    EXPECT_EQ(InstalledDataFolder(), prefix.filePath(QStringLiteral("share/tessarel")));
    EXPECT_EQ(InstalledFile(QStringLiteral(".html")), prefix.filePath(QStringLiteral("share/tessarel/tessarel.html")));
}

// With no folder in the executable's path, the program's folder is the working folder, so the
// result stays relative.
TEST(ProgramFiles, InstalledDataFolder_OfAProgramNamedWithoutAFolderIsBesideTheWorkingFolder)
{
    SetExecutablePath(QStringLiteral("tessarel"));
    EXPECT_EQ(InstalledDataFolder(), QStringLiteral("../share/tessarel"));
    SetExecutablePath({});
}

// The installed file is written first and the beside file second, which shows the file beside the
// program wins once both exist. An empty QString means neither place has it.
TEST_F(InstalledProgram, FindProgramFile_LooksBesideTheProgramFirstThenInTheDataFolder)
{
    EXPECT_EQ(FindProgramFile(QStringLiteral(".html")), QString()) << "neither place has it";
    Write(prefix.filePath(QStringLiteral("share/tessarel/tessarel.html")), "installed");
    EXPECT_EQ(FindProgramFile(QStringLiteral(".html")), prefix.filePath(QStringLiteral("share/tessarel/tessarel.html")));
    Write(prefix.filePath(QStringLiteral("bin/tessarel.html")), "beside");
    EXPECT_EQ(FindProgramFile(QStringLiteral(".html")), prefix.filePath(QStringLiteral("bin/tessarel.html")));
}

TEST_F(InstalledProgram, WritableProgramFile_CopiesTheInstalledFileToTheUsersFolderOnce)
{
    const QString installed = prefix.filePath(QStringLiteral("share/tessarel/tessarel.Conv5Pre"));
    Write(installed, "Blur,1\r\n");
    ASSERT_TRUE(QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    const QString path = WritableProgramFile(QStringLiteral(".Conv5Pre"));
    EXPECT_TRUE(path.startsWith(home.path() + QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/tessarel.Conv5Pre"))) << path.toStdString();
    EXPECT_EQ(Read(path), "Blur,1\r\n");
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner) << "the user's copy can be changed";

    // Changing the copy and asking again shows the second call neither seeds it afresh nor moves
    // it.
    Write(path, "Mine,2\r\n");
    EXPECT_EQ(WritableProgramFile(QStringLiteral(".Conv5Pre")), path);
    EXPECT_EQ(Read(path), "Mine,2\r\n") << "a copy the user has is never replaced";
    EXPECT_EQ(Read(installed), "Blur,1\r\n");
}

// With nothing shipped there is nothing to copy, but the user's folder is still created, so a
// later save into it can succeed.
TEST_F(InstalledProgram, WritableProgramFile_WithNothingShippedGivesAMissingFileInAFolderThatExists)
{
    const QString path = WritableProgramFile(QStringLiteral(".setPre"));
    EXPECT_TRUE(path.startsWith(home.path() + QLatin1Char('/'))) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir()) << "saving needs the folder";
}

// No share/tessarel lies beside this temporary folder and the folder is writable, so the file
// stays beside the program.
TEST(ProgramFiles, WritableProgramFile_StaysBesideAProgramInAWritableFolder)
{
    QTemporaryDir dir;
    SetExecutablePath(dir.filePath(QStringLiteral("tessarel")));
    EXPECT_EQ(WritableProgramFile(QStringLiteral(".setPre")), dir.filePath(QStringLiteral("tessarel.setPre")));
    SetExecutablePath({});
}

TEST(ProgramFiles, WritableProgramFile_LeavesAReadOnlyFolderForTheUsersCopy)
{
    QTemporaryDir dir, home;
    const QString folder = dir.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile shipped(folder + QStringLiteral("/tessarel.Conv5Pre"));
        ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
        shipped.write("Sharpen,0\r\n");
    }
    // Keeping ExeOwner lets the shipped file inside still be reached and read after write access
    // is removed.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // A user that file permissions do not bind still sees the folder as writable. The plan then
    // chooses differently, so the checks run only when the folder really refuses writes.
    const bool stillWritable = QFileInfo(folder).isWritable();
    if (!stillWritable) {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        SetExecutablePath(folder + QStringLiteral("/tessarel"));
        const QString path = WritableProgramFile(QStringLiteral(".Conv5Pre"));
        // The executable path and XDG_DATA_HOME are restored before any check, so a failing ASSERT
        // below cannot leave them changed for later tests.
        SetExecutablePath({});
        if (saved.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
        EXPECT_TRUE(path.startsWith(home.path() + QLatin1Char('/'))) << path.toStdString();
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), "Sharpen,0\r\n");
    }
    // Write access is given back before the test ends or skips, so the temporary folder can be
    // removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (stillWritable)
        GTEST_SKIP() << "permissions do not bind this user (root); the plan table covers the choice";
}

} // namespace
