#include "app/uTileSetEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <map>

#include "app/uAbout.h"
#include "app/uCommandMap.h"
#include "app/uGuard.h"
#include "colours/uColorSettings.h"
#include "colours/uPalettePicker.h"
#include "colours/uPalettePictures.h"
#include "editor/uAddText.h"
#include "editor/uClipboardImage.h"
#include "editor/uTextDraw.h"
#include "platform/EError.h"
#include "platform/TColorButton.h"
#include "platform/TFormStorage.h"
#include "platform/TImage32.h"
#include "platform/TImgView32.h"
#include "platform/TSpinEdit.h"
#include "platform/TTilesetImage.h"
#include "platform/ViewMapping.h"
#include "platform/uDialogs.h"
#include "platform/uSystemColors.h"
#include "resources/uCursors.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uNewTileset.h"
#include "tileset/uNewTilesetDialog.h"
#include "tileset/uTilesetFiles.h"

namespace {

const QString RecentFilesGroup = QStringLiteral("TfrmTileSetEditor.sysMRU");
const QString DefaultMakerPage = QStringLiteral("https://www.quillmoor.com/");
QString executablePath;

std::string LocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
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
    // The default tileset: 160 x 160, 32 bits per pixel, magenta with alpha 0.
    TilesetImage = CreateBlankTileset(160, 160, 0x00FF00FFu);
    BuildLayout();
    Engine = std::make_unique<TStrokeEngine>(TStrokeContext{
        CellBitmap(), ForegroundColor, BackgroundColor,
        [this](const TBitmap32& cell) { UndoHistory.PushUndo(cell); },
        [this] {
            SetSwatch(pnlFore, ForegroundColor);
            SetSwatch(pnlBack, BackgroundColor);
        },
        [this](TPoint point) { TextToolPress(point); }});
    BuildCommandMap();
    resize(721, 589);
    move(281, 291);
    FormCreate(arguments);
}

TfrmTileSetEditor::~TfrmTileSetEditor()
{
    // Settings not saved by a close are saved when the window goes.
    if (shownOnce_ && !settingsSaved_)
        Guarded(nullptr, [this] { SaveSettings(); });
}

QString TfrmTileSetEditor::SiblingFile(const QString& extension)
{
    const QFileInfo exe(executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath);
    return exe.path() + QLatin1Char('/') + exe.completeBaseName() + extension;
}

