/*
 * Turns the command rows into the main window's menus, tool bar and tool palette. Menus, ToolBar
 * and Palette each build their rows once into a function-local static and hand out spans of it;
 * the Tools menu items and the palette rows are made from the tool table. Build walks those spans
 * in order, makes an action or button per row and wires each through Connect, so a press runs the
 * handler, tool selection or cell effect in the guard and then refreshes the palette. Short-cuts
 * go first come in menu order, and the few clashing with a menu-bar mnemonic are handed to an
 * application-wide event filter.
 */
#include "app/uCommandTable.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/uTileSetEditor.h"
#include "app/uTileSetEditorUi.h"
#include "editor/TTilesetDocument.h"
#include "editor/tools/uToolTable.h"
#include "resources/uIcons.h"
#include "ui/uGuard.h"

namespace {

using TCommand = TCommandTable::TCommand;
using TMenuRow = TCommandTable::TMenuRow;
using TKind = TCommandTable::TMenuRowKind;

// The handler's name is written once: it names the member and the text.
#define RUN(handler) TCommand{&TfrmTileSetEditor::handler, #handler}
// An effect without a dialog, under the handler name its item reports.
#define EFFECT(name, effect) TCommand{nullptr, #name, false, TToolKind::Cursor, &TCellEffect::effect}

using TToolBarRow = TCommandTable::TToolBarRow;
using TPaletteRow = TCommandTable::TPaletteRow;

// A top-level menu: the rows that follow go into it until its matching End.
constexpr TMenuRow Menu(const char* name, const char* caption)
{
    return {TKind::Menu, name, caption, "", "", TCommand{}, 0, false, false};
}
// Like Menu, but nested in whichever menu is open when Build reaches it; the icon goes on its menu
// action.
constexpr TMenuRow Submenu(const char* name, const char* caption, const char* icon)
{
    return {TKind::Submenu, name, caption, "", icon, TCommand{}, 0, false, false};
}
// Closes the innermost open menu or submenu; Build pops one open menu per End, so Menu and Submenu
// rows must each be balanced by one of these.
constexpr TMenuRow End() { return {TKind::EndMenu, "", "", "", "", TCommand{}, 0, false, false}; }
constexpr TMenuRow Separator() { return {TKind::Separator, "", "", "", "", TCommand{}, 0, false, false}; }
// An ordinary enabled item; tag is stored on the action as its "tag" property.
constexpr TMenuRow Item(const char* name, const char* caption, const char* shortCut, const char* icon,
                        TCommand command, int tag = 0)
{
    return {TKind::Item, name, caption, shortCut, icon, command, tag, false, false};
}
// An item that stays disabled although its handler exists.
constexpr TMenuRow DisabledItem(const char* name, const char* caption, const char* shortCut, const char* icon,
                                TCommand command)
{
    return {TKind::Item, name, caption, shortCut, icon, command, 0, true, false};
}
// An item with a tick, which its handler keeps.
constexpr TMenuRow CheckItem(const char* name, const char* caption, const char* shortCut, const char* icon,
                             TCommand command)
{
    return {TKind::Item, name, caption, shortCut, icon, command, 0, false, true};
}

// A tool-bar button; an empty hint gives it an empty tooltip.
constexpr TToolBarRow Button(const char* name, const char* hint, const char* icon, TCommand command)
{
    return {name, hint, icon, command};
}
// The empty name is what Build reads as a separator.
constexpr TToolBarRow BarSeparator() { return {"", "", "", TCommand{}}; }

// The Tools menu items of one group of the tool table, in its order.
void AppendToolItems(std::vector<TMenuRow>& rows, TToolMenuGroup group)
{
    // Each tool row of the group becomes a Tools item that selects its tool kind, in the tool
    // table's order; the item reports the tool's menu handler name.
    for (const TToolRow& tool : ToolRows())
        if (tool.Group == group)
            rows.push_back(Item(tool.MenuItem, tool.Caption, tool.ShortCut, tool.Icon,
                                TCommand{nullptr, tool.MenuHandler, true, tool.Kind}, tool.Tag));
}

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

QIcon Icon(const char* name)
{
    // An empty icon name gives a null icon, so rows without one show no icon instead of looking up
    // an empty name.
    return *name ? NamedIcon(Text(name)) : QIcon();
}

// What pressing an item or button runs: its handler, through the guard;
// then the tool palette shows the tool that is active now, whatever the
// handler did and whether or not it failed.
template <typename Sender, typename Signal>
void Connect(Sender* sender, Signal signal, TfrmTileSetEditor& window, const TCommand& command)
{
    // A command is one of three kinds, tested in this order: tool selection, cell effect, member
    // handler; tool and effect rows leave Run null and never reach the last branch.
    if (command.SelectsTool)
        ConnectGuarded(sender, signal, &window, [&window, kind = command.Tool] { window.SelectTool(kind); });
    else if (command.Effect)
        ConnectGuarded(sender, signal, &window, [&window, effect = command.Effect] { window.ApplyCellEffect(*effect); });
    else
        ConnectGuarded(sender, signal, &window, [&window, run = command.Run] { (window.*run)(); });
    // Connected after the guarded slot, so Qt calls it second; because the guard catches failures
    // thrown as std::exception, the palette is refreshed even when the handler failed.
    QObject::connect(sender, signal, &window, [&window] { window.ShowActiveTool(); });
}

// Runs the items whose short-cut is also a menu-bar mnemonic (Alt+D is
// Nudge Down and opens E&diting): the shortcut map calls two owners of one
// key ambiguous and runs neither, so the item is run from here and wins.
class TShortcutsOverMnemonics : public QObject {
public:
    // Parented to the window, so it is deleted with the window, which also removes it as a filter;
    // actions maps each clashing key to the item that won it.
    TShortcutsOverMnemonics(QWidget& window, QHash<QKeySequence, QAction*> actions)
        : QObject(&window), window_(window), actions_(std::move(actions))
    {
        // Installed on the application, not the window, because key events go to whichever child
        // widget has focus.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Only the override query and the key press matter; every other event passes on untouched.
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Keys typed in other top-level windows, such as dialogs, are left to them.
        if (!widget || widget->window() != &window_)
            return false;
        // The pressed key with its modifiers is looked up among the clashing keys; Alt+D finds the
        // Nudge > Down item.
        QAction* action = actions_.value(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()));
        // A key not in the table, or whose item is disabled, is left to Qt's normal handling.
        if (!action || !action->isEnabled())
            return false;
        // Taking the override keeps the key from the shortcut map; the key
        // press that follows runs the item.
        if (type == QEvent::KeyPress)
            action->trigger();
        // Accepting the ShortcutOverride tells Qt the focused widget wants the key itself, which
        // keeps the shortcut map out; consuming the KeyPress after the trigger keeps the widget
        // from handling it as well.
        event->accept();
        return true;
    }

private:
    QWidget& window_;
    QHash<QKeySequence, QAction*> actions_;
};

} // namespace

