#pragma once
#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "platform/TPicClip.h"
#include "tileset/uTilesetGrid.h"

class QAction;
class QCheckBox;
class QComboBox;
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
    std::uint8_t ToolKind = 0;
    TColor32 ForegroundColor = 0;
    TColor32 BackgroundColor = 0;
    TPicClip pc;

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

protected:
    void showEvent(QShowEvent* event) override;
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

    bool shownOnce_ = false;
};
