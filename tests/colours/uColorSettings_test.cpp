/*
 * Tests that loading the colour settings file reads two 32-bit colours from eight channel keys in
 * its colour section, and that saving writes them back while keeping the rest of the file. Each
 * table case writes a starting file (or none), loads it, saves the loaded or changed colours, and
 * compares the exact bytes. It then loads and saves again to show a second round changes nothing.
 * Separate tests check that an unchanged save leaves the modification time alone, that a load by
 * itself rewrites a file with a repeated section, and that read and write failures behave as
 * expected.
 */
#include "colours/uColorSettings.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/EError.h"

namespace {

// Joins the lines, each ending in CR LF; an empty string in the list becomes a blank line.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text.append(line).append("\r\n");
    return text;
}

// The file as the program writes it from scratch.
std::string ProgramFile(TColor32 fg, TColor32 bg)
{
    // Each channel is written as a decimal number from 0 to 255. For kFg the foreground lines are
    // A=255, R=16, G=32, B=48, the values the colour-change case expects.
    auto line = [](const char* key, int v) { return std::string(key) + "=" + std::to_string(v) + "\r\n"; };
    // The section header, eight keys in the order foreground then background and A, R, G, B, and
    // one closing blank line.
    return "[ColorsTS]\r\n" + line("ForegroundColor_A", AlphaComponent(fg)) +
           line("ForegroundColor_R", RedComponent(fg)) + line("ForegroundColor_G", GreenComponent(fg)) +
           line("ForegroundColor_B", BlueComponent(fg)) + line("BackgroundColor_A", AlphaComponent(bg)) +
           line("BackgroundColor_R", RedComponent(bg)) + line("BackgroundColor_G", GreenComponent(bg)) +
           line("BackgroundColor_B", BlueComponent(bg)) + "\r\n";
}

std::string ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a text no case expects, so the comparison fails instead
    // of passing on empty output.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    // ASSERT_TRUE only compiles in a function returning void, which is why this helper returns
    // nothing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

// One row of the table: the starting file, the colours the load must give, the colours to save,
// and the exact bytes the file must hold afterwards.
struct SettingsCase {
    // Used as the generated test name, so it may hold only letters, digits and underscores.
    const char* name;
    std::optional<std::string> file; // nullopt: no file at start
    TColor32 loadedFg;
    TColor32 loadedBg;
    // Colours saved at close; nullopt: the loaded ones, unchanged.
    std::optional<TColor32> savedFg;
    std::optional<TColor32> savedBg;
    // Compared byte for byte, so line endings and blank lines count.
    std::string expectedFile;
};

constexpr TColor32 kFg = 0xFF102030u;
// Alpha 0 with red, green and blue at 255 shows that a zero alpha byte is still written as its own
// key.
constexpr TColor32 kBg = 0x00FFFFFFu;

