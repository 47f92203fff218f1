#include "app/uWindowSettings.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSettings>

#include "platform/EError.h"
#include "platform/TFormStorage.h"

namespace {

const QString RecentFilesGroup = QStringLiteral("TfrmTileSetEditor.sysMRU");

int PixelsPerInch(const QMainWindow& window)
{
    return qRound(window.screen()->logicalDotsPerInch());
}

} // namespace

void RestoreWindowPlacement(QMainWindow& window)
{
    QSettings settings;
    TWindowPlacement placement;
    if (!LoadPlacement(settings, placement))
        return;
    if (PlacementRectApplies(placement, PixelsPerInch(window))) {
        window.move(placement.Normal.topLeft());
        window.resize(placement.Normal.size());
    }
    if (placement.Show == TWindowPlacement::ShowMaximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else if (placement.Show == TWindowPlacement::ShowMinimized)
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
}

void SaveWindowSettings(const QMainWindow& window, const TMRUList& recentFiles)
{
    QSettings settings;
    TWindowPlacement placement;
    placement.Show = window.isMinimized()   ? TWindowPlacement::ShowMinimized
                     : window.isMaximized() ? TWindowPlacement::ShowMaximized
                                            : TWindowPlacement::ShowNormal;
    placement.PixelsPerInch = PixelsPerInch(window);
    placement.Normal = window.isMaximized() || window.isMinimized() ? window.normalGeometry()
                                                                    : QRect(window.pos(), window.size());
    placement.Visible = window.isVisible();
    SavePlacement(settings, placement);
    SaveRecentFiles(settings, RecentFilesGroup, recentFiles.Items());
    settings.sync();
    if (settings.status() != QSettings::NoError)
        RaiseError("Cannot save the window settings");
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
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0 && i % 5 == 0)
            menu_.addSeparator();
        const QString path = items[i];
        QAction* a = menu_.addAction(TMRUList::Caption(i, path));
        a->setToolTip(path);
        a->setStatusTip(path);
        connect(a, &QAction::triggered, this, [this, path] { emit Picked(path); });
    }
}