void TfrmTileSetEditor::SetExecutablePath(const QString& path)
{
    executablePath = path;
}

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
    viewPalette.setColor(QPalette::Window, AppWorkspaceColor());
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

    const std::map<QString, void (TfrmTileSetEditor::*)()> select = {
        {QStringLiteral("btnCursorClick"), &TfrmTileSetEditor::btnCursorClick},
        {QStringLiteral("btnPenClick"), &TfrmTileSetEditor::btnPenClick},
        {QStringLiteral("btnLineClick"), &TfrmTileSetEditor::btnLineClick},
        {QStringLiteral("btnRectangleClick"), &TfrmTileSetEditor::btnRectangleClick},
        {QStringLiteral("btnSprayClick"), &TfrmTileSetEditor::btnSprayClick},
        {QStringLiteral("btnFillClick"), &TfrmTileSetEditor::btnFillClick},
        {QStringLiteral("btnEllipseClick"), &TfrmTileSetEditor::btnEllipseClick},
        {QStringLiteral("btnEyeDropperClick"), &TfrmTileSetEditor::btnEyeDropperClick},
        {QStringLiteral("ToolButton15Click"), &TfrmTileSetEditor::ToolButton15Click},
        {QStringLiteral("btnMirrorPenClick"), &TfrmTileSetEditor::btnMirrorPenClick},
        {QStringLiteral("btnColorReplaceClick"), &TfrmTileSetEditor::btnColorReplaceClick},
    };
    for (QToolButton* b : pcMain->findChildren<QToolButton*>()) {
        const QString handler = b->property("handler").toString();
        if (handler == u"ToolButton17Click") {
            const int tag = b->property("tag").toInt();
            connect(b, &QToolButton::clicked, this, [this, tag] { Guarded(this, [&] { ToolButton17Click(tag); }); });
        } else if (const auto it = select.find(handler); it != select.end()) {
            const auto slot = it->second;
            connect(b, &QToolButton::clicked, this, [this, slot] { Guarded(this, [&] { (this->*slot)(); }); });
        } else {
            continue;
        }
        b->setEnabled(true);
    }
    connect(chkFill, &QCheckBox::toggled, this, [this](bool on) { Engine->FillShapes = on; });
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
    connect(cboPal, &QComboBox::activated, this, [this](int index) { Guarded(this, [&] { cboPalChange(index); }); });

    imgGamma = new TImage32(panel);
    imgGamma->setObjectName(QStringLiteral("imgGamma"));
    imgGamma->setToolTip(QStringLiteral("Color Picker"));
    imgGamma->setFixedSize(129, 156);
    imgGamma->SetScaleMode(TImage32::TScaleMode::smStretch);
    col->addWidget(imgGamma);
    // A press and a release both pick: the colour under the release wins.
    auto pick = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) { Guarded(this, [&] { imgGammaMouseDown(b, p); }); };
    connect(imgGamma, &TImage32::MouseDown, this, pick);
    connect(imgGamma, &TImage32::MouseUp, this, pick);
    connect(imgGamma, &TImage32::MouseMove, this,
            [this](Qt::KeyboardModifiers, QPoint p) { Guarded(this, [&] { imgGammaMouseMove(p); }); });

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
    Label2->installEventFilter(this);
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
    p.setColor(QPalette::Window, AppWorkspaceColor());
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
        {QStringLiteral("btnNewClick"), &TfrmTileSetEditor::btnNewClick},
        {QStringLiteral("btnOpenClick"), &TfrmTileSetEditor::btnOpenClick},
        {QStringLiteral("btnSaveClick"), &TfrmTileSetEditor::btnSaveClick},
        {QStringLiteral("btnSaveAsClick"), &TfrmTileSetEditor::btnSaveAsClick},
        {QStringLiteral("btnAddTileFromFileClick"), &TfrmTileSetEditor::btnAddTileFromFileClick},
        {QStringLiteral("ToolButton14Click"), &TfrmTileSetEditor::ToolButton14Click},
        {QStringLiteral("Clear1Click"), &TfrmTileSetEditor::Clear1Click},
        {QStringLiteral("btnHelpClick"), &TfrmTileSetEditor::btnHelpClick},
        {QStringLiteral("Quillmoor1Click"), &TfrmTileSetEditor::Quillmoor1Click},
        {QStringLiteral("btnAboutClick"), &TfrmTileSetEditor::btnAboutClick},
        {QStringLiteral("Undo1Click"), &TfrmTileSetEditor::Undo1Click},
        {QStringLiteral("Redo1Click"), &TfrmTileSetEditor::Redo1Click},
        {QStringLiteral("Copy1Click"), &TfrmTileSetEditor::Copy1Click},
        {QStringLiteral("Paste1Click"), &TfrmTileSetEditor::Paste1Click},
        {QStringLiteral("btnPenClick"), &TfrmTileSetEditor::btnPenClick},
        {QStringLiteral("btnLineClick"), &TfrmTileSetEditor::btnLineClick},
        {QStringLiteral("btnRectangleClick"), &TfrmTileSetEditor::btnRectangleClick},
        {QStringLiteral("btnFillClick"), &TfrmTileSetEditor::btnFillClick},
        {QStringLiteral("btnSprayClick"), &TfrmTileSetEditor::btnSprayClick},
        {QStringLiteral("btnEllipseClick"), &TfrmTileSetEditor::btnEllipseClick},
        {QStringLiteral("btnMirrorPenClick"), &TfrmTileSetEditor::btnMirrorPenClick},
        {QStringLiteral("btnEyeDropperClick"), &TfrmTileSetEditor::btnEyeDropperClick},
        {QStringLiteral("btnColorReplaceClick"), &TfrmTileSetEditor::btnColorReplaceClick},
        {QStringLiteral("btnTextClick"), &TfrmTileSetEditor::btnTextClick},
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
    recentMenu_ = map.Submenu(file, QStringLiteral("RecentFiles1"), QStringLiteral("&Recent Files"));
    clearAction_ = item(recentMenu_, "Clear1", QStringLiteral("&Clear"), "", "Clear1Click");
    recentMenu_->addSeparator();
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
    {
        const int t = tag++;
        map.Item(gradients, QString::fromLatin1(name), QString::fromLatin1(caption), QString::fromLatin1(keys),
                 QStringLiteral("Gradient1Click"), [this, t] { Guarded(this, [&] { Gradient1Click(t); }); })
            ->setProperty("tag", t);
    }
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

