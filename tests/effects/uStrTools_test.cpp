/*
 * Tests SplitDelimited. It replaces the list's contents with the fields and keeps empty and
 * space-padded fields. Only one trailing empty field is dropped, so "a," gives one field and ",,"
 * gives two. Empty text leaves the list as it was.
 */
#include "effects/uStrTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/TestNames.h"

namespace {

using TFields = std::vector<std::string>;

struct SplitCase {
    const char* text;
    TFields fields;
};

const SplitCase kSplitCases[] = {
    {"a,b", {"a", "b"}},
    {"a,,b", {"a", "", "b"}},
    {",a", {"", "a"}},
    {"a,", {"a"}},
    {",", {""}},
    {",,", {"", ""}},
    {"abc", {"abc"}},
    {"blur,1,-2,+3", {"blur", "1", "-2", "+3"}},
    {" a , b ", {" a ", " b "}},
};

class SplitDelimitedTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitDelimitedTable, GivesTheFields_ReplacingWhatTheListHeld)
{
    const SplitCase& c = GetParam();
    // The list starts full, to show that its old contents are replaced.
    TFields list{"old", "fields"};
    SplitDelimited(list, c.text, ',');
    EXPECT_EQ(list, c.fields);
}

INSTANTIATE_TEST_SUITE_P(SplitDelimited, SplitDelimitedTable, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return SpelledName(info.param.text); });

TEST(SplitDelimited, EmptyText_LeavesTheListAsItIs)
{
    TFields list{"kept"};
    // Empty text is the one input that keeps the old contents instead of clearing them.
    SplitDelimited(list, "", ',');
    EXPECT_EQ(list, TFields{"kept"});
}

TEST(SplitDelimited, OtherDelimiter_CommasAreText)
{
    TFields list;
    // Only the chosen delimiter splits; the comma stays in the first field.
    SplitDelimited(list, "a,b;c", ';');
    EXPECT_EQ(list, (TFields{"a,b", "c"}));
}

} // namespace
