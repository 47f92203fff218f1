/*
 * Tests the file helpers of uSafeSave. SaveFileAtomically writes its content, from one buffer or
 * from pieces, in blocks of SaveWriteSize, and replaces the target only at the commit, so any
 * failure leaves the old file and reports "Cannot create file" with the path. TFailingSaves and
 * SetSaveFaultForTesting watch or break the save's steps: one Open, one Write per block and one
 * Commit. RemoveStaleSaveFiles and TSaveFolderListing clear temporary files left beside a target.
 * ReadFileBytes and ReadFileContent read whole files and report "Cannot open file" with the path.
 */
#include "platform/uSafeSave.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "tests/TestNames.h"
#include "tests/platform/FileTestHelpers.h"

namespace {

using namespace filetest;

// The new 3 bytes replace the old 1000, so any of the old tail left in the file would show.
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

// Something other than a regular file under the name (here a pipe; a device
// such as /dev/null when a user names it) is refused, not renamed over. A
// link to a regular file is saved through as before.
TEST(SafeSave, NameOfAPipe_IsRefusedAndStaysAPipe_ALinkToAFileIsFollowed)
{
    TTempDir dir;
    const std::string pipe = dir.Path("pipe");
    // A named pipe stands for anything under the name that is not a regular file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(MessageOf([&] { SaveFileAtomically(pipe, Bytes{1}); }), "Cannot create file " + pipe);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(pipe)).exists());
    EXPECT_FALSE(QFileInfo(QString::fromStdString(pipe)).isFile());

    const std::string file = dir.Path("file.bin");
    const std::string link = dir.Path("link.bin");
    WriteAll(file, Bytes{9});
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    SaveFileAtomically(link, Bytes{1, 2});
    EXPECT_EQ(ReadAll(file), (Bytes{1, 2}));
    // The save wrote through the link into the file, and the link itself is still a link, not a
    // new regular file.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
}

TEST(SafeSave, WriteFailingPartWay_KeepsOldFileAndLeavesNoTemporaryFile)
{
    TTempDir dir;
    const std::string path = dir.Path("f.bin");
    const Bytes old(100, 9);
    WriteAll(path, old);
    {
        // The limit holds only inside this block, so the checks after it and the files they read
        // are not affected.
        TFileSizeLimit limit(150);
        EXPECT_EQ(MessageOf([&] { SaveFileAtomically(path, Bytes(5000, 1)); }), "Cannot create file " + path);
        // Smaller than the buffer a buffered writer would hold back until
        // the end: the failure must still be seen.
        EXPECT_EQ(MessageOf([&] { SaveFileAtomically(path, Bytes(400, 1)); }), "Cannot create file " + path);
    }
    EXPECT_EQ(ReadAll(path), old);
    // A single entry means the temporary file of each failed save was removed.
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path(""))).entryList(QDir::Files).size(), 1);
}

// Every step of a save made to fail in turn: the old file stays byte for
// byte, the message names the file, and no temporary file is left.
TEST(SafeSave, FailureAtEveryStep_KeepsOldFileAndLeavesNothingBehind)
{
    TTempDir dir;
    const std::string path = dir.Path("f.bin");
    // 3 * SaveWriteSize + 10 bytes make three full blocks and one block of 10, so four Write steps
    // between Open and Commit: six steps in all.
    Bytes content(3 * SaveWriteSize + 10);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = std::uint8_t(i * 7);
    std::vector<TSaveStep> steps;
    {
        // Made without a step, TFailingSaves only records the steps. Made with one, it fails that
        // step.
        TFailingSaves counting;
        SaveFileAtomically(dir.Path("count.bin"), content);
        steps = counting.Steps();
    }
    EXPECT_EQ(steps, (std::vector<TSaveStep>{TSaveStep::Open, TSaveStep::Write, TSaveStep::Write, TSaveStep::Write,
                                              TSaveStep::Write, TSaveStep::Commit}));
    // The counting file is removed so that only f.bin is expected in the folder below.
    QFile::remove(QString::fromStdString(dir.Path("count.bin")));

    const Bytes old(100, 9);
    // Steps 0 to 5 are each made to fail in turn, and the old content is written back before every
    // attempt.
    for (int step = 0; step < int(steps.size()); ++step) {
        WriteAll(path, old);
        TFailingSaves fault(step);
        EXPECT_EQ(MessageOf([&] { SaveFileAtomically(path, content); }), "Cannot create file " + path) << step;
        EXPECT_EQ(ReadAll(path), old) << step;
        EXPECT_EQ(FilesIn(dir.Path("")), std::vector<std::string>{"f.bin"}) << step;
    }
    // Once the faults end, a normal save succeeds, so no failed attempt left anything in its way.
    SaveFileAtomically(path, content);
    EXPECT_EQ(ReadAll(path), content);
}

// QSaveFile's temporary files: the target's name, a dot and six characters.
struct StaleCase {
    // name is the file written beside tiles.sets. removed says whether RemoveStaleSaveFiles should
    // delete it.
    const char* name;
    bool removed;
};