std::span<const TMenuRow> TCommandTable::Menus()
{
    // Built on the first call and kept for the program's life; a vector rather than a fixed array
    // because the Tools part is appended from the tool table at run time.
    static const std::vector<TMenuRow> rows = [] {
        std::vector<TMenuRow> r = {
            Menu("File1", "&File"),
                Item("New1", "&New", "Ctrl+N", "new", RUN(btnNewClick)),
                Separator(),
                Item("Open1", "&Open...", "Ctrl+O", "open", RUN(btnOpenClick)),
                Separator(),
                Item("Save1", "&Save", "Ctrl+S", "save", RUN(btnSaveClick)),
                Item("SaveAs1", "Save &As...", "F12", "save-as", RUN(btnSaveAsClick)),
                // The picture and grid with every cell extruded, in a format
                // a game engine reads; the tileset stays as it is.
                Item("ExportforGameEngine1", "Export for Game Engine...", "", "export-game", RUN(ExportforGameEngine1Click)),
                // The colours of the loaded palette or of the tileset.
                Item("SavePalette1", "Save Palette...", "", "save-palette", RUN(SavePalette1Click)),
                Separator(),
                // The recent files follow Clear and a separator.
                Submenu("RecentFiles1", "&Recent Files", "recent-files"),
                    Item("Clear1", "&Clear", "", "clear", RUN(Clear1Click)),
                    Separator(),
                End(),
                Separator(),
                Item("Exit1", "E&xit", "Alt+F4", "exit", RUN(Exit1Click)),
            End(),
            Menu("Edit1", "&Edit"),
                Item("Undo1", "&Undo", "Ctrl+Z", "undo", RUN(Undo1Click)),
                Item("Redo1", "&Redo", "Shift+Ctrl+Z", "redo", RUN(Redo1Click)),
                Separator(),
                Item("Copy1", "&Copy", "Ctrl+C", "copy", RUN(Copy1Click)),
                Item("Paste1", "&Paste", "Ctrl+V", "paste", RUN(Paste1Click)),
            End(),
            Menu("Editing1", "E&diting"),
                Item("ReplaceCell1", "&Replace Cell", "Ctrl+U", "replace-cell", RUN(btnUpdateClick)),
                // The grid the picture's pixels show, into the settings.
                Item("DetectGrid1", "&Detect Grid", "", "detect-grid", RUN(DetectGrid1Click)),
                Separator(),
                Item("ZoomIn1", "Zoom In", "Ctrl+I", "zoom-in", RUN(btnZoomInClick)),
                Item("ZoomOut1", "Zoom Out", "Ctrl+O", "zoom-out", RUN(btnZoomOutClick)),
                Item("ActualSize1", "Actual Size", "Shift+Ctrl+Z", "actual-size", RUN(btnActualSizeClick)),
                CheckItem("PixelGrid1", "Pixel &Grid", "Ctrl+G", "pixel-grid", RUN(PixelGrid1Click)),
                Separator(),
                Item("AddfromFile1", "&Add from File", "Ctrl+A", "add-from-file", RUN(btnAddTileFromFileClick)),
                Item("Add1", "&Replace From File", "Shift+Ctrl+A", "replace-from-file", RUN(ToolButton14Click)),
                Separator(),
                Item("ColorReduce1", "&Color Reduce", "Ctrl+R", "color-reduce", RUN(ToolButton13Click)),
            End(),
            Menu("Tools1", "&Tools"),
        };
        // The Tools menu: drawing tools, a Gradients submenu with the gradient tools, a separator,
        // the other tools and the disabled Text item; each insert keeps Menu, Submenu and End rows
        // balanced.
        AppendToolItems(r, TToolMenuGroup::Drawing);
        r.insert(r.end(), {Separator(), Submenu("Gradients1", "Gradients", "gradients")});
        AppendToolItems(r, TToolMenuGroup::Gradients);
        r.insert(r.end(), {End(), Separator()});
        AppendToolItems(r, TToolMenuGroup::Other);
        r.insert(r.end(), {
            // Never enabled: text is drawn with the "Draw Text" button.
            DisabledItem("Text1", "Text", "Shift+5", "text", RUN(btnTextClick)),
            End(),
            Menu("Effects1", "Effects"),
                Item("ColorRotate1", "&Color Rotate", "", "color-rotate", RUN(ColorRotate1Click)),
                Item("Invert1", "&Invert", "", "invert", EFFECT(Invert1Click, Invert)),
                Separator(),
                Submenu("Nudge1", "&Nudge", "nudge"),
                    Item("Up1", "&Up", "Alt+U", "nudge-up", EFFECT(Up1Click, NudgeUp)),
                    Item("Down1", "&Down", "Alt+D", "nudge-down", EFFECT(Down1Click, NudgeDown)),
                    Item("Left1", "&Left", "Alt+L", "nudge-left", EFFECT(Left1Click, NudgeLeft)),
                    Item("Right1", "&Right", "Alt+R", "nudge-right", EFFECT(Right1Click, NudgeRight)),
                End(),
                Submenu("Rotate1", "&Rotate", "rotate"),
                    Item("N90Degrees1", "90 Degrees", "", "rotate-90", EFFECT(N90Degrees1Click, Turn90)),
                    Item("N1801", "180 Degrees", "", "rotate-180", EFFECT(N1801Click, Turn180)),
                    Item("N270Degrees1", "270 Degrees", "", "rotate-270", EFFECT(N270Degrees1Click, Turn270)),
                End(),
                Submenu("Flip1", "&Flip", "flip"),
                    Item("Horizontal1", "&Horizontal", "", "flip-horizontal", EFFECT(Horizontal1Click, FlipHorizontal)),
                    Item("Vertical1", "&Vertical", "", "flip-vertical", EFFECT(Vertical1Click, FlipVertical)),
                End(),
                Separator(),
                Item("Convolve5x51", "Special Effects Engine", "", "effects-engine", RUN(Convolve5x51Click)),
            End(),
            Menu("Help1", "&Help"),
                Item("Contents1", "&Contents", "F1", "help", RUN(btnHelpClick)),
                Submenu("OnTheInternet1", "On The Internet", "web"),
                    Item("Quillmoor1", "&Quillmoor", "", "quillmoor", RUN(Quillmoor1Click)),
                End(),
                Separator(),
                Item("About1", "&About...", "Ctrl+F1", "about", RUN(btnAboutClick)),
            End(),
        });
        return r;
    }();
    return rows;
}

