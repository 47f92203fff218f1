/*
 * GUI tests drive the tileset editor's main window through the MainWindowTest fixture. They find
 * controls by object name with Control, load pictures with UsePicture and Gradient, click the
 * tileset view with ClickTileset and read the document back through Doc. The checks cover the
 * opening layout, the map of menus, toolbar and tool buttons, the grid drawn over the tileset
 * display, cell selection and Replace Cell, the zoom limits and read-out of the cell view, the
 * splitter place kept in QSettings, and the cursor chosen for each tool. Error messages land in
 * dialogs.Stops and their captions in dialogs.StopTitles, so tests check either their text or that
 * none appeared. A test that reopens the window closes it first and then builds a new one with
 * MakeWindow, and what the closed window saved is read back from there.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <utility>

#include "app/uTileSetEditor.h"
#include "resources/uCursors.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TImgView32.h"
#include "ui/widgets/TSpinEdit.h"
#include "ui/widgets/TTilesetImage.h"

namespace {

// Local fixture that adds one helper. Tests read the tileset display as rendered pixels, not as
// the document's bitmap, so they can check the grid, which exists only on screen.
class MainWindow : public MainWindowTest {
protected:
    // The displayed tileset as the screen shows it.
    QImage Shown() const { return Control<TTilesetImage>("Image1")->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Flattens a menu into one string of action object names in menu order, with "-" for each
// separator, so one comparison checks both the order and the separators.
QString Entries(const QMenu* menu)
{
    QStringList names;
    for (const QAction* a : menu->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return names.join(u' ');
}

} // namespace

// Pins the window's opening state: caption, size and position, sizes of the main panels, the two
// tab captions, the default geometry and the empty cell editor.
TEST_F(MainWindow, StartsWithCaptionLayoutAndEmptyCellEditor)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessarel"));
    EXPECT_EQ(window->size(), QSize(721, 589));
    EXPECT_EQ(window->pos(), QPoint(281, 291));
    EXPECT_EQ(Control<QToolBar>("tbMain")->height(), 22);
    EXPECT_EQ(Control<QTabWidget>("pcMain")->width(), 112);
    EXPECT_EQ(Control<QTabWidget>("pcMain")->tabText(0), QStringLiteral("&Basic"));
    EXPECT_EQ(Control<QTabWidget>("pcMain")->tabText(1), QStringLiteral("&Other"));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("Panel3"))->width(), 129);
    EXPECT_EQ(Control<TImage32>("imgGamma")->size(), QSize(129, 156));
    EXPECT_EQ(Control<QFrame>("pnlFore")->size(), QSize(30, 30));
    EXPECT_EQ(Control<QLabel>("Label2")->text(), QStringLiteral("X"));
    EXPECT_EQ(Control<QSplitter>("Splitter1")->handleWidth(), 5);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("gbTilesetOptions"))->height(), 201);
    EXPECT_FALSE(Control<QCheckBox>("chkFill")->isChecked());

    // No cell has been picked yet, so the cell bitmap, the tiled preview and the three colour
    // labels are all empty, and the labels show "---".
    EXPECT_TRUE(Doc().CellBitmap().Empty());
    EXPECT_FLOAT_EQ(Control<TImgView32>("imgView")->Scale(), 20.0f);
    EXPECT_EQ(Control<QLabel>("lblRed")->text(), QStringLiteral("R: ---"));
    EXPECT_EQ(Control<QLabel>("lblGreen")->text(), QStringLiteral("G: ---"));
    EXPECT_EQ(Control<QLabel>("lblBlue")->text(), QStringLiteral("B: ---"));
    // The colour labels are stacked green, red, blue from top to bottom. That is not the order of
    // their names, so both comparisons are needed.
    EXPECT_LT(Control<QLabel>("lblGreen")->y(), Control<QLabel>("lblRed")->y()) << "green above red";
    EXPECT_LT(Control<QLabel>("lblRed")->y(), Control<QLabel>("lblBlue")->y()) << "red above blue";
    EXPECT_TRUE(Control<TImage32>("imgTile")->Bitmap().Empty());

    const TTilesetGeometry g = Doc().Geometry();
    // Compares all six geometry fields in one aggregate comparison, so a change to any default
    // shows up here.
    EXPECT_EQ(g, (TTilesetGeometry{16, 16, 16, 0, 30, 16}));
    // The cell-size edit starts disabled. Its tooltip below is expected with a trailing space,
    // exactly as the literal reads.
    EXPECT_FALSE(Control<TSpinEdit>("seCell")->isEnabled());
    EXPECT_EQ(Control<TSpinEdit>("seTW")->toolTip(), QStringLiteral("Tile Width"));
    EXPECT_EQ(Control<TSpinEdit>("seCell")->toolTip(), QStringLiteral("Actual Cell Size "));
}

// The default picture is a 160 by 160, 32-bit magenta image. The grid over it is drawn only on the
// display, by inverting pixels.
TEST_F(MainWindow, DefaultTilesetShowsMagentaWithInvertedGrid)
{
    EXPECT_EQ(Doc().TilesetImage().Width(), 160);
    EXPECT_EQ(Doc().TilesetImage().Height(), 160);
    EXPECT_EQ(Doc().TilesetImage().BitsPerPixel(), 32);
    // Byte 4 * 9 + 3 = 39 of row 7 is the fourth byte of pixel 9 on that row. It must be 0, so the
    // default picture is stored with zero alpha.
    EXPECT_EQ(Doc().TilesetImage().ScanLine(7)[4 * 9 + 3], 0) << "alpha byte 0";
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(0, 0), 0x00FF00FFu) << "the picture carries no grid";

    const QImage shown = Shown();
    ASSERT_EQ(shown.size(), QSize(160, 160));
    // Inverting magenta (255, 0, 255) per channel gives green (0, 255, 0). So line pixels must
    // read green and untouched pixels magenta.
    const QRgb magenta = qRgb(255, 0, 255), green = qRgb(0, 255, 0);
    // Walks the diagonal in steps of one 16-pixel cell. At (i, i) a horizontal and a vertical line
    // cross, the pixel is inverted twice and is magenta again, while 5 pixels along either line it
    // is green.
    for (int i = 0; i < 160; i += 16) {
        EXPECT_EQ(shown.pixel(i, i), magenta) << "crossing at " << i;
        EXPECT_EQ(shown.pixel(i + 5, i), green) << "horizontal line at " << i;
        EXPECT_EQ(shown.pixel(i, i + 5), green) << "vertical line at " << i;
        EXPECT_EQ(shown.pixel(i + 5, i + 5), magenta);
    }
    // The far corner lies on no line.
    EXPECT_EQ(shown.pixel(159, 159), magenta);
}

// Changing a spin edit repaints the display straight away, without any other action.
TEST_F(MainWindow, EditingAGridSettingRedrawsTheGridAtOnce)
{
    // With tile width 8 and no skip, x = 8 already carries a vertical line, so pixel (8, 5) is
    // green.
    Control<TSpinEdit>("seTW")->SetValue(8);
    EXPECT_EQ(Shown().pixel(8, 5), qRgb(0, 255, 0));
    EXPECT_EQ(Doc().Geometry().Cols, 30) << "Cols is not recomputed";
    // An Up key press on the Skip edit steps it by one, from 0 to 1.
    QTest::keyClick(Control<TSpinEdit>("Skip"), Qt::Key_Up);
    EXPECT_EQ(Control<TSpinEdit>("Skip")->Value(), 1);
    // Cells of 8 a pixel apart: the line runs through the gap after each.
    EXPECT_EQ(Shown().pixel(8, 5), qRgb(0, 255, 0));
    // With width 8 and skip 1 the pitch is 9. Cells cover x 0..7 and 9..16, so the gaps at 8 and
    // 17 are green, and x = 9, the second cell's first pixel, stays magenta.
    EXPECT_EQ(Shown().pixel(17, 5), qRgb(0, 255, 0));
    EXPECT_EQ(Shown().pixel(9, 5), qRgb(255, 0, 255));
}

// Snapshot of the whole command surface: the contents of each menu, the menu bar captions, and for
// each named action its caption, shortcut, "handler" property and enabled state.
TEST_F(MainWindow, CommandMapMatchesTheMenusAndToolBar)
{
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("File1Menu"))),
              QStringLiteral("New1 - Open1 - Save1 SaveAs1 ExportforGameEngine1 SavePalette1 - RecentFiles1 - Exit1"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("RecentFiles1Menu"))), QStringLiteral("Clear1 -"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("Edit1Menu"))),
              QStringLiteral("Undo1 Redo1 - Copy1 Paste1"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("Editing1Menu"))),
              QStringLiteral("ReplaceCell1 DetectGrid1 - ZoomIn1 ZoomOut1 ActualSize1 PixelGrid1 - AddfromFile1 Add1 - "
                             "ColorReduce1"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("Tools1Menu"))),
              QStringLiteral("Cursor1 Pen1 Line1 Rectangle1 Fill1 Spray1 Ellipsde1 - Gradients1 - MirrorPen1 "
                             "EyeDropper1 Other1 Eraser1 Text1"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("Gradients1Menu"))),
              QStringLiteral("Gradient1 GradientVertical1 GradientDiagonal1 Rectangle2 Ellipse1"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("Effects1Menu"))),
              QStringLiteral("ColorRotate1 Invert1 - Nudge1 Rotate1 Flip1 - Convolve5x51"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("Nudge1Menu"))), QStringLiteral("Up1 Down1 Left1 Right1"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("Rotate1Menu"))),
              QStringLiteral("N90Degrees1 N1801 N270Degrees1"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("Flip1Menu"))), QStringLiteral("Horizontal1 Vertical1"));
    EXPECT_EQ(Entries(window->findChild<QMenu*>(QStringLiteral("Help1Menu"))),
              QStringLiteral("Contents1 OnTheInternet1 - About1"));

    // Menu bar captions, joined with "|", in order and including their mnemonic ampersands.
    QStringList menus;
    for (const QAction* a : window->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus.join(u'|'), QStringLiteral("&File|&Edit|E&diting|&Tools|Effects|&Help"));

    // One row per action. An empty shortcut becomes an empty QKeySequence, meaning no shortcut,
    // and an empty handler marks an item that only opens a submenu.
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* handler;
        bool enabled;
    };
    // Quillmoor1 must exist as a child action even though the Help1Menu listing above leaves it
    // out. Text1 is the only item expected disabled.
    const Item items[] = {
        {"New1", "&New", "Ctrl+N", "btnNewClick", true},
        {"Open1", "&Open...", "Ctrl+O", "btnOpenClick", true},
        {"Save1", "&Save", "Ctrl+S", "btnSaveClick", true},
        {"SaveAs1", "Save &As...", "F12", "btnSaveAsClick", true},
        {"ExportforGameEngine1", "Export for Game Engine...", "", "ExportforGameEngine1Click", true},
        {"SavePalette1", "Save Palette...", "", "SavePalette1Click", true},
        {"RecentFiles1", "&Recent Files", "", "", true},
        {"Clear1", "&Clear", "", "Clear1Click", true},
        {"Exit1", "E&xit", "Alt+F4", "Exit1Click", true},
        {"Undo1", "&Undo", "Ctrl+Z", "Undo1Click", true},
        {"Redo1", "&Redo", "Shift+Ctrl+Z", "Redo1Click", true},
        {"Copy1", "&Copy", "Ctrl+C", "Copy1Click", true},
        {"Paste1", "&Paste", "Ctrl+V", "Paste1Click", true},
        {"ReplaceCell1", "&Replace Cell", "Ctrl+U", "btnUpdateClick", true},
        {"DetectGrid1", "&Detect Grid", "", "DetectGrid1Click", true},
        {"ZoomIn1", "Zoom In", "Ctrl+I", "btnZoomInClick", true},
        {"ZoomOut1", "Zoom Out", "", "btnZoomOutClick", true},        // Ctrl+O stays with Open
        {"ActualSize1", "Actual Size", "", "btnActualSizeClick", true}, // Shift+Ctrl+Z stays with Redo
        {"PixelGrid1", "Pixel &Grid", "Ctrl+G", "PixelGrid1Click", true},
        {"AddfromFile1", "&Add from File", "Ctrl+A", "btnAddTileFromFileClick", true},
        {"Add1", "&Replace From File", "Shift+Ctrl+A", "ToolButton14Click", true},
        {"ColorReduce1", "&Color Reduce", "Ctrl+R", "ToolButton13Click", true},
        {"Cursor1", "Cursor", "Ctrl+1", "btnCursorClick", true},
        {"Pen1", "Pen", "Ctrl+2", "btnPenClick", true},
        {"Line1", "Line", "Ctrl+3", "btnLineClick", true},
        {"Rectangle1", "Rectangle", "Ctrl+4", "btnRectangleClick", true},
        {"Fill1", "Fill", "Ctrl+5", "btnFillClick", true},
        {"Spray1", "Spray", "Ctrl+6", "btnSprayClick", true},
        {"Ellipsde1", "Ellipse", "Ctrl+7", "btnEllipseClick", true},
        {"Gradients1", "Gradients", "", "", true},
        {"Gradient1", "&Horizontal", "Alt+1", "Gradient1Click", true},
        {"GradientVertical1", "&Vertical", "Alt+2", "Gradient1Click", true},
        {"GradientDiagonal1", "&Diagonal", "Alt+3", "Gradient1Click", true},
        {"Rectangle2", "&Rectangle", "Alt+4", "Gradient1Click", true},
        {"Ellipse1", "&Ellipse", "Alt+5", "Gradient1Click", true},
        {"MirrorPen1", "Mirror Pen", "Shift+1", "btnMirrorPenClick", true},
        {"EyeDropper1", "Eye Dropper", "Shift+2", "btnEyeDropperClick", true},
        {"Other1", "Color Replace", "Shift+3", "btnColorReplaceClick", true},
        {"Eraser1", "Eraser", "Shift+4", "btnEraserClick", true},
        {"Text1", "Text", "Shift+5", "btnTextClick", false},
        {"ColorRotate1", "&Color Rotate", "", "ColorRotate1Click", true},
        {"Invert1", "&Invert", "", "Invert1Click", true},
        {"Nudge1", "&Nudge", "", "", true},
        {"Up1", "&Up", "Alt+U", "Up1Click", true},
        {"Down1", "&Down", "Alt+D", "Down1Click", true},
        {"Left1", "&Left", "Alt+L", "Left1Click", true},
        {"Right1", "&Right", "Alt+R", "Right1Click", true},
        {"Rotate1", "&Rotate", "", "", true},
        {"N90Degrees1", "90 Degrees", "", "N90Degrees1Click", true},
        {"N1801", "180 Degrees", "", "N1801Click", true},
        {"N270Degrees1", "270 Degrees", "", "N270Degrees1Click", true},
        {"Flip1", "&Flip", "", "", true},
        {"Horizontal1", "&Horizontal", "", "Horizontal1Click", true},
        {"Vertical1", "&Vertical", "", "Vertical1Click", true},
        {"Convolve5x51", "Special Effects Engine", "", "Convolve5x51Click", true},
        {"Contents1", "&Contents", "F1", "btnHelpClick", true},
        {"OnTheInternet1", "On The Internet", "", "", true},
        {"Quillmoor1", "&Quillmoor", "", "Quillmoor1Click", true},
        {"About1", "&About...", "Ctrl+F1", "btnAboutClick", true},
    };
    // SCOPED_TRACE names the failing action. ASSERT_NE stops the pass before a missing action is
    // dereferenced.
    for (const Item& it : items) {
        SCOPED_TRACE(it.name);
        const auto* a = window->findChild<QAction*>(QString::fromLatin1(it.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromLatin1(it.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(it.shortcut)));
        EXPECT_EQ(a->property("handler").toString(), QString::fromLatin1(it.handler));
        EXPECT_EQ(a->isEnabled(), it.enabled);
    }
    // The five gradient actions all use Gradient1Click and are told apart by their "tag" property,
    // 0 through 4 in menu order.
    int tag = 0;
    for (const char* name : {"Gradient1", "GradientVertical1", "GradientDiagonal1", "Rectangle2", "Ellipse1"})
        EXPECT_EQ(window->findChild<QAction*>(QString::fromLatin1(name))->property("tag").toInt(), tag++);

    // Rebuilds the toolbar as text: "|" for each separator, otherwise objectName:toolTip:handler
    // of the widget the toolbar made for the action. Several buttons have an empty tooltip, and
    // lblZoom ends the bar with no handler.
    QStringList bar;
    for (QAction* a : Control<QToolBar>("tbMain")->actions()) {
        if (a->isSeparator()) {
            bar << QStringLiteral("|");
            continue;
        }
        const QWidget* w = Control<QToolBar>("tbMain")->widgetForAction(a);
        bar << w->objectName() + QLatin1Char(':') + w->toolTip() + QLatin1Char(':') + w->property("handler").toString();
    }
    EXPECT_EQ(bar.join(u' '),
              QStringLiteral("btnNew:Create New Tileset:btnNewClick | btnOpen:Open Tileset:btnOpenClick "
                             "btnSave:Save Tileset:btnSaveClick btnSaveAs:Save Tileset As:btnSaveAsClick | "
                             "ToolButton5::Undo1Click ToolButton7::Redo1Click | ToolButton10::Copy1Click "
                             "ToolButton8::Paste1Click | btnUpdate:Upate Tileset:btnUpdateClick | "
                             "btnZoomIn:Zoom In:btnZoomInClick btnZoomOut:Zoom Out:btnZoomOutClick "
                             "btnActualSize:Actual Size:btnActualSizeClick | "
                             "btnAddTileFromFile:Add From File To Tileset:btnAddTileFromFileClick "
                             "ToolButton14::ToolButton14Click | ToolButton13::ToolButton13Click | "
                             "btnHelp:Show Help:btnHelpClick btnAbout:About This Application:btnAboutClick | "
                             "lblZoom:Zoom:"));

    // Tool buttons live on the two tab pages. The search runs inside the page given by tab, so a
    // button on the wrong page fails the ASSERT.
    struct Tool {
        const char* name;
        const char* hint;
        const char* handler;
        int tab;
    };
    // The five gradient buttons, ToolButton17 through ToolButton22, share ToolButton17Click, and
    // every listed button must be enabled.
    for (const Tool t : {Tool{"btnCursor", "Cursor Tool", "btnCursorClick", 0}, Tool{"btnPen", "Freehand Tool", "btnPenClick", 0},
                         Tool{"btnLine", "Line Tool", "btnLineClick", 0}, Tool{"btnRectangle", "Rectangle Tool", "btnRectangleClick", 0},
                         Tool{"btnSpray", "Airbrush Tool", "btnSprayClick", 0}, Tool{"btnFill", "Fill Tool", "btnFillClick", 0},
                         Tool{"btnEllipse", "Ellipse Tool", "btnEllipseClick", 0},
                         Tool{"btnEyeDropper", "Eyedropper Tool", "btnEyeDropperClick", 0},
                         Tool{"ToolButton15", "Draw Text", "ToolButton15Click", 1},
                         Tool{"btnMirrorPen", "Mirror Line Tool", "btnMirrorPenClick", 1},
                         Tool{"btnColorReplace", "Color Replacer Tool", "btnColorReplaceClick", 1},
                         Tool{"ToolButton17", "Horizontal Gradient", "ToolButton17Click", 1},
                         Tool{"ToolButton18", "Vertical Gradient", "ToolButton17Click", 1},
                         Tool{"ToolButton19", "Diagonal Gradient", "ToolButton17Click", 1},
                         Tool{"ToolButton20", "Square Gradient", "ToolButton17Click", 1},
                         Tool{"ToolButton22", "Sunburst Gradient", "ToolButton17Click", 1},
                         Tool{"btnEraser", "Eraser Tool", "btnEraserClick", 1}}) {
        SCOPED_TRACE(t.name);
        const auto* b = Control<QTabWidget>("pcMain")->widget(t.tab)->findChild<QToolButton*>(QString::fromLatin1(t.name));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(t.hint));
        EXPECT_EQ(b->property("handler").toString(), QString::fromLatin1(t.handler));
        EXPECT_TRUE(b->isEnabled());
    }
    EXPECT_EQ(Control<QCheckBox>("chkFill")->toolTip(), QStringLiteral("Fill Shapes?"));
}

// Where two items would share a key, only the first in menu order keeps it. Zoom Out and Actual
// Size carry no shortcut in the table above, so Ctrl+O and Shift+Ctrl+Z stay with Open and Redo.
TEST_F(MainWindow, ClashingShortcutsStayWithTheFirstItemInMenuOrder)
{
    auto* zoomIn = window->findChild<QAction*>(QStringLiteral("ZoomIn1"));
    Control<TImgView32>("imgView")->SetScale(10.0f);
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_NEAR(Control<TImgView32>("imgView")->Scale(), 11.0f, 1e-5) << "Ctrl+I runs the Zoom In item";
    EXPECT_EQ(zoomIn->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("Open1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("Redo1"))->shortcut(),
              QKeySequence(QStringLiteral("Shift+Ctrl+Z")));
}

// Gradient pictures hold red = x, green = y and blue = 100 at each pixel, so a cell's first pixel
// reveals where it was cut.
TEST_F(MainWindow, SelectingACellFollowsTheBoundaryRule)
{
    UsePicture(Gradient(160, 160));
    struct Case {
        int x;
        int left;
    };
    // A click on a multiple of 16 belongs to the cell before it, and x = 0 belongs to the first
    // cell: 0 and 16 give left 0, 17 gives 16, 33 gives 32. At y = 20 the cell is row 16..32.
    for (const Case c : {Case{0, 0}, Case{16, 0}, Case{17, 16}, Case{33, 32}}) {
        // The scale is set to 33 before each click, so the reset to 10 on every selection is
        // actually observed.
        Control<TImgView32>("imgView")->SetScale(33.0f);
        ClickTileset(c.x, 20);
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Doc().CellRect(), (TRect{c.left, 16, c.left + 16, 32}));
        EXPECT_FLOAT_EQ(Control<TImgView32>("imgView")->Scale(), 10.0f);
        ASSERT_EQ(Doc().CellBitmap().Width(), 16);
        EXPECT_EQ(Doc().CellBitmap().Pixel(0, 0), Color32(c.left, 16, 100)) << "alpha 255 after the cut";
        // The tiled preview imgTile must hold the same pixels as the new cell.
        EXPECT_EQ(Control<TImage32>("imgTile")->Bitmap().Pixel(3, 3), Doc().CellBitmap().Pixel(3, 3)) << "tiled preview follows";
    }
    // None of the clicks raised an error message.
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}

// A taller window gives the height it adds to the tileset, not to the cell
// editor; the splitter between them stays where the user left it across
// runs.
TEST_F(MainWindow, ATallerWindowGivesTheTilesetItsHeight_TheSplitterPlaceIsKept)
{
    // editor is the splitter's first pane and view the tileset scroll area. Both are recorded
    // before the resize so the 200 extra pixels can be traced.
    auto* splitter = Control<QSplitter>("Splitter1");
    auto* group = Control<QWidget>("gbTilesetOptions");
    const int editor = splitter->sizes().value(0);
    const int view = Control<QScrollArea>("sbTileSet")->height();
    ASSERT_EQ(group->height(), 201);
    window->resize(721, 789);
    // QTRY_COMPARE waits for the layout to settle. The options group grows from 201 to 401, taking
    // all 200 pixels.
    QTRY_COMPARE(group->height(), 401);
    EXPECT_EQ(splitter->sizes().value(0), editor) << "the editor keeps its height";
    EXPECT_EQ(Control<QScrollArea>("sbTileSet")->height(), view + 200);

    // Where the user leaves the splitter, the next run puts it.
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    // Moves 60 pixels from the editor pane to the tileset pane and keeps the total, as a user
    // dragging the splitter would.
    splitter->setSizes({editor - 60, total - editor + 60});
    window->close();
    // Closing the window writes the editor pane height under Settings/EditorHeight.
    EXPECT_EQ(QSettings().value(QStringLiteral("Settings/EditorHeight")).toInt(), editor - 60);
    window = MakeWindow();
    EXPECT_EQ(window->size(), QSize(721, 789));
    EXPECT_EQ(Control<QSplitter>("Splitter1")->sizes().value(0), editor - 60);
    // The rebuilt window restores the 789 height and the moved splitter. The group is 401 + 60 =
    // 461.
    EXPECT_EQ(Control<QWidget>("gbTilesetOptions")->height(), 461);
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

// A window kept taller than the form with no splitter place stored (before
// it was kept): the tileset takes the difference.
TEST_F(MainWindow, AWindowRestoredTallerWithoutASplitterPlaceGivesTheTilesetTheDifference)
{
    // The default editor height is read before anything changes, to compare with after the reopen.
    const int editor = Control<QSplitter>("Splitter1")->sizes().value(0);
    window->resize(721, 689);
    window->close();
    // The stored splitter place is removed after close has written it, so the reopen takes the
    // path with a taller saved window and no splitter place.
    QSettings().remove(QStringLiteral("Settings/EditorHeight"));
    window = MakeWindow();
    ASSERT_EQ(window->size(), QSize(721, 689));
    EXPECT_EQ(Control<QSplitter>("Splitter1")->sizes().value(0), editor);
    // 100 extra pixels of window height go to the group: 201 + 100 = 301, while the editor keeps
    // its default height.
    EXPECT_EQ(Control<QWidget>("gbTilesetOptions")->height(), 301);
}

// The margin's spin edit stands in the band beside the group's title, after
// the zoom, where nothing else is: the row of the six settings keeps its
// controls as they were, and the window its size.
TEST_F(MainWindow, MarginStandsBesideTheTitleWithoutMovingAnySetting)
{
    // The Margin edit starts at 0 with its own tooltip, and its caption label is bound to it as
    // buddy.
    auto* margin = Control<TSpinEdit>("Margin");
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->Value(), 0);
    EXPECT_EQ(margin->toolTip(), QStringLiteral("Margin Value"));
    auto* caption = Control<QLabel>("lblMargin");
    EXPECT_EQ(caption->text(), QStringLiteral("Margin"));
    EXPECT_EQ(caption->buddy(), margin);
    EXPECT_EQ(margin->parentWidget()->objectName(), QStringLiteral("gbTilesetOptions"));
    // Both the caption and the edit must sit right of the zoom combo, and no lower than its bottom
    // edge.
    const QRect zoom = Control<QComboBox>("cboTileZoom")->geometry();
    EXPECT_GT(caption->x(), zoom.right());
    EXPECT_GT(margin->x(), caption->geometry().right());
    EXPECT_LE(margin->geometry().bottom(), zoom.bottom()) << "in the title's band";
    // Each of the six settings must lie below the margin's band and keep its preferred width.
    for (const char* name : {"seTW", "seTH", "seCell", "Skip", "seCols", "seRows"}) {
        SCOPED_TRACE(name);
        auto* edit = Control<TSpinEdit>(name);
        EXPECT_GT(edit->y(), margin->geometry().bottom()) << "the row lies below the band";
        EXPECT_EQ(edit->width(), edit->sizeHint().width()) << "not squeezed";
    }
    // Adding the margin control leaves the window at its default 721 by 589.
    EXPECT_EQ(window->size(), QSize(721, 589));
}

TEST_F(MainWindow, MarginMovesTheGridAndTheCellSelection)
{
    // 3 + 9 * 16 + 3 = 150, so nine 16-pixel cells fit with a 3-pixel margin on each side.
    UsePicture(Gradient(150, 150)); // 9 x 9 cells of 16 with 3 pixels around them
    // An Up key press goes through the same path as SetValue: both land in
    // Doc().Geometry().Margin.
    QTest::keyClick(Control<TSpinEdit>("Margin"), Qt::Key_Up);
    EXPECT_EQ(Doc().Geometry().Margin, 1);
    Control<TSpinEdit>("Margin")->SetValue(3);
    EXPECT_EQ(Doc().Geometry().Margin, 3);
    const QImage shown = Shown();
    // True when the displayed pixel is the per-channel inversion of the gradient there, (255 - x,
    // 255 - y, 155), which is exactly where a grid line is drawn.
    const auto inverted = [&](int x, int y) {
        return shown.pixel(x, y) == qRgb(255 - x, 255 - y, 255 - 100);
    };
    // The lines run through the last pixel before each cell: the margin's
    // last, then each cell's last, leaving the cells' first pixels as they are.
    EXPECT_TRUE(inverted(2, 10)) << "the first vertical line, at the margin's end";
    // 18 = 3 + 16 - 1 is the last pixel of the first cell. 19, checked below, is the second cell's
    // first pixel and is left alone.
    EXPECT_TRUE(inverted(18, 10));
    EXPECT_TRUE(inverted(10, 2)) << "the first horizontal line";
    EXPECT_FALSE(inverted(3, 10)) << "the first cell's first pixel";
    EXPECT_FALSE(inverted(19, 10));
    EXPECT_FALSE(inverted(0, 10)) << "no line at the picture's edge";

    // A click in the margin selects the first cell; a cell's own pixels, itself.
    for (const auto& [x, left] : {std::pair{1, 3}, std::pair{18, 3}, std::pair{19, 19}}) {
        SCOPED_TRACE(x);
        ClickTileset(x, 1);
        EXPECT_EQ(Doc().CellRect(), (TRect{left, 3, left + 16, 19}));
        EXPECT_EQ(Doc().CellBitmap().Pixel(0, 0), Color32(left, 3, 100));
    }
    EXPECT_TRUE(dialogs.Stops.isEmpty());

    // The edit holds the margin to 0..10000, and the grid takes what it shows.
    Control<TSpinEdit>("Margin")->SetValue(-4);
    EXPECT_EQ(Control<TSpinEdit>("Margin")->Value(), 0);
    EXPECT_EQ(Doc().Geometry().Margin, 0);
}

// A tile width of 0 makes the click fail with one "Division by zero" message captioned "Tessarel".
// The previous selection, taken at (20, 20), must survive unchanged.
TEST_F(MainWindow, ZeroPitchReportsDivisionByZeroAndChangesNothing)
{
    // A first valid click gives the later failing click a selection to compare against.
    UsePicture(Gradient(64, 64));
    ClickTileset(20, 20);
    const TRect rect = Doc().CellRect();
    const TColor32 pixel = Doc().CellBitmap().Pixel(0, 0);
    Control<TSpinEdit>("seTW")->SetValue(0);
    ClickTileset(40, 40);
    ASSERT_EQ(dialogs.Stops, QStringList{QStringLiteral("Division by zero")});
    EXPECT_EQ(dialogs.StopTitles, QStringList{QStringLiteral("Tessarel")});
    EXPECT_EQ(Doc().CellRect(), rect);
    EXPECT_EQ(Doc().CellBitmap().Pixel(0, 0), pixel);
    EXPECT_TRUE(window->isVisible()) << "the program goes on";
}

// Gradient(170, 32) holds ten full 16-pixel columns, 0..159, plus 10 spare pixels. x = 165
// therefore falls past the last full column.
TEST_F(MainWindow, ColumnPastTheCutterSpillsIntoTheNextRowOrFailsInTheLastRow)
{
    UsePicture(Gradient(170, 32));
    ClickTileset(165, 5);
    // The rectangle lies in column 10 of row 0, but the bitmap is 17 wide and its first pixel is
    // (0, 16), the start of row 1.
    EXPECT_EQ(Doc().CellRect(), (TRect{160, 0, 176, 16}));
    ASSERT_EQ(Doc().CellBitmap().Width(), 17);
    EXPECT_EQ(Doc().CellBitmap().Pixel(0, 0), Color32(0, 16, 100)) << "first cell of the next row";

    // Row 1 is the last row of a 32-high picture, so the same column fails with an out-of-bounds
    // message. The rectangle has moved anyway and the editor is left empty.
    ClickTileset(165, 20);
    EXPECT_EQ(dialogs.Stops, QStringList{QStringLiteral("List index out of bounds (20)")});
    EXPECT_EQ(Doc().CellRect(), (TRect{160, 16, 176, 32})) << "the rectangle has already moved";
    EXPECT_TRUE(Doc().CellBitmap().Empty()) << "the cell editor is left empty";
}

// Writing back a cell taken unedited must leave every pixel of the 64 by 48 picture as it was.
TEST_F(MainWindow, ReplaceCellWritesTheUneditedCellBackAndUpdatesColsAndRows)
{
    const TBitmap picture = Gradient(64, 48);
    UsePicture(picture);
    ClickTileset(20, 40);
    window->findChild<QAction*>(QStringLiteral("ReplaceCell1"))->trigger();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(Doc().TilesetImage().PixelRGB(x, y), picture.PixelRGB(x, y));
    // Replace Cell recomputes the counts from the picture: 64 / 16 = 4 columns and 48 / 16 = 3
    // rows.
    EXPECT_EQ(Control<TSpinEdit>("seCols")->Value(), 4);
    EXPECT_EQ(Control<TSpinEdit>("seRows")->Value(), 3);
}

// The tileset view shares the picture; it lets go while Replace Cell writes,
// so the picture is written in place rather than copied whole, and the view
// shares and shows the written picture afterwards.
TEST_F(MainWindow, ReplaceCellWritesIntoThePictureInPlace_AndTheViewShowsIt)
{
    UsePicture(Gradient(64, 48));
    // The click at (20, 40) selects the cell at (16, 32), which covers that pixel.
    ClickTileset(20, 40);
    const TTilesetImage* view = Control<TTilesetImage>("Image1");
    ASSERT_TRUE(view->Picture().SharesPixelsWith(Doc().TilesetImage()));
    // The row 0 pointer is taken through a const reference, so reading it uses only the const
    // accessor. Equality afterwards shows the buffer was not reallocated.
    const std::uint8_t* pixels = std::as_const(Doc()).TilesetImage().ScanLine(0);
    // Fills the cell with opaque white through the test accessor, so the write-back has a visible
    // effect.
    Doc().CellForTesting().Clear(0xFFFFFFFFu);
    window->findChild<QAction*>(QStringLiteral("ReplaceCell1"))->trigger();
    EXPECT_EQ(std::as_const(Doc()).TilesetImage().ScanLine(0), pixels);
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(20, 40), 0x00FFFFFFu);
    // After the write the view again shares pixels with the document, and its grab shows white at
    // (20, 40).
    EXPECT_TRUE(view->Picture().SharesPixelsWith(Doc().TilesetImage()));
    EXPECT_EQ(Shown().pixel(20, 40), qRgb(255, 255, 255)) << "the display follows";
}

// With no cell picked, the toolbar's Replace Cell writes a 16 by 16 white block at (0, 0). Pixel
// (16, 15), just outside it, stays magenta.
TEST_F(MainWindow, ReplaceCellWithAnEmptyEditorPaintsAWhiteBlockAtTheOrigin)
{
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnUpdate")), Qt::LeftButton);
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(15, 15), 0x00FFFFFFu);
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(16, 15), 0x00FF00FFu);
    // The counts follow the 160 by 160 default: 160 / 16 = 10 each way.
    EXPECT_EQ(Control<TSpinEdit>("seCols")->Value(), 10);
    EXPECT_EQ(Control<TSpinEdit>("seRows")->Value(), 10);
    EXPECT_EQ(Shown().pixel(5, 5), qRgb(255, 255, 255)) << "the display follows";
}

TEST_F(MainWindow, ZoomButtonsAndWheelKeepTheirLimits)
{
    // Selecting a cell sets the scale to 10, the starting point of the products below.
    UsePicture(Gradient(64, 64));
    ClickTileset(5, 5);
    auto* zoomIn = window->findChild<QToolButton*>(QStringLiteral("btnZoomIn"));
    // Each press multiplies by 1.1: 10, then 11, 12.1 and 13.31.
    const float expected[] = {11.0f, 12.1f, 13.31f};
    for (const float e : expected) {
        QTest::mouseClick(zoomIn, Qt::LeftButton);
        EXPECT_NEAR(Control<TImgView32>("imgView")->Scale(), e, 1e-4);
    }
    // After 16 presses the scale is 10 * 1.1^16, about 45.95, still under 50. The 17th would give
    // about 50.5 and is held at 50.
    for (int i = 3; i < 16; ++i)
        QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_LT(Control<TImgView32>("imgView")->Scale(), 50.0f);
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_EQ(Control<TImgView32>("imgView")->Scale(), 50.0f) << "the 17th press";

    // Sends a vertical wheel event of the given angle delta straight to the view's viewport, at
    // viewport point (10, 10).
    auto wheel = [this](int delta) {
        const QPointF at(10, 10);
        QWheelEvent e(at, Control<TImgView32>("imgView")->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Control<TImgView32>("imgView")->viewport(), &e);
    };
    // A wheel step toward the user from 50 goes to 20, not to 50 / 1.1.
    wheel(-120);
    EXPECT_EQ(Control<TImgView32>("imgView")->Scale(), 20.0f) << "toward the user above 20 sets 20";
    // From 0.15, below the lower limit, a step away from the user lifts the scale to 0.2.
    Control<TImgView32>("imgView")->SetScale(0.15f);
    wheel(120);
    EXPECT_EQ(Control<TImgView32>("imgView")->Scale(), 0.2f) << "away from the user below 0.2 sets 0.2";

    // Actual Size shows the 16-pixel cell at scale 1, 16 pixels wide.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnActualSize")), Qt::LeftButton);
    EXPECT_EQ(Control<TImgView32>("imgView")->Scale(), 1.0f);
    EXPECT_EQ(Control<TImgView32>("imgView")->DisplayedWidth(), 16);
    // After 100 Zoom Out presses the displayed width stays at least 1 pixel.
    for (int i = 0; i < 100; ++i)
        QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnZoomOut")), Qt::LeftButton);
    EXPECT_GE(Control<TImgView32>("imgView")->DisplayedWidth(), 1) << "the picture never vanishes";
}

TEST_F(MainWindow, ReadOutMapsAPointerJustLeftOfThePictureToColumnZero)
{
    UsePicture(Gradient(64, 64));
    // The cell is 16 pixels at scale 10, so it is 160 pixels wide and centred, which gives a
    // positive origin.
    ClickTileset(40, 20); // cell at (32, 16), scale 10
    const QPoint origin = Control<TImgView32>("imgView")->PictureOrigin();
    ASSERT_GT(origin.x(), 0) << "the 160-pixel cell is centred";
    QWidget* vp = Control<TImgView32>("imgView")->viewport();
    // x = -1 maps to column 0, giving red 32 + 0. y = 53 maps to row 5, giving green 16 + 5 = 21.
    // Blue is the gradient's 100, and the pbMouseOver swatch takes the same colour.
    QTest::mouseMove(vp, origin + QPoint(-1, 5 * 10 + 3));
    EXPECT_EQ(Control<QLabel>("lblRed")->text(), QStringLiteral("R:32"));
    EXPECT_EQ(Control<QLabel>("lblGreen")->text(), QStringLiteral("G:21"));
    EXPECT_EQ(Control<QLabel>("lblBlue")->text(), QStringLiteral("B:100"));
    EXPECT_EQ(Control<QFrame>("pbMouseOver")->palette().color(QPalette::Window), QColor(32, 21, 100));

    // x = 79 is column 7, so red 32 + 7 = 39. y = 20 is row 2, so green 16 + 2 = 18.
    QTest::mouseMove(vp, origin + QPoint(7 * 10 + 9, 2 * 10));
    EXPECT_EQ(Control<QLabel>("lblRed")->text(), QStringLiteral("R:39"));
    EXPECT_EQ(Control<QLabel>("lblGreen")->text(), QStringLiteral("G:18"));

    // x = 162 lies past the 160-pixel picture. The labels keep the last values.
    QTest::mouseMove(vp, origin + QPoint(160 + 2, 2 * 10));
    EXPECT_EQ(Control<QLabel>("lblRed")->text(), QStringLiteral("R:39")) << "right of the picture: unchanged";
}

TEST_F(MainWindow, ViewScrollsWhenThePictureDoesNotFitAndCentresWhenItDoes)
{
    UsePicture(Gradient(64, 64));
    ClickTileset(5, 5);
    // At scale 50 the 16-pixel cell is 800 pixels wide, more than the viewport. A scroll range
    // appears and the origin is at or left of 0.
    Control<TImgView32>("imgView")->SetScale(50.0f);
    EXPECT_EQ(Control<TImgView32>("imgView")->DisplayedWidth(), 800);
    EXPECT_GT(Control<TImgView32>("imgView")->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(Control<TImgView32>("imgView")->PictureOrigin().x(), 0);
    Control<TImgView32>("imgView")->SetScale(1.0f);
    EXPECT_EQ(Control<TImgView32>("imgView")->horizontalScrollBar()->maximum(), 0);
    // At scale 1 there is no scroll range and the origin is centred. With integer division,
    // (viewport width - 16) / 2.
    EXPECT_EQ(Control<TImgView32>("imgView")->PictureOrigin().x(), (Control<TImgView32>("imgView")->viewport()->width() - 16) / 2);
}

TEST_F(MainWindow, CursorFollowsTheToolAtTheNextPointerMovement)
{
    // Custom cursors 110 through 145 must be registered, and 146 must not be.
    for (int n = 10; n <= 45; ++n)
        EXPECT_TRUE(IsCursorRegistered(TCursorId(100 + n))) << n;
    EXPECT_FALSE(IsCursorRegistered(TCursorId(146)));
    struct Case {
        std::uint8_t tool;
        int id;
        QPoint hotSpot;
    };
    // Each case sets the tool kind, then moves the pointer to a point no earlier move used, so the
    // cursor is chosen on a real movement.
    QWidget* vp = Control<TImgView32>("imgView")->viewport();
    // Each of these tools gets a bitmap cursor: the registered cursor with the given id, at the
    // given hot spot. Its pixmap is compared with that cursor's image.
    for (const Case c : {Case{2, 117, {3, 2}}, Case{3, 120, {3, 2}}, Case{5, 113, {3, 2}}, Case{8, 115, {3, 2}},
                         Case{9, 116, {2, 2}}, Case{11, 119, {1, 17}}, Case{13, 110, {0, 0}}, Case{14, 118, {1, 1}},
                         Case{16, 112, {3, 2}}, Case{17, 111, {0, 31}}}) {
        window->StrokeEngine().ToolKind = TToolKind(c.tool);
        QTest::mouseMove(vp, QPoint(20, 20 + c.tool));
        EXPECT_EQ(vp->cursor().shape(), Qt::BitmapCursor) << int(c.tool);
        EXPECT_EQ(vp->cursor().hotSpot(), c.hotSpot) << int(c.tool);
        EXPECT_EQ(vp->cursor().pixmap().toImage(), CursorById(TCursorId(c.id)).pixmap().toImage()) << int(c.tool);
    }
    // These tool kinds fall back to the standard arrow cursor. The moves use x = 30, so they
    // differ from every point in the first loop.
    for (const std::uint8_t tool : {0, 1, 4, 6, 7, 10, 12}) {
        window->StrokeEngine().ToolKind = TToolKind(tool);
        QTest::mouseMove(vp, QPoint(30, 20 + tool));
        EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor) << int(tool);
    }
}
