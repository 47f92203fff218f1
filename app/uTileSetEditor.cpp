#include "app/uTileSetEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "app/uCommandMap.h"
#include "app/uGuard.h"
#include "platform/TImage32.h"
#include "platform/TImgView32.h"
#include "platform/TSpinEdit.h"
#include "platform/TTilesetImage.h"
#include "platform/ViewMapping.h"
#include "resources/uCursors.h"

namespace {

const QColor WorkspaceColor(171, 171, 171);

// The default tileset: 160 x 160, 32 bits per pixel, magenta with alpha 0.
TBitmap DefaultTileset()
{
    TBitmap picture(160, 160, 32);
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += 4) {
            p[0] = 255; // blue
            p[1] = 0;   // green
            p[2] = 255; // red
            p[3] = 0;   // alpha
        }
    }
    return picture;
}

int CursorIdFor(std::uint8_t toolKind)
{
    switch (toolKind) {
    case 2: return 117;
    case 3: return 120;
    case 5: return 113;
    case 8: return 115;
    case 9: return 116;
    case 11: return 119;
    case 13: return 110;
    case 14: return 118;
    case 16: return 112;
    case 17: return 111;
    default: return 0;
    }
}

QLabel* FixedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TfrmTileSetEditor::TfrmTileSetEditor(const QStringList& arguments, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmTileSetEditor"));
    setWindowTitle(QStringLiteral("Tessarel"));
    setAcceptDrops(true);
    TilesetImage = DefaultTileset();
    BuildLayout();
    BuildCommandMap();
    resize(721, 589);
    move(281, 291);
    FormCreate(arguments);
}

TfrmTileSetEditor::~TfrmTileSetEditor() = default;

TBitmap32& TfrmTileSetEditor::CellBitmap()
{
    return imgView->Bitmap();
}

TTilesetGeometry TfrmTileSetEditor::Geometry() const
{
    return {seTW->Value(), seTH->Value(), seCell->Value(), Skip->Value(), seCols->Value(), seRows->Value()};
}

// ---------------------------------------------------------------- layout

void TfrmTileSetEditor::BuildLayout()
{
    tbMain = new QToolBar(QStringLiteral("tbMain"), this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setFloatable(false);
    tbMain->setIconSize(QSize(16, 16));
    tbMain->setFixedHeight(22);
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, tbMain);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlEditor"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(BuildToolPalette());
    imgView = new TImgView32(top);
    imgView->setObjectName(QStringLiteral("imgView"));
    QPalette viewPalette = imgView->palette();
    viewPalette.setColor(QPalette::Window, WorkspaceColor);
    imgView->setPalette(viewPalette);
    imgView->SetScale(20.0f);
    row->addWidget(imgView, 1);
    row->addWidget(BuildRightColumn());

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStyleSheet(QStringLiteral("QSplitter#Splitter1::handle { background-color: #000080; }"));
    Splitter1->addWidget(top);
    Splitter1->addWidget(BuildTilesetOptions());
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({589 - 22 - 201 - 5, 201});
    setCentralWidget(Splitter1);

    connect(imgView, &TImgView32::Changed, this, [this] { imgViewChange(); });
    connect(imgView, &TImgView32::MouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers k, QPoint p) { Guarded(this, [&] { imgViewMouseDown(b, k, p); }); });
    connect(imgView, &TImgView32::MouseMove, this,
            [this](Qt::KeyboardModifiers k, QPoint p) { Guarded(this, [&] { imgViewMouseMove(k, p); }); });
    connect(imgView, &TImgView32::MouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers k, QPoint p) { Guarded(this, [&] { imgViewMouseUp(b, k, p); }); });
    connect(imgView, &TImgView32::MouseEnter, this, [this] { imgViewMouseEnter(); });
    connect(imgView, &TImgView32::WheelDown, this, [this] { Guarded(this, [this] { imgViewMouseWheelDown(); }); });
    connect(imgView, &TImgView32::WheelUp, this, [this] { Guarded(this, [this] { imgViewMouseWheelUp(); }); });
}

