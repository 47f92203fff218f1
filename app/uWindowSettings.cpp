/*
 * Keeps the main window's placement, its view settings, the recent files and the recent palettes
 * in the per-user QSettings store between runs. Loading reads the default store directly and falls
 * back to the defaults for missing keys. Saving builds a complete new store in a scratch folder,
 * reads it back to check it, and only then swaps it in atomically. TRecentFilesMenu wraps a
 * TMRUList and rebuilds its submenu after every change. Picking an entry emits Picked with that
 * entry's path.
 */
#include "app/uWindowSettings.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantMap>
#include <algorithm>
#include <span>

#include "platform/EError.h"
#include "platform/TFormStorage.h"
#include "platform/uSafeSave.h"

namespace {

// TRecentFilesMenu::Restore and SaveWindowSettings both use this group, so the list is read back
// from the same keys it was written to.
const QString RecentFilesGroup = QStringLiteral("TfrmTileSetEditor.sysMRU");
const QString PixelGridKey = QStringLiteral("Settings/PixelGrid");
const QString EditorHeightKey = QStringLiteral("Settings/EditorHeight");
const QString ExportFormatKey = QStringLiteral("Settings/ExportFormat");
const QString ExportExtrusionKey = QStringLiteral("Settings/ExportExtrusion");
const QString RecentPalettesGroup = QStringLiteral("RecentPalettes");

// The rounded logical DPI of the window's screen is stored with the placement and compared on
// restore.
int PixelsPerInch(const QMainWindow& window)
{
    return qRound(window.screen()->logicalDotsPerInch());
}

} // namespace

void RestoreWindowPlacement(QMainWindow& window)
{
    QSettings settings;
    TWindowPlacement placement;
    // With nothing stored, the window keeps the size and state the form gave it.
    if (!LoadPlacement(settings, placement))
        return;
    // The rectangle is applied only when PlacementRectApplies accepts it for this screen's
    // density, but the maximised or minimised state is restored either way.
    if (PlacementRectApplies(placement, PixelsPerInch(window))) {
        window.move(placement.Normal.topLeft());
        window.resize(placement.Normal.size());
    }
    if (placement.Show == TWindowPlacement::ShowMaximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else if (placement.Show == TWindowPlacement::ShowMinimized)
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
}

TViewSettings LoadViewSettings()
{
    TViewSettings view;
    const QSettings settings;
    view.PixelGrid = settings.value(PixelGridKey, true).toBool();
    // A negative stored height is clamped to 0, which means the form's own height.
    view.EditorHeight = std::max(0, settings.value(EditorHeightKey, 0).toInt());
    // The struct's initialisers are the fallbacks, so a missing key keeps ".tsx" and 0.
    view.ExportFormat = settings.value(ExportFormatKey, view.ExportFormat).toString();
    view.ExportExtrusion = settings.value(ExportExtrusionKey, view.ExportExtrusion).toInt();
    return view;
}

QStringList LoadRecentPalettes()
{
    QSettings settings;
    return LoadRecentFiles(settings, RecentPalettesGroup);
}

void SaveWindowSettings(const QMainWindow& window, const TMRUList& recentFiles, const TViewSettings& view,
                        const QStringList& recentPalettes)
{
    TWindowPlacement placement;
    placement.Show = window.isMinimized()   ? TWindowPlacement::ShowMinimized
                     : window.isMaximized() ? TWindowPlacement::ShowMaximized
                                            : TWindowPlacement::ShowNormal;
    placement.PixelsPerInch = PixelsPerInch(window);
    // A maximised or minimised window's normalGeometry is the rectangle it returns to, so that is
    // what is stored rather than the full screen.
    placement.Normal = window.isMaximized() || window.isMinimized() ? window.normalGeometry()
                                                                    : QRect(window.pos(), window.size());
    placement.Visible = window.isVisible();

    // QSettings writes its file in place of the old one even when a write
    // fails (a full disk, a size limit), and reports no error: the stored
    // settings would be lost. So the new file is made by QSettings in a
    // scratch folder from a copy of the store, read back to prove it whole,
    // and only then put in place of the store the way every file is saved.
    const QString store = QSettings().fileName();
    const std::string storePath = QFile::encodeName(store).toStdString();
    const auto fail = [&] { RaiseError("Cannot create file " + storePath); };
    QTemporaryDir scratch;
    if (!scratch.isValid())
        fail();
    const QString draft = scratch.filePath(QStringLiteral("settings.conf"));
    // Starting from a copy keeps any keys in the store that this function does not write; with no
    // store yet, the draft starts empty.
    if (QFile::exists(store) && !QFile::copy(store, draft))
        fail();
    // Every key the draft holds is recorded here so the reread file can be compared key by key.
    QVariantMap written;
    {
        QSettings settings(draft, QSettings::IniFormat);
        SavePlacement(settings, placement);
        SaveRecentFiles(settings, RecentFilesGroup, recentFiles.Items());
        settings.setValue(PixelGridKey, view.PixelGrid);
        settings.setValue(EditorHeightKey, view.EditorHeight);
        settings.setValue(ExportFormatKey, view.ExportFormat);
        settings.setValue(ExportExtrusionKey, view.ExportExtrusion);
        SaveRecentFiles(settings, RecentPalettesGroup, recentPalettes);
        // sync writes the draft to disk, and status reports whether that write failed.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            fail();
        for (const QString& key : settings.allKeys())
            written.insert(key, settings.value(key));
    }
    QFile file(draft);
    if (!file.open(QIODevice::ReadOnly))
        fail();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail();
    // Read back under a name QSettings has not seen: under the draft's own
    // name it would answer from its memory, not from the file.
    const QString check = scratch.filePath(QStringLiteral("check.conf"));
    QFile checkFile(check);
    if (!checkFile.open(QIODevice::WriteOnly) || checkFile.write(bytes) != bytes.size() || !checkFile.flush())
        fail();
    checkFile.close();
    QSettings reread(check, QSettings::IniFormat);
    // A truncated or damaged file shows up as a different key count or as a value that differs
    // when compared as a string.
    if (reread.status() != QSettings::NoError || reread.allKeys().size() != written.size())
        fail();
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (reread.value(it.key()).toString() != it.value().toString())
            fail();
    // On a first run the store's folder may not exist yet.
    QDir().mkpath(QFileInfo(store).absolutePath());
    // The bytes written are the exact ones just verified, not a second rendering of the settings.
    SaveFileAtomically(storePath, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                            std::size_t(bytes.size())));
}

