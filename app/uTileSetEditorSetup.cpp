// The main window's construction: its controls, its commands, and the wiring
// of controls and document to the handlers in uTileSetEditor.cpp.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

#include "app/uCommandTable.h"
#include "editor/uRecovery.h"
#include "app/uTileSetEditor.h"
#include "app/uWindowSettings.h"
#include "resources/uAppIcon.h"
#include "ui/dialogs/uHelpViewer.h"
#include "ui/uGuard.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TImgView32.h"
#include "ui/widgets/TPalettePicker.h"
#include "ui/widgets/TSpinEdit.h"
#include "ui/widgets/TTilesetImage.h"

// Construction runs in an order the later steps depend on. The command table must be built before
// the findChild lookups below, since each result is dereferenced. The view, grid, tool and
// recovery store are set up before the controls and document are connected. FormCreate, which
// receives the command-line arguments, comes last, once every handler is wired.
TfrmTileSetEditor::TfrmTileSetEditor(const QStringList& arguments, QWidget* parent) : QMainWindow(parent)
{
    setAcceptDrops(true);
    setWindowIcon(AppIcon());
    ui_.Setup(*this);
    // The stroke engine works on the document's cell with the two colours held by the window. It
    // is given two callbacks: one repaints both swatches, the other passes a press of the text
    // tool back to the window.
    engine_ = std::make_unique<TStrokeEngine>(document_.StrokeContext(
        foregroundColor_, backgroundColor_,
        [this] {
            SetSwatch(ui_.pnlFore, foregroundColor_);
            SetSwatch(ui_.pnlBack, backgroundColor_);
        },
        [this](TPoint point) { TextToolPress(point); }));
    TCommandTable::Build(*this, ui_);
    ui_.AddZoomLabel();
    ui_.imgView->SetPixelGrid(true);
    // PixelGrid1 is an action the command table created; its check mark is set to match the grid
    // just turned on in the view.
    findChild<QAction*>(QStringLiteral("PixelGrid1"))->setChecked(true);
    ShowActiveTool();
    // The recent-files submenu and its Clear action are also named actions from the command table.
    recentFiles_ = new TRecentFilesMenu(*findChild<QMenu*>(QStringLiteral("RecentFiles1Menu")),
                                        *findChild<QAction*>(QStringLiteral("Clear1")), this);
    // The view is handed the address of the document's cell bitmap, which is why the destructor
    // clears it before the members go.
    ui_.imgView->SetBitmap(&document_.CellBitmap());
    // The store reports on a thread of its own; the window hears of it on
    // its own thread, if it is still there.
    recovery_ = std::make_unique<TRecoveryStore>(RecoveryFolder(), [this](const QString& reason) {
        // Because the window is the context of the queued call, the report reaches
        // RecoveryUnavailable on the window's thread, one event-loop turn later.
        QMetaObject::invokeMethod(
            this, [this, reason] { RecoveryUnavailable(reason); }, Qt::QueuedConnection);
    });
    ConnectControls();
    ConnectDocument();
    ShowZoom();
    FormCreate(arguments);
}

TfrmTileSetEditor::~TfrmTileSetEditor()
{
    // Settings not saved by a close are saved when the window goes.
    if (shownOnce_ && !settingsSaved_)
        Guarded(nullptr, [this] { SaveSettings(); });
    // The view shows the document's cell, which goes before the controls.
    ui_.imgView->SetBitmap(nullptr);
}

// The list lives in the recent-files menu, which the window owns as its Qt parent, so the
// reference stays valid as long as the window does.
const TMRUList& TfrmTileSetEditor::RecentFiles() const
{
    return recentFiles_->Files();
}

const TRecentPalettes& TfrmTileSetEditor::RecentPalettes() const
{
    return ui_.PalettePicker->RecentPalettes();
}

