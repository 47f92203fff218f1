// The main window's part in crash recovery: the offer at start, and the copy
// kept up to date while work is unsaved (editor/uRecovery.h keeps it).
#include <QFileInfo>

#include "app/uTileSetEditor.h"
#include "platform/uFilePaths.h"
#include "editor/uRecovery.h"
#include "platform/ViewMapping.h"
#include "ui/uDialogs.h"
#include "ui/widgets/TImgView32.h"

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
// its file's name (also that of a file only shown), at the scale it was
// shown; Discard removes it. A copy that cannot be read is reported and
// removed.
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
        const float scale = state.Scale;
        document_.RestoreRecovery(std::move(state));
        const QString name = QFileInfo(PlainFilePath(document_.PictureFileName())).fileName();
        // A copy that does not keep the scale shows its cell as a selection
        // would.
        if (scale != 0.0f)
            ui_.imgView->SetScale(scale);
        else if (!document_.CellBitmap().Empty())
            ui_.imgView->SetScale(Zoom::SelectedCell);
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
        TRecoveryState state = document_.RecoveryState();
        state.Scale = ui_.imgView->Scale();
        recoveryScale_ = state.Scale;
        recovery_->Submit(std::move(state));
        recoveryHeld_ = true;
    } else if (recoveryHeld_) {
        recovery_->Discard();
        recoveryHeld_ = false;
    }
}

// After the cell editor changed: a copy held is brought up to date when the
// scale is not the one it keeps.
void TfrmTileSetEditor::KeepRecoveryScale()
{
    if (recoveryHeld_ && ui_.imgView->Scale() != recoveryScale_)
        UpdateRecoveryCopy();
}

void TfrmTileSetEditor::RecoveryUnavailable(const QString& reason)
{
    Dialogs().MessageBox(this, QStringLiteral("Unsaved work cannot be kept for recovery after a crash: %1. "
                                              "Save your work to keep it.")
                                   .arg(reason));
}
