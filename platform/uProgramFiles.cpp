#include "platform/uProgramFiles.h"

#include <QCoreApplication>

namespace {

QString& ExecutablePathOverride()
{
    static QString path;
    return path;
}

} // namespace

QString SiblingPath(const QString& executablePath, const QString& extension)
{
    const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
    const QString name = executablePath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file; it is no extension.
    const QString base = dot > 0 ? name.left(dot) : name;
    return executablePath.left(slash + 1) + base + extension;
}

QString SiblingFile(const QString& extension)
{
    const QString& path = ExecutablePathOverride();
    return SiblingPath(path.isEmpty() ? QCoreApplication::applicationFilePath() : path, extension);
}

void SetExecutablePath(const QString& path)
{
    ExecutablePathOverride() = path;
}
