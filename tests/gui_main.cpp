#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/uTileSetEditor.h"
#include "platform/uProgramFiles.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and the files beside the executable go to throw-away places.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmoor"));
    QApplication::setApplicationName(QStringLiteral("TessarelTests"));
    // Each test process has its own settings store, so tests may run side by side.
    const QTemporaryDir beside;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, beside.path());
    // In a folder of its own, so no installed data folder lies beside it.
    QDir(beside.path()).mkdir(QStringLiteral("bin"));
    SetExecutablePath(beside.filePath(QStringLiteral("bin/tessarel")));
    // Recovery copies too, so no test finds another's.
    SetRecoveryFolder(beside.filePath(QStringLiteral("recovery")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
