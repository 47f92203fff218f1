// The main window's handlers. Each reads its controls, runs the document
// operation or dialog it stands for, and shows the result.
#include "app/uTileSetEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>

#include "app/uCommandLine.h"
#include "app/uWindowSettings.h"
#include "editor/uRecovery.h"
#include "platform/EError.h"
#include "editor/tools/uToolTable.h"
#include "editor/uClipboardImage.h"
#include "platform/ViewMapping.h"
#include "platform/uBusyCursor.h"
#include "platform/uFilePaths.h"
#include "resources/uCursors.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uGridDetect.h"
#include "tileset/uGridProposal.h"
#include "ui/dialogs/uAddText.h"
#include "ui/dialogs/uColorReduce.h"
#include "ui/dialogs/uConvolve5.h"
#include "ui/dialogs/uEFFColorRotate.h"
#include "ui/dialogs/uHelpViewer.h"
#include "ui/uDialogs.h"
#include "ui/uGuard.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TImgView32.h"
#include "ui/widgets/TPalettePicker.h"
#include "ui/widgets/TSpinEdit.h"
#include "ui/widgets/TTilesetImage.h"

// ---------------------------------------------------------------- start and end

void TfrmTileSetEditor::FormCreate(const QStringList& arguments)
{
    RegisterCursors();
    LoadColorSettings();
    // Whatever happens there, the program starts.
    Guarded(this, [this] { OfferRecovery(); });
    // A bare file on the command line is shown but not made the current
    // file, so Save asks for a name; work brought back comes first.
    const TStartFile start = StartFileOf(arguments);
    if (!start.Path.isEmpty() && !document_.TilesetModified())
        Guarded(this, [&] {
            OpenTileset(start.Path);
            if (start.Current)
                document_.SetCurrentFileName(start.Path);
        });
}

void TfrmTileSetEditor::setVisible(bool visible)
{
    if (visible && !shownOnce_) {
        shownOnce_ = true;
        Guarded(this, [this] { RestoreSettings(); });
        QMainWindow::setVisible(true);
        ui_.PlaceSplitter(LoadViewSettings().EditorHeight);
        FormShow();
        return;
    }
    QMainWindow::setVisible(visible);
}

void TfrmTileSetEditor::FormShow()
{
    RedrawGrid();
}

void TfrmTileSetEditor::closeEvent(QCloseEvent* event)
{
    if (!MayDropChanges()) {
        event->ignore();
        return;
    }
    // Saved or let go: nothing to recover from a clean exit.
    recovery_->Discard();
    recoveryHeld_ = false;
    Guarded(this, [this] { SaveSettings(); });
    settingsSaved_ = true;
    FormClose();
    event->accept();
}

void TfrmTileSetEditor::FormClose()
{
    // A failed write is reported; the window closes all the same.
    Guarded(this, [this] { SaveColorSettings(); });
    if (helpWindow_)
        helpWindow_->close();
}

// File > Exit
void TfrmTileSetEditor::Exit1Click()
{
    close();
}

void TfrmTileSetEditor::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmTileSetEditor::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    const QString path = urls.constFirst().toLocalFile();
    if (!MayDropChanges())
        return;
    Guarded(this, [&] {
        OpenTileset(path);
        document_.SetCurrentFileName(path);
    });
}

void TfrmTileSetEditor::RestoreSettings()
{
    RestoreWindowPlacement(*this);
    recentFiles_->Restore();
    ui_.PalettePicker->LoadRecentPalettes(LoadRecentPalettes());
    const TViewSettings view = LoadViewSettings();
    lastExport_.Format = view.ExportFormat;
    lastExport_.Extrusion = view.ExportExtrusion;
    ui_.imgView->SetPixelGrid(view.PixelGrid);
    findChild<QAction*>(QStringLiteral("PixelGrid1"))->setChecked(view.PixelGrid);
}

