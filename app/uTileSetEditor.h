#pragma once
#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/uTileSetEditorUi.h"
#include "colours/uRecentPalettes.h"
#include "editor/TTilesetDocument.h"
#include "editor/uStrokeEngine.h"
#include "platform/TColor32.h"
#include "platform/TMRUList.h"
#include "ui/dialogs/uExportGameEngine.h"
#include "ui/dialogs/uTilesetFileDialogs.h"
#include "ui/uGridDetectionRunner.h"

class QFrame;
class TfrmHelp;
class TRecentFilesMenu;
class TRecoveryStore;

// The folder windows keep their recovery copies in: DefaultRecoveryFolder()
// unless another was set (tests and tools use folders of their own).
QString RecoveryFolder();
void SetRecoveryFolder(const QString& folder);

// The main window: shows the tileset document and the cell being edited,
// and turns the user's commands into document operations. The document
// holds the state; the window holds what belongs to the user's session (the
// two painting colours, the tool, the recent files).
class TfrmTileSetEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmTileSetEditor(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TfrmTileSetEditor() override;

    TTilesetDocument& Document() { return document_; }
    const TTilesetDocument& Document() const { return document_; }
    // The tool and the stroke in progress.
    TStrokeEngine& StrokeEngine() { return *engine_; }
    // Presses the palette button of the active tool; run after every command.
    void ShowActiveTool();
    // What every tool's palette button and Tools menu item runs.
    void SelectTool(TToolKind kind);
    // What every effect's menu item without a dialog runs.
    void ApplyCellEffect(const TCellEffect& effect);
    const TMRUList& RecentFiles() const;
    // The palette files the palette picker lists after "Load Palette...".
    const TRecentPalettes& RecentPalettes() const;

    TColor32 ForegroundColor() const { return foregroundColor_; }
    TColor32 BackgroundColor() const { return backgroundColor_; }
    void SetForegroundColor(TColor32 color);
    void SetBackgroundColor(TColor32 color);

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TCommandTable;

    // Construction (uTileSetEditorSetup.cpp).
    void ConnectControls();
    void ConnectDocument();

    // Start and end.
    void FormCreate(const QStringList& arguments);
    void FormShow();
    void FormClose();
    void Exit1Click();

    // Grid and cells.
    void seTWChange();
    void GridEditedByUser();
    void OfferDetectedGrid(const QString& path);
    void OfferGridForTile();
    void WithdrawGridProposal();
    void btnUseDetectedGridClick();
    void btnUseSecondGridClick();
    void ShowGridsFound(const std::vector<TTilesetGeometry>& grids);
    void DetectGrid1Click();
    void Image1MouseDown(Qt::MouseButton button, QPoint pos);
    void btnUpdateClick();
    void RedrawGrid();
    void ShowGeometry();
    void cboTileZoomChange(int index);
    void sbTileSetCtrlWheel(int angleDelta);

    // The cell editor view.
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnActualSizeClick();
    void imgViewMouseWheelDown();
    void imgViewMouseWheelUp();
    void imgViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint viewPos);
    void imgViewMouseMove(Qt::KeyboardModifiers keys, QPoint viewPos);
    void imgViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint viewPos);
    void imgViewMouseEnter();
    void imgViewChange();
    void SetToolCursor();
    void PixelGrid1Click();
    void ShowZoom();

    // Tools.
    void btnTextClick();
    void TextToolPress(TPoint point);

    // Files (uTileSetEditorFiles.cpp).
    void SetDocumentCaption(const QString& caption, const QString& title);
    void OpenTileset(const QString& path);
    // False when the user chose not to save after all.
    bool SaveTileset(const QString& path);
    bool MayDropChanges();
    void btnNewClick();
    void btnOpenClick();
    void btnSaveClick();
    void btnSaveAsClick();
    void ExportforGameEngine1Click();
    void btnAddTileFromFileClick();
    void ToolButton14Click();
    void sysMRUClick(const QString& path);
    void Clear1Click();

    // Window settings.
    void RestoreSettings();
    void SaveSettings();

    // Crash recovery (uTileSetEditorRecovery.cpp).
    void OfferRecovery();
    void UpdateRecoveryCopy();
    void KeepRecoveryScale();
    void RecoveryUnavailable(const QString& reason);

    // Help and About (uTileSetEditorHelp.cpp).
    void btnHelpClick();
    void ShowGuideWindow(const QString& guide, const QString& notOpened);
    void Quillmoor1Click();
    void btnAboutClick();

    // Undo history and clipboard.
    void Undo1Click();
    void Redo1Click();
    void Copy1Click();
    void Paste1Click();

    // Effects with a dialog.
    void Convolve5x51Click();

    // Colours and the palette picker (uTileSetEditorColours.cpp).
    void LoadColorSettings();
    void SaveColorSettings();
    void Label2Click();
    void PalettePickerPicked(Qt::MouseButton button, TColor32 colour);
    void PalettePickerHovered(TColor32 colour);
    void SavePalette1Click();
    void SetSwatch(QFrame* swatch, TColor32 color);
    void pnlForeClick();
    void pnlBackClick();
    std::optional<TColor32> ChooseExactColor(TColor32 color);

    // The colour dialogs.
    void ColorRotate1Click();
    void ToolButton13Click();

    TTileSetEditorUi ui_;
    TTilesetDocument document_;
    TColor32 foregroundColor_ = 0;
    TColor32 backgroundColor_ = 0;
    std::unique_ptr<TStrokeEngine> engine_;
    std::unique_ptr<TRecoveryStore> recovery_;
    // The guide's own window, once shown (no owner: it is a window beside
    // this one).
    std::unique_ptr<TfrmHelp> helpWindow_;
    // The store holds a copy (or is writing one).
    bool recoveryHeld_ = false;
    // The cell editor's scale in the copy held.
    float recoveryScale_ = 0.0f;
    TRecentFilesMenu* recentFiles_ = nullptr;
    TTilesetFileDialogs fileDialogs_{*this};
    // Grid values shown by the spin edits while the document's are copied
    // into them: the edits must not write a half-copied grid back.
    bool showingGeometry_ = false;
    // The grid found in the picture opened last and offered beside the
    // settings until the user takes it, changes the grid or opens another.
    std::optional<TTilesetGeometry> proposedGrid_;
    // A second grid found nearly as likely, offered in the same line.
    std::optional<TTilesetGeometry> secondGrid_;
    // Searches an opened picture for its grid off the window's thread.
    TGridDetectionRunner* gridDetection_ = nullptr;
    // The format and extrusion of the last export, offered again (the file
    // name follows the tileset's).
    TExportChoice lastExport_{QStringLiteral(".tsx"), 0, {}};
    // Ctrl + wheel over the tileset: angle not yet a whole notch.
    int tilesetWheelRemainder_ = 0;
    bool shownOnce_ = false;
    bool settingsSaved_ = false;
    // A colour settings file that could not be read is never overwritten.
    bool colourFileWritable_ = true;
};