class StaleSaveFiles : public testing::TestWithParam<StaleCase> {};

// The target's own content must come through the clean-up unchanged.
TEST_P(StaleSaveFiles, OnlyTheProgramsOwnTemporaryNamesBesideTheTargetGo)
{
    TTempDir dir;
    WriteAll(dir.Path("tiles.sets"), Bytes{1});
    WriteAll(dir.Path(GetParam().name), Bytes{2});
    RemoveStaleSaveFiles(dir.Path("tiles.sets"));
    EXPECT_EQ(QFile::exists(QString::fromStdString(dir.Path(GetParam().name))), !GetParam().removed);
    EXPECT_EQ(ReadAll(dir.Path("tiles.sets")), Bytes{1});
}

// In the table, names of six letters, digits, '-' or '_' after "tiles.sets." go. Five or seven
// characters, a dot or space among them, a missing dot, another or differently cased target, or a
// longer prefix keep the file.
INSTANTIATE_TEST_SUITE_P(Names, StaleSaveFiles,
                         testing::Values(StaleCase{"tiles.sets.aB3x9Z", true}, StaleCase{"tiles.sets.-_0zZ9", true},
                                         StaleCase{"tiles.sets.bak", false}, StaleCase{"tiles.sets.abc12", false},
                                         StaleCase{"tiles.sets.abcdefg", false}, StaleCase{"tiles.sets.ab.def", false},
                                         StaleCase{"tiles.sets.abc de", false}, StaleCase{"tiles.setsXabcdef", false},
                                         StaleCase{"other.sets.abcdef", false}, StaleCase{"tiles.set.abcdef", false},
                                         StaleCase{"Tiles.sets.abcdef", false}, StaleCase{"x.tiles.sets.abcdef", false}),
                         [](const auto& info) { return SpelledName(info.param.name); });

TEST(StaleSaveFiles, AFileALiveSaveHoldsStays_AndGoesOnceReleased)
{
    TTempDir dir;
    const std::string temporary = dir.Path("tiles.sets.Ab12Cd");
    WriteAll(temporary, Bytes{2});
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // An exclusive lock stands for a save still writing this file. The clean-up leaves a locked
    // file alone, and removes it once the lock goes with close.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    RemoveStaleSaveFiles(dir.Path("tiles.sets"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(temporary))) << "a save in progress keeps its file";
    ::close(fd);
    RemoveStaleSaveFiles(dir.Path("tiles.sets"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temporary)));
}

// "folder" and "linkto" are six letters, so both names fit the pattern; only the kind of entry
// keeps them. The link's target is left intact too.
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

// While a folder's listing lives, saves there clear what the listing found
// and do not list the folder again; afterwards each save lists it as usual.
TEST(StaleSaveFiles, AFolderListingServesEverySaveInTheFolderWhileItLives)
{
    // The listing is taken before c.png.Ij56Kl exists. So while the listing lives, saving c.png
    // does not remove it, while a.png's and then b.png's leftovers go. Once the listing ends, the
    // save of c.png lists the folder again and clears it. a.png.bak never matches.
    TTempDir dir;
    WriteAll(dir.Path("a.png.Ab12Cd"), Bytes{1});
    WriteAll(dir.Path("b.png.Ef34Gh"), Bytes{1});
    WriteAll(dir.Path("a.png.bak"), Bytes{1});
    {
        const TSaveFolderListing listing(dir.Path(""));
        WriteAll(dir.Path("c.png.Ij56Kl"), Bytes{1}); // after the listing
        SaveFileAtomically(dir.Path("a.png"), Bytes{2});
        SaveFileAtomically(dir.Path("c.png"), Bytes{2});
        EXPECT_EQ(FilesIn(dir.Path("")),
                  (std::vector<std::string>{"a.png", "a.png.bak", "b.png.Ef34Gh", "c.png", "c.png.Ij56Kl"}));
        SaveFileAtomically(dir.Path("b.png"), Bytes{2});
        EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.Path("b.png.Ef34Gh"))));
    }
    SaveFileAtomically(dir.Path("c.png"), Bytes{3});
    EXPECT_EQ(FilesIn(dir.Path("")), (std::vector<std::string>{"a.png", "a.png.bak", "b.png", "c.png"}));
}