void TfrmTileSetEditor::SaveSettings()
{
    TViewSettings view;
    view.PixelGrid = ui_.imgView->PixelGrid();
    view.EditorHeight = ui_.EditorHeight();
    view.ExportFormat = lastExport_.Format;
    view.ExportExtrusion = lastExport_.Extrusion;
    SaveWindowSettings(*this, recentFiles_->Files(), view, RecentPalettes().Items());
}

// ---------------------------------------------------------------- grid and cells

// A grid spin edit changed: the document takes the values the edits show.
void TfrmTileSetEditor::seTWChange()
{
    if (showingGeometry_)
        return;
    document_.SetGeometry({ui_.seTW->Value(), ui_.seTH->Value(), ui_.seCell->Value(), ui_.Skip->Value(),
                           ui_.seCols->Value(), ui_.seRows->Value(), ui_.Margin->Value()});
}

// A grid spin edit changed by the user, not by the window showing the
// document's grid: a grid offered from the picture is withdrawn.
void TfrmTileSetEditor::GridEditedByUser()
{
    if (!showingGeometry_)
        WithdrawGridProposal();
}

// After a file is opened: a picture that brings no grid of its own is
// searched for one off the window's thread, which is offered beside the
// settings when done and not the grid in use. Nothing changes until the
// user takes it.
void TfrmTileSetEditor::OfferDetectedGrid(const QString& path)
{
    WithdrawGridProposal();
    if (OffersDetectedGrid(path.toStdString()))
        gridDetection_->Start(document_.TilesetImage(), document_.Geometry());
}

void TfrmTileSetEditor::ShowGridsFound(const std::vector<TTilesetGeometry>& grids)
{
    if (grids.empty())
        return;
    proposedGrid_ = grids[0];
    if (grids.size() > 1)
        secondGrid_ = grids[1];
    ui_.ShowDetectedGrid(secondGrid_ ? GridProposalText(grids[0], grids[1]) : GridProposalText(grids[0]),
                         secondGrid_.has_value());
}

// After the user typed a cell width or height: the skip, margin, rows and
// columns the picture shows for that size, offered like a grid found.
void TfrmTileSetEditor::OfferGridForTile()
{
    if (showingGeometry_)
        return;
    WithdrawGridProposal();
    proposedGrid_ = ProposedGridForTile(document_.TilesetImage(), document_.Geometry());
    if (proposedGrid_)
        ui_.ShowDetectedGrid(GridProposalText(*proposedGrid_));
}

void TfrmTileSetEditor::WithdrawGridProposal()
{
    gridDetection_->Cancel();
    proposedGrid_.reset();
    secondGrid_.reset();
    ui_.ShowDetectedGrid(QString());
}

// The Use button beside a grid found: the settings take it, as the spin
// edits give it to the document.
void TfrmTileSetEditor::btnUseDetectedGridClick()
{
    if (!proposedGrid_)
        return;
    const TTilesetGeometry grid = *proposedGrid_;
    WithdrawGridProposal();
    document_.SetGeometry(grid);
}

void TfrmTileSetEditor::btnUseSecondGridClick()
{
    if (!secondGrid_)
        return;
    const TTilesetGeometry grid = *secondGrid_;
    WithdrawGridProposal();
    document_.SetGeometry(grid);
}

// Editing > Detect Grid
void TfrmTileSetEditor::DetectGrid1Click()
{
    std::optional<TDetectedGrid> found;
    {
        const TBusyCursor busy;
        found = DetectGrid(document_.TilesetImage());
    }
    if (!found) {
        Dialogs().MessageBox(this, QStringLiteral("No grid was found in the picture."));
        return;
    }
    WithdrawGridProposal();
    document_.SetGeometry(GeometryOf(*found));
}