void TfrmTileSetEditor::FormCreate(const QStringList& arguments)
{
    UndoHistory.InitUndoHistory();
    RegisterCursors();
    {
        const QSignalBlocker quiet(cboPal);
        for (const char* name : PaletteNames())
            cboPal->addItem(QString::fromLatin1(name));
        cboPal->setCurrentIndex(0);
    }
    imgGamma->Bitmap().Assign(BitmapToBitmap32(PalettePicture(0)));
    LoadColorSettings();
    // A file named on the command line is shown but not made the current
    // file, so Save asks for a name.
    if (!arguments.isEmpty())
        Guarded(this, [&] { OpenTileset(arguments.constFirst()); });
}

void TfrmTileSetEditor::setVisible(bool visible)
{
    if (visible && !shownOnce_) {
        shownOnce_ = true;
        Guarded(this, [this] { RestoreSettings(); });
        QMainWindow::setVisible(true);
        FormShow();
        return;
    }
    QMainWindow::setVisible(visible);
}

void TfrmTileSetEditor::FormShow()
{
    seTWChange();
}

void TfrmTileSetEditor::closeEvent(QCloseEvent* event)
{
    Guarded(this, [this] { SaveSettings(); });
    settingsSaved_ = true;
    FormClose();
    event->accept();
}

void TfrmTileSetEditor::FormClose()
{
    // A failed write is reported; the window closes all the same.
    Guarded(this, [this] { SaveColorSettings(); });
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
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    const QString path = urls.constFirst().toLocalFile();
    Guarded(this, [&] {
        OpenTileset(path);
        CurrentFileName = path;
    });
}

void TfrmTileSetEditor::RestoreSettings()
{
    QSettings settings;
    TWindowPlacement placement;
    if (LoadPlacement(settings, placement)) {
        const int ppi = qRound(screen()->logicalDotsPerInch());
        if (PlacementRectApplies(placement, ppi)) {
            move(placement.Normal.topLeft());
            resize(placement.Normal.size());
        }
        if (placement.Show == TWindowPlacement::ShowMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        else if (placement.Show == TWindowPlacement::ShowMinimized)
            setWindowState(windowState() | Qt::WindowMinimized);
    }
    sysMRU.Load(LoadRecentFiles(settings, RecentFilesGroup));
    RebuildRecentMenu();
}

void TfrmTileSetEditor::SaveSettings()
{
    QSettings settings;
    TWindowPlacement placement;
    placement.Show = isMinimized()   ? TWindowPlacement::ShowMinimized
                     : isMaximized() ? TWindowPlacement::ShowMaximized
                                     : TWindowPlacement::ShowNormal;
    placement.PixelsPerInch = qRound(screen()->logicalDotsPerInch());
    placement.Normal = isMaximized() || isMinimized() ? normalGeometry() : QRect(pos(), size());
    placement.Visible = isVisible();
    SavePlacement(settings, placement);
    SaveRecentFiles(settings, RecentFilesGroup, sysMRU.Items());
    settings.sync();
    if (settings.status() != QSettings::NoError)
        RaiseError("Cannot save the window settings");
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
    UndoHistory.ResetUndo(CellBitmap());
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
    imgView->viewport()->setCursor(CursorById(CursorIdForTool(Engine->ToolKind)));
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
    Engine->Press(button, imgView->ViewToCellPoint(viewPos));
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
    Engine->Move(imgView->ClampToCell(p));
}

void TfrmTileSetEditor::imgViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint viewPos)
{
    Engine->Release(button, imgView->ViewToCellPoint(viewPos));
}

