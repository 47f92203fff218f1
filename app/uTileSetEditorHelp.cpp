// The main window's Help menu: the guide, the maker's page and About.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QUrl>

#include "app/uTileSetEditor.h"
#include "platform/uProgramFiles.h"
#include "ui/dialogs/uAbout.h"
#include "ui/dialogs/uHelpViewer.h"
#include "ui/uDialogs.h"
#include "ui/uGuard.h"

namespace {

const QString DefaultMakerPage = QStringLiteral("https://www.quillmoor.com/");

} // namespace

// The compiled help beside the program if there is one, else the user guide
// beside the program or in its installed data folder, opened by the
// desktop. Where the desktop cannot open it, the guide is shown in the
// program's own window; always something the user sees.
void TfrmTileSetEditor::btnHelpClick()
{
    const QString compiled = SiblingFile(QStringLiteral(".chm"));
    const QString guide = FindProgramFile(QStringLiteral(".html"));
    const QString file = QFileInfo(compiled).isFile() ? compiled : guide;
    if (file.isEmpty()) {
        Dialogs().MessageBox(this, QStringLiteral("Cannot find the help file %1 or %2.")
                                       .arg(QDir::toNativeSeparators(SiblingFile(QStringLiteral(".html"))),
                                            QDir::toNativeSeparators(InstalledFile(QStringLiteral(".html")))));
        return;
    }
    // The desktop may answer after this command is over, or the window gone.
    const QPointer<TfrmTileSetEditor> self(this);
    Dialogs().OpenDocument(QUrl::fromLocalFile(file), [self, guide, file] {
        if (self)
            Guarded(self, [&] { self->ShowGuideWindow(guide, file); });
    });
}

// The guide in the program's own window, after the desktop could not open
// the file notOpened. The window stays beside the editor until it is closed
// or the editor closes; asked again, it comes to the front.
void TfrmTileSetEditor::ShowGuideWindow(const QString& guide, const QString& notOpened)
{
    if (guide.isEmpty()) {
        Dialogs().MessageBox(this, QStringLiteral("Cannot open the help file %1, and cannot find the guide %2 or %3.")
                                       .arg(QDir::toNativeSeparators(notOpened),
                                            QDir::toNativeSeparators(SiblingFile(QStringLiteral(".html"))),
                                            QDir::toNativeSeparators(InstalledFile(QStringLiteral(".html")))));
        return;
    }
    if (!helpWindow_ || helpWindow_->GuidePath() != guide)
        helpWindow_ = std::make_unique<TfrmHelp>(guide);
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

// Help > On The Internet > Quillmoor
void TfrmTileSetEditor::Quillmoor1Click()
{
    const QUrl page(QSettings().value(QStringLiteral("Settings/MakerPage"), DefaultMakerPage).toString());
    // Only a web address is handed to the browser.
    const bool web = page.isValid() && (page.scheme() == u"https" || page.scheme() == u"http");
    Dialogs().OpenDocument(web ? page : QUrl(DefaultMakerPage), {});
}

void TfrmTileSetEditor::btnAboutClick()
{
    TfrmAbout about(this);
    Dialogs().Exec(about);
}