std::span<const TCommandTable::TToolBarRow> TCommandTable::ToolBar()
{
    // A fixed array is enough here; entries with an empty name become separators.
    static const TToolBarRow rows[] = {
        Button("btnNew", "Create New Tileset", "new", RUN(btnNewClick)),
        BarSeparator(),
        Button("btnOpen", "Open Tileset", "open", RUN(btnOpenClick)),
        Button("btnSave", "Save Tileset", "save", RUN(btnSaveClick)),
        Button("btnSaveAs", "Save Tileset As", "save-as", RUN(btnSaveAsClick)),
        BarSeparator(),
        Button("ToolButton5", "", "undo", RUN(Undo1Click)),
        Button("ToolButton7", "", "redo", RUN(Redo1Click)),
        BarSeparator(),
        Button("ToolButton10", "", "copy", RUN(Copy1Click)),
        Button("ToolButton8", "", "paste", RUN(Paste1Click)),
        BarSeparator(),
        Button("btnUpdate", "Upate Tileset", "replace-cell", RUN(btnUpdateClick)),
        BarSeparator(),
        Button("btnZoomIn", "Zoom In", "zoom-in", RUN(btnZoomInClick)),
        Button("btnZoomOut", "Zoom Out", "zoom-out", RUN(btnZoomOutClick)),
        Button("btnActualSize", "Actual Size", "actual-size", RUN(btnActualSizeClick)),
        BarSeparator(),
        Button("btnAddTileFromFile", "Add From File To Tileset", "add-from-file", RUN(btnAddTileFromFileClick)),
        Button("ToolButton14", "", "replace-from-file", RUN(ToolButton14Click)),
        BarSeparator(),
        Button("ToolButton13", "", "color-reduce", RUN(ToolButton13Click)),
        BarSeparator(),
        Button("btnHelp", "Show Help", "help", RUN(btnHelpClick)),
        Button("btnAbout", "About This Application", "about", RUN(btnAboutClick)),
    };
    return rows;
}