// Out-of-range values keep their low eight bits: R=300 gives 300 - 256 = 44 and G=-1 gives 255, so
// the foreground is Color32(44, 255, 0, 255). Values that are not numbers read as 0 and are
// written back as 0. Keys missing from the section are added at its end in the program's order.
const SettingsCase kSettingsCases[] = {
    {"FirstStart_NoFile_WritesEightZeros", std::nullopt, 0, 0, std::nullopt, std::nullopt, ProgramFile(0, 0)},
    {"OutOfRangeValues_CountByLowEightBits",
     Lines({"[ColorsTS]", "ForegroundColor_A=255", "ForegroundColor_R=300", "ForegroundColor_G=-1",
            "ForegroundColor_B=0", "BackgroundColor_A=0", "BackgroundColor_R=0", "BackgroundColor_G=0",
            "BackgroundColor_B=0", ""}),
     Color32(44, 255, 0, 255), 0, std::nullopt, std::nullopt, ProgramFile(Color32(44, 255, 0, 255), 0)},
    {"HexadecimalValues_ReadAs255",
     Lines({"[ColorsTS]", "ForegroundColor_A=0", "ForegroundColor_R=0", "ForegroundColor_G=0",
            "ForegroundColor_B=$FF", "BackgroundColor_A=0", "BackgroundColor_R=0", "BackgroundColor_G=0",
            "BackgroundColor_B=0xFF", ""}),
     0x000000FFu, 0x000000FFu, std::nullopt, std::nullopt, ProgramFile(0x000000FFu, 0x000000FFu)},
    {"UnchangedProgramFile_LeftByteForByte",
     ProgramFile(kFg, kBg) + Lines({"[Other]", "Kept=yes", ""}), kFg, kBg, std::nullopt, std::nullopt,
     ProgramFile(kFg, kBg) + Lines({"[Other]", "Kept=yes", ""})},
    {"KeysInOtherCase_ReplacedInPlace",
     Lines({"[colorsts]", "foregroundcolor_a=16", "FOREGROUNDCOLOR_R=1", "ForegroundColor_g=2",
            "ForegroundColor_B=3", "BackgroundColor_A=4", "BackgroundColor_R=5", "BackgroundColor_G=6",
            "BackgroundColor_B=7", "", "[Other]", "x=1", ""}),
     Color32(1, 2, 3, 16), Color32(5, 6, 7, 4), std::nullopt, std::nullopt,
     Lines({"[colorsts]", "ForegroundColor_A=16", "ForegroundColor_R=1", "ForegroundColor_G=2",
            "ForegroundColor_B=3", "BackgroundColor_A=4", "BackgroundColor_R=5", "BackgroundColor_G=6",
            "BackgroundColor_B=7", "", "[Other]", "x=1", ""})},
    {"BlanksAroundEquals_NotMatched_LinesAddedAtEndOfSection",
     Lines({"[ColorsTS]", "ForegroundColor_A = 255", "ForegroundColor_R = 9", "", "[Other]", "x=1", ""}), 0, 0,
     std::nullopt, std::nullopt,
     Lines({"[ColorsTS]", "ForegroundColor_A = 255", "ForegroundColor_R = 9", "ForegroundColor_A=0",
            "ForegroundColor_R=0", "ForegroundColor_G=0", "ForegroundColor_B=0", "BackgroundColor_A=0",
            "BackgroundColor_R=0", "BackgroundColor_G=0", "BackgroundColor_B=0", "", "[Other]", "x=1", ""})},
    {"RepeatedSection_Dropped",
     ProgramFile(kFg, kBg) + Lines({"[ColorsTS]", "ForegroundColor_A=1", ""}), kFg, kBg, std::nullopt, std::nullopt,
     ProgramFile(kFg, kBg)},
    {"ColourChange_KeepsOtherSectionsAndLines_DropsEmptyLines",
     Lines({"; before any section", "[First]", "", "a=1", "", "", "[ColorsTS]", "; my colours",
            "ForegroundColor_A=0", "ForegroundColor_R=0", "ForegroundColor_G=0", "ForegroundColor_B=0",
            "BackgroundColor_A=0", "BackgroundColor_R=0", "BackgroundColor_G=0", "BackgroundColor_B=0", "",
            "[Last]", "b=2"}),
     0, 0, kFg, kBg,
     Lines({"[First]", "a=1", "", "[ColorsTS]", "; my colours", "ForegroundColor_A=255", "ForegroundColor_R=16",
            "ForegroundColor_G=32", "ForegroundColor_B=48", "BackgroundColor_A=0", "BackgroundColor_R=255",
            "BackgroundColor_G=255", "BackgroundColor_B=255", "", "[Last]", "b=2", ""})},
    {"LfOnlyFile_RewrittenWithCrLf_AfterChange",
     "[ColorsTS]\nForegroundColor_A=0\nForegroundColor_R=0\nForegroundColor_G=0\nForegroundColor_B=0\n"
     "BackgroundColor_A=0\nBackgroundColor_R=0\nBackgroundColor_G=0\nBackgroundColor_B=0\n",
     0, 0, kFg, kBg, ProgramFile(kFg, kBg)},
    {"MissingSectionAndGarbageValues_ReadAsZero",
     Lines({"[Other]", "ForegroundColor_A=255", "", "[ColorsTS]", "ForegroundColor_R=abc", "ForegroundColor_G=",
            "ForegroundColor_B=1.5", "BackgroundColor_A=128"}),
     0, 0x80000000u, std::nullopt, std::nullopt,
     Lines({"[Other]", "ForegroundColor_A=255", "", "[ColorsTS]", "ForegroundColor_R=0", "ForegroundColor_G=0",
            "ForegroundColor_B=0", "BackgroundColor_A=128", "ForegroundColor_A=0", "BackgroundColor_R=0",
            "BackgroundColor_G=0", "BackgroundColor_B=0", ""})},
};

