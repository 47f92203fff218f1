#pragma once
#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "editor/uStrokeEngine.h"
#include "editor/uUndoHistory.h"
#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "platform/TMRUList.h"
#include "platform/TPicClip.h"
#include "tileset/uTilesetGrid.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TImage32;
class TImgView32;
class TSpinEdit;
class TTilesetImage;

// The main window: owns the tileset, its grid settings, the cell being
// edited and every long-lived object, and wires the controls to the core.
class TfrmTileSetEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmTileSetEditor(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TfrmTileSetEditor() override;

    // Document state.
    TBitmap TilesetImage;
    TRect CellRect;
    QString CurrentFileName;
    TColor32 ForegroundColor = 0;
    TColor32 BackgroundColor = 0;
    TPicClip pc;
    TUndoHistory UndoHistory;
    // The painting tools; ToolKind and the stroke state live here.
    std::unique_ptr<TStrokeEngine> Engine;
    // The font and colour text is drawn with: the last ones confirmed in
    // the Add Text dialog.
    QFont CellFont;
    QColor CellTextColor = Qt::black;
    TMRUList sysMRU;

    // Files that belong to the program lie beside the executable and are
    // named after it with another extension.
    static QString SiblingFile(const QString& extension);
    // Where those files are looked for (a test points it elsewhere).
    static void SetExecutablePath(const QString& path);

    TBitmap32& CellBitmap();
    TTilesetGeometry Geometry() const;

    // Controls.
    QToolBar* tbMain = nullptr;
    QTabWidget* pcMain = nullptr;
    QCheckBox* chkFill = nullptr;
    TImgView32* imgView = nullptr;
    QComboBox* cboPal = nullptr;
    TImage32* imgGamma = nullptr;
    QFrame* pnlFore = nullptr;
    QFrame* pnlBack = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Panel5 = nullptr;
    QFrame* pbMouseOver = nullptr;
    QLabel* lblRed = nullptr;
    QLabel* lblGreen = nullptr;
    QLabel* lblBlue = nullptr;
    TImage32* imgTile = nullptr;
    QSplitter* Splitter1 = nullptr;
    TSpinEdit* seTW = nullptr;
    TSpinEdit* seTH = nullptr;
    TSpinEdit* seCell = nullptr;
    TSpinEdit* Skip = nullptr;
    TSpinEdit* seCols = nullptr;
    TSpinEdit* seRows = nullptr;
    QScrollArea* sbTileSet = nullptr;
    TTilesetImage* Image1 = nullptr;
    QFileDialog* dlgOpen = nullptr;
    QFileDialog* dlgSave = nullptr;

    // Handlers.
    void FormCreate(const QStringList& arguments);
    void FormShow();
    void FormClose();
    void Exit1Click();
    void seTWChange();
    void Image1MouseDown(Qt::MouseButton button, QPoint pos);
    void btnUpdateClick();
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
    void btnCursorClick();
    void btnPenClick();
    void btnLineClick();
    void btnRectangleClick();
    void btnSprayClick();
    void btnFillClick();
    void btnEllipseClick();
    void btnEyeDropperClick();
    void btnMirrorPenClick();
    void btnColorReplaceClick();
    void ToolButton15Click();
    void ToolButton17Click(int tag);
    void Gradient1Click(int tag);
    void btnTextClick();
    // The text tool's press: asks for a line of text and draws it there.
    void TextToolPress(TPoint point);
    QString AskForText();

    // Files.
    void OpenTileset(const QString& path);
    void SaveTileset(const QString& path);
    void btnOpenClick();
    void btnSaveClick();
    void btnSaveAsClick();
    void btnAddTileFromFileClick();
    void ToolButton14Click();
    void btnNewClick();
    void sysMRUClick(const QString& path);
    void Clear1Click();
    void btnHelpClick();
    void Quillmoor1Click();
    void btnAboutClick();

    // Undo history and clipboard.
    void Undo1Click();
    void Redo1Click();
    void Copy1Click();
    void Paste1Click();

    // Colours and the palette picker.
    void LoadColorSettings();
    void SaveColorSettings();
    void Label2Click();
    void cboPalChange(int index);
    void imgGammaMouseDown(Qt::MouseButton button, QPoint pos);
    void imgGammaMouseMove(QPoint pos);
    void SetForegroundColor(TColor32 color);
    void SetBackgroundColor(TColor32 color);

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildLayout();
    void BuildCommandMap();
    QWidget* BuildToolPalette();
    QWidget* BuildRightColumn();
    QWidget* BuildTilesetOptions();
    QToolButton* ToolBarButton(const QString& name, const QString& hint, const QString& handler,
                               void (TfrmTileSetEditor::*slot)());
    void SetToolCursor();
    void SetSwatch(QFrame* swatch, TColor32 color);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString ChooseOpenFile();
    void SetDocumentCaption(const QString& caption, const QString& title);
    void RebuildRecentMenu();
    void AddRecentFile(const QString& path);
    void RestoreSettings();
    void SaveSettings();

    QMenu* recentMenu_ = nullptr;
    QAction* clearAction_ = nullptr;
    bool shownOnce_ = false;
    bool settingsSaved_ = false;
    // A colour settings file that could not be read is never overwritten.
    bool colourFileWritable_ = true;
};