TEST(ReadFileBytes, GivesWholeContent_AlsoWhenEmpty)
{
    TTempDir dir;
    // The byte pattern i * 31 makes a misplaced or repeated chunk of the 5,000,000 bytes show in
    // the comparison.
    Bytes big(5'000'000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t(i * 31);
    WriteAll(dir.Path("big"), big);
    WriteAll(dir.Path("empty"), {});
    EXPECT_EQ(ReadFileBytes(dir.Path("big")), big);
    // An empty file gives an empty result, not an error.
    EXPECT_TRUE(ReadFileBytes(dir.Path("empty")).empty());
}

TEST(ReadFileBytes, MissingFileOrDirectory_ReportsCannotOpenWithPath)
{
    TTempDir dir;
    const std::string missing = dir.Path("missing.sets");
    const std::string folder = dir.Path("");
    EXPECT_EQ(MessageOf([&] { ReadFileBytes(missing); }), "Cannot open file " + missing);
    // A directory fails to open as a file and gets the same message as a missing one.
    EXPECT_EQ(MessageOf([&] { ReadFileBytes(folder); }), "Cannot open file " + folder);
}

// A file saved from pieces is their concatenation, written in the same
// blocks of SaveWriteSize bytes as one buffer would be, wherever the pieces
// break: within a piece, across many small ones, around empty ones.
struct PiecesCase {
    const char* name;
    std::vector<std::size_t> sizes;
};

class SavePieces : public testing::TestWithParam<PiecesCase> {};

TEST_P(SavePieces, WritesTheConcatenationInWholeBlocks)
{
    TTempDir dir;
    const std::string path = dir.Path("f.bin");
    std::vector<Bytes> pieces;
    Bytes whole;
    for (const std::size_t size : GetParam().sizes) {
        Bytes piece(size);
        for (std::size_t i = 0; i < size; ++i)
            piece[i] = std::uint8_t(whole.size() + i * 7 + pieces.size());
        whole.insert(whole.end(), piece.begin(), piece.end());
        pieces.push_back(std::move(piece));
    }
    std::vector<std::span<const std::uint8_t>> spans(pieces.begin(), pieces.end());
    std::vector<TSaveStep> steps;
    // A hook that returns false records each step without failing any.
    SetSaveFaultForTesting([&](const std::string&, TSaveStep step, int) {
        steps.push_back(step);
        return false;
    });
    SaveFileAtomically(path, spans);
    // The hook is cleared at once, so it does not watch saves made by later tests.
    SetSaveFaultForTesting({});
    EXPECT_EQ(ReadAll(path), whole);
    const std::size_t writes = (whole.size() + SaveWriteSize - 1) / SaveWriteSize;
    // One Open and one Commit besides the writes. For "None", zero bytes take no writes, which
    // leaves two steps.
    EXPECT_EQ(steps.size(), writes + 2);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), TSaveStep::Write), std::ptrdiff_t(writes));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SavePieces,
    testing::Values(PiecesCase{"None", {}}, PiecesCase{"OneSmall", {5}},
                    PiecesCase{"HeaderThenLargePiece", {54, 3 * SaveWriteSize + 10}},
                    PiecesCase{"ManyRowsSmallerThanABlock", std::vector<std::size_t>(40, 16 * 1024 + 12)},
                    PiecesCase{"EmptyPiecesBetween", {0, 100, 0, 0, SaveWriteSize, 0, 7, 0}},
                    PiecesCase{"ExactBlocks", {SaveWriteSize, SaveWriteSize}}),
    [](const testing::TestParamInfo<PiecesCase>& info) { return std::string(info.param.name); });

TEST(SavePieces, FailureAtEveryStep_KeepsOldFile)
{
    TTempDir dir;
    const std::string path = dir.Path("f.bin");
    const Bytes old(100, 9);
    WriteAll(path, old);
    // 30 + 2 * SaveWriteSize bytes make three blocks: Open, three Writes and Commit are the five
    // steps the loop breaks one by one.
    const Bytes head(30, 1), rows(2 * SaveWriteSize, 2);
    const std::span<const std::uint8_t> pieces[] = {head, rows};
    for (int step = 0; step < 5; ++step) {
        TFailingSaves fault(step);
        EXPECT_EQ(MessageOf([&] { SaveFileAtomically(path, pieces); }), "Cannot create file " + path) << step;
        EXPECT_EQ(ReadAll(path), old) << step;
        EXPECT_EQ(FilesIn(dir.Path("")), std::vector<std::string>{"f.bin"}) << step;
    }
}

// The buffer a picture is read into: the whole content for a file smaller
// than the least buffer, one of huge-page size and one whose size is a
// whole number of huge pages (the read must still see the end).
TEST(ReadFileContent, GivesWholeContentOfEverySize)
{
    TTempDir dir;
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(70'000), std::size_t(5'000'000),
                                   std::size_t(8) << 20}) {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = std::uint8_t(i * 13 + i / 4096);
        const std::string path = dir.Path("f" + std::to_string(size));
        WriteAll(path, bytes);
        const TFileBytes content = ReadFileContent(path);
        // The size is checked with ASSERT first, so std::equal never reads past the end of
        // content.
        ASSERT_EQ(content.size(), size);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.Bytes().begin())) << size;
    }
}

TEST(ReadFileContent, MissingFileOrDirectory_ReportsCannotOpenWithPath)
{
    TTempDir dir;
    const std::string missing = dir.Path("missing.bmp");
    const std::string folder = dir.Path("");
    EXPECT_EQ(MessageOf([&] { ReadFileContent(missing); }), "Cannot open file " + missing);
    EXPECT_EQ(MessageOf([&] { ReadFileContent(folder); }), "Cannot open file " + folder);
}

} // namespace
