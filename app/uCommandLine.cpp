#include "app/uCommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

const QString OpenOption = QStringLiteral("open");

} // namespace

void DescribeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Tessarel, a tileset editor."));
    parser.addHelpOption();
    parser.addVersionOption();
    // A switch, not an option with a value: the desktop entry's "--open %f"
    // loses its %f when the program is started without a file.
    parser.addOption(QCommandLineOption(
        OpenOption, QStringLiteral("Opens the file as the current file, as File > Open does: Save writes to it.")));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A tileset to show at start; without --open, Save asks for a name "
                                                "to save it under."),
                                 QStringLiteral("[file]"));
}

TStartFile StartFileOf(const QStringList& arguments)
{
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    // Options the program does not know were refused at start; what is
    // left of them here is passed over.
    parser.parse(QStringList{QStringLiteral("tessarel")} + arguments);
    return {parser.positionalArguments().value(0), parser.isSet(OpenOption)};
}
