/*
 * Checks TRecentPalettes, the list of recently used palette files. Add puts a path first, moves a
 * repeat up to the front, and drops the oldest beyond eight. Paths are tidied before they are
 * compared, but letter case still counts. Load replaces the whole list with stored paths.
 * RecentPaletteOfItem maps an item of the palette list, which comes after the eight pictures and
 * the load item, to a recent path's index, or to −1.
 */
#include "colours/uRecentPalettes.h"

#include <gtest/gtest.h>

namespace {

// Builds the expected QStringList from Latin-1 literals.
QStringList Paths(std::initializer_list<const char*> paths)
{
    QStringList list;
    for (const char* p : paths)
        list << QString::fromLatin1(p);
    return list;
}

TEST(RecentPalettes, NewestFirstRepeatsMoveUpAndTheNinthDropsTheOldest)
{
    TRecentPalettes recent;
    for (int i = 0; i < 8; ++i)
        recent.Add(QStringLiteral("/p/%1.gpl").arg(i));
    EXPECT_EQ(recent.Items().size(), 8);
    EXPECT_EQ(recent.Items().constFirst(), QStringLiteral("/p/7.gpl"));
    // Re-adding /p/3.gpl moves it to the front and leaves the others in their order, so the count
    // stays 8.
    recent.Add(QStringLiteral("/p/3.gpl"));
    EXPECT_EQ(recent.Items(), Paths({"/p/3.gpl", "/p/7.gpl", "/p/6.gpl", "/p/5.gpl", "/p/4.gpl", "/p/2.gpl",
                                     "/p/1.gpl", "/p/0.gpl"}));
    // A ninth distinct path drops /p/0.gpl, the oldest.
    recent.Add(QStringLiteral("/p/8.gpl"));
    EXPECT_EQ(recent.Items().size(), 8);
    EXPECT_EQ(recent.Items().constFirst(), QStringLiteral("/p/8.gpl"));
    EXPECT_FALSE(recent.Items().contains(QStringLiteral("/p/0.gpl")));
}

TEST(RecentPalettes, PathsAreTidiedAndLetterCaseCounts)
{
    TRecentPalettes recent;
    // /p//x/../a.gpl tidies to /p/a.gpl, so the next Add is a repeat. /p/A.gpl differs only in
    // case and is kept, and the empty path is ignored.
    recent.Add(QStringLiteral("/p//x/../a.gpl"));
    recent.Add(QStringLiteral("/p/a.gpl"));
    recent.Add(QStringLiteral("/p/A.gpl"));
    recent.Add(QString());
    EXPECT_EQ(recent.Items(), Paths({"/p/A.gpl", "/p/a.gpl"}));
    recent.Remove(QStringLiteral("/p/./a.gpl"));
    EXPECT_EQ(recent.Items(), Paths({"/p/A.gpl"}));
    recent.Remove(QStringLiteral("/p/absent.gpl"));
    EXPECT_EQ(recent.Items(), Paths({"/p/A.gpl"}));
}

TEST(RecentPalettes, LoadKeepsTheStoredOrderWithoutBlanksOrRepeatsUpToEight)
{
    TRecentPalettes recent;
    recent.Add(QStringLiteral("/old.gpl"));
    // Load discards /old.gpl, skips the blank and the second /b.hex, and keeps the first eight of
    // what remains, so /i.gpl is dropped.
    recent.Load(Paths({"/b.hex", "", "/a.gpl", "/b.hex", "/c.pal", "/d.act", "/e.txt", "/f.png", "/g.gpl",
                       "/h.gpl", "/i.gpl"}));
    EXPECT_EQ(recent.Items(), Paths({"/b.hex", "/a.gpl", "/c.pal", "/d.act", "/e.txt", "/f.png", "/g.gpl",
                                     "/h.gpl"}));
    recent.Load({});
    EXPECT_TRUE(recent.Items().isEmpty());
}

TEST(RecentPalettes, ListItemsAfterLoadPaletteAreTheRecentOnes)
{
    TRecentPalettes recent;
    recent.Load(Paths({"/a.gpl", "/b.gpl"}));
    EXPECT_EQ(LoadPaletteItem, 8) << "after the eight pictures";
    // Items before FirstRecentPaletteItem give −1, as do items past the two loaded paths.
    for (int item : {-1, 0, 7, LoadPaletteItem, FirstRecentPaletteItem + 2})
        EXPECT_EQ(RecentPaletteOfItem(item, recent), -1) << item;
    EXPECT_EQ(RecentPaletteOfItem(FirstRecentPaletteItem, recent), 0);
    EXPECT_EQ(RecentPaletteOfItem(FirstRecentPaletteItem + 1, recent), 1);
}

} // namespace
