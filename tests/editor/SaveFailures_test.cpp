// Every save the program makes, failing at each of its steps in turn (the
// temporary file's opening, each write, the commit): the file saved before
// stays byte for byte, the failure reads "Cannot create file <path>", and
// nothing is left beside the file. A new save joins the table as one row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "colours/uColorSettings.h"
#include "editor/TTilesetDocument.h"
#include "effects/uConvolvePresets.h"
#include "platform/TBigIniFile.h"
#include "tests/platform/FileTestHelpers.h"

namespace {

using namespace filetest;

struct SaveCase {
    const char* name;
    const char* fileName;
    // Saves to the path; called once for the file that must survive and
    // once, with `second` set, for the save that fails.
    std::function<void(const std::string& path, bool second)> save;
};

TTilesetDocument& Document(bool second)
{
    // The default tileset is 160 x 160 at 32 bits: two writes as a .sets
    // file. The first save holds another picture and grid.
    static TTilesetDocument document;
    if (second) {
        document.SetTilesetImage(TBitmap(160, 160, 32));
        document.SetGeometry({16, 16, 16, 0, 10, 10});
    } else {
        TBitmap small(9, 5, 24);
        small.SetPixelRGB(4, 2, 0xABCDEF);
        document.SetTilesetImage(small);
        document.SetGeometry({3, 3, 3, 1, 1, 2});
    }
    return document;
}

std::vector<SaveCase> SaveCases()
{
    const auto documentSave = [](const std::string& path, bool second) {
        Document(second).SaveFile(QString::fromStdString(path));
    };
    return {
        {"TilesetFile", "t.sets", documentSave},
        {"Bitmap", "t.bmp", documentSave},
        {"Png", "t.png", documentSave},
        {"ColourSettings", "tessarel.setPre",
         [](const std::string& path, bool second) {
             SaveColorSettings(QString::fromStdString(path), second ? 0x80112233u : 0xFF000000u, 0x00FFFFFFu);
         }},
        {"IniFileKeepingOtherSections", "other.ini",
         [](const std::string& path, bool second) {
             TBigIniFile ini(QString::fromStdString(path));
             ini.WriteString("Other", "Kept", "yes");
             ini.WriteInteger("Numbers", "Value", second ? 2 : 1);
             ini.UpdateFile();
         }},
        {"PresetsFile", "t.Conv5Pre",
         [](const std::string& path, bool second) {
             TConvolutionKernel kernel{};
             kernel[12] = second ? 2 : 1;
             TConvolvePresets(path).Add(second ? "second" : "first", kernel, 1);
         }},
    };
}

class SaveFailure : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveFailure, AtEveryStep_KeepsThePreviousFileAndReportsIt)
{
    const SaveCase& c = GetParam();
    TTempDir dir;
    const std::string path = dir.Path(c.fileName);

    // The steps this save takes.
    std::vector<TSaveStep> steps;
    {
        TTempDir scratch;
        c.save(scratch.Path(c.fileName), false);
        TFailingSaves counting;
        c.save(scratch.Path(c.fileName), true);
        steps = counting.Steps();
    }
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), TSaveStep::Open);
    EXPECT_EQ(steps.back(), TSaveStep::Commit);

    c.save(path, false);
    const Bytes previous = ReadAll(path);
    ASSERT_FALSE(previous.empty());
    for (int step = 0; step < int(steps.size()); ++step) {
        TFailingSaves fault(step);
        EXPECT_EQ(MessageOf([&] { c.save(path, true); }), "Cannot create file " + path) << "step " << step;
        EXPECT_EQ(ReadAll(path), previous) << "step " << step;
        EXPECT_EQ(FilesIn(dir.Path("")), std::vector<std::string>{c.fileName}) << "step " << step;
    }
    c.save(path, true);
    EXPECT_NE(ReadAll(path), previous) << "the save itself works";
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveFailure, testing::ValuesIn(SaveCases()),
                         [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(SaveFailure, TheLargeTilesetTakesMoreThanOneWrite)
{
    TTempDir dir;
    Document(true).SaveFile(QString::fromStdString(dir.Path("x.sets")));
    TFailingSaves counting;
    Document(true).SaveFile(QString::fromStdString(dir.Path("x.sets")));
    EXPECT_EQ(counting.Steps(), (std::vector<TSaveStep>{TSaveStep::Open, TSaveStep::Write, TSaveStep::Write,
                                                         TSaveStep::Commit}));
}

} // namespace
