/*
 * Turns user-given names into names Qt's file classes open as files, and compares two paths by
 * their canonical forms.
 */
#include "platform/uFilePaths.h"

#include <filesystem>
#include <system_error>

QString PlainFilePath(const QString& path)
{
    return path.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + path : path;
}

QString PlainFilePath(const std::string& path)
{
    return PlainFilePath(QString::fromStdString(path));
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code error;
    const std::filesystem::path first = std::filesystem::canonical(a, error);
    // canonical fails for a missing file, so a missing path is never the same file.
    if (error)
        return false;
    const std::filesystem::path second = std::filesystem::canonical(b, error);
    return !error && first == second;
}
