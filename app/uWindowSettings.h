#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/TMRUList.h"

class QAction;
class QMainWindow;
class QMenu;

// What the main window keeps in the per-user settings store between runs:
// its placement and the recent-files list.

// How the window shows the work, kept beside the placement in the group
// "Settings": "PixelGrid" (true when never stored); "EditorHeight", the
// splitter's place as the height of the editor above it (0 when never
// stored: the form's); and what the last export for a game engine chose,
// offered again: "ExportFormat", the format's extension (".tsx" when never
// stored), and "ExportExtrusion" (0).
struct TViewSettings {
    bool PixelGrid = true;
    int EditorHeight = 0;
    QString ExportFormat = QStringLiteral(".tsx");
    int ExportExtrusion = 0;
};

// Moves and sizes the window as it was stored (when stored for a screen of
// the same density) and restores its maximised or minimised state.
void RestoreWindowPlacement(QMainWindow& window);
TViewSettings LoadViewSettings();
// The palette files the palette picker lists, most recent first: the keys
// "Item_0", "Item_1", ... of "RecentPalettes" in the group "Settings".
QStringList LoadRecentPalettes();
// Stores the placement, the recent files, the view settings and the recent
// palettes. The store's file is replaced only by a complete new one; when
// that cannot be done the old one stays and "Cannot create file <path>" is
// thrown.
void SaveWindowSettings(const QMainWindow& window, const TMRUList& recentFiles, const TViewSettings& view,
                        const QStringList& recentPalettes);

// The recent-files list and its submenu: the menu's fixed items (Clear),
// a separator, then the files in groups of five, each with its accelerator.
// Picking a file hands its path to the window.
class TRecentFilesMenu : public QObject {
    Q_OBJECT
public:
    TRecentFilesMenu(QMenu& menu, QAction& clear, QObject* parent = nullptr);

    const TMRUList& Files() const { return files_; }
    void Add(const QString& path);
    void Remove(const QString& path);
    void Clear();
    // The list kept in the settings store.
    void Restore();

signals:
    void Picked(const QString& path);

private:
    void Rebuild();

    QMenu& menu_;
    QAction& clear_;
    TMRUList files_;
};