QWidget* TfrmTileSetEditor::BuildToolPalette()
{
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setFixedWidth(112);
    pcMain->setDocumentMode(true);
    pcMain->setUsesScrollButtons(false);
    pcMain->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 6px; }"));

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
    struct ToolSpec {
        const char* name;
        const char* hint;
        const char* glyph;
        const char* handler;
    };
    auto addTools = [this](QGridLayout* grid, std::initializer_list<ToolSpec> tools) {
        int i = 0;
        for (const ToolSpec& t : tools) {
            auto* b = new QToolButton(grid->parentWidget());
            b->setObjectName(QString::fromLatin1(t.name));
            b->setToolTip(QString::fromLatin1(t.hint));
            b->setText(QString::fromLatin1(t.glyph));
            b->setProperty("handler", QString::fromLatin1(t.handler));
            b->setAutoRaise(true);
            b->setFixedSize(50, 26);
            b->setEnabled(false);
            grid->addWidget(b, i / 2, i % 2);
            ++i;
        }
        return i;
    };
    QGridLayout* basic = page(QStringLiteral("tsBasic"), QStringLiteral("&Basic"));
    const int n = addTools(basic, {{"btnCursor", "Cursor Tool", "Cursor", "btnCursorClick"},
                                   {"btnPen", "Freehand Tool", "Pen", "btnPenClick"},
                                   {"btnLine", "Line Tool", "Line", "btnLineClick"},
                                   {"btnRectangle", "Rectangle Tool", "Rect", "btnRectangleClick"},
                                   {"btnSpray", "Airbrush Tool", "Spray", "btnSprayClick"},
                                   {"btnFill", "Fill Tool", "Fill", "btnFillClick"},
                                   {"btnEllipse", "Ellipse Tool", "Ellipse", "btnEllipseClick"},
                                   {"btnEyeDropper", "Eyedropper Tool", "Picker", "btnEyeDropperClick"}});
    chkFill = new QCheckBox(QStringLiteral("Fill"), basic->parentWidget());
    chkFill->setObjectName(QStringLiteral("chkFill"));
    chkFill->setToolTip(QStringLiteral("Fill Shapes?"));
    basic->addWidget(chkFill, n / 2 + 1, 0, 1, 2);
    QGridLayout* other = page(QStringLiteral("tsOther"), QStringLiteral("&Other"));
    addTools(other, {{"ToolButton15", "Draw Text", "Text", "ToolButton15Click"},
                     {"btnMirrorPen", "Mirror Line Tool", "Mirror", "btnMirrorPenClick"},
                     {"btnColorReplace", "Color Replacer Tool", "Replace", "btnColorReplaceClick"},
                     {"ToolButton17", "Horizontal Gradient", "Horz", "ToolButton17Click"},
                     {"ToolButton18", "Vertical Gradient", "Vert", "ToolButton17Click"},
                     {"ToolButton19", "Diagonal Gradient", "Diag", "ToolButton17Click"},
                     {"ToolButton20", "Square Gradient", "Square", "ToolButton17Click"},
                     {"ToolButton22", "Sunburst Gradient", "Sun", "ToolButton17Click"}});
    int tag = 0;
    for (const char* name : {"ToolButton17", "ToolButton18", "ToolButton19", "ToolButton20", "ToolButton22"})
        pcMain->findChild<QToolButton*>(QString::fromLatin1(name))->setProperty("tag", tag++);

    auto* cursor = pcMain->findChild<QToolButton*>(QStringLiteral("btnCursor"));
    cursor->setEnabled(true);
    connect(cursor, &QToolButton::clicked, this, [this] { Guarded(this, [this] { btnCursorClick(); }); });
    return pcMain;
}

