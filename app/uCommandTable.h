#pragma once
#include <span>

#include "editor/uToolKind.h"

struct TCellEffect;

class TfrmTileSetEditor;
struct TTileSetEditorUi;

// Every command of the main window in one place: the menus, the tool bar and
// the tool palette are built from these rows. A row names its handler by a
// member pointer, so a misspelt handler does not compile, or, for an effect
// without a dialog, the effect itself; and it names its icon
// (resources/icons/, without ".svg"). The tool palette and the tools' items
// in the Tools menu come from the tool table.
class TCommandTable {
public:
    using THandler = void (TfrmTileSetEditor::*)();

    // What a row runs. Name is kept on the item as its "handler" property:
    // the member's name, or for an effect the name its item has always
    // reported.
    struct TCommand {
        THandler Run = nullptr;
        const char* Name = "";
        // Selects this tool: the rows made from the tool table
        // (editor/tools/uToolTable.h).
        bool SelectsTool = false;
        TToolKind Tool = TToolKind::Cursor;
        // Applies this effect to the cell (editor/TTilesetDocument.h).
        const TCellEffect* Effect = nullptr;
    };

    enum class TMenuRowKind { Menu, Submenu, EndMenu, Item, Separator };
    struct TMenuRow {
        TMenuRowKind Kind;
        const char* Name = "";
        const char* Caption = "";
        const char* ShortCut = "";
        const char* Icon = "";
        TCommand Command;
        int Tag = 0;
        // The item stays disabled.
        bool Disabled = false;
        // The item is ticked or not; its handler reads and sets the tick.
        bool Checkable = false;
    };

    struct TToolBarRow {
        // An empty name stands for a separator.
        const char* Name = "";
        const char* Hint = "";
        const char* Icon = "";
        TCommand Command;
    };

    struct TPaletteRow {
        int Page = 0; // 0: Basic, 1: Other
        const char* Name = "";
        const char* Hint = "";
        const char* Icon = "";
        TCommand Command;
        int Tag = 0;
    };

    static std::span<const TMenuRow> Menus();
    static std::span<const TToolBarRow> ToolBar();
    static std::span<const TPaletteRow> Palette();

    // Makes the menus, tool-bar buttons and palette buttons of the window,
    // each run through the error guard. A short-cut already taken by an
    // earlier item in menu order stays with that item; the later one gets
    // none (its written short-cut is kept as the "designShortcut" property).
    // An item's short-cut that is also the mnemonic of a menu-bar menu
    // (Alt+D) runs the item; the menu still opens with the mouse.
    static void Build(TfrmTileSetEditor& window, TTileSetEditorUi& ui);
};