void TfrmTileSetEditor::ShowGeometry()
{
    const TTilesetGeometry& g = document_.Geometry();
    {
        showingGeometry_ = true;
        const struct {
            TSpinEdit* edit;
            int value;
        } fields[] = {{ui_.seTW, g.CellWidth}, {ui_.seTH, g.CellHeight}, {ui_.seCell, g.CellSize},
                      {ui_.Skip, g.Skip},      {ui_.seCols, g.Cols},     {ui_.seRows, g.Rows},
                      {ui_.Margin, g.Margin}};
        // An edit that already shows the value keeps its text, also one the
        // user is typing.
        for (const auto& f : fields)
            if (f.edit->Value() != f.value)
                f.edit->SetValue(f.value);
        showingGeometry_ = false;
    }
    // The width, height and margin edits hold their values to their limits;
    // the document takes what they show.
    seTWChange();
}

void TfrmTileSetEditor::RedrawGrid()
{
    // Drawing failures of the grid are not reported.
    try {
        ui_.Image1->SetPicture(document_.TilesetImage(), document_.Geometry());
    } catch (const std::exception&) {
    }
    ui_.Image1->SetOutline(document_.CellSourceRect());
}

// The zoom beside "Tileset Options": 100 % for the first entry, 100 % more
// for each one after it. The view keeps it whatever is opened.
void TfrmTileSetEditor::cboTileZoomChange(int index)
{
    ui_.Image1->SetZoom(TTilesetImage::MinZoom + std::max(index, 0));
}

// Ctrl + wheel over the tileset: one zoom step a notch, toward the user
// zooming in as the cell editor's wheel does.
void TfrmTileSetEditor::sbTileSetCtrlWheel(int angleDelta)
{
    tilesetWheelRemainder_ += angleDelta;
    int index = ui_.cboTileZoom->currentIndex();
    for (; tilesetWheelRemainder_ <= -120; tilesetWheelRemainder_ += 120)
        ++index;
    for (; tilesetWheelRemainder_ >= 120; tilesetWheelRemainder_ -= 120)
        --index;
    ui_.cboTileZoom->setCurrentIndex(std::clamp(index, 0, ui_.cboTileZoom->count() - 1));
}

void TfrmTileSetEditor::Image1MouseDown(Qt::MouseButton, QPoint pos)
{
    ui_.imgView->SetScale(Zoom::SelectedCell);
    document_.SelectCell(pos.x(), pos.y());
    RedrawGrid();
}

// Editing > Replace Cell, and the Update Tileset button
void TfrmTileSetEditor::btnUpdateClick()
{
    document_.ReplaceCell();
}

// ---------------------------------------------------------------- cell editor view

void TfrmTileSetEditor::btnZoomInClick()
{
    ui_.imgView->SetScale(Zoom::In(ui_.imgView->Scale()));
}

void TfrmTileSetEditor::btnZoomOutClick()
{
    const TBitmap32& cell = document_.CellBitmap();
    ui_.imgView->SetScale(Zoom::Out(ui_.imgView->Scale(), cell.Width(), cell.Height()));
}

void TfrmTileSetEditor::btnActualSizeClick()
{
    ui_.imgView->SetScale(1.0f);
}

void TfrmTileSetEditor::imgViewMouseWheelDown()
{
    ui_.imgView->SetScale(Zoom::WheelDown(ui_.imgView->Scale()));
}

void TfrmTileSetEditor::imgViewMouseWheelUp()
{
    ui_.imgView->SetScale(Zoom::WheelUp(ui_.imgView->Scale()));
}

void TfrmTileSetEditor::SetToolCursor()
{
    ui_.imgView->viewport()->setCursor(CursorById(CursorIdForTool(engine_->ToolKind)));
}

void TfrmTileSetEditor::SetSwatch(QFrame* swatch, TColor32 color)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(RedComponent(color), GreenComponent(color), BlueComponent(color)));
    swatch->setPalette(p);
}

void TfrmTileSetEditor::imgViewMouseEnter()
{
    SetToolCursor();
}