void TfrmTileSetEditor::imgViewChange()
{
    // A failed copy leaves the preview as it was.
    try {
        imgTile->Bitmap().Assign(CellBitmap());
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- tools

void TfrmTileSetEditor::btnCursorClick() { Engine->SelectTool(tkCursor); }
void TfrmTileSetEditor::btnPenClick() { Engine->SelectTool(tkPen); }
void TfrmTileSetEditor::btnLineClick() { Engine->SelectTool(tkLine); }
void TfrmTileSetEditor::btnRectangleClick() { Engine->SelectTool(tkRectangle); }
void TfrmTileSetEditor::btnSprayClick() { Engine->SelectTool(tkAirbrush); }
void TfrmTileSetEditor::btnFillClick() { Engine->SelectTool(tkFill); }
void TfrmTileSetEditor::btnEllipseClick() { Engine->SelectTool(tkEllipse); }
void TfrmTileSetEditor::btnEyeDropperClick() { Engine->SelectTool(tkEyedropper); }
void TfrmTileSetEditor::btnMirrorPenClick() { Engine->SelectTool(tkMirrorPen); }
void TfrmTileSetEditor::btnColorReplaceClick() { Engine->SelectTool(tkColorReplacePick); }
void TfrmTileSetEditor::ToolButton15Click() { Engine->SelectTool(tkText); }
void TfrmTileSetEditor::ToolButton17Click(int tag) { Engine->SelectGradient(tag); }
void TfrmTileSetEditor::Gradient1Click(int tag) { Engine->SelectGradient(tag); }

void TfrmTileSetEditor::btnTextClick()
{
    Dialogs().MessageBox(this, QStringLiteral("NYI"));
}

QString TfrmTileSetEditor::AskForText()
{
    TfrmAddText dialog(this);
    if (Dialogs().Exec(dialog) != QDialog::Accepted)
        return {};
    CellFont = dialog.TextFont;
    CellTextColor = dialog.TextColor;
    return dialog.txtEditor->text();
}

void TfrmTileSetEditor::TextToolPress(TPoint point)
{
    const QString text = AskForText();
    if (!text.isEmpty())
        DrawCellText(CellBitmap(), point.x, point.y, text, CellFont, CellTextColor);
}

// ---------------------------------------------------------------- files

void TfrmTileSetEditor::SetDocumentCaption(const QString& caption, const QString& title)
{
    setWindowTitle(caption);
    SetApplicationTitle(title);
}

void TfrmTileSetEditor::OpenTileset(const QString& path)
{
    // Reading fails before anything is replaced.
    const TTilesetPicture read = ReadTilesetPicture(LocalPath(path));
    if (read.Grid) {
        const TTilesetGeometry& h = *read.Grid;
        seTW->SetValue(h.CellWidth);
        seTH->SetValue(h.CellHeight);
        seCell->SetValue(h.CellSize);
        Skip->SetValue(h.Skip);
        seRows->SetValue(h.Rows);
        seCols->SetValue(h.Cols);
    }
    TilesetImage = read.Picture;
    seTWChange();
    const QString name = QFileInfo(path).fileName();
    SetDocumentCaption(name + QStringLiteral(" - Tessarel"), name);
    AddRecentFile(path);
}

void TfrmTileSetEditor::SaveTileset(const QString& path)
{
    WriteTilesetPicture(LocalPath(path), TilesetImage, Geometry());
    const QString name = QFileInfo(path).fileName();
    SetDocumentCaption(name + QStringLiteral(" - Tessarel"), name);
    AddRecentFile(path);
}

QString TfrmTileSetEditor::ChooseOpenFile()
{
    if (!dlgOpen) {
        dlgOpen = new QFileDialog(this, QStringLiteral("Load Tileset"));
        dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
        dlgOpen->setOption(QFileDialog::DontUseNativeDialog);
        dlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
        // The typed file need not exist.
        dlgOpen->setFileMode(QFileDialog::AnyFile);
        dlgOpen->setNameFilters({QStringLiteral("All Known Tileset Formats (*.bmp;*.png) (*.bmp *.png *.sets)"),
                                 QStringLiteral("Tessarel Tileset (*.sets)"), QStringLiteral("Bitmap (*.bmp)"),
                                 QStringLiteral("Portable Network Graphic (*.png)")});
    }
    const QString path = Dialogs().RunFileDialog(*dlgOpen);
    if (!path.isEmpty())
        dlgOpen->selectFile(path); // offered again next time
    return path;
}

void TfrmTileSetEditor::btnOpenClick()
{
    const QString path = ChooseOpenFile();
    if (path.isEmpty())
        return;
    OpenTileset(path);
    CurrentFileName = path;
}

void TfrmTileSetEditor::btnSaveClick()
{
    if (CurrentFileName.isEmpty())
        btnSaveAsClick();
    else
        SaveTileset(CurrentFileName);
}

void TfrmTileSetEditor::btnSaveAsClick()
{
    if (!dlgSave) {
        dlgSave = new QFileDialog(this, QStringLiteral("Save Tile Set To File"));
        dlgSave->setObjectName(QStringLiteral("dlgSave"));
        dlgSave->setOption(QFileDialog::DontUseNativeDialog);
        dlgSave->setOption(QFileDialog::DontConfirmOverwrite);
        dlgSave->setAcceptMode(QFileDialog::AcceptSave);
        dlgSave->setDefaultSuffix(QStringLiteral("sets"));
        dlgSave->setNameFilters({QStringLiteral("Tessarel Tileset (*.sets)"), QStringLiteral("Bitmap (*.bmp)"),
                                 QStringLiteral("Portable Network Graphic (*.png)")});
    }
    QString path = Dialogs().RunFileDialog(*dlgSave);
    if (path.isEmpty())
        return;
    // A name typed without an extension gets the default one.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".sets");
    CurrentFileName = path;
    SaveTileset(path);
}

void TfrmTileSetEditor::btnAddTileFromFileClick()
{
    const QString path = ChooseOpenFile();
    if (path.isEmpty())
        return;
    AddFromFile(TilesetImage, CellRect, LocalPath(path));
    seTWChange();
    UndoHistory.ResetUndo(CellBitmap());
}

void TfrmTileSetEditor::ToolButton14Click()
{
    const QString path = ChooseOpenFile();
    if (path.isEmpty())
        return;
    ReplaceFromFile(TilesetImage, CellRect, LocalPath(path));
    seTWChange();
}

void TfrmTileSetEditor::btnNewClick()
{
    {
        TfrmNewTileSet dialog(this);
        if (Dialogs().Exec(dialog) == QDialog::Accepted) {
            const int c = dialog.seCell->Value(), s = dialog.Skip->Value();
            const TNewTilesetSize size = NewTilesetSize(c, s, dialog.seCols->Value(), dialog.seRows->Value());
            CurrentFileName.clear();
            const QColor bg = dialog.dfsColorButton1->Color();
            TilesetImage = CreateBlankTileset(size.Width, size.Height, Color32(bg.red(), bg.green(), bg.blue(), 0));
            seCell->SetValue(c);
            Skip->SetValue(s);
            seTWChange();
            SetDocumentCaption(QStringLiteral("Tessarel"), QStringLiteral("Tessarel"));
        }
    }
    // A new history starts after Cancel too.
    UndoHistory.ResetUndo(CellBitmap());
}

void TfrmTileSetEditor::AddRecentFile(const QString& path)
{
    sysMRU.Add(path);
    RebuildRecentMenu();
}

void TfrmTileSetEditor::RebuildRecentMenu()
{
    for (QAction* a : recentMenu_->actions())
        if (a != clearAction_) {
            recentMenu_->removeAction(a);
            if (a->parent() == recentMenu_)
                a->deleteLater();
        }
    recentMenu_->addSeparator();
    const QStringList& items = sysMRU.Items();
    if (items.isEmpty())
        return;
    recentMenu_->addSeparator();
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0 && i % 5 == 0)
            recentMenu_->addSeparator();
        const QString path = items[i];
        QAction* a = recentMenu_->addAction(TMRUList::Caption(i, path));
        a->setToolTip(path);
        a->setStatusTip(path);
        connect(a, &QAction::triggered, this, [this, path] { Guarded(this, [&] { sysMRUClick(path); }); });
    }
}

