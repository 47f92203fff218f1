#pragma once
#include <QIcon>
#include <QString>
#include <QStringList>

// The program's icons: pictures drawn on a 16 x 16 grid, kept as SVG files
// under resources/icons/ and compiled in under ":/icons/".

// The compiled-in icon of that name (its file name without ".svg"); a null
// icon for a name that has none.
QIcon NamedIcon(const QString& name);

// The names of every compiled-in icon.
QStringList IconNames();