void TfrmTileSetEditor::imgViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint viewPos)
{
    engine_->Press(button, ui_.imgView->ViewToCellPoint(viewPos));
}

void TfrmTileSetEditor::imgViewMouseMove(Qt::KeyboardModifiers, QPoint viewPos)
{
    SetToolCursor();
    // The read-out keeps what it showed last when the pointer is off the picture.
    const TBitmap32& cell = document_.CellBitmap();
    const QPoint p = ui_.imgView->ViewToBitmap(viewPos);
    if (cell.Contains(p.x(), p.y())) {
        const TColor32 c = cell.Pixel(p.x(), p.y());
        ui_.lblRed->setText(QStringLiteral("R:%1").arg(RedComponent(c)));
        ui_.lblGreen->setText(QStringLiteral("G:%1").arg(GreenComponent(c)));
        // A pixel that is not opaque adds its opacity.
        const int opacity = cell.Opacity(p.x(), p.y());
        ui_.lblBlue->setText(opacity == 255 ? QStringLiteral("B:%1").arg(BlueComponent(c))
                                            : QStringLiteral("B:%1 A:%2").arg(BlueComponent(c)).arg(opacity));
        SetSwatch(ui_.pbMouseOver, c);
    }
    engine_->Move(ui_.imgView->ClampToCell(p));
}

void TfrmTileSetEditor::imgViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint viewPos)
{
    engine_->Release(button, ui_.imgView->ViewToCellPoint(viewPos));
}

// Editing > Pixel Grid: lines between the pixels of the cell editor.
void TfrmTileSetEditor::PixelGrid1Click()
{
    const bool on = !ui_.imgView->PixelGrid();
    ui_.imgView->SetPixelGrid(on);
    findChild<QAction*>(QStringLiteral("PixelGrid1"))->setChecked(on);
}

// The cell editor's scale as a percentage, beside the tool bar's buttons.
void TfrmTileSetEditor::ShowZoom()
{
    // Without a cell no scale shows anything.
    if (document_.CellBitmap().Empty()) {
        ui_.lblZoom->clear();
        return;
    }
    const double percent = double(ui_.imgView->Scale()) * 100.0;
    // Below 10 % a whole number would say too little (or 0 %).
    ui_.lblZoom->setText(QStringLiteral("%1 %").arg(percent, 0, 'f', percent < 10.0 ? 1 : 0));
}

