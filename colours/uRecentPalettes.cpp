/*
 * Keeps the recent palette paths, each tidied by cleanPath, without repeats and at most MaxItems
 * long, so the same file reached by different spellings stays one entry.
 */
#include "colours/uRecentPalettes.h"

#include <QDir>

void TRecentPalettes::Add(const QString& path)
{
    const QString tidy = QDir::cleanPath(path);
    if (tidy.isEmpty())
        return;
    items_.removeAll(tidy);
    items_.prepend(tidy);
    while (items_.size() > MaxItems)
        items_.removeLast();
}

void TRecentPalettes::Remove(const QString& path)
{
    items_.removeAll(QDir::cleanPath(path));
}

void TRecentPalettes::Load(const QStringList& stored)
{
    items_.clear();
    for (const QString& path : stored) {
        const QString tidy = QDir::cleanPath(path);
        if (!tidy.isEmpty() && !items_.contains(tidy) && items_.size() < MaxItems)
            items_.append(tidy);
    }
}

int RecentPaletteOfItem(int item, const TRecentPalettes& recent)
{
    const int index = item - FirstRecentPaletteItem;
    // Item FirstRecentPaletteItem (9) gives index 0; items past the listed paths give -1.
    return index >= 0 && index < recent.Items().size() ? index : -1;
}