QWidget* TfrmTileSetEditor::BuildRightColumn()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel3"));
    panel->setFixedWidth(129);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    cboPal = new QComboBox(panel);
    cboPal->setObjectName(QStringLiteral("cboPal"));
    cboPal->setToolTip(QStringLiteral("Selection Box For Palletes"));
    cboPal->setFixedSize(129, 24);
    col->addWidget(cboPal);

    imgGamma = new TImage32(panel);
    imgGamma->setObjectName(QStringLiteral("imgGamma"));
    imgGamma->setToolTip(QStringLiteral("Color Picker"));
    imgGamma->setFixedSize(129, 156);
    imgGamma->SetScaleMode(TImage32::TScaleMode::smStretch);
    col->addWidget(imgGamma);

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
    SetSwatch(pnlFore, ForegroundColor);
    SetSwatch(pnlBack, BackgroundColor);
    col->addWidget(band);

    Panel5 = new QFrame(panel);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::Box);
    Panel5->setFixedSize(129, 43);
    pbMouseOver = new QFrame(Panel5);
    pbMouseOver->setObjectName(QStringLiteral("pbMouseOver"));
    pbMouseOver->setAutoFillBackground(true);
    pbMouseOver->setGeometry(1, 3, 82, 37);
    lblGreen = FixedLabel(QStringLiteral("lblGreen"), QStringLiteral("G: ---"), Panel5);
    lblRed = FixedLabel(QStringLiteral("lblRed"), QStringLiteral("R: ---"), Panel5);
    lblBlue = FixedLabel(QStringLiteral("lblBlue"), QStringLiteral("B: ---"), Panel5);
    lblGreen->setGeometry(87, 1, 41, 13);
    lblRed->setGeometry(87, 14, 41, 13);
    lblBlue->setGeometry(87, 27, 41, 13);
    col->addWidget(Panel5);

    imgTile = new TImage32(panel);
    imgTile->setObjectName(QStringLiteral("imgTile"));
    imgTile->setToolTip(QStringLiteral("Tiled Preview"));
    imgTile->SetScaleMode(TImage32::TScaleMode::smTile);
    col->addWidget(imgTile, 1);
    return panel;
}

QWidget* TfrmTileSetEditor::BuildTilesetOptions()
{
    auto* group = new QGroupBox(QStringLiteral("Tileset Options"), this);
    group->setObjectName(QStringLiteral("gbTilesetOptions"));
    auto* col = new QVBoxLayout(group);
    col->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    col->addLayout(row);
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
    seTW->SetLimits(0, 10000);
    seTH->SetLimits(0, 10000);
    seCell->setEnabled(false);
    for (TSpinEdit* edit : {seTW, seTH, seCell, Skip, seCols, seRows})
        connect(edit, &TSpinEdit::Changed, this, [this] { seTWChange(); });

    sbTileSet = new QScrollArea(group);
    sbTileSet->setObjectName(QStringLiteral("sbTileSet"));
    sbTileSet->setWidgetResizable(false);
    sbTileSet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette p = sbTileSet->palette();
    p.setColor(QPalette::Window, WorkspaceColor);
    sbTileSet->setPalette(p);
    sbTileSet->viewport()->setPalette(p);
    sbTileSet->viewport()->setAutoFillBackground(true);
    Image1 = new TTilesetImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    sbTileSet->setWidget(Image1);
    col->addWidget(sbTileSet, 1);
    connect(Image1, &TTilesetImage::MouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) { Guarded(this, [&] { Image1MouseDown(b, p); }); });
    return group;
}

QToolButton* TfrmTileSetEditor::ToolBarButton(const QString& name, const QString& hint, const QString& handler,
                                              void (TfrmTileSetEditor::*slot)())
{
    auto* b = new QToolButton(tbMain);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setProperty("handler", handler);
    b->setAutoRaise(true);
    if (slot)
        connect(b, &QToolButton::clicked, this, [this, slot] { Guarded(this, [this, slot] { (this->*slot)(); }); });
    else
        b->setEnabled(false);
    tbMain->addWidget(b);
    return b;
}

// ---------------------------------------------------------------- command map

