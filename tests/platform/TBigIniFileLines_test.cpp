// Every line the INI writer puts down must read back as written: keys and
// values made of the characters that mean something to the reader.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/TBigIniFile.h"

namespace {

// Two sections, each with one key and a closing blank line, in the CRLF layout the writer
// produces. A refused write must leave this text unchanged byte for byte.
const std::string Before = "[S]\r\nbefore=1\r\n\r\n[T]\r\nafter=2\r\n\r\n";

// One table row. The name becomes the test name suffix, and refused says WriteString must throw
// std::invalid_argument rather than write.
struct TLineCase {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
    bool refused;
};

class IniLineTable : public ::testing::TestWithParam<TLineCase> {};

// A refused case checks that nothing changed. Any other case writes the line, parses the result
// with a fresh reader and requires the value, the neighbouring sections and the text itself to
// survive the round trip.
TEST_P(IniLineTable, WrittenLineReadsBackAsWritten_OrIsRefusedWithNothingChanged)
{
    const TLineCase& c = GetParam();
    TBigIniFile ini(QStringLiteral("lines.ini"), Before);
    if (c.refused) {
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), std::invalid_argument);
        // A refused write must not set the modified mark.
        EXPECT_FALSE(ini.Modified());
        EXPECT_EQ(ini.Text(), Before);
        return;
    }
    ini.WriteString(c.section, c.key, c.value);
    // A line written after it must stay in the same section.
    ini.WriteString(c.section, "later", "3");
    const std::string written = ini.Text();
    // A second TBigIniFile parses the written text, so the check goes through the reader and not
    // through the writer's own lines.
    const TBigIniFile reread(QStringLiteral("lines.ini"), written);
    EXPECT_EQ(reread.FindValue(c.section, c.key), std::optional<std::string>(c.value));
    EXPECT_EQ(reread.FindValue(c.section, "later"), std::optional<std::string>("3"));
    EXPECT_EQ(reread.FindValue("S", "before"), std::optional<std::string>("1"));
    EXPECT_EQ(reread.FindValue("T", "after"), std::optional<std::string>("2"));
    // If the reread counted as modified, the parser would have had to change something, such as
    // dropping a repeated section or a stray line.
    EXPECT_FALSE(reread.Modified());
    // The rewritten text equals what was read, so parsing and writing are stable on this input.
    EXPECT_EQ(reread.Text(), written);
}

// The name lambda uses each row's name as the test suffix. The rows fall into three groups: lines
// that would read back as a section header and must be refused, near misses that must read back
// unchanged, and line breaks, "=" in a key or "]" in a section name, which are always refused.
INSTANTIATE_TEST_SUITE_P(
    BigIniFile, IniLineTable,
    ::testing::Values(
        // "[=]" and its kind read as a section header.
        TLineCase{"BracketKey_BracketValue", "S", "[", "]", true},
        TLineCase{"BracketKey_ValueEndingInBracket", "S", "[", "x]", true},
        TLineCase{"KeyStartingWithBracket_BracketValue", "S", "[a", "]", true},
        TLineCase{"BracketsBothSides", "S", "[]", "[]", true},
        TLineCase{"BracketKey_InANewSection", "New", "[New", "]", true},
        // Near misses read back as they are.
        TLineCase{"BracketKey_EmptyValue", "S", "[", "", false},
        TLineCase{"BracketKey_ValueEndingInSpace", "S", "[", "] ", false},
        TLineCase{"SpaceBeforeBracketKey", "S", " [", "]", false},
        TLineCase{"ClosingBracketKey_OpeningBracketValue", "S", "]", "[", false},
        TLineCase{"PlainKey_BracketValue", "S", "a", "]", false},
        TLineCase{"WholeSectionHeaderAsKey", "S", "[T]", "", false},
        TLineCase{"EmptyKeyAndValue", "S", "", "", false},
        TLineCase{"EmptyKey_BracketValue", "S", "", "]", false},
        TLineCase{"SemicolonKey", "S", ";comment", "x", false},
        TLineCase{"SemicolonValue", "S", "a", ";b", false},
        TLineCase{"SpacesAtBothEnds", "S", " spaced ", " both ends ", false},
        TLineCase{"EqualsInValue", "S", "a", "b=c", false},
        TLineCase{"ValueOnlyEquals", "S", "a", "=", false},
        TLineCase{"SectionStartingWithBracket", "[S", "k", "v", false},
        TLineCase{"SectionWithSpacesAndSemicolon", " ;S ", "k", "v", false},
        TLineCase{"SectionWithEquals", "S=1", "k", "v", false},
        TLineCase{"EmptySection", "", "k", "v", false},
        // Line breaks, "=" in a key and "]" in a section name.
        TLineCase{"EqualsInKey", "S", "a=b", "c", true},
        TLineCase{"KeyOnlyEquals", "S", "=", "", true},
        TLineCase{"CarriageReturnInKey", "S", "a\r", "1", true},
        TLineCase{"LineFeedInKey", "S", "a\nb", "1", true},
        TLineCase{"CarriageReturnInValue", "S", "a", "x\r", true},
        TLineCase{"LineFeedValue", "S", "a", "\n", true},
        TLineCase{"SectionHeaderAfterLineBreak", "S", "a", "1\r\n[T]", true},
        TLineCase{"BracketInSection", "S]", "a", "1", true},
        TLineCase{"LineFeedInSection", "S\n", "a", "1", true}),
    [](const ::testing::TestParamInfo<TLineCase>& info) { return std::string(info.param.name); });

} // namespace
