#pragma once
#include <QString>

// Files that belong to the program lie beside the executable and are named
// after it with another extension: ".setPre" for the colours, ".chm" for the
// help, ".Conv5Pre" for the convolution presets.

// The executable's path with the extension of its file name replaced (or
// added, when it has none): "/opt/t/tessarel.exe" + ".setPre" gives
// "/opt/t/tessarel.setPre".
QString SiblingPath(const QString& executablePath, const QString& extension);

// SiblingPath of the running program (or of the path a test set).
QString SiblingFile(const QString& extension);
// Where the program's own files are looked for; empty: the running
// executable. Tests point it elsewhere.
void SetExecutablePath(const QString& path);
