/*
 * Builds the main window's widgets in code. A fixed toolbar sits on top. Below it, a vertical
 * splitter holds an upper row (tool tabs, the cell view and the colour column) over the tileset
 * options: spin edits, a scrollable tileset picture, and a band beside the group title that
 * carries zoom, margin and the found-grid line. Setup must run first, because it fills the public
 * widget pointers that the window later connects and reads; AddZoomLabel, PlaceSplitter and
 * ShowDetectedGrid all rely on them. Much of the layout uses absolute pixel geometry, and
 * PlaceDetectedGrid refits the found-grid line each time the group is resized.
 */
#include "app/uTileSetEditorUi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/uSystemColors.h"
#include "ui/widgets/TFitLabel.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TImgView32.h"
#include "ui/widgets/TPalettePicker.h"
#include "ui/widgets/TSpinEdit.h"
#include "ui/widgets/TTilesetImage.h"

namespace {

QLabel* FixedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A read-out label: its whole text shows in its box, in a smaller font when
// the box is too small for it.
QLabel* ReadoutLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new TFitLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Runs a function after every resize of the widget it watches (its parent).
class TOnResize : public QObject {
public:
    // The filter object is a Qt child of the widget it watches, so it is deleted together with
    // that widget.
    TOnResize(QWidget& watched, std::function<void()> resized) : QObject(&watched), resized_(std::move(resized))
    {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only resizes of the watched widget run the function. Returning false lets every event,
        // resizes included, still reach the widget itself.
        if (watched == parent() && event->type() == QEvent::Resize)
            resized_();
        return false;
    }

private:
    std::function<void()> resized_;
};

// Only the Window colour role is replaced; the rest of the widget's palette is kept as it was.
void UseWorkspaceBackground(QWidget* widget)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, AppWorkspaceColor());
    widget->setPalette(p);
}

} // namespace

