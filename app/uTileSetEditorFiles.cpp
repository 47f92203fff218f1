// The main window's file commands: New, Open, Save, Save As, the recent
// files, the imports into the tileset, the export for game engines, and the
// question before unsaved work would go.
#include <QFileInfo>

#include "app/uTileSetEditor.h"
#include "app/uWindowSettings.h"
#include "platform/uBusyCursor.h"
#include "platform/uFilePaths.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uExportSheet.h"
#include "ui/dialogs/uNewTilesetDialog.h"
#include "ui/uDialogs.h"
#include "ui/uGuard.h"

void TfrmTileSetEditor::SetDocumentCaption(const QString& caption, const QString& title)
{
    setWindowTitle(caption);
    SetApplicationTitle(title);
}

void TfrmTileSetEditor::OpenTileset(const QString& path)
{
    document_.OpenFile(path);
    const QString name = QFileInfo(PlainFilePath(path)).fileName();
    SetDocumentCaption(name + QStringLiteral(" - Tessarel"), name);
    recentFiles_->Add(path);
    OfferDetectedGrid(path);
}

bool TfrmTileSetEditor::SaveTileset(const QString& path)
{
    if (document_.SaveChangesTileIds(path) &&
        !Dialogs().Confirm(this,
                           QStringLiteral("The tiles of this tileset would get other numbers; their terrain, "
                                          "properties and animations would no longer match. Save anyway?"),
                           QStringLiteral("&Save"), QStringLiteral("&Cancel"), false))
        return false;
    document_.SaveFile(path);
    const QString name = QFileInfo(PlainFilePath(path)).fileName();
    SetDocumentCaption(name + QStringLiteral(" - Tessarel"), name);
    recentFiles_->Add(path);
    return true;
}

void TfrmTileSetEditor::btnOpenClick()
{
    if (!MayDropChanges())
        return;
    const QString path = fileDialogs_.ChooseOpenFile();
    if (path.isEmpty())
        return;
    OpenTileset(path);
    document_.SetCurrentFileName(path);
}

void TfrmTileSetEditor::btnSaveClick()
{
    if (document_.CurrentFileName().isEmpty())
        btnSaveAsClick();
    else
        SaveTileset(document_.CurrentFileName());
}

// Before unsaved work would go (Exit, the close box, New, Open, a recent or
// a dropped file). True when the caller may go on: nothing was unsaved, the
// user chose Don't Save, or Save saved. False for Cancel, and for a save that
// failed or whose file dialog was cancelled: the work stays.
bool TfrmTileSetEditor::MayDropChanges()
{
    const bool tileset = document_.TilesetModified();
    const bool cell = document_.CellModified();
    if (!tileset && !cell)
        return true;
    const QString file = document_.CurrentFileName();
    QString question = QStringLiteral("Save changes to %1?")
                           .arg(file.isEmpty() ? QStringLiteral("the new tileset")
                                               : QFileInfo(PlainFilePath(file)).fileName());
    if (cell && !tileset)
        question += QStringLiteral("\n\nOnly the cell in the editor has changed: Replace Cell has not written "
                                   "it into the tileset yet. Save writes it back first, then saves.");
    else if (cell)
        question += QStringLiteral("\n\nThe cell in the editor has changes too, which Replace Cell has not "
                                   "written into the tileset yet. Save writes it back first, then saves.");
    switch (Dialogs().AskToSave(this, question)) {
    case TSaveAnswer::Cancel:
        return false;
    case TSaveAnswer::DontSave:
        return true;
    case TSaveAnswer::Save:
        break;
    }
    bool saved = false;
    Guarded(this, [&] {
        QString path = file;
        if (path.isEmpty()) {
            path = fileDialogs_.ChooseSaveFile(document_.PictureFileName(), document_.KeptDescription());
            if (path.isEmpty())
                return;
            document_.SetCurrentFileName(path);
        }
        if (cell)
            document_.ReplaceCell();
        saved = SaveTileset(path);
    });
    return saved;
}

void TfrmTileSetEditor::btnSaveAsClick()
{
    const QString path = fileDialogs_.ChooseSaveFile(document_.PictureFileName(), document_.KeptDescription());
    if (path.isEmpty())
        return;
    document_.SetCurrentFileName(path);
    SaveTileset(path);
}

// File > Export for Game Engine...: the tileset's picture and grid, every
// cell extruded, written in the format chosen; the document stays as it is.
void TfrmTileSetEditor::ExportforGameEngine1Click()
{
    TExportChoice initial = lastExport_;
    initial.FileName = QString::fromStdString(AtlasFileName(document_.CurrentFileName().toStdString()));
    TfrmExportGameEngine dialog(initial, this);
    if (Dialogs().Exec(dialog) != QDialog::Accepted)
        return;
    const TExportChoice choice = dialog.Choice();
    lastExport_ = {choice.Format, choice.Extrusion, {}};
    if (choice.FileName.isEmpty())
        return;
    const std::string path = choice.FileName.toStdString();
    RefuseWritingOverInputs(FormatForPath(path).SavedPaths(path),
                            InputFiles({document_.CurrentFileName().toStdString()}));
    if (!MayReplace(this, choice.FileName))
        return;
    const TBusyCursor busy;
    ExportSheet(FormatForPath(path), path, document_.TilesetImage(), document_.Geometry(), choice.Extrusion);
}

void TfrmTileSetEditor::btnAddTileFromFileClick()
{
    const QString path = fileDialogs_.ChooseOpenFile();
    if (!path.isEmpty())
        document_.AddFromFile(path);
}

// Editing > Replace From File, and the tool-bar button beside Add From File
void TfrmTileSetEditor::ToolButton14Click()
{
    const QString path = fileDialogs_.ChooseOpenFile();
    if (!path.isEmpty())
        document_.ReplaceFromFile(path);
}

void TfrmTileSetEditor::btnNewClick()
{
    if (!MayDropChanges())
        return;
    {
        TfrmNewTileSet dialog(this);
        if (Dialogs().Exec(dialog) == QDialog::Accepted) {
            document_.NewTileset(dialog.Settings());
            WithdrawGridProposal();
            SetDocumentCaption(QStringLiteral("Tessarel"), QStringLiteral("Tessarel"));
            return;
        }
    }
    // A new history starts after Cancel too.
    document_.RestartHistory();
}

// File > Recent Files > one of the files
void TfrmTileSetEditor::sysMRUClick(const QString& path)
{
    if (!QFileInfo::exists(PlainFilePath(path))) {
        recentFiles_->Remove(path);
        return;
    }
    if (!MayDropChanges())
        return;
    OpenTileset(path);
    document_.SetCurrentFileName(path);
}

// File > Recent Files > Clear
void TfrmTileSetEditor::Clear1Click()
{
    recentFiles_->Clear();
}
