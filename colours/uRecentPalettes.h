#pragma once
#include <QString>
#include <QStringList>

#include "colours/uPalettePicker.h"

// The palette files loaded last, by path, as the palette picker's list
// offers them after its pictures: at most eight, most recent first. Paths
// are compared as the file system does here, letter case included, after
// tidying ("a//b/../c" is "a/c").
class TRecentPalettes {
public:
    static constexpr int MaxItems = 8;

    const QStringList& Items() const { return items_; }
    // A path already listed moves to the top; a new one goes on top and the
    // oldest beyond the limit drops off.
    void Add(const QString& path);
    void Remove(const QString& path);
    // Replaces the list with stored paths, most recent first: empty ones
    // and repeats are passed over, and only the first eight kept.
    void Load(const QStringList& stored);

private:
    QStringList items_;
};

// The palette picker's list: the eight pictures (0 to 7), "Load Palette..."
// and then the recent palettes, most recent first.
inline constexpr int LoadPaletteItem = PaletteCount;
inline constexpr int FirstRecentPaletteItem = LoadPaletteItem + 1;
inline const char* const LoadPaletteText = "Load Palette...";
// The recent palette shown by a list item; -1 for the other items.
int RecentPaletteOfItem(int item, const TRecentPalettes& recent);
