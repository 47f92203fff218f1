#include "platform/uProgramFiles.h"

#include <gtest/gtest.h>

namespace {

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

INSTANTIATE_TEST_SUITE_P(
    ProgramFiles, SiblingPathTable,
    ::testing::Values(PathCase{"/opt/tessarel/tessarel", ".setPre", "/opt/tessarel/tessarel.setPre"},
                      PathCase{"/opt/tessarel/Tessarel.exe", ".setPre", "/opt/tessarel/Tessarel.setPre"},
                      PathCase{"/opt/v1.2/tessarel", ".chm", "/opt/v1.2/tessarel.chm"},
                      PathCase{"/opt/a.b.c", ".setPre", "/opt/a.b.setPre"},
                      PathCase{"tessarel", ".setPre", "tessarel.setPre"},
                      PathCase{"/opt/.tessarel", ".Conv5Pre", "/opt/.tessarel.Conv5Pre"}));

TEST(ProgramFiles, SiblingFile_FollowsTheExecutablePathATestSets)
{
    SetExecutablePath(QStringLiteral("/tmp/x/prog.bin"));
    EXPECT_EQ(SiblingFile(QStringLiteral(".setPre")), QStringLiteral("/tmp/x/prog.setPre"));
    SetExecutablePath({});
}

} // namespace
