/*
 * Tests TBigIniFile against real files in a temporary directory, plus the forms that
 * ParseIniInteger accepts. The fixture writes raw bytes to a file. A test then opens the file
 * through TBigIniFile, changes it with WriteString or WriteInteger, and after UpdateFile compares
 * the file on disk through ReadFile. The tests pin down case-insensitive lookups, the normalised
 * CRLF text with a blank line after each section, the dropping of repeated sections, and that the
 * file changes only through UpdateFile and only when its text differs.
 */
#include "platform/TBigIniFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include "platform/EError.h"

namespace {

class BigIniFileTest : public ::testing::Test {
protected:
    // Every file lives in the fixture's temporary directory, which is removed with the fixture
    // after each test.
    QString PathOf(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // The bytes are written untranslated, so each test controls exactly which line ends the reader
    // sees.
    QString WriteFile(const char* name, const std::string& bytes) const
    {
        const QString path = PathOf(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return path;
    }

    static std::string ReadFile(const QString& path)
    {
        QFile file(path);
        // "<missing>" marks an absent file, so it never matches any expected content.
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll().toStdString();
    }

    QTemporaryDir dir_;
};

// expected is nullopt when the text must be rejected.
struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> expected;
};

class ParseIniIntegerTable : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIniIntegerTable, ReadsDecimalAndHexadecimal_RejectsAnythingElse)
{
    EXPECT_EQ(ParseIniInteger(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    BigIniFile, ParseIniIntegerTable,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"255", 255}, IntegerCase{"007", 7}, IntegerCase{"300", 300},
                      IntegerCase{"-1", -1}, IntegerCase{"+12", 12}, IntegerCase{"$FF", 255},
                      IntegerCase{"$ff", 255}, IntegerCase{"0xFF", 255}, IntegerCase{"0XfF", 255},
                      IntegerCase{"-$10", -16}, IntegerCase{"$FFFFFFFF", -1},
                      IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", -2147483647 - 1},
                      IntegerCase{"2147483648", std::nullopt}, IntegerCase{"$100000000", std::nullopt},
                      IntegerCase{"99999999999999999999999", std::nullopt}, IntegerCase{"", std::nullopt},
                      IntegerCase{"-", std::nullopt}, IntegerCase{"$", std::nullopt},
                      IntegerCase{"0x", std::nullopt}, IntegerCase{" 1", std::nullopt},
                      IntegerCase{"1 ", std::nullopt}, IntegerCase{"1.5", std::nullopt},
                      IntegerCase{"12a", std::nullopt}, IntegerCase{"$FG", std::nullopt},
                      IntegerCase{"x12", std::nullopt}, IntegerCase{"--1", std::nullopt}),
    [](const ::testing::TestParamInfo<IntegerCase>& info) {
        // Signs and punctuation spelled out: "-$10" gives "Text_Minus_Dollar_10".
        std::string name = "Text";
        // afterWord puts an underscore after the prefix and after each spelled-out word, but not
        // between plain characters. "-$10" builds Text, _Minus, _Dollar, _1, 0, giving
        // "Text_Minus_Dollar_10".
        bool afterWord = true;
        for (const char* p = info.param.text; *p; ++p) {
            const char* word = *p == '-'   ? "Minus"
                               : *p == '+' ? "Plus"
                               : *p == '$' ? "Dollar"
                               : *p == ' ' ? "Space"
                               : *p == '.' ? "Dot"
                                           : nullptr;
            if (word || afterWord)
                name += '_';
            name += word ? std::string(word) : std::string(1, *p);
            afterWord = word != nullptr;
        }
        // Empty text would leave just "Text", so it gets a name of its own.
        return *info.param.text ? name : std::string("Text_Empty");
    });

TEST_F(BigIniFileTest, MissingFile_ReadsAsEmpty_AndIsNotWrittenUnchanged)
{
    const QString path = PathOf("none.ini");
    TBigIniFile ini(path);
    EXPECT_FALSE(ini.SectionExists("ColorsTS"));
    EXPECT_EQ(ini.ReadInteger("ColorsTS", "Key", 42), 42);
    EXPECT_EQ(ini.ReadString("ColorsTS", "Key", "none"), "none");
    EXPECT_FALSE(ini.Modified());
    ini.UpdateFile();
    // A missing file that was read but never changed is not created by UpdateFile.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(BigIniFileTest, Reading_IgnoresCaseOfSectionAndKey_TakesFirstLineAndTextAfterFirstEquals)
{
    const QString path = WriteFile("a.ini", "stray=1\r\n"
                                            "[Main]\r\n"
                                            "; comment\r\n"
                                            "no equals sign\r\n"
                                            "Name=a=b\r\n"
                                            "NAME=second\r\n"
                                            "Spaced = 5\r\n"
                                            "Empty=\r\n");
    const TBigIniFile ini(path);
    // "Name=a=b" and "NAME=second" hold the same key in different letter case. The first line
    // wins, and its value is everything after the first "=".
    EXPECT_EQ(ini.ReadString("mAIN", "name", "-"), "a=b");
    EXPECT_EQ(ini.ReadString("Main", "Empty", "-"), "");
    // Keys are not trimmed: "Spaced " is not "Spaced".
    EXPECT_EQ(ini.ReadString("Main", "Spaced", "-"), "-");
    EXPECT_EQ(ini.ReadString("Main", "Spaced ", "-"), " 5");
    // The value " 5" begins with a space, so ReadInteger falls back to the default, just as
    // ParseIniInteger rejects " 1".
    EXPECT_EQ(ini.ReadInteger("Main", "Spaced ", 9), 9);
    // Lines before the first section belong to none.
    EXPECT_EQ(ini.ReadString("Main", "stray", "-"), "-");
    EXPECT_FALSE(ini.Modified());
}

TEST_F(BigIniFileTest, Reading_AcceptsLfAndCrLineEnds)
{
    const QString lf = WriteFile("lf.ini", "[S]\nA=1\n\nB=2");
    const QString cr = WriteFile("cr.ini", "[S]\rA=1\rB=2\r");
    for (const QString& path : {lf, cr}) {
        const TBigIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("S", "A", 0), 1);
        EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2);
        // Whatever line ends were read, Text writes CRLF and closes each section with one blank
        // line. The blank line inside the LF file is not kept.
        EXPECT_EQ(ini.Text(), "[S]\r\nA=1\r\nB=2\r\n\r\n");
    }
}