void TfrmTileSetEditor::imgViewChange()
{
    // Every change of the scale comes here too.
    ShowZoom();
    KeepRecoveryScale();
    // A failed copy leaves the preview as it was.
    try {
        ui_.imgTile->SetBitmap(document_.CellBitmap());
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- tools

// Every tool's palette button and Tools menu item (the tool table names
// them).
void TfrmTileSetEditor::SelectTool(TToolKind kind)
{
    engine_->SelectTool(kind);
}

// The palette button of the active tool; the colour replacer keeps its
// button through both of its steps.
void TfrmTileSetEditor::ShowActiveTool()
{
    const TToolRow* row = FindToolRow(engine_->ToolKind);
    if (row && !*row->Button)
        row = FindToolRow(row->ShownAs);
    if (!row)
        return;
    if (auto* button = ui_.pcMain->findChild<QAbstractButton*>(QString::fromLatin1(row->Button)))
        button->setChecked(true);
}

// Tools > Text (never enabled)
void TfrmTileSetEditor::btnTextClick()
{
    Dialogs().MessageBox(this, QStringLiteral("NYI"));
}

// The text tool's press: asks for the text, then draws it there.
void TfrmTileSetEditor::TextToolPress(TPoint point)
{
    TfrmAddText dialog(this);
    if (Dialogs().Exec(dialog) != QDialog::Accepted)
        return;
    if (const TCellText text = dialog.Result(); !text.Text.isEmpty())
        document_.DrawText(point, text);
}

// ---------------------------------------------------------------- undo and clipboard

// Edit > Undo
void TfrmTileSetEditor::Undo1Click()
{
    document_.Undo();
}

// Edit > Redo
void TfrmTileSetEditor::Redo1Click()
{
    document_.Redo();
}

// Edit > Copy
void TfrmTileSetEditor::Copy1Click()
{
    QGuiApplication::clipboard()->setImage(CellToClipboardImage(document_.CellBitmap()));
}

// Edit > Paste
void TfrmTileSetEditor::Paste1Click()
{
    const TClipboardPicture pasted = ReadClipboardPicture(QGuiApplication::clipboard()->mimeData());
    if (pasted.Failed)
        Dialogs().MessageBox(this, QStringLiteral("Error"));
    document_.PastePicture(pasted.Image);
}

// ---------------------------------------------------------------- effects

// Every effect without a dialog (the command table names them).
void TfrmTileSetEditor::ApplyCellEffect(const TCellEffect& effect)
{
    document_.ApplyEffect(effect, backgroundColor_);
}

// Effects > Special Effects Engine
void TfrmTileSetEditor::Convolve5x51Click()
{
    engine_->SelectTool(TToolKind::Cursor);
    TfrmEFFConv5 dialog(this, document_.CellBitmap());
    if (Dialogs().Exec(dialog) == QDialog::Accepted)
        document_.ApplyCellResult(dialog.Result());
}

// Clicks on the colour swatches, and Ctrl + wheel over the tileset.
bool TfrmTileSetEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.Label2 && event->type() == QEvent::MouseButtonRelease) {
        Guarded(this, [this] { Label2Click(); });
        return true;
    }
    if ((watched == ui_.pnlFore || watched == ui_.pnlBack) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Guarded(this, [this, watched] { watched == ui_.pnlFore ? pnlForeClick() : pnlBackClick(); });
        return true;
    }
    if ((watched == ui_.Image1 || watched == ui_.sbTileSet->viewport()) && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            Guarded(this, [this, wheel] { sbTileSetCtrlWheel(wheel->angleDelta().y()); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- colour dialogs

void TfrmTileSetEditor::ColorRotate1Click()
{
    engine_->SelectTool(TToolKind::Cursor);
    TfrmEFFColRot dialog(this);
    dialog.SetSourcePicture(document_.CellBitmap());
    if (Dialogs().Exec(dialog) == QDialog::Accepted)
        document_.ApplyCellResult(dialog.Result());
}

// Editing > Color Reduce, and the tool-bar button ToolButton13
void TfrmTileSetEditor::ToolButton13Click()
{
    engine_->SelectTool(TToolKind::Cursor);
    TfrmEFFColorReduce dialog(this);
    dialog.SetSourcePicture(document_.TilesetImage());
    if (const auto& loaded = ui_.PalettePicker->LoadedPalette())
        dialog.SetPaletteFile(loaded->Path, loaded->File);
    const int answer = Dialogs().Exec(dialog);
    // A palette file loaded in the dialog is the loaded palette from now on,
    // whatever became of the reduction.
    if (dialog.PaletteFileLoadedHere())
        ui_.PalettePicker->ShowPalette(dialog.PaletteFilePath(), dialog.PaletteFile());
    if (answer != QDialog::Accepted)
        return;
    const TBitmap result = dialog.ResultToExport();
    const QString path = fileDialogs_.ChooseExportFile(document_.PictureFileName());
    if (path.isEmpty())
        return;
    // The format the name says; a .sets file keeps the current grid.
    ExportPicture(path.toStdString(), result, document_.Geometry());
    // The open tileset's own file now holds the export, not the document.
    if (!document_.CurrentFileName().isEmpty() &&
        QFileInfo(PlainFilePath(path)) == QFileInfo(PlainFilePath(document_.CurrentFileName())))
        document_.MarkTilesetModified();
}