void TfrmTileSetEditor::BuildCommandMap()
{
    // The handlers that exist so far; items of the others stay disabled.
    const std::map<QString, void (TfrmTileSetEditor::*)()> built = {
        {QStringLiteral("Exit1Click"), &TfrmTileSetEditor::Exit1Click},
        {QStringLiteral("btnUpdateClick"), &TfrmTileSetEditor::btnUpdateClick},
        {QStringLiteral("btnZoomInClick"), &TfrmTileSetEditor::btnZoomInClick},
        {QStringLiteral("btnZoomOutClick"), &TfrmTileSetEditor::btnZoomOutClick},
        {QStringLiteral("btnActualSizeClick"), &TfrmTileSetEditor::btnActualSizeClick},
        {QStringLiteral("btnCursorClick"), &TfrmTileSetEditor::btnCursorClick},
    };
    auto slotFor = [&built](const QString& handler) -> void (TfrmTileSetEditor::*)() {
        const auto it = built.find(handler);
        return it == built.end() ? nullptr : it->second;
    };
    auto command = [this, &slotFor](const QString& handler) -> std::function<void()> {
        const auto slot = slotFor(handler);
        if (!slot)
            return {};
        return [this, slot] { Guarded(this, [this, slot] { (this->*slot)(); }); };
    };

    TCommandMap map(this);
    auto item = [&](QMenu* menu, const char* name, const QString& caption, const char* keys, const char* handler) {
        const QString h = QString::fromLatin1(handler);
        return map.Item(menu, QString::fromLatin1(name), caption, QString::fromLatin1(keys), h,
                        h.isEmpty() ? std::function<void()>{} : command(h));
    };
    auto topMenu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu* file = topMenu("File1", QStringLiteral("&File"));
    item(file, "New1", QStringLiteral("&New"), "Ctrl+N", "btnNewClick");
    file->addSeparator();
    item(file, "Open1", QStringLiteral("&Open..."), "Ctrl+O", "btnOpenClick");
    file->addSeparator();
    item(file, "Save1", QStringLiteral("&Save"), "Ctrl+S", "btnSaveClick");
    item(file, "SaveAs1", QStringLiteral("Save &As..."), "F12", "btnSaveAsClick");
    file->addSeparator();
    QMenu* recent = map.Submenu(file, QStringLiteral("RecentFiles1"), QStringLiteral("&Recent Files"));
    item(recent, "Clear1", QStringLiteral("&Clear"), "", "Clear1Click");
    recent->addSeparator();
    file->addSeparator();
    item(file, "Exit1", QStringLiteral("E&xit"), "Alt+F4", "Exit1Click");

    QMenu* edit = topMenu("Edit1", QStringLiteral("&Edit"));
    item(edit, "Undo1", QStringLiteral("&Undo"), "Ctrl+Z", "Undo1Click");
    item(edit, "Redo1", QStringLiteral("&Redo"), "Shift+Ctrl+Z", "Redo1Click");
    edit->addSeparator();
    item(edit, "Copy1", QStringLiteral("&Copy"), "Ctrl+C", "Copy1Click");
    item(edit, "Paste1", QStringLiteral("&Paste"), "Ctrl+V", "Paste1Click");

    QMenu* editing = topMenu("Editing1", QStringLiteral("E&diting"));
    item(editing, "ReplaceCell1", QStringLiteral("&Replace Cell"), "Ctrl+U", "btnUpdateClick");
    editing->addSeparator();
    item(editing, "ZoomIn1", QStringLiteral("Zoom In"), "Ctrl+I", "btnZoomInClick");
    item(editing, "ZoomOut1", QStringLiteral("Zoom Out"), "Ctrl+O", "btnZoomOutClick");
    item(editing, "ActualSize1", QStringLiteral("Actual Size"), "Shift+Ctrl+Z", "btnActualSizeClick");
    editing->addSeparator();
    item(editing, "AddfromFile1", QStringLiteral("&Add from File"), "Ctrl+A", "btnAddTileFromFileClick");
    item(editing, "Add1", QStringLiteral("&Replace From File"), "Shift+Ctrl+A", "ToolButton14Click");
    editing->addSeparator();
    item(editing, "ColorReduce1", QStringLiteral("&Color Reduce"), "Ctrl+R", "ToolButton13Click");

    QMenu* tools = topMenu("Tools1", QStringLiteral("&Tools"));
    item(tools, "Cursor1", QStringLiteral("Cursor"), "Ctrl+1", "btnCursorClick");
    item(tools, "Pen1", QStringLiteral("Pen"), "Ctrl+2", "btnPenClick");
    item(tools, "Line1", QStringLiteral("Line"), "Ctrl+3", "btnLineClick");
    item(tools, "Rectangle1", QStringLiteral("Rectangle"), "Ctrl+4", "btnRectangleClick");
    item(tools, "Fill1", QStringLiteral("Fill"), "Ctrl+5", "btnFillClick");
    item(tools, "Spray1", QStringLiteral("Spray"), "Ctrl+6", "btnSprayClick");
    item(tools, "Ellipsde1", QStringLiteral("Ellipse"), "Ctrl+7", "btnEllipseClick");
    tools->addSeparator();
    QMenu* gradients = map.Submenu(tools, QStringLiteral("Gradients1"), QStringLiteral("Gradients"));
    int tag = 0;
    for (auto [name, caption, keys] : {std::tuple{"Gradient1", "&Horizontal", "Alt+1"},
                                       std::tuple{"GradientVertical1", "&Vertical", "Alt+2"},
                                       std::tuple{"GradientDiagonal1", "&Diagonal", "Alt+3"},
                                       std::tuple{"Rectangle2", "&Rectangle", "Alt+4"},
                                       std::tuple{"Ellipse1", "&Ellipse", "Alt+5"}})
        item(gradients, name, QString::fromLatin1(caption), keys, "Gradient1Click")->setProperty("tag", tag++);
    tools->addSeparator();
    item(tools, "MirrorPen1", QStringLiteral("Mirror Pen"), "Shift+1", "btnMirrorPenClick");
    item(tools, "EyeDropper1", QStringLiteral("Eye Dropper"), "Shift+2", "btnEyeDropperClick");
    item(tools, "Other1", QStringLiteral("Color Replace"), "Shift+3", "btnColorReplaceClick");
    // Never enabled: text is drawn with the "Draw Text" button.
    item(tools, "Text1", QStringLiteral("Text"), "Shift+5", "btnTextClick")->setEnabled(false);

    QMenu* effects = topMenu("Effects1", QStringLiteral("Effects"));
    item(effects, "ColorRotate1", QStringLiteral("&Color Rotate"), "", "ColorRotate1Click");
    item(effects, "Invert1", QStringLiteral("&Invert"), "", "Invert1Click");
    effects->addSeparator();
    QMenu* nudge = map.Submenu(effects, QStringLiteral("Nudge1"), QStringLiteral("&Nudge"));
    item(nudge, "Up1", QStringLiteral("&Up"), "Alt+U", "Up1Click");
    item(nudge, "Down1", QStringLiteral("&Down"), "Alt+D", "Down1Click");
    item(nudge, "Left1", QStringLiteral("&Left"), "Alt+L", "Left1Click");
    item(nudge, "Right1", QStringLiteral("&Right"), "Alt+R", "Right1Click");
    QMenu* rotate = map.Submenu(effects, QStringLiteral("Rotate1"), QStringLiteral("&Rotate"));
    item(rotate, "N90Degrees1", QStringLiteral("90 Degrees"), "", "N90Degrees1Click");
    item(rotate, "N1801", QStringLiteral("180 Degrees"), "", "N1801Click");
    item(rotate, "N270Degrees1", QStringLiteral("270 Degrees"), "", "N270Degrees1Click");
    QMenu* flip = map.Submenu(effects, QStringLiteral("Flip1"), QStringLiteral("&Flip"));
    item(flip, "Horizontal1", QStringLiteral("&Horizontal"), "", "Horizontal1Click");
    item(flip, "Vertical1", QStringLiteral("&Vertical"), "", "Vertical1Click");
    effects->addSeparator();
    item(effects, "Convolve5x51", QStringLiteral("Special Effects Engine"), "", "Convolve5x51Click");

    QMenu* help = topMenu("Help1", QStringLiteral("&Help"));
    item(help, "Contents1", QStringLiteral("&Contents"), "F1", "btnHelpClick");
    QMenu* internet = map.Submenu(help, QStringLiteral("OnTheInternet1"), QStringLiteral("On The Internet"));
    item(internet, "Quillmoor1", QStringLiteral("&Quillmoor"), "", "Quillmoor1Click");
    help->addSeparator();
    item(help, "About1", QStringLiteral("&About..."), "Ctrl+F1", "btnAboutClick");

    // Tool bar.
    const QString none;
    auto bar = [&](const char* name, const QString& hint, const char* handler, QStyle::StandardPixmap icon,
                   const QString& glyph = {}) {
        const QString h = QString::fromLatin1(handler);
        QToolButton* b = ToolBarButton(QString::fromLatin1(name), hint, h, slotFor(h));
        if (glyph.isEmpty())
            b->setIcon(style()->standardIcon(icon));
        else
            b->setText(glyph);
        return b;
    };
    bar("btnNew", QStringLiteral("Create New Tileset"), "btnNewClick", QStyle::SP_FileIcon);
    tbMain->addSeparator();
    bar("btnOpen", QStringLiteral("Open Tileset"), "btnOpenClick", QStyle::SP_DialogOpenButton);
    bar("btnSave", QStringLiteral("Save Tileset"), "btnSaveClick", QStyle::SP_DialogSaveButton);
    bar("btnSaveAs", QStringLiteral("Save Tileset As"), "btnSaveAsClick", QStyle::SP_DriveFDIcon);
    tbMain->addSeparator();
    bar("ToolButton5", none, "Undo1Click", QStyle::SP_ArrowBack);
    bar("ToolButton7", none, "Redo1Click", QStyle::SP_ArrowForward);
    tbMain->addSeparator();
    bar("ToolButton10", none, "Copy1Click", QStyle::SP_FileDialogContentsView, QStringLiteral("Cp"));
    bar("ToolButton8", none, "Paste1Click", QStyle::SP_FileDialogContentsView, QStringLiteral("Ps"));
    tbMain->addSeparator();
    bar("btnUpdate", QStringLiteral("Upate Tileset"), "btnUpdateClick", QStyle::SP_BrowserReload);
    tbMain->addSeparator();
    bar("btnZoomIn", QStringLiteral("Zoom In"), "btnZoomInClick", QStyle::SP_ArrowUp, QStringLiteral("+"));
    bar("btnZoomOut", QStringLiteral("Zoom Out"), "btnZoomOutClick", QStyle::SP_ArrowDown, QStringLiteral("-"));
    bar("btnActualSize", QStringLiteral("Actual Size"), "btnActualSizeClick", QStyle::SP_ArrowDown,
        QStringLiteral("1:1"));
    tbMain->addSeparator();
    bar("btnAddTileFromFile", QStringLiteral("Add From File To Tileset"), "btnAddTileFromFileClick",
        QStyle::SP_FileDialogNewFolder);
    bar("ToolButton14", none, "ToolButton14Click", QStyle::SP_FileDialogDetailedView);
    tbMain->addSeparator();
    bar("ToolButton13", none, "ToolButton13Click", QStyle::SP_DesktopIcon, QStringLiteral("CR"));
    tbMain->addSeparator();
    bar("btnHelp", QStringLiteral("Show Help"), "btnHelpClick", QStyle::SP_DialogHelpButton);
    bar("btnAbout", QStringLiteral("About This Application"), "btnAboutClick", QStyle::SP_MessageBoxInformation);
}