void TTileSetEditorUi::Setup(QMainWindow& window)
{
    window.setObjectName(QStringLiteral("frmTileSetEditor"));
    window.setWindowTitle(QStringLiteral("Tessarel"));

    tbMain = new QToolBar(QStringLiteral("tbMain"), &window);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setFloatable(false);
    tbMain->setIconSize(QSize(16, 16));
    tbMain->setFixedHeight(22);
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    window.addToolBar(Qt::TopToolBarArea, tbMain);

    auto* top = new QWidget(&window);
    top->setObjectName(QStringLiteral("pnlEditor"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(ToolPalette(top));
    imgView = new TImgView32(top);
    imgView->setObjectName(QStringLiteral("imgView"));
    UseWorkspaceBackground(imgView);
    imgView->SetScale(20.0f);
    row->addWidget(imgView, 1);
    row->addWidget(RightColumn(top));

    Splitter1 = new QSplitter(Qt::Vertical, &window);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStyleSheet(QStringLiteral("QSplitter#Splitter1::handle { background-color: #000080; }"));
    Splitter1->addWidget(top);
    Splitter1->addWidget(TilesetOptions(Splitter1));
    // Until PlaceSplitter the first layout leaves the tileset its 201 pixels
    // whatever the menu bar takes.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // The toolbar's fixed 22 pixels, the tileset's 201 and the 5-pixel handle are taken off the
    // form height, and the editor gets the rest. With stretch factors 1 and 0, any extra height
    // from resizing also goes to the editor for now.
    Splitter1->setSizes({FormHeight - 22 - 201 - 5, 201});
    window.setCentralWidget(Splitter1);
    window.resize(FormWidth, FormHeight);
    window.move(281, 291);
}

// Fixes the split after the first layout and then gives later growth to the tileset. Example: with
// panes of 500 and 201, a window 100 pixels taller than the form, and no saved height (0), the
// editor becomes 400 and the tileset 301 of the 701 total. A saved positive height is used as it
// stands, and the tileset never drops below 0.
void TTileSetEditorUi::PlaceSplitter(int editorHeight)
{
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The first layout gave the editor what a window taller than the form
    // adds; that belongs to the tileset.
    const int taller = std::max(0, Splitter1->window()->height() - FormHeight);
    const int editor = editorHeight > 0 ? editorHeight : sizes.value(0) - taller;
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({editor, std::max(0, total - editor)});
}

int TTileSetEditorUi::EditorHeight() const
{
    // This is the size of the upper pane; value returns 0 if the splitter has no panes.
    return Splitter1->sizes().value(0);
}

// The tab strip has a fixed width of 112 pixels and never scrolls. Each page is a grid aligned to
// the top left. ToolButtons is exclusive, so only one tool button added to it can be checked at a
// time.
QWidget* TTileSetEditorUi::ToolPalette(QWidget* parent)
{
    pcMain = new QTabWidget(parent);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setFixedWidth(112);
    pcMain->setDocumentMode(true);
    pcMain->setUsesScrollButtons(false);
    pcMain->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 6px; }"));

    // The helper returns the page's grid layout rather than the page itself; the page is reached
    // again through parentWidget when the Fill box is created.
    auto page = [this](const QString& name, const QString& caption) {
        auto* w = new QWidget(pcMain);
        w->setObjectName(name);
        auto* grid = new QGridLayout(w);
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setSpacing(2);
        grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        pcMain->addTab(w, caption);
        return grid;
    };
    tsBasicTools = page(QStringLiteral("tsBasic"), QStringLiteral("&Basic"));
    tsOtherTools = page(QStringLiteral("tsOther"), QStringLiteral("&Other"));
    ToolButtons = new QButtonGroup(pcMain);
    ToolButtons->setObjectName(QStringLiteral("ToolButtons"));
    ToolButtons->setExclusive(true);
    chkFill = new QCheckBox(QStringLiteral("Fill"), tsBasicTools->parentWidget());
    chkFill->setObjectName(QStringLiteral("chkFill"));
    chkFill->setToolTip(QStringLiteral("Fill Shapes?"));
    // Below the eight tools of the page, after a free row.
    tsBasicTools->addWidget(chkFill, 5, 0, 1, 2);
    return pcMain;
}

// The column has a fixed width of 129 pixels. The two 30-pixel swatches sit at x 0 and 30, and the
// swap label starts just past them at 61. The three colour read-outs are stacked 13 pixels apart
// to the right of the hover patch.
QWidget* TTileSetEditorUi::RightColumn(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("Panel3"));
    panel->setFixedWidth(129);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    PalettePicker = new TPalettePicker(panel);
    col->addWidget(PalettePicker);

    auto* band = new QWidget(panel);
    band->setObjectName(QStringLiteral("pnlColors"));
    band->setFixedSize(129, 30);
    auto swatch = [band](const QString& name, const QString& hint, int x) {
        auto* f = new QFrame(band);
        f->setObjectName(name);
        f->setToolTip(hint);
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(QFrame::Sunken);
        f->setAutoFillBackground(true);
        f->setGeometry(x, 0, 30, 30);
        return f;
    };
    pnlFore = swatch(QStringLiteral("pnlFore"), QStringLiteral("Foreground Color"), 0);
    pnlBack = swatch(QStringLiteral("pnlBack"), QStringLiteral("Background Color"), 30);
    Label2 = FixedLabel(QStringLiteral("Label2"), QStringLiteral("X"), band);
    Label2->setToolTip(QStringLiteral("Swap Fore>Back"));
    Label2->move(61, 8);
    col->addWidget(band);

    Panel5 = new QFrame(panel);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::Box);
    Panel5->setFixedSize(129, 43);
    pbMouseOver = new QFrame(Panel5);
    pbMouseOver->setObjectName(QStringLiteral("pbMouseOver"));
    pbMouseOver->setAutoFillBackground(true);
    pbMouseOver->setGeometry(1, 3, 82, 37);
    lblGreen = ReadoutLabel(QStringLiteral("lblGreen"), QStringLiteral("G: ---"), Panel5);
    lblRed = ReadoutLabel(QStringLiteral("lblRed"), QStringLiteral("R: ---"), Panel5);
    lblBlue = ReadoutLabel(QStringLiteral("lblBlue"), QStringLiteral("B: ---"), Panel5);
    lblGreen->setGeometry(87, 1, 41, 13);
    lblRed->setGeometry(87, 14, 41, 13);
    lblBlue->setGeometry(87, 27, 41, 13);
    col->addWidget(Panel5);

    imgTile = new TImage32(panel);
    imgTile->setObjectName(QStringLiteral("imgTile"));
    imgTile->setToolTip(QStringLiteral("Tiled Preview"));
    imgTile->SetScaleMode(TImage32::TScaleMode::smTile);
    // The tiled preview has stretch 1, so it takes whatever height the column has left after the
    // fixed-height parts above it.
    col->addWidget(imgTile, 1);
    return panel;
}

