// A save cut short by the death of the program, at several points: the old
// file is intact, and whatever temporary file was left beside it is gone
// once the program next opens or saves that file. On file systems where Qt
// keeps its temporary file unnamed nothing is left in the first place; the
// NAMED runs leave one as Qt does elsewhere.
#include <gtest/gtest.h>

#include <QProcess>
#include <string>
#include <vector>

#include "editor/TTilesetDocument.h"
#include "platform/uSafeSave.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uTilesetFormat.h"

namespace {

using namespace filetest;

// 1024 x 1024 at 32 bits: 4 MiB and 28 bytes, so 65 writes.
constexpr int Writes = int((28 + 54 + 4 * 1024 * 1024 + SaveWriteSize - 1) / SaveWriteSize);

struct KillPoint {
    const char* name;
    int step; // counted as the child counts
    bool named;
};

class SaveKilled : public testing::TestWithParam<KillPoint> {
protected:
    // Starts the child, waits until it stands at the step and kills it.
    void KillChildAt(const std::string& path, const KillPoint& point)
    {
        QStringList arguments{QString::fromStdString(path), QString::number(point.step)};
        if (point.named)
            arguments << QStringLiteral("NAMED");
        QProcess child;
        child.start(QStringLiteral(TESSAREL_SAVE_CHILD), arguments);
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(60000)) << "the child never reached step " << point.step;
        ASSERT_EQ(child.readLine().trimmed().toStdString(), "stopped");
        // A save still running keeps its temporary file from any clean-up.
        RemoveStaleSaveFiles(path);
        temporaryWhileAlive_ = FilesIn(dir_.Path(""));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    TTempDir dir_;
    std::vector<std::string> temporaryWhileAlive_;
};

TEST_P(SaveKilled, OldFileIntact_TemporaryFileGoneAtTheNextOpen)
{
    const std::string path = dir_.Path("big.sets");
    TBitmap oldPicture(8, 4, 24);
    oldPicture.SetPixelRGB(3, 2, 0x123456);
    SaveTilesetFile(path, {8, 4, 8, 0, 1, 1}, oldPicture);
    const Bytes old = ReadAll(path);

    KillChildAt(path, GetParam());
    EXPECT_EQ(ReadAll(path), old);
    const std::vector<std::string> left = FilesIn(dir_.Path(""));
    if (GetParam().named) {
        EXPECT_EQ(left, (std::vector<std::string>{"big.sets", "big.sets.Kq3_-z"}));
    }
    EXPECT_EQ(temporaryWhileAlive_, left) << "nothing was removed while the child lived";

    // The next start opens the file again.
    TTilesetDocument document;
    document.OpenFile(QString::fromStdString(path));
    EXPECT_EQ(document.TilesetImage().PixelRGB(3, 2), 0x123456u);
    EXPECT_EQ(FilesIn(dir_.Path("")), std::vector<std::string>{"big.sets"});
    EXPECT_EQ(ReadAll(path), old);
}

TEST_P(SaveKilled, TemporaryFileGoneAtTheNextSave)
{
    const std::string path = dir_.Path("big.sets");
    SaveTilesetFile(path, {8, 4, 8, 0, 1, 1}, TBitmap(8, 4, 24));
    KillChildAt(path, GetParam());
    SaveTilesetFile(path, {1, 2, 3, 4, 5, 6}, TBitmap(2, 2, 24));
    EXPECT_EQ(FilesIn(dir_.Path("")), std::vector<std::string>{"big.sets"});
    EXPECT_EQ(LoadTilesetFile(path).Grid, (TTilesetGeometry{1, 2, 3, 4, 5, 6}));
}

INSTANTIATE_TEST_SUITE_P(Points, SaveKilled,
                         testing::Values(KillPoint{"BeforeOpening", 0, false},
                                         KillPoint{"BeforeTheFirstWrite", 1, false},
                                         KillPoint{"HalfWritten", 1 + Writes / 2, false},
                                         KillPoint{"BeforeTheLastWrite", Writes, false},
                                         KillPoint{"WrittenNotCommitted", 1 + Writes, false},
                                         KillPoint{"NamedHalfWritten", 1 + Writes / 2, true},
                                         KillPoint{"NamedWrittenNotCommitted", 1 + Writes, true}),
                         [](const testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

TEST(SaveChild, UnstoppedSaveWritesTheWholeFileInTheCountedWrites)
{
    TTempDir dir;
    const std::string path = dir.Path("big.sets");
    QProcess child;
    child.start(QStringLiteral(TESSAREL_SAVE_CHILD), {QString::fromStdString(path), QStringLiteral("100000")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.readAll().trimmed().toStdString(), "saved");
    EXPECT_EQ(ReadAll(path).size(), 28u + 54 + 4 * 1024 * 1024);
    EXPECT_EQ(int((ReadAll(path).size() + SaveWriteSize - 1) / SaveWriteSize), Writes);
}

} // namespace