TRecentFilesMenu::TRecentFilesMenu(QMenu& menu, QAction& clear, QObject* parent)
    : QObject(parent), menu_(menu), clear_(clear)
{
}

void TRecentFilesMenu::Add(const QString& path)
{
    files_.Add(path);
    Rebuild();
}

void TRecentFilesMenu::Remove(const QString& path)
{
    files_.Remove(path);
    Rebuild();
}

void TRecentFilesMenu::Clear()
{
    files_.Clear();
    Rebuild();
}

void TRecentFilesMenu::Restore()
{
    QSettings settings;
    files_.Load(LoadRecentFiles(settings, RecentFilesGroup));
    Rebuild();
}

void TRecentFilesMenu::Rebuild()
{
    // Everything except Clear is removed, but only the actions the menu owns are deleted. Deletion
    // is deferred because this can run from inside a file action's own triggered signal.
    for (QAction* a : menu_.actions())
        if (a != &clear_) {
            menu_.removeAction(a);
            if (a->parent() == &menu_)
                a->deleteLater();
        }
    menu_.addSeparator();
    const QStringList& items = files_.Items();
    if (items.isEmpty())
        return;
    menu_.addSeparator();
    // With seven files, for example, a separator goes in before index 5, giving groups 0–4 and
    // 5–6.
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0 && i % 5 == 0)
            menu_.addSeparator();
        const QString path = items[i];
        QAction* a = menu_.addAction(TMRUList::Caption(i, path));
        a->setToolTip(path);
        a->setStatusTip(path);
        // The lambda captures the path by value, so it still holds the same text after the list
        // changes.
        connect(a, &QAction::triggered, this, [this, path] { emit Picked(path); });
    }
}