QWidget* TTileSetEditorUi::TilesetOptions(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Tileset Options"), parent);
    group->setObjectName(QStringLiteral("gbTilesetOptions"));
    auto* col = new QVBoxLayout(group);
    col->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    col->addLayout(row);
    // Each call adds a caption and then its edit to the one row, so the order of calls decides
    // their order from left to right. Making the caption the buddy lets its mnemonic move focus to
    // the edit.
    auto spin = [group, row](const QString& name, const QString& label, const QString& hint, int value) {
        auto* caption = new QLabel(label, group);
        caption->setObjectName(QStringLiteral("lbl") + name);
        auto* edit = new TSpinEdit(group);
        edit->setObjectName(name);
        edit->setToolTip(hint);
        edit->SetValue(value);
        caption->setBuddy(edit);
        row->addWidget(caption);
        row->addWidget(edit);
        return edit;
    };
    seTW = spin(QStringLiteral("seTW"), QStringLiteral("Width"), QStringLiteral("Tile Width"), 16);
    seTH = spin(QStringLiteral("seTH"), QStringLiteral("Height"), QStringLiteral("Tile Height"), 16);
    seCell = spin(QStringLiteral("seCell"), QStringLiteral("Cell Size"), QStringLiteral("Actual Cell Size "), 16);
    Skip = spin(QStringLiteral("Skip"), QStringLiteral("Skip"), QStringLiteral("Skip Value"), 0);
    seCols = spin(QStringLiteral("seCols"), QStringLiteral("Cols"), QString(), 30);
    seRows = spin(QStringLiteral("seRows"), QStringLiteral("Rows"), QString(), 16);
    row->addStretch(1);
    // Only tile width, tile height and Margin get explicit limits here. The cell size is shown but
    // cannot be edited.
    seTW->SetLimits(0, 10000);
    seTH->SetLimits(0, 10000);
    seCell->setEnabled(false);

    sbTileSet = new QScrollArea(group);
    sbTileSet->setObjectName(QStringLiteral("sbTileSet"));
    // With widgetResizable off, the picture keeps its own size, and scroll bars appear once that
    // size exceeds the viewport.
    sbTileSet->setWidgetResizable(false);
    sbTileSet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    UseWorkspaceBackground(sbTileSet);
    UseWorkspaceBackground(sbTileSet->viewport());
    sbTileSet->viewport()->setAutoFillBackground(true);
    // The picture is created without a parent; setWidget makes the scroll area its owner.
    Image1 = new TTilesetImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    sbTileSet->setWidget(Image1);
    col->addWidget(sbTileSet, 1);

    // Beside the title, in the band above the row of settings that the
    // title leaves free, so nothing of the row moves.
    cboTileZoom = new QComboBox(group);
    cboTileZoom->setObjectName(QStringLiteral("cboTileZoom"));
    cboTileZoom->setToolTip(QStringLiteral("Tileset Zoom"));
    // Item i stands for zoom MinZoom + i; a zoom of 3, for example, is listed as "300 %".
    for (int zoom = TTilesetImage::MinZoom; zoom <= TTilesetImage::MaxZoom; ++zoom)
        cboTileZoom->addItem(QStringLiteral("%1 %").arg(zoom * 100));
    // The group has no size yet during setup, so the style is asked for the title's rectangle
    // within a fixed frame. Only the label's right edge is used, to place the zoom box 8 pixels
    // after it.
    QStyleOptionGroupBox title;
    title.initFrom(group);
    title.rect = QRect(0, 0, 721, 201);
    title.text = group->title();
    title.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &title, QStyle::SC_GroupBoxLabel, group);
    // The height of the band's controls is capped at 18 pixels so that they stay clear of the row
    // of settings below.
    const int height = std::min(cboTileZoom->sizeHint().height(), 18);
    cboTileZoom->setGeometry(label.right() + 8, 0, cboTileZoom->sizeHint().width(), height);

    // The margin, in the same band after the zoom: the row of settings has
    // no room left for a seventh.
    auto* marginCaption = new QLabel(QStringLiteral("Margin"), group);
    marginCaption->setObjectName(QStringLiteral("lblMargin"));
    Margin = new TSpinEdit(group);
    Margin->setObjectName(QStringLiteral("Margin"));
    Margin->setToolTip(QStringLiteral("Margin Value"));
    Margin->SetLimits(0, 10000);
    Margin->SetValue(0);
    marginCaption->setBuddy(Margin);
    const int captionX = cboTileZoom->geometry().right() + 16;
    marginCaption->setGeometry(captionX, 0, marginCaption->sizeHint().width(), height);
    Margin->setGeometry(marginCaption->geometry().right() + 4, 0, Margin->sizeHint().width(), height);

    // A grid found in the picture, offered after the margin in the rest of
    // the band: shown, it moves nothing, and the row and the tileset keep
    // their room.
    lblDetectedGrid = ReadoutLabel(QStringLiteral("lblDetectedGrid"), QString(), group);
    lblDetectedGrid->setToolTip(QStringLiteral("A Grid Found In The Picture"));
    // The label starts with width 0; PlaceDetectedGrid gives it its width once there is text to
    // show.
    lblDetectedGrid->setGeometry(Margin->geometry().right() + 16, 0, 0, height);
    lblDetectedGrid->hide();
    btnUseDetectedGrid = new QPushButton(QStringLiteral("Use"), group);
    btnUseDetectedGrid->setObjectName(QStringLiteral("btnUseDetectedGrid"));
    btnUseDetectedGrid->setToolTip(QStringLiteral("Use The Grid Found"));
    btnUseDetectedGrid->setAutoDefault(false);
    btnUseDetectedGrid->hide();
    btnUseSecondGrid = new QPushButton(QStringLiteral("Use Second"), group);
    btnUseSecondGrid->setObjectName(QStringLiteral("btnUseSecondGrid"));
    btnUseSecondGrid->setToolTip(QStringLiteral("Use The Second Grid Found"));
    btnUseSecondGrid->setAutoDefault(false);
    btnUseSecondGrid->hide();
    // The room the line has follows the group's width.
    new TOnResize(*group, [this] { PlaceDetectedGrid(); });
    return group;
}

