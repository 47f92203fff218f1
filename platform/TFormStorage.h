#pragma once
#include <QPoint>
#include <QRect>
#include <QStringList>

class QSettings;

// What is kept of a window between runs, in the values the settings store
// has always used.
struct TWindowPlacement {
    enum ShowCmd { ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3 };
    int Flags = 0;
    int Show = ShowNormal;
    int PixelsPerInch = 96;
    QPoint MinPos{-1, -1};
    QPoint MaxPos{-1, -1};
    QRect Normal; // left, top, right and bottom are stored
    bool Visible = true;
};

// Section "Settings" with "FormVersion", "Flags", "ShowCmd", "PixelsPerInch",
// "MinMaxPos", "NormPos" and "Visible".
void SavePlacement(QSettings& settings, const TWindowPlacement& placement);
// Missing values keep the defaults; returns false when nothing was stored.
bool LoadPlacement(QSettings& settings, TWindowPlacement& placement);
// The stored rectangle is used only on a screen of the same density and when
// it is not inverted.
bool PlacementRectApplies(const TWindowPlacement& placement, int currentPixelsPerInch);

// The recent files under "Settings/<form>.<list>" as "Item_0", "Item_1", ...
void SaveRecentFiles(QSettings& settings, const QString& subgroup, const QStringList& items);
QStringList LoadRecentFiles(QSettings& settings, const QString& subgroup);
