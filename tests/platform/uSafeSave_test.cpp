#include "platform/uSafeSave.h"

#include <gtest/gtest.h>

#include <QDir>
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