TEST_F(BigIniFileTest, RepeatedSection_IsDroppedWithItsLines_AndCountsAsChange)
{
    const QString path = WriteFile("dup.ini", "[S]\r\nA=1\r\n\r\n[Other]\r\nX=y\r\n\r\n[s]\r\nA=2\r\nB=3\r\n\r\n");
    TBigIniFile ini(path);
    // Dropping "[s]" makes the text differ from the file, so the file counts as modified straight
    // after reading.
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.ReadInteger("S", "A", 0), 1);
    // B exists only in the dropped repeat, so the default comes back.
    EXPECT_EQ(ini.ReadInteger("S", "B", 0), 0);
    ini.UpdateFile();
    // A successful UpdateFile clears the modified mark, and the file no longer holds the repeat.
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ReadFile(path), "[S]\r\nA=1\r\n\r\n[Other]\r\nX=y\r\n\r\n");
}

// Many sections, some repeated under another letter case: every first one is
// found and keeps its lines, every repeat is dropped, and the file is written
// back in the order read. The expected text is built without the reader.
TEST_F(BigIniFileTest, ManySections_ReadAndWrittenBackLikeAFewSections)
{
    // 5000 sections, so a lookup that slows with the section count would show here. The expected
    // text has no repeats and adds a blank line after each section.
    constexpr int Sections = 5000;
    std::string text;
    std::string expected;
    for (int i = 0; i < Sections; ++i) {
        const std::string name = "Section" + std::to_string(i);
        const std::string lines = "A=" + std::to_string(i) + "\r\nB=x" + std::to_string(i * 7) + "\r\n";
        text += "[" + name + "]\r\n" + lines;
        expected += "[" + name + "]\r\n" + lines + "\r\n";
        // Every 97th section i adds an upper-case repeat of section i/2, which was already read.
        // For i = 0 the repeat of Section0 comes straight after it.
        if (i % 97 == 0) // a repeat of an earlier section, in upper case
            text += "[SECTION" + std::to_string(i / 2) + "]\r\nA=-1\r\n";
    }
    TBigIniFile ini(PathOf("many.ini"), text);
    // The repeats are dropped, so the text already differs from what was read.
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.Text(), expected);
    for (const int i : {0, 1, 2, 97, 2500, Sections - 1}) {
        const std::string name = "section" + std::to_string(i);
        EXPECT_EQ(ini.ReadInteger(name, "a", -2), i) << name;
        EXPECT_EQ(ini.ReadString(name, "B", "-"), "x" + std::to_string(i * 7)) << name;
    }
    EXPECT_FALSE(ini.SectionExists("Section" + std::to_string(Sections)));

    // A section added later is found under any letter case too.
    ini.WriteInteger("Added", "K", 5);
    EXPECT_EQ(ini.ReadInteger("ADDED", "k", 0), 5);
    // "added" matches the existing "[Added]" section and its K line, so the value is replaced and
    // no second section appears.
    ini.WriteInteger("added", "K", 6);
    EXPECT_EQ(ini.Text(), expected + "[Added]\r\nK=6\r\n\r\n");
}