// An empty text hides the label and both buttons. The second button is shown only when there is
// text and second is true.
void TTileSetEditorUi::ShowDetectedGrid(const QString& text, bool second)
{
    lblDetectedGrid->setText(text);
    lblDetectedGrid->setVisible(!text.isEmpty());
    btnUseDetectedGrid->setVisible(!text.isEmpty());
    btnUseSecondGrid->setVisible(!text.isEmpty() && second);
    PlaceDetectedGrid();
}

// Example: in a group 700 wide, with the line starting at 400 and a Use text 24 wide (a button of
// 40) while the second button is hidden, room is 700 − 4 − 40 − 0 − 6 − 400 = 250. The label then
// takes its preferred width, up to 250 and never less than 0.
void TTileSetEditorUi::PlaceDetectedGrid()
{
    if (lblDetectedGrid->isHidden())
        return;
    // As wide as the text, as far as the group leaves room for the button
    // after it; a text wider than that is drawn smaller.
    const QRect line = lblDetectedGrid->geometry();
    const auto widthOf = [](const QPushButton* b) { return b->fontMetrics().horizontalAdvance(b->text()) + 16; };
    const int buttonWidth = widthOf(btnUseDetectedGrid);
    // When the second button is shown, its width carries the 6-pixel gap before it; that gap is
    // taken back off when the button's geometry is set.
    const int secondWidth = btnUseSecondGrid->isHidden() ? 0 : widthOf(btnUseSecondGrid) + 6;
    const int room = lblDetectedGrid->parentWidget()->width() - 4 - buttonWidth - secondWidth - 6 - line.left();
    lblDetectedGrid->resize(std::max(std::min(lblDetectedGrid->sizeHint().width(), room), 0), line.height());
    btnUseDetectedGrid->setGeometry(lblDetectedGrid->geometry().right() + 6, 0, buttonWidth, line.height());
    btnUseSecondGrid->setGeometry(btnUseDetectedGrid->geometry().right() + 6, 0, secondWidth - 6, line.height());
}

// This must follow Setup, since the label is placed on tbMain after a separator.
void TTileSetEditorUi::AddZoomLabel()
{
    lblZoom = new QLabel(tbMain);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setToolTip(QStringLiteral("Zoom"));
    lblZoom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the largest zoom, so the bar does not shift as it changes.
    lblZoom->setFixedWidth(lblZoom->fontMetrics().horizontalAdvance(QStringLiteral("5000 %")) + 8);
    tbMain->addSeparator();
    tbMain->addWidget(lblZoom);
}