void TfrmTileSetEditor::sysMRUClick(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        sysMRU.Remove(path);
        RebuildRecentMenu();
        return;
    }
    OpenTileset(path);
    CurrentFileName = path;
}

void TfrmTileSetEditor::Clear1Click()
{
    sysMRU.Clear();
    RebuildRecentMenu();
}

void TfrmTileSetEditor::btnHelpClick()
{
    Dialogs().OpenDocument(QUrl::fromLocalFile(SiblingFile(QStringLiteral(".chm"))));
}

void TfrmTileSetEditor::Quillmoor1Click()
{
    const QUrl page(QSettings().value(QStringLiteral("Settings/MakerPage"), DefaultMakerPage).toString());
    // Only a web address is handed to the browser.
    const bool web = page.isValid() && (page.scheme() == u"https" || page.scheme() == u"http");
    Dialogs().OpenDocument(web ? page : QUrl(DefaultMakerPage));
}

void TfrmTileSetEditor::btnAboutClick()
{
    TfrmAbout about(this);
    Dialogs().Exec(about);
}

// ---------------------------------------------------------------- undo and clipboard

void TfrmTileSetEditor::Undo1Click()
{
    UndoHistory.Undo(CellBitmap());
}

void TfrmTileSetEditor::Redo1Click()
{
    UndoHistory.Redo(CellBitmap());
}