// Each case gets a fresh temporary folder, so no file carries over from another case.
class ColorSettingsTable : public ::testing::TestWithParam<SettingsCase> {
protected:
    QTemporaryDir dir_;
};

TEST_P(ColorSettingsTable, LoadThenSave_GivesExpectedColoursAndBytes)
{
    const SettingsCase& c = GetParam();
    const QString path = dir_.filePath(QStringLiteral("tessarel.setPre"));
    if (c.file)
        WriteFile(path, *c.file);

    // The load must report the file as readable even when it did not exist, as in the first case.
    const TColorSettings loaded = LoadColorSettings(path);
    EXPECT_TRUE(loaded.Readable);
    EXPECT_EQ(loaded.ForegroundColor, c.loadedFg);
    EXPECT_EQ(loaded.BackgroundColor, c.loadedBg);

    // With no colours given to save, the loaded ones are saved unchanged. This tests that saving
    // unchanged colours still leaves exactly the expected bytes.
    SaveColorSettings(path, c.savedFg.value_or(loaded.ForegroundColor), c.savedBg.value_or(loaded.BackgroundColor));
    EXPECT_EQ(ReadFile(path), c.expectedFile);

    // A second start and close changes nothing any more.
    const TColorSettings again = LoadColorSettings(path);
    // The second load must give the saved colours, or the first loaded ones when nothing was
    // changed.
    EXPECT_EQ(again.ForegroundColor, c.savedFg.value_or(c.loadedFg));
    EXPECT_EQ(again.BackgroundColor, c.savedBg.value_or(c.loadedBg));
    SaveColorSettings(path, again.ForegroundColor, again.BackgroundColor);
    EXPECT_EQ(ReadFile(path), c.expectedFile);
}

// Names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(ColorSettings, ColorSettingsTable, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ColorSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
};

TEST_F(ColorSettingsTest, Save_DoesNotTouchFile_WhenNothingChanged)
{
    const QString path = dir_.filePath(QStringLiteral("t.setPre"));
    WriteFile(path, ProgramFile(kFg, kBg));
    // A fixed past time that the save cannot produce by accident; it is the first 1,000,000,000
    // seconds after the epoch.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        // The file is closed at the end of this block, before loading, so the load sees the time
        // just set.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const TColorSettings loaded = LoadColorSettings(path);
    SaveColorSettings(path, loaded.ForegroundColor, loaded.BackgroundColor);
    // An equal time means the save did not open the file for writing at all.
    EXPECT_EQ(QFileInfo(path).lastModified(), old);
}

TEST_F(ColorSettingsTest, Load_RewritesFile_WhenItDroppedARepeatedSection)
{
    const QString path = dir_.filePath(QStringLiteral("t.setPre"));
    // The repeated header differs from the first only in letter case, so section names match
    // regardless of case.
    WriteFile(path, ProgramFile(kFg, kBg) + Lines({"[colorsTS]", "x=1", ""}));
    (void)LoadColorSettings(path);
    EXPECT_EQ(ReadFile(path), ProgramFile(kFg, kBg));
}

TEST_F(ColorSettingsTest, Load_FileThatCannotBeRead_GivesZeroColoursAndNotReadable)
{
    // A folder where the file should be cannot be read (whoever runs the test).
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("t.setPre")));
    // The load must report failure through Readable instead of throwing.
    const TColorSettings loaded = LoadColorSettings(dir_.filePath(QStringLiteral("t.setPre")));
    EXPECT_FALSE(loaded.Readable);
    EXPECT_EQ(loaded.ForegroundColor, 0u);
    EXPECT_EQ(loaded.BackgroundColor, 0u);
}

TEST_F(ColorSettingsTest, Save_Throws_WhenFileCannotBeWritten)
{
    // The parent folder does not exist, so creating the file fails.
    const QString path = dir_.filePath(QStringLiteral("missing/t.setPre"));
    try {
        SaveColorSettings(path, kFg, kBg);
        // Reached only if no exception was thrown.
        FAIL() << "no error";
    } catch (const ETessarel& e) {
        // The message gives the path with the platform's native separators.
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + QDir::toNativeSeparators(path).toStdString());
    }
}

} // namespace
