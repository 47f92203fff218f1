#pragma once
#include <QString>
#include <QStringList>

class QCommandLineParser;

// The editor's command line, "tessarel [--open] [FILE]". A bare FILE is
// shown at start without becoming the current file, so Save asks for a
// name; with --open it is opened as the current file, as File > Open does
// (the desktop entry passes files so).

// The options --help lists: --open, --help, --version and the bare file.
void DescribeCommandLine(QCommandLineParser& parser);

// The file to open at start, from the arguments after the program's name,
// and whether it becomes the current file; an empty path when there is
// none.
struct TStartFile {
    QString Path;
    bool Current = false;
};
TStartFile StartFileOf(const QStringList& arguments);
