/*
 * Tests the convolution preset code. Lines split at CR, LF or CR LF and are joined with CR LF.
 * Integers parse with exact error messages. ReadPresetValues passes 25 weights and then a divider
 * to a setter callback, and PresetLine formats a preset as one line. TConvolvePresets reads, adds
 * and deletes lines of a file in a temporary folder, and each failing write must leave the old
 * file as it was. A last test loads the presets file shipped with the program and checks each of
 * its lines.
 */
#include "effects/uConvolvePresets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "platform/EError.h"
#include "tests/platform/FileTestHelpers.h"

namespace {

using namespace filetest;
using TLines = std::vector<std::string>;

std::string ReadText(const std::string& path)
{
    // Bytes are taken unchanged, so the CR and LF characters stay visible to the comparisons.
    const Bytes bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteAll(path, Bytes(text.begin(), text.end()));
}

// A line of name, 25 weights 0 .. 24 and a divider.
std::string Counting(const std::string& name, int divider = 7)
{
    // 27 comma-separated fields in all: the name, weights 0 to 24 and the divider.
    std::string line = name;
    for (int i = 0; i < 25; ++i)
        line += "," + std::to_string(i);
    return line + "," + std::to_string(divider);
}

// ---- lines -------------------------------------------------------------------

struct LinesCase {
    const char* name;
    std::string text;
    TLines lines;
};

// LF followed by CR counts as two breaks. A break at the end adds no empty line, and empty text
// gives no lines at all.
const LinesCase kLinesCases[] = {
    {"CrLf", "a\r\nb\r\n", {"a", "b"}},
    {"LfOnly", "a\nb\n", {"a", "b"}},
    {"CrOnly", "a\rb\r", {"a", "b"}},
    {"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"NoBreakAtTheEnd", "a\r\nb", {"a", "b"}},
    {"EmptyLinesInside_Kept", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
    {"LfCr_IsTwoBreaks", "a\n\rb", {"a", "", "b"}},
    {"OnlyABreak_OneEmptyLine", "\r\n", {""}},
    {"EmptyText_NoLines", "", {}},
};

class PresetLinesTable : public ::testing::TestWithParam<LinesCase> {};

TEST_P(PresetLinesTable, SplitsAtEveryKindOfLineBreak)
{
    EXPECT_EQ(SplitPresetLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(PresetLines, PresetLinesTable, ::testing::ValuesIn(kLinesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PresetLines, JoinEndsEveryLineWithCrLf)
{
    // The last line is ended too, and an empty list joins to empty text.
    EXPECT_EQ(JoinPresetLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinPresetLines({}), "");
}

// ---- values ------------------------------------------------------------------

TEST(PresetInteger, ReadsSignedDecimals_AndNamesAnythingElse)
{
    // A leading sign and leading zeros are accepted, and so is the whole int range.
    const std::pair<const char*, int> good[] = {
        {"0", 0}, {"17", 17}, {"-5", -5}, {"+5", 5}, {"007", 7}, {"2147483647", 2147483647}, {"-2147483648", INT_MIN}};
    for (const auto& [text, value] : good)
        EXPECT_EQ(PresetInteger(text), value) << text;
    // Rejected: empty text, spaces around the digits, one past INT_MAX, a lone sign, a double sign
    // and hex prefixes. The message quotes the field as given.
    for (const char* bad : {"", "x", "1.5", " 1", "1 ", "2147483648", "+", "-", "+-1", "0x10", "$10"})
        EXPECT_EQ(MessageOf([&] { PresetInteger(bad); }), "'" + std::string(bad) + "' is not a valid integer value")
            << bad;
    // A field of any length is quoted by its first 40 characters.
    EXPECT_EQ(MessageOf([&] { PresetInteger(std::string(70000, '9')); }),
              "'" + std::string(40, '9') + "\u2026' is not a valid integer value");
}

// What ReadPresetValues set: index and value in order.
struct TSetCalls {
    std::vector<std::pair<int, int>> Calls;
    std::function<void(int, int)> Setter()
    {
        // The lambda holds this, so the TSetCalls object must outlive every use of the setter.
        // Each test keeps it in its own scope.
        return [this](int i, int v) { Calls.emplace_back(i, v); };
    }
};

TEST(ReadPresetValues, FullLine_SetsTheWeightsThenTheDivider_IgnoringFurtherFields)
{
    TSetCalls set;
    // The extra fields ",99,x" are ignored, even the non-number, so exactly 26 calls follow.
    EXPECT_TRUE(ReadPresetValues(Counting("blur", 300) + ",99,x", set.Setter()));
    ASSERT_EQ(set.Calls.size(), 26u);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(set.Calls[std::size_t(i)], std::pair(i, i));
    EXPECT_EQ(set.Calls[25], std::pair(25, 300)) << "the divider as written; the field holds it to its range";
}

TEST(ReadPresetValues, ShortLines)
{
    struct Case {
        int fields; // name included
        bool read;
        std::size_t set;
        std::string error;
    };
    // fields counts the name too. With 24 fields the line is refused quietly. With 25 or 26
    // fields, reading stops at the first missing value after setting all values before it. With 27
    // fields everything is read.
    const Case cases[] = {
        {1, false, 0, "(no error)"},
        {24, false, 0, "(no error)"},
        {25, true, 24, "'' is not a valid integer value"}, // the last weight is missing
        {26, true, 25, "'' is not a valid integer value"}, // the divider is missing
        {27, true, 26, "(no error)"},
    };
    for (const Case& c : cases) {
        std::string line = "p";
        for (int i = 1; i < c.fields; ++i)
            line += "," + std::to_string(i);
        TSetCalls set;
        bool read = false;
        EXPECT_EQ(MessageOf([&] { read = ReadPresetValues(line, set.Setter()); }), c.error) << c.fields;
        // read is only checked when nothing was thrown, since a throw leaves it false.
        if (c.error == "(no error)") {
            EXPECT_EQ(read, c.read) << c.fields;
        }
        EXPECT_EQ(set.Calls.size(), c.set) << c.fields;
    }
}

TEST(ReadPresetValues, BadField_StopsThere_KeepingTheValuesSetBefore)
{
    std::string line = Counting("p");
    // Makes the fourth weight "3x".
    line.replace(line.find(",3,"), 3, ",3x,");
    TSetCalls set;
    EXPECT_EQ(MessageOf([&] { ReadPresetValues(line, set.Setter()); }), "'3x' is not a valid integer value");
    // The three values set before the bad field are kept; nothing is undone.
    EXPECT_EQ(set.Calls, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(PresetLine, NameThenWeightsThenDivider)
{
    TConvolutionKernel k;
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = int(i) - 12;
    EXPECT_EQ(PresetLine("edge", k, 3),
              "edge,-12,-11,-10,-9,-8,-7,-6,-5,-4,-3,-2,-1,0,1,2,3,4,5,6,7,8,9,10,11,12,3");
    // An empty name still leaves the leading comma, so the weights stay in fields 1 to 25.
    EXPECT_EQ(PresetLine("", TConvolutionKernel{}, 1), ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1");
}

TEST(PresetLine, NameThatCouldNotBeReadBack_IsRefused)
{
    // A comma or a line break would split the name when the line is read back.
    for (const char* name : {"a,b", ",", "two\r\nlines", "cr\r", "lf\n"})
        EXPECT_EQ(MessageOf([&] { PresetLine(name, TConvolutionKernel{}, 1); }),
                  "A preset name cannot hold a comma or a line break")
            << name;
}

// ---- the file ----------------------------------------------------------------

class PresetsFileTest : public ::testing::Test {
protected:
    // Members are set up in declaration order, so dir exists before path is made in it, and path
    // before presets is given it.
    TTempDir dir;
    std::string path = dir.Path("tessarel.Conv5Pre");
    TConvolvePresets presets{path};
};

TEST_F(PresetsFileTest, MissingFile_NoEntries_AndReadingItFails)
{
    // A missing file gives no entries, without an error. Reading its lines does throw.
    EXPECT_FALSE(presets.Exists());
    EXPECT_TRUE(presets.Entries().empty());
    EXPECT_EQ(MessageOf([&] { presets.Lines(); }), "Cannot open file " + path);
    EXPECT_EQ(MessageOf([&] { presets.Line(0); }), "Cannot open file " + path);
}

TEST_F(PresetsFileTest, Entries_OnePerLineWithAField_TiedToTheirLines)
{
    WriteText(path, "\r\n" + Counting("blur") + "\n\n,1\r" + Counting("sharpen") + "\r\n");
    EXPECT_EQ(presets.Entries(), (std::vector<TPresetEntry>{{"blur", 1}, {"", 3}, {"sharpen", 4}}));
    EXPECT_EQ(presets.Line(4), Counting("sharpen"));
    EXPECT_EQ(presets.Line(0), "");
}

TEST_F(PresetsFileTest, AllLinesEmpty_NoEntries)
{
    // Four empty lines, ended by CR LF, LF, CR and CR LF.
    WriteText(path, "\r\n\n\r\r\n");
    EXPECT_TRUE(presets.Entries().empty());
}

TEST_F(PresetsFileTest, LineTheFileNoLongerHas_ReportsItsPosition)
{
    WriteText(path, Counting("a") + "\r\n");
    EXPECT_EQ(MessageOf([&] { presets.Line(1); }), "List index out of bounds (1)");
    EXPECT_EQ(MessageOf([&] { presets.Delete(3); }), "List index out of bounds (3)");
    // The failed Delete left the file unchanged.
    EXPECT_EQ(ReadText(path), Counting("a") + "\r\n");
}

TEST_F(PresetsFileTest, ReadValues_FailureNamesTheFileAndTheLine)
{
    std::string bad = Counting("bad");
    bad.replace(bad.find(",3,"), 3, ",3x,");
    WriteText(path, Counting("good") + "\r\n" + bad + "\r\n");
    TSetCalls set;
    EXPECT_TRUE(presets.ReadValues(0, set.Setter()));
    EXPECT_EQ(MessageOf([&] { presets.ReadValues(1, set.Setter()); }),
              path + ", line 2: '3x' is not a valid integer value");
}

TEST_F(PresetsFileTest, Add_WithoutAFile_CreatesItWithCrLf)
{
    TConvolutionKernel k{};
    k[12] = 1;
    // Add returns the index of the new line: 0 for a new file.
    EXPECT_EQ(presets.Add("identity", k, 1), 0);
    EXPECT_EQ(ReadText(path), PresetLine("identity", k, 1) + "\r\n");
}

TEST_F(PresetsFileTest, Add_AppendsAfterTheLastLine_RewritingEveryLineWithCrLf)
{
    WriteText(path, "a,1\n\nb,2");
    // Three lines already, so the new one becomes index 3.
    EXPECT_EQ(presets.Add("c", TConvolutionKernel{}, 4), 3);
    EXPECT_EQ(ReadText(path), "a,1\r\n\r\nb,2\r\n" + PresetLine("c", TConvolutionKernel{}, 4) + "\r\n");
}

TEST_F(PresetsFileTest, Add_NameWithAComma_WritesNothing)
{
    WriteText(path, "a,1\r\n");
    EXPECT_EQ(MessageOf([&] { presets.Add("my,blur", TConvolutionKernel{}, 1); }),
              "A preset name cannot hold a comma or a line break");
    // The name is refused before anything is written.
    EXPECT_EQ(ReadText(path), "a,1\r\n");
}

TEST_F(PresetsFileTest, Add_FileThatCannotBeRead_IsNotReplaced)
{
    // A folder where the file should be cannot be read, whoever runs this.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path)));
    // Add reads the file before writing it, so a folder in its place fails as "Cannot open file".
    EXPECT_EQ(MessageOf([&] { presets.Add("x", TConvolutionKernel{}, 1); }), "Cannot open file " + path);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isDir());
    // Unlike a missing file, an unreadable one makes Entries throw.
    EXPECT_EQ(MessageOf([&] { presets.Entries(); }), "Cannot open file " + path);
    EXPECT_EQ(MessageOf([&] { presets.Delete(0); }), "Cannot open file " + path);
}

TEST_F(PresetsFileTest, ReadOnlyFile_IsNotWritten)
{
    WriteText(path, "a,1\r\n");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::ReadGroup));
    // Add and Delete both fail at writing, with the same message.
    EXPECT_EQ(MessageOf([&] { presets.Add("x", TConvolutionKernel{}, 1); }), "Cannot create file " + path);
    EXPECT_EQ(MessageOf([&] { presets.Delete(0); }), "Cannot create file " + path);
    EXPECT_EQ(ReadText(path), "a,1\r\n");
}

TEST_F(PresetsFileTest, WriteFailingPartWay_KeepsTheOldFile)
{
    const std::string old = Counting("a") + "\r\n" + Counting("b") + "\r\n";
    WriteText(path, old);
    {
        // The new text is the old plus one whole 27-field line, so it passes this limit part-way
        // through the write.
        TFileSizeLimit limit(old.size() + 10);
        EXPECT_EQ(MessageOf([&] { presets.Add("c", TConvolutionKernel{}, 1); }), "Cannot create file " + path);
    }
    // The old text is still there after the failed write.
    EXPECT_EQ(ReadText(path), old);
}

TEST_F(PresetsFileTest, MissingFolder_CannotCreate)
{
    const std::string nowhere = dir.Path("no/such/folder/t.Conv5Pre");
    EXPECT_EQ(MessageOf([&] { TConvolvePresets(nowhere).Add("x", TConvolutionKernel{}, 1); }),
              "Cannot create file " + nowhere);
}

TEST_F(PresetsFileTest, Delete_RemovesOnlyThatLine_KeepingEmptyLines)
{
    // Four lines: "a,1", an empty one, "b,2" and "c,3".
    WriteText(path, "a,1\r\n\r\nb,2\nc,3");
    presets.Delete(2);
    EXPECT_EQ(ReadText(path), "a,1\r\n\r\nc,3\r\n");
    // "c" moves up to index 2, and the kept empty line still holds index 1.
    EXPECT_EQ(presets.Entries(), (std::vector<TPresetEntry>{{"a", 0}, {"c", 2}}));
}

TEST_F(PresetsFileTest, Delete_WithoutAFile_DoesNothing)
{
    // Deleting from a missing file throws nothing and creates no file.
    presets.Delete(0);
    EXPECT_FALSE(presets.Exists());
}

TEST_F(PresetsFileTest, AddedPreset_ReadsBackAsWritten)
{
    TConvolutionKernel k;
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = (int(i) - 12) * 1000003;
    const int line = presets.Add("wide", k, 255);
    TConvolutionKernel read{};
    int divider = 0;
    ASSERT_TRUE(ReadPresetValues(presets.Line(line), [&](int i, int v) {
        if (i < 25)
            read[std::size_t(i)] = v;
        else
            divider = v;
    }));
    EXPECT_EQ(read, k);
    EXPECT_EQ(divider, 255);
    EXPECT_EQ(presets.Entries(), (std::vector<TPresetEntry>{{"wide", 0}}));
}

} // namespace

namespace {

// The presets file the build puts beside the program: each line a preset
// the dialog reads as written.
TEST(ShippedPresets, EveryLineLoadsWithADividerTheDialogKeeps)
{
    // The folder comes from the TESSAREL_RESOURCES macro, set outside this file.
    const std::string path = std::string(TESSAREL_RESOURCES) + "/tessarel.Conv5Pre";
    const std::string text = ReadText(path);
    ASSERT_FALSE(text.empty());
    // Splitting and joining give the same text back only if every line, the last included, ends
    // with CR LF and no bare CR or LF occurs.
    EXPECT_EQ(JoinPresetLines(SplitPresetLines(text)), text) << "every line ends with CR LF";

    const TConvolvePresets presets(path);
    std::vector<std::string> names;
    for (const TPresetEntry& entry : presets.Entries()) {
        SCOPED_TRACE(entry.Name);
        names.push_back(entry.Name);
        const std::string line = presets.Line(entry.Line);
        // 26 commas make exactly 27 fields.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 26);
        TConvolutionKernel k{};
        int divider = 0;
        // The conditional picks either the weight slot or the divider as the target of the
        // assignment.
        ASSERT_TRUE(ReadPresetValues(line, [&](int i, int v) { (i < 25 ? k[std::size_t(i)] : divider) = v; }));
        EXPECT_GE(divider, 1);
        EXPECT_LE(divider, 255);
        // Blurs and sharpens keep the brightness of a flat area; edge
        // finders make it black.
        const int sum = std::accumulate(k.begin(), k.end(), 0);
        // A sum equal to the divider keeps a flat area's value; a sum of 0 turns it black.
        EXPECT_TRUE(sum == divider || sum == 0) << sum << " / " << divider;
    }
    for (const char* wanted : {"Identity", "Box Blur", "Gaussian Blur", "Sharpen", "Edge Detect", "Emboss", "Outline"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
}

} // namespace
