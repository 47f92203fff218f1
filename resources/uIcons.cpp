#include "resources/uIcons.h"

#include <QDir>
#include <QFile>

// The resource file lives in this static library: nothing would pull its
// registration into the program unless it is named here.
static void InitIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace {

QString IconPath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

} // namespace

QIcon NamedIcon(const QString& name)
{
    InitIconResources();
    const QString path = IconPath(name);
    if (!QFile::exists(path))
        return {};
    return QIcon(path);
}

QStringList IconNames()
{
    InitIconResources();
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files))
        names << file.chopped(4);
    return names;
}
