// The main window's part in crash recovery: the offer at start, and the copy
// kept up to date while work is unsaved (editor/uRecovery.h keeps it).
#include <QFileInfo>

#include "app/uTileSetEditor.h"
#include "editor/uRecovery.h"
#include "ui/uDialogs.h"

namespace {

QString& RecoveryFolderSetting()
{
    static QString folder;
    return folder;
}

} // namespace

QString RecoveryFolder()
{
    return RecoveryFolderSetting().isEmpty() ? DefaultRecoveryFolder() : RecoveryFolderSetting();
}

void SetRecoveryFolder(const QString& folder)
{
    RecoveryFolderSetting() = folder;
}

// At start: work a program that did not close normally left behind (the most
// recent copy, if several) is offered back. Restore opens it unsaved, under
// its file's name; Discard removes it. A copy that cannot be read is reported
// and removed.
void TfrmTileSetEditor::OfferRecovery()
{
    const std::vector<QString> left = FindOrphanedRecoveries(RecoveryFolder());
    if (left.empty())
        return;
    const QString path = left.back();
    if (!Dialogs().Confirm(this,
                           QStringLiteral("Tessarel did not close normally. Restore the work you had not saved?"),
                           QStringLiteral("&Restore"), QStringLiteral("&Discard"), true)) {
        RemoveRecovery(path);
        return;
    }
    try {
        TRecoveryState state = LoadRecovery(path);
        const QString name = QFileInfo(state.FileName).fileName();
        document_.RestoreRecovery(std::move(state));
        if (name.isEmpty())
            SetDocumentCaption(QStringLiteral("Tessarel"), QStringLiteral("Tessarel"));
        else
            SetDocumentCaption(name + QStringLiteral(" - Tessarel"), name);
    } catch (const std::exception& e) {
        Dialogs().MessageBox(this, QStringLiteral("The unsaved work could not be restored (%1); its copy was removed.")
                                       .arg(QString::fromStdString(e.what())));
    }
    // The window's own copy holds the work from here on.
    RemoveRecovery(path);
}

// After each completed change: a copy while anything is unsaved, none after.
void TfrmTileSetEditor::UpdateRecoveryCopy()
{
    if (document_.TilesetModified() || document_.CellModified()) {
        recovery_->Submit(document_.RecoveryState());
        recoveryHeld_ = true;
    } else if (recoveryHeld_) {
        recovery_->Discard();
        recoveryHeld_ = false;
    }
}

void TfrmTileSetEditor::RecoveryUnavailable(const QString& reason)
{
    Dialogs().MessageBox(this, QStringLiteral("Unsaved work cannot be kept for recovery after a crash: %1. "
                                              "Save your work to keep it.")
                                   .arg(reason));
}
