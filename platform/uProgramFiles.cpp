/*
 * Derives the paths of the program's own files from the executable's name: beside it, in the
 * installed data folder found relative to its folder, or in the user's writable data folder. Every
 * path starts from ExecutablePath, which SetExecutablePath can replace for tests.
 * WritableProgramFile gathers the facts about the three places, lets PlanWritableFile pick, and
 * makes the user's folder and seeds the copy only when the pick is the user's file.
 */
#include "platform/uProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef TESSAREL_DATA_FROM_BIN
#define TESSAREL_DATA_FROM_BIN "../share/tessarel"
#endif

namespace {

QString& ExecutablePathOverride()
{
    static QString path;
    return path;
}

QString ExecutablePath()
{
    const QString& path = ExecutablePathOverride();
    return path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
}

QString FileName(const QString& path)
{
    // With no slash lastIndexOf gives -1, so the whole path is the name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Folder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Ends with the slash, so TESSAREL_DATA_FROM_BIN can be appended directly; a bare name lies in
    // the current folder.
    return slash < 0 ? QStringLiteral("./") : path.left(slash + 1);
}

QString UserFile(const QString& extension)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return SiblingPath(folder + QLatin1Char('/') + FileName(ExecutablePath()), extension);
}

} // namespace

QString SiblingPath(const QString& executablePath, const QString& extension)
{
    const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
    const QString name = executablePath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file; it is no extension.
    const QString base = dot > 0 ? name.left(dot) : name;
    // Example: "/x/.cfg" + ".setPre" has its dot at index 0, so nothing is cut, giving
    // "/x/.cfg.setPre".
    return executablePath.left(slash + 1) + base + extension;
}

QString SiblingFile(const QString& extension)
{
    return SiblingPath(ExecutablePath(), extension);
}

void SetExecutablePath(const QString& path)
{
    ExecutablePathOverride() = path;
}

QString InstalledDataFolder()
{
    return QDir::cleanPath(Folder(ExecutablePath()) + QStringLiteral(TESSAREL_DATA_FROM_BIN));
}

QString InstalledFile(const QString& extension)
{
    return SiblingPath(InstalledDataFolder() + QLatin1Char('/') + FileName(ExecutablePath()), extension);
}

QString FindProgramFile(const QString& extension)
{
    for (const QString& path : {SiblingFile(extension), InstalledFile(extension)})
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

TWritableFilePlan PlanWritableFile(const TWritableFilePlaces& places, const TWritableFileFacts& facts)
{
    // A writable folder of a program that was not installed wins over every existing copy.
    if (facts.BesideFolderWritable && !facts.InstalledFolderExists)
        return {places.Beside, {}};
    // Past here the user's file is always used; an existing one is kept without seeding, and the
    // copy beside the executable is preferred over the installed one as seed.
    if (facts.UserExists)
        return {places.User, {}};
    if (facts.BesideExists)
        return {places.User, places.Beside};
    if (facts.InstalledExists)
        return {places.User, places.Installed};
    return {places.User, {}};
}

QString WritableProgramFile(const QString& extension)
{
    const TWritableFilePlaces places{SiblingFile(extension), InstalledFile(extension), UserFile(extension)};
    const QFileInfo beside(places.Beside);
    const TWritableFileFacts facts{QFileInfo(beside.absolutePath()).isWritable(),
                                   QFileInfo(InstalledDataFolder()).isDir(),
                                   beside.isFile(),
                                   QFileInfo(places.Installed).isFile(),
                                   QFileInfo(places.User).exists()};
    const TWritableFilePlan plan = PlanWritableFile(places, facts);
    // Only the user's file needs its folder made and seeding; a path beside the executable is
    // returned as it is.
    if (plan.Path == places.User) {
        QDir().mkpath(QFileInfo(plan.Path).absolutePath());
        // The shipped file may be read-only; the user's copy is not.
        if (!plan.SeedFrom.isEmpty() && QFile::copy(plan.SeedFrom, plan.Path))
            QFile::setPermissions(plan.Path, QFile::permissions(plan.Path) | QFileDevice::WriteOwner);
    }
    return plan.Path;
}
