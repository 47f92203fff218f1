#pragma once
#include <QKeySequence>
#include <QSet>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QObject;

// Builds menu items in menu order. A shortcut already given to an earlier
// item stays with that item: the later one gets none.
class TCommandMap {
public:
    explicit TCommandMap(QObject* owner) : owner_(owner) {}

    // An item bound to a handler; a null command leaves it disabled.
    QAction* Item(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut,
                  const QString& handler, std::function<void()> command);
    QMenu* Submenu(QMenu* menu, const QString& name, const QString& caption);

private:
    QObject* owner_;
    QSet<QKeySequence> taken_;
};