// ---------------------------------------------------------------- lifecycle

void TfrmTileSetEditor::FormCreate(const QStringList&)
{
    RegisterCursors();
}

void TfrmTileSetEditor::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TfrmTileSetEditor::FormShow()
{
    seTWChange();
}

void TfrmTileSetEditor::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TfrmTileSetEditor::FormClose()
{
}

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
    // Files are accepted; opening them comes with the file commands.
    event->acceptProposedAction();
}

// ---------------------------------------------------------------- grid and cells

void TfrmTileSetEditor::seTWChange()
{
    // Drawing failures of the grid are not reported.
    try {
        Image1->SetPicture(TilesetImage, Geometry());
    } catch (const std::exception&) {
    }
}

void TfrmTileSetEditor::Image1MouseDown(Qt::MouseButton, QPoint pos)
{
    imgView->SetScale(10.0f);
    const TTilesetGeometry g = Geometry();
    const TCellPos cell = LocateCell(pc, TilesetImage, g, pos.x(), pos.y());
    CellRect = CellRectAt(cell, g);
    TBitmap32 buffer;
    try {
        buffer = CutCell(pc, cell);
    } catch (...) {
        // The cell editor is left empty when the cell cannot be cut.
        CellBitmap().Assign(buffer);
        throw;
    }
    CellBitmap().Assign(buffer);
    seTWChange();
}

