/*
 * Tests the recent-files list. It covers the limit of 20 entries with the newest first, matching
 * that ignores letter case when adding or removing, loading saved values, and menu captions with
 * accelerator keys.
 */
#include <gtest/gtest.h>

#include "platform/TMRUList.h"

TEST(RecentFiles, KeepsTheTwentyMostRecentNewestFirst)
{
    TMRUList list;
    // Twenty-one adds push out the first path, /t/1.sets.
    for (int i = 1; i <= 21; ++i)
        list.Add(QStringLiteral("/t/%1.sets").arg(i));
    ASSERT_EQ(list.Items().size(), 20);
    EXPECT_EQ(list.Items().first(), QStringLiteral("/t/21.sets"));
    EXPECT_EQ(list.Items().last(), QStringLiteral("/t/2.sets"));
    EXPECT_FALSE(list.Items().contains(QStringLiteral("/t/1.sets")));
}

TEST(RecentFiles, APathInOtherLetterCaseMovesToTheTopOnce)
{
    TMRUList list;
    list.Add(QStringLiteral("/t/A.sets"));
    list.Add(QStringLiteral("/t/b.sets"));
    // The match ignores case across the whole path. The entry takes the new spelling and moves to
    // the top instead of being added twice.
    list.Add(QStringLiteral("/T/a.SETS"));
    EXPECT_EQ(list.Items(), (QStringList{QStringLiteral("/T/a.SETS"), QStringLiteral("/t/b.sets")}));
    list.Remove(QStringLiteral("/t/B.sets"));
    EXPECT_EQ(list.Items(), QStringList{QStringLiteral("/T/a.SETS")});
}

TEST(RecentFiles, LoadingRestoresTheSavedOrderAndSkipsEmptyValues)
{
    TMRUList list;
    list.Add(QStringLiteral("/stale"));
    // Load replaces what was there, stale entry included, and skips empty values while keeping
    // their order.
    list.Load({QStringLiteral("/0"), QString(), QStringLiteral("/2")});
    EXPECT_EQ(list.Items(), (QStringList{QStringLiteral("/0"), QStringLiteral("/2")}));
}

TEST(RecentFiles, CaptionsUseDigitsThenLetters)
{
    // Indices 0 to 8 get digits 1 to 9, and from index 9 letters start at A, so index 19 is A +
    // 10, K.
    EXPECT_EQ(TMRUList::Caption(0, QStringLiteral("/x")), QStringLiteral("&1 /x"));
    EXPECT_EQ(TMRUList::Caption(8, QStringLiteral("/x")), QStringLiteral("&9 /x"));
    EXPECT_EQ(TMRUList::Caption(9, QStringLiteral("/x")), QStringLiteral("&A /x"));
    EXPECT_EQ(TMRUList::Caption(19, QStringLiteral("/x")), QStringLiteral("&K /x"));
}
