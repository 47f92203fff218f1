#pragma once
#include <QIcon>
#include <QString>
#include <QStringList>

// The program's icons: pictures drawn on a 16 x 16 grid, kept as SVG files
// under resources/icons/ and compiled in under ":/icons/".

// The icon of a menu item, tool-bar button or tool-palette button, found by
// its object name; a null icon for a name that has none. A menu item and the
// button that runs the same command show the same picture.
QIcon CommandIcon(const QString& objectName);

// The compiled-in icon of that name (its file name without ".svg"); a null
// icon for a name that has none.
QIcon NamedIcon(const QString& name);

// The names of every compiled-in icon.
QStringList IconNames();
