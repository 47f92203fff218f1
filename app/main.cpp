#include <QApplication>
#include <QCommandLineParser>
#include <QString>

#include "app/uCommandLine.h"
#include "app/uTileSetEditor.h"
#include "resources/uAppIcon.h"
#include "ui/uDialogs.h"
#include "ui/uGuard.h"

namespace {

// Failures that escape a handler still end in the stop box, never in a crash.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        Guarded(nullptr, [&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmoor"));
    QApplication::setApplicationName(QStringLiteral("Tessarel"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3.%4")
                                            .arg(TESSAREL_VERSION_MAJOR)
                                            .arg(TESSAREL_VERSION_MINOR)
                                            .arg(TESSAREL_VERSION_PATCH)
                                            .arg(TESSAREL_VERSION_TWEAK));
    // The desktop entry's name ties the running window to its menu entry
    // and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tessarel"));
    QApplication::setWindowIcon(AppIcon());
    SetApplicationTitle(QStringLiteral("Tessarel"));
    // --help, --version and options it does not know end the program here.
    QCommandLineParser commandLine;
    DescribeCommandLine(commandLine);
    commandLine.process(app);
    TfrmTileSetEditor window(QApplication::arguments().mid(1));
    window.show();
    return QApplication::exec();
}