std::span<const TCommandTable::TPaletteRow> TCommandTable::Palette()
{
    // Page by page, each in the order of its buttons.
    static const std::vector<TPaletteRow> rows = [] {
        // Only tools with a non-empty button name get a palette button.
        std::vector<const TToolRow*> tools;
        for (const TToolRow& tool : ToolRows())
            if (*tool.Button)
                tools.push_back(&tool);
        // Sorted by page, then slot; the sort is stable, so tools with equal page and slot keep
        // their table order.
        std::stable_sort(tools.begin(), tools.end(), [](const TToolRow* a, const TToolRow* b) {
            return std::pair(a->Page, a->Slot) < std::pair(b->Page, b->Slot);
        });
        std::vector<TPaletteRow> r;
        for (const TToolRow* tool : tools)
            r.push_back({tool->Page, tool->Button, tool->Hint, tool->Icon,
                         TCommand{nullptr, tool->ButtonHandler, true, tool->Kind}, tool->Tag});
        return r;
    }();
    return rows;
}

#undef RUN
#undef EFFECT

void TCommandTable::Build(TfrmTileSetEditor& window, TTileSetEditorUi& ui)
{
    // Keys already given out, in menu order: Open takes Ctrl+O first, so Zoom Out under Editing
    // gets no short-cut, and Redo takes Shift+Ctrl+Z before Actual Size.
    QSet<QKeySequence> taken;
    // Alt and the underlined letter of each menu-bar menu.
    QSet<QKeySequence> mnemonics;
    // Each menu-bar caption's mnemonic, e.g. "E&diting" gives Alt+D; a caption without a mark,
    // such as "Effects", yields an empty sequence, which no item matches because items with empty
    // keys take no short-cut.
    for (const TMenuRow& row : Menus())
        if (row.Kind == TKind::Menu)
            mnemonics.insert(QKeySequence::mnemonic(Text(row.Caption)));
    QHash<QKeySequence, QAction*> overMnemonics;
    // The menus open at this row: Menu and Submenu push, End pops, and items and separators go
    // into the last one, so every item and separator must sit inside a menu.
    std::vector<QMenu*> open;
    auto name = [](QObject* object, const char* objectName) { object->setObjectName(Text(objectName)); };
    for (const TMenuRow& row : Menus()) {
        switch (row.Kind) {
        case TKind::Menu:
        case TKind::Submenu: {
            // A Menu row goes on the menu bar; a Submenu row into the menu that encloses it.
            QMenu* menu = row.Kind == TKind::Menu ? window.menuBar()->addMenu(Text(row.Caption))
                                                  : open.back()->addMenu(Text(row.Caption));
            // "File1" gives the QMenu the object name "File1Menu" and its menu action "File1", so
            // both can be found by name.
            menu->setObjectName(Text(row.Name) + QStringLiteral("Menu"));
            name(menu->menuAction(), row.Name);
            menu->menuAction()->setIcon(Icon(row.Icon));
            open.push_back(menu);
            break;
        }
        case TKind::EndMenu:
            open.pop_back();
            break;
        case TKind::Separator:
            open.back()->addSeparator();
            break;
        case TKind::Item: {
            auto* action = new QAction(Text(row.Caption), &window);
            name(action, row.Name);
            action->setIcon(Icon(row.Icon));
            // The handler property holds the row's name even for tool and effect rows, which run
            // no member.
            action->setProperty("handler", Text(row.Command.Name));
            action->setProperty("designShortcut", Text(row.ShortCut));
            action->setProperty("tag", row.Tag);
            action->setCheckable(row.Checkable);
            // An empty short-cut string gives an empty sequence and the item no short-cut.
            const QKeySequence keys(Text(row.ShortCut));
            if (!keys.isEmpty() && !taken.contains(keys)) {
                taken.insert(keys);
                action->setShortcut(keys);
                action->setShortcutContext(Qt::ApplicationShortcut);
                // Only a key this item actually won can be handed to the filter; Alt+D of Nudge >
                // Down lands here.
                if (mnemonics.contains(keys))
                    overMnemonics.insert(keys, action);
            }
            Connect(action, &QAction::triggered, window, row.Command);
            // A disabled item still keeps any key it took in taken, so no later item receives that
            // key.
            action->setEnabled(!row.Disabled);
            open.back()->addAction(action);
            break;
        }
        }
    }
    // The filter is made only when some item needs it.
    if (!overMnemonics.isEmpty())
        new TShortcutsOverMnemonics(window, std::move(overMnemonics));

    for (const TToolBarRow& row : ToolBar()) {
        // A row with an empty name is a separator and gets no button.
        if (!*row.Name) {
            ui.tbMain->addSeparator();
            continue;
        }
        auto* button = new QToolButton(ui.tbMain);
        name(button, row.Name);
        button->setToolTip(Text(row.Hint));
        button->setProperty("handler", Text(row.Command.Name));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(16, 16));
        button->setIcon(Icon(row.Icon));
        Connect(button, &QToolButton::clicked, window, row.Command);
        ui.tbMain->addWidget(button);
    }

    // Buttons placed so far on each page; each page fills a two-column grid row by row, so the
    // sixth button (i = 5) goes to row 2, column 1.
    int placed[2] = {0, 0};
    for (const TPaletteRow& row : Palette()) {
        QGridLayout* grid = row.Page == 0 ? ui.tsBasicTools : ui.tsOtherTools;
        // Page 0 fills the Basic tools grid, any other page the Other tools grid.
        auto* button = new QToolButton(grid->parentWidget());
        name(button, row.Name);
        button->setToolTip(Text(row.Hint));
        button->setProperty("handler", Text(row.Command.Name));
        button->setProperty("tag", row.Tag);
        button->setAutoRaise(true);
        button->setFixedSize(50, 26);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(16, 16));
        button->setIcon(Icon(row.Icon));
        // The active tool's button stays pressed.
        button->setCheckable(true);
        ui.ToolButtons->addButton(button);
        Connect(button, &QToolButton::clicked, window, row.Command);
        const int i = placed[row.Page]++;
        grid->addWidget(button, i / 2, i % 2);
    }
}