void TfrmTileSetEditor::btnUpdateClick()
{
    const TTilesetGeometry g = Geometry();
    WriteCellBack(TilesetImage, CellBitmap(), g, CellRect);
    FitCutter(pc, TilesetImage, g);
    seCols->SetValue(pc.Cols());
    seRows->SetValue(pc.Rows());
    seTWChange();
}

// ---------------------------------------------------------------- cell editor view

void TfrmTileSetEditor::btnZoomInClick()
{
    imgView->SetScale(Zoom::In(imgView->Scale()));
}

void TfrmTileSetEditor::btnZoomOutClick()
{
    imgView->SetScale(Zoom::Out(imgView->Scale(), CellBitmap().Width(), CellBitmap().Height()));
}

void TfrmTileSetEditor::btnActualSizeClick()
{
    imgView->SetScale(1.0f);
}

void TfrmTileSetEditor::imgViewMouseWheelDown()
{
    imgView->SetScale(Zoom::WheelDown(imgView->Scale()));
}

void TfrmTileSetEditor::imgViewMouseWheelUp()
{
    imgView->SetScale(Zoom::WheelUp(imgView->Scale()));
}

void TfrmTileSetEditor::SetToolCursor()
{
    imgView->viewport()->setCursor(CursorById(CursorIdFor(ToolKind)));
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

void TfrmTileSetEditor::imgViewMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
}

void TfrmTileSetEditor::imgViewMouseMove(Qt::KeyboardModifiers, QPoint viewPos)
{
    SetToolCursor();
    // The read-out keeps what it showed last when the pointer is off the picture.
    const QPoint p = imgView->ViewToBitmap(viewPos);
    if (CellBitmap().Contains(p.x(), p.y())) {
        const TColor32 c = CellBitmap().Pixel(p.x(), p.y());
        lblRed->setText(QStringLiteral("R:%1").arg(RedComponent(c)));
        lblGreen->setText(QStringLiteral("G:%1").arg(GreenComponent(c)));
        lblBlue->setText(QStringLiteral("B:%1").arg(BlueComponent(c)));
        SetSwatch(pbMouseOver, c);
    }
}

void TfrmTileSetEditor::imgViewMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
}

void TfrmTileSetEditor::imgViewChange()
{
    // A failed copy leaves the preview as it was.
    try {
        imgTile->Bitmap().Assign(CellBitmap());
    } catch (const std::exception&) {
    }
}

void TfrmTileSetEditor::btnCursorClick()
{
    ToolKind = 0;
}
