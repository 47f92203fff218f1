/*
 * Tests saving window placement and recent-file lists into an INI-format QSettings file and
 * reading them back. One test reopens the file and checks the raw keys under Settings. The normal
 * rectangle is stored as left,top,right,bottom, so 700 x 500 at (10, 20) gives 10,20,710,520, with
 * FormVersion 0 and list entries stored as Item_N under the list's name.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "platform/TFormStorage.h"

TEST(FormStorage, PlacementAndRecentFilesRoundTripUnderTheirValueNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    {
        QSettings s(path, QSettings::IniFormat);
        TWindowPlacement p;
        p.Show = TWindowPlacement::ShowMaximized;
        p.PixelsPerInch = 120;
        p.Normal = QRect(QPoint(10, 20), QSize(700, 500));
        SavePlacement(s, p);
        SaveRecentFiles(s, QStringLiteral("TfrmTileSetEditor.sysMRU"), {QStringLiteral("/a"), QStringLiteral("/b")});
    }
    QSettings s(path, QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("Settings/NormPos")).toString(), QStringLiteral("10,20,710,520"));
    EXPECT_EQ(s.value(QStringLiteral("Settings/FormVersion")).toInt(), 0);
    EXPECT_EQ(s.value(QStringLiteral("Settings/TfrmTileSetEditor.sysMRU/Item_1")).toString(), QStringLiteral("/b"));
    TWindowPlacement back;
    ASSERT_TRUE(LoadPlacement(s, back));
    EXPECT_EQ(back.Show, TWindowPlacement::ShowMaximized);
    EXPECT_EQ(back.Normal, QRect(QPoint(10, 20), QSize(700, 500)));
    // The stored rectangle applies only when the stored pixels per inch equal the current density.
    EXPECT_TRUE(PlacementRectApplies(back, 120));
    EXPECT_FALSE(PlacementRectApplies(back, 96)) << "another screen density keeps the designed position";
    const QStringList items = LoadRecentFiles(s, QStringLiteral("TfrmTileSetEditor.sysMRU"));
    // The slot after the two saved paths reads as an empty string.
    EXPECT_EQ(items.mid(0, 3), (QStringList{QStringLiteral("/a"), QStringLiteral("/b"), QString()}));
}

TEST(FormStorage, SavingTheListErasesEntriesBeyondTheNewLength)
{
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    SaveRecentFiles(s, QStringLiteral("L"), {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
    SaveRecentFiles(s, QStringLiteral("L"), {QStringLiteral("/z")});
    // Saving a shorter list removes the stale Item_1 and Item_2 keys.
    EXPECT_FALSE(s.contains(QStringLiteral("Settings/L/Item_1")));
    TWindowPlacement p;
    EXPECT_FALSE(LoadPlacement(s, p)) << "nothing stored yet";
    p.Normal = QRect(QPoint(50, 0), QSize(0, 10));
    // A rectangle of zero width is refused even at the stored density.
    EXPECT_FALSE(PlacementRectApplies(p, p.PixelsPerInch));
}
