#include "platform/uSafeSave.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "tests/platform/FileTestHelpers.h"

namespace {

using namespace filetest;

TEST(SafeSave, WritesExactlyTheBytes_ReplacingALongerOldFile)
{
    TTempDir dir;
    const std::string path = dir.Path("f.bin");
    WriteAll(path, Bytes(1000, 7));
    SaveFileAtomically(path, Bytes{1, 2, 3});
    EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3}));
}

TEST(SafeSave, MissingDirectory_ReportsCannotCreateWithPath)
{
    TTempDir dir;
    const std::string path = dir.Path("no/such/dir/f.bin");
    EXPECT_EQ(MessageOf([&] { SaveFileAtomically(path, Bytes{1}); }), "Cannot create file " + path);
}

TEST(SafeSave, WriteFailingPartWay_KeepsOldFileAndLeavesNoTemporaryFile)
{
    TTempDir dir;
    const std::string path = dir.Path("f.bin");
    const Bytes old(100, 9);
    WriteAll(path, old);
    {
        TFileSizeLimit limit(150);
        EXPECT_EQ(MessageOf([&] { SaveFileAtomically(path, Bytes(5000, 1)); }), "Cannot create file " + path);
        // Smaller than the buffer a buffered writer would hold back until
        // the end: the failure must still be seen.
        EXPECT_EQ(MessageOf([&] { SaveFileAtomically(path, Bytes(400, 1)); }), "Cannot create file " + path);
    }
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path(""))).entryList(QDir::Files).size(), 1);
}

// Every step of a save made to fail in turn: the old file stays byte for
// byte, the message names the file, and no temporary file is left.
TEST(SafeSave, FailureAtEveryStep_KeepsOldFileAndLeavesNothingBehind)
{
    TTempDir dir;
    const std::string path = dir.Path("f.bin");
    Bytes content(3 * SaveWriteSize + 10);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = std::uint8_t(i * 7);
    std::vector<TSaveStep> steps;
    {
        TFailingSaves counting;
        SaveFileAtomically(dir.Path("count.bin"), content);
        steps = counting.Steps();
    }
    EXPECT_EQ(steps, (std::vector<TSaveStep>{TSaveStep::Open, TSaveStep::Write, TSaveStep::Write, TSaveStep::Write,
                                              TSaveStep::Write, TSaveStep::Commit}));
    QFile::remove(QString::fromStdString(dir.Path("count.bin")));

    const Bytes old(100, 9);
    for (int step = 0; step < int(steps.size()); ++step) {
        WriteAll(path, old);
        TFailingSaves fault(step);
        EXPECT_EQ(MessageOf([&] { SaveFileAtomically(path, content); }), "Cannot create file " + path) << step;
        EXPECT_EQ(ReadAll(path), old) << step;
        EXPECT_EQ(FilesIn(dir.Path("")), std::vector<std::string>{"f.bin"}) << step;
    }
    SaveFileAtomically(path, content);
    EXPECT_EQ(ReadAll(path), content);
}

// QSaveFile's temporary files: the target's name, a dot and six characters.
struct StaleCase {
    const char* name;
    bool removed;
};

class StaleSaveFiles : public testing::TestWithParam<StaleCase> {};

TEST_P(StaleSaveFiles, OnlyTheProgramsOwnTemporaryNamesBesideTheTargetGo)
{
    TTempDir dir;
    WriteAll(dir.Path("tiles.sets"), Bytes{1});
    WriteAll(dir.Path(GetParam().name), Bytes{2});
    RemoveStaleSaveFiles(dir.Path("tiles.sets"));
    EXPECT_EQ(QFile::exists(QString::fromStdString(dir.Path(GetParam().name))), !GetParam().removed);
    EXPECT_EQ(ReadAll(dir.Path("tiles.sets")), Bytes{1});
}

INSTANTIATE_TEST_SUITE_P(Names, StaleSaveFiles,
                         testing::Values(StaleCase{"tiles.sets.aB3x9Z", true}, StaleCase{"tiles.sets.-_0zZ9", true},
                                         StaleCase{"tiles.sets.bak", false}, StaleCase{"tiles.sets.abc12", false},
                                         StaleCase{"tiles.sets.abcdefg", false}, StaleCase{"tiles.sets.ab.def", false},
                                         StaleCase{"tiles.sets.abc de", false}, StaleCase{"tiles.setsXabcdef", false},
                                         StaleCase{"other.sets.abcdef", false}, StaleCase{"tiles.set.abcdef", false},
                                         StaleCase{"Tiles.sets.abcdef", false}, StaleCase{"x.tiles.sets.abcdef", false}));

TEST(StaleSaveFiles, AFileALiveSaveHoldsStays_AndGoesOnceReleased)
{
    TTempDir dir;
    const std::string temporary = dir.Path("tiles.sets.Ab12Cd");
    WriteAll(temporary, Bytes{2});
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    RemoveStaleSaveFiles(dir.Path("tiles.sets"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(temporary))) << "a save in progress keeps its file";
    ::close(fd);
    RemoveStaleSaveFiles(dir.Path("tiles.sets"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temporary)));
}

TEST(StaleSaveFiles, FoldersAndLinksWithTheNameStay)
{
    TTempDir dir;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.Path("tiles.sets.folder"))));
    WriteAll(dir.Path("elsewhere"), Bytes{3});
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir.Path("elsewhere")), QString::fromStdString(dir.Path("tiles.sets.linkto"))));
    RemoveStaleSaveFiles(dir.Path("tiles.sets"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.Path("tiles.sets.folder"))).isDir());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.Path("tiles.sets.linkto"))).isSymLink());
    EXPECT_EQ(ReadAll(dir.Path("elsewhere")), Bytes{3});
}

TEST(StaleSaveFiles, TheNextSaveOfTheFileClearsThem)
{
    TTempDir dir;
    WriteAll(dir.Path("tiles.sets.Zz9_-a"), Bytes(50, 1));
    SaveFileAtomically(dir.Path("tiles.sets"), Bytes{4, 5});
    EXPECT_EQ(FilesIn(dir.Path("")), std::vector<std::string>{"tiles.sets"});
}

TEST(ReadFileBytes, GivesWholeContent_AlsoWhenEmpty)
{
    TTempDir dir;
    Bytes big(5'000'000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t(i * 31);
    WriteAll(dir.Path("big"), big);
    WriteAll(dir.Path("empty"), {});
    EXPECT_EQ(ReadFileBytes(dir.Path("big")), big);
    EXPECT_TRUE(ReadFileBytes(dir.Path("empty")).empty());
}

TEST(ReadFileBytes, MissingFileOrDirectory_ReportsCannotOpenWithPath)
{
    TTempDir dir;
    const std::string missing = dir.Path("missing.sets");
    const std::string folder = dir.Path("");
    EXPECT_EQ(MessageOf([&] { ReadFileBytes(missing); }), "Cannot open file " + missing);
    EXPECT_EQ(MessageOf([&] { ReadFileBytes(folder); }), "Cannot open file " + folder);
}

} // namespace
