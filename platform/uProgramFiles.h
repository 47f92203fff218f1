#pragma once
#include <QString>

// Files that belong to the program lie beside the executable and are named
// after it with another extension: ".setPre" for the colours, ".chm" for the
// help, ".Conv5Pre" for the convolution presets, ".html" for the user guide.
// An installed program keeps the files it ships in its data folder instead
// (<prefix>/share/tessarel beside <prefix>/bin), under the same names, and the
// files it writes in the user's own data folder, since nobody but the
// administrator may write beside an installed executable.

// The executable's path with the extension of its file name replaced (or
// added, when it has none): "/opt/t/tessarel.exe" + ".setPre" gives
// "/opt/t/tessarel.setPre".
QString SiblingPath(const QString& executablePath, const QString& extension);

// SiblingPath of the running program (or of the path a test set).
QString SiblingFile(const QString& extension);
// Where the program's own files are looked for; empty: the running
// executable. Tests point it elsewhere.
void SetExecutablePath(const QString& path);

// The installed data folder of the running program: the executable's folder
// followed by the path from the installed bin folder to the data folder
// ("/usr/bin/tessarel" gives "/usr/bin/../share/tessarel", cleaned to
// "/usr/share/tessarel"). It exists only for an installed program.
QString InstalledDataFolder();
// The file of that name in the installed data folder.
QString InstalledFile(const QString& extension);

// A file the program only reads (the help): beside the executable if it is
// there, else in the installed data folder if it is there; empty if neither.
QString FindProgramFile(const QString& extension);

// Where the program reads and writes one of the files it changes (the
// colours, the presets); see PlanWritableFile. Makes the user's data folder
// when the file is to live there, and copies the shipped file into it the
// first time. Never throws: a copy that fails leaves the user's file missing,
// which reads as an empty one.
QString WritableProgramFile(const QString& extension);

// The choice WritableProgramFile makes, given the three places a file can lie
// and what is true of them.
struct TWritableFilePlaces {
    QString Beside;    // beside the executable
    QString Installed; // in the installed data folder
    QString User;      // in the user's own data folder
};
struct TWritableFileFacts {
    // The folder of the executable accepts new files.
    bool BesideFolderWritable = false;
    // The installed data folder exists: the program was installed.
    bool InstalledFolderExists = false;
    bool BesideExists = false;
    bool InstalledExists = false;
    bool UserExists = false;
};
struct TWritableFilePlan {
    // The file to read and write.
    QString Path;
    // Copied to Path first when not empty: the shipped file, the user has
    // no copy yet.
    QString SeedFrom;
    friend bool operator==(const TWritableFilePlan&, const TWritableFilePlan&) = default;
};
// A program run from a folder it may write (a build tree, an unpacked
// folder) keeps its files beside itself. An installed one, or one whose
// folder is read-only, uses the user's copy, seeded from the file shipped
// beside the executable or, failing that, in the installed data folder.
TWritableFilePlan PlanWritableFile(const TWritableFilePlaces& places, const TWritableFileFacts& facts);
