/*
 * Adds actions and submenus to existing menus, each action owned by owner_. taken_ is shared by
 * every Item call, so the order of calls decides which item keeps a clashing short-cut.
 */
#include "app/uCommandMap.h"

#include <QAction>
#include <QMenu>

QAction* TCommandMap::Item(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut,
                           const QString& handler, std::function<void()> command)
{
    auto* action = new QAction(caption, owner_);
    action->setObjectName(name);
    action->setProperty("handler", handler);
    action->setProperty("designShortcut", shortcut);
    if (!shortcut.isEmpty()) {
        const QKeySequence keys(shortcut);
        // A later item with the same keys gets no short-cut and keeps only its designShortcut
        // property.
        if (!taken_.contains(keys)) {
            taken_.insert(keys);
            action->setShortcut(keys);
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
    }
    // The command is moved into the slot; without one the item is greyed and connected to nothing.
    if (command)
        QObject::connect(action, &QAction::triggered, owner_, [command = std::move(command)] { command(); });
    else
        action->setEnabled(false);
    menu->addAction(action);
    return action;
}

QMenu* TCommandMap::Submenu(QMenu* menu, const QString& name, const QString& caption)
{
    QMenu* sub = menu->addMenu(caption);
    // The menu gets the name plus "Menu", its action the bare name.
    sub->setObjectName(name + QStringLiteral("Menu"));
    sub->menuAction()->setObjectName(name);
    return sub;
}