// The mouse, wheel, button, zoom-box and recent-file handlers go through ConnectGuarded. The
// view's Changed and MouseEnter signals, the Fill box and the palette signals are plain
// connections.
void TfrmTileSetEditor::ConnectControls()
{
    TImgView32* view = ui_.imgView;
    connect(view, &TImgView32::Changed, this, [this] { imgViewChange(); });
    ConnectGuarded(view, &TImgView32::MouseDown, this,
                   [this](Qt::MouseButton b, Qt::KeyboardModifiers k, QPoint p) { imgViewMouseDown(b, k, p); });
    ConnectGuarded(view, &TImgView32::MouseMove, this,
                   [this](Qt::KeyboardModifiers k, QPoint p) { imgViewMouseMove(k, p); });
    ConnectGuarded(view, &TImgView32::MouseUp, this,
                   [this](Qt::MouseButton b, Qt::KeyboardModifiers k, QPoint p) { imgViewMouseUp(b, k, p); });
    connect(view, &TImgView32::MouseEnter, this, [this] { imgViewMouseEnter(); });
    ConnectGuarded(view, &TImgView32::WheelDown, this, [this] { imgViewMouseWheelDown(); });
    ConnectGuarded(view, &TImgView32::WheelUp, this, [this] { imgViewMouseWheelUp(); });

    // The Fill box writes straight into the engine, so the next shape drawn uses the new setting.
    connect(ui_.chkFill, &QCheckBox::toggled, this, [this](bool on) { engine_->FillShapes = on; });
    connect(ui_.PalettePicker, &TPalettePicker::ColourPicked, this,
            [this](Qt::MouseButton b, TColor32 c) { PalettePickerPicked(b, c); });
    connect(ui_.PalettePicker, &TPalettePicker::ColourHovered, this, [this](TColor32 c) { PalettePickerHovered(c); });
    // Installing the window as a filter sends the events of the swap label and both swatches to
    // the window's own eventFilter.
    ui_.Label2->installEventFilter(this);
    ui_.pnlFore->installEventFilter(this);
    ui_.pnlBack->installEventFilter(this);
    for (QFrame* swatch : {ui_.pnlFore, ui_.pnlBack})
        swatch->setCursor(Qt::PointingHandCursor);

    // Every grid spin edit, Margin included, first marks the grid as edited by the user, and only
    // then lets seTWChange react.
    for (TSpinEdit* edit : {ui_.seTW, ui_.seTH, ui_.seCell, ui_.Skip, ui_.seCols, ui_.seRows, ui_.Margin})
        connect(edit, &TSpinEdit::Changed, this, [this] {
            GridEditedByUser();
            seTWChange();
        });
    // The user's tile size: the rest of the grid is offered from the pixels.
    for (TSpinEdit* edit : {ui_.seTW, ui_.seTH})
        connect(edit, &TSpinEdit::Changed, this, [this] { OfferGridForTile(); });
    ConnectGuarded(ui_.btnUseDetectedGrid, &QPushButton::clicked, this, [this] { btnUseDetectedGridClick(); });
    ConnectGuarded(ui_.btnUseSecondGrid, &QPushButton::clicked, this, [this] { btnUseSecondGridClick(); });
    // The detection runner has the window as its Qt parent, so it is destroyed with the window.
    gridDetection_ = new TGridDetectionRunner(this);
    connect(gridDetection_, &TGridDetectionRunner::Found, this,
            [this](const std::vector<TTilesetGeometry>& grids) { ShowGridsFound(grids); });
    ConnectGuarded(ui_.Image1, &TTilesetImage::MouseDown, this,
                   [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) { Image1MouseDown(b, p); });
    ConnectGuarded(ui_.cboTileZoom, &QComboBox::currentIndexChanged, this,
                   [this](int index) { cboTileZoomChange(index); });
    // Ctrl + wheel over the picture or the free part of the box around it.
    ui_.Image1->installEventFilter(this);
    // The free part of the scroll area around the picture is its viewport, so that viewport is the
    // widget that gets filtered.
    ui_.sbTileSet->viewport()->installEventFilter(this);
    ConnectGuarded(recentFiles_, &TRecentFilesMenu::Picked, this, [this](const QString& path) { sysMRUClick(path); });
}

// Because PictureAboutToChange is wired to ReleasePicture, the tileset image lets go of the
// picture before the document replaces it. When the grid changes, the figures are shown before the
// grid is redrawn. CellChanged first refreshes the view and then moves the outline in the tileset.
// Each completed edit updates the recovery copy.
void TfrmTileSetEditor::ConnectDocument()
{
    connect(&document_, &TTilesetDocument::PictureAboutToChange, ui_.Image1, &TTilesetImage::ReleasePicture);
    connect(&document_, &TTilesetDocument::PictureChanged, this, [this] { RedrawGrid(); });
    connect(&document_, &TTilesetDocument::GridChanged, this, [this] {
        ShowGeometry();
        RedrawGrid();
    });
    connect(&document_, &TTilesetDocument::CellChanged, ui_.imgView, &TImgView32::BitmapChanged);
    connect(&document_, &TTilesetDocument::CellChanged, this,
            [this] { ui_.Image1->SetOutline(document_.CellSourceRect()); });
    connect(&document_, &TTilesetDocument::EditCompleted, this, [this] { UpdateRecoveryCopy(); });
}
