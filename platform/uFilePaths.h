#pragma once
#include <string>

#include <QString>

// Paths that come from a file or from the user, as the file system reads
// them. Qt's file classes take a name that begins with a colon for a
// resource built into the program; here it is an ordinary relative name.

// `path` (UTF-8) as Qt's file classes must be given it to reach the file of
// that name: a name beginning with a colon gets "./" before it, any other
// is returned as it is.
QString PlainFilePath(const std::string& path);
QString PlainFilePath(const QString& path);

// Whether both paths name one existing file, compared by their canonical
// paths: "./a.png" and "a.png", or a symbolic link and the file it leads
// to, are the same file. False when either does not exist.
bool SameFile(const std::string& a, const std::string& b);