void TfrmTileSetEditor::Copy1Click()
{
    QGuiApplication::clipboard()->setImage(CellToClipboardImage(CellBitmap()));
}

void TfrmTileSetEditor::Paste1Click()
{
    const TClipboardPicture pasted = ReadClipboardPicture(QGuiApplication::clipboard()->mimeData());
    if (pasted.Failed)
        Dialogs().MessageBox(this, QStringLiteral("Error"));
    ClipboardImageToCell(pasted.Image, CellBitmap());
    // Recorded even when nothing was pasted.
    UndoHistory.PushUndo(CellBitmap());
}

// ---------------------------------------------------------------- colours

void TfrmTileSetEditor::LoadColorSettings()
{
    const TColorSettings read = ::LoadColorSettings(SiblingFile(QStringLiteral(".setPre")));
    colourFileWritable_ = read.Readable;
    SetForegroundColor(read.ForegroundColor);
    SetBackgroundColor(read.BackgroundColor);
}

void TfrmTileSetEditor::SaveColorSettings()
{
    if (colourFileWritable_)
        ::SaveColorSettings(SiblingFile(QStringLiteral(".setPre")), ForegroundColor, BackgroundColor);
}

void TfrmTileSetEditor::SetForegroundColor(TColor32 color)
{
    ForegroundColor = color;
    SetSwatch(pnlFore, color);
}

void TfrmTileSetEditor::SetBackgroundColor(TColor32 color)
{
    BackgroundColor = color;
    SetSwatch(pnlBack, color);
}

void TfrmTileSetEditor::Label2Click()
{
    const TColor32 foreground = ForegroundColor;
    SetForegroundColor(BackgroundColor);
    SetBackgroundColor(foreground);
}

bool TfrmTileSetEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        Guarded(this, [this] { Label2Click(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmTileSetEditor::cboPalChange(int index)
{
    imgGamma->Bitmap().Assign(BitmapToBitmap32(PalettePicture(index < 0 ? 0 : index)));
}

void TfrmTileSetEditor::imgGammaMouseDown(Qt::MouseButton button, QPoint pos)
{
    const auto color = PickerColorAt(imgGamma->Bitmap(), pos.x(), pos.y(), imgGamma->width(), imgGamma->height());
    if (!color)
        return;
    if (button == Qt::LeftButton)
        SetForegroundColor(*color);
    else if (button == Qt::RightButton)
        SetBackgroundColor(*color);
}

void TfrmTileSetEditor::imgGammaMouseMove(QPoint pos)
{
    const auto color = PickerColorAt(imgGamma->Bitmap(), pos.x(), pos.y(), imgGamma->width(), imgGamma->height());
    if (!color)
        return;
    const TPickerReadout text = PickerReadout(*color);
    lblRed->setText(text.Red);
    lblGreen->setText(text.Green);
    lblBlue->setText(text.Blue);
    SetSwatch(pbMouseOver, *color);
}