TEST_F(BigIniFileTest, WriteString_ReplacesAddsOrLeavesLines)
{
    // The file has a stray "junk" line, "Key2 =" with a space (a different key from "Key2"), an
    // empty "[Empty]" section and a last line with no line end.
    const QString path = WriteFile("w.ini", "junk\r\n[S]\r\nkey=1\r\nSame=2\r\nKey2 =3\r\n\r\n[Empty]\r\n[T]\r\nz=0\r\n");
    TBigIniFile ini(path);

    ini.WriteString("s", "Same", "2");
    // A write that would give the same line leaves the mark clear, even though the section was
    // named "s".
    EXPECT_FALSE(ini.Modified()) << "the same line is no change";

    ini.WriteString("S", "Key", "1");
    // "key=1" is rewritten as "Key=1": the value is the same, but the key takes the case it was
    // written with.
    EXPECT_TRUE(ini.Modified()) << "the key in other letter case is rewritten";
    ini.WriteString("S", "Key2", "4");
    ini.WriteString("New", "n", "5");
    ini.WriteInteger("T", "z", -7);

    // In the expected text "junk" and the empty "[Empty]" section are gone. "Key2=4" is added
    // after "Key2 =3", z is replaced in place, and the new section is appended at the end.
    EXPECT_EQ(ini.Text(), "[S]\r\nKey=1\r\nSame=2\r\nKey2 =3\r\nKey2=4\r\n\r\n"
                          "[T]\r\nz=-7\r\n\r\n"
                          "[New]\r\nn=5\r\n\r\n");
    // Writes change only the text in memory until UpdateFile.
    EXPECT_EQ(ReadFile(path).substr(0, 4), "junk") << "nothing is written before UpdateFile";
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), ini.Text());
}

TEST_F(BigIniFileTest, WriteString_RefusesNamesAndValuesThatWouldBreakTheLine)
{
    TBigIniFile ini(PathOf("x.ini"));
    EXPECT_THROW(ini.WriteString("S", "a=b", "1"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S]", "a", "1"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", "a", "1\r\n[T]"), std::invalid_argument);
    EXPECT_FALSE(ini.Modified());
}

TEST_F(BigIniFileTest, UpdateFile_LeavesUnchangedFileUntouched)
{
    const std::string bytes = "[S]\r\nA=1\r\n\r\n";
    const QString path = WriteFile("same.ini", bytes);
    // The file gets an old modification time, so a rewrite by UpdateFile would show even if the
    // bytes were the same.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    TBigIniFile ini(path);
    ini.WriteString("S", "A", "1");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), bytes);
    // A write that changed nothing leaves the file untouched, its time included.
    EXPECT_EQ(QFileInfo(path).lastModified(), old);
}

TEST_F(BigIniFileTest, Open_Throws_WhenFileExistsButCannotBeRead)
{
    // A directory with the file's name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.ini")));
    const QString path = PathOf("folder.ini");
    try {
        TBigIniFile ini(path);
        FAIL() << "no error";
    } catch (const ETessarel& e) {
        // The message shows the path in the platform's native separators.
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + QDir::toNativeSeparators(path).toStdString());
    }
}

TEST_F(BigIniFileTest, UpdateFile_Throws_WhenFileCannotBeCreated_AndStaysModified)
{
    // The parent folders do not exist, so the constructor reads the file as empty and only
    // UpdateFile fails.
    const QString path = PathOf("no/such/folder/x.ini");
    TBigIniFile ini(path);
    ini.WriteString("S", "A", "1");
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const ETessarel& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + QDir::toNativeSeparators(path).toStdString());
    }
    // After the failure the modified mark stays set and no file is created.
    EXPECT_TRUE(ini.Modified());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
