#pragma once
#include <span>

#include "editor/tools/TTool.h"
#include "editor/uCursorIds.h"
#include "editor/uToolKind.h"

// Where a tool's item stands in the Tools menu: the first block, the
// Gradients submenu, the block after it, or nowhere.
enum class TToolMenuGroup { None, Drawing, Gradients, Other };

// One tool, everything about it in one place: the class that paints, the
// cursor over the cell editor, its button on the tool palette and its item
// in the Tools menu. The window builds the button, the item, the cursor and
// the pressed button from these rows; adding a tool is its class and a row.
// Icons are found by name (resources/uIcons.h).
struct TToolRow {
    TToolKind Kind;
    const TTool& Tool;
    TCursorId Cursor;
    // The palette button: object name, hint, the page (0: Basic, 1: Other)
    // and its place on that page, two to a row. An empty name: the tool has
    // no button of its own but shows the one of ShownAs (a tool's second
    // step).
    const char* Button;
    const char* Hint;
    int Page;
    int Slot;
    // The Tools menu item: object name, caption and short-cut, in menu
    // order within its group.
    TToolMenuGroup Group;
    const char* MenuItem;
    const char* Caption;
    const char* ShortCut;
    // The names of the commands the button and the item stand for, kept on
    // them as their "handler" property, and the number the gradient commands
    // are told (their "tag").
    const char* ButtonHandler;
    const char* MenuHandler;
    int Tag;
    // The picture of the button and the item.
    const char* Icon;
    // The tool whose button is pressed while this one is active.
    TToolKind ShownAs;
};

// Every tool, the Tools menu's items in menu order.
std::span<const TToolRow> ToolRows();

// The row of a tool kind; nullptr for a kind that no tool has.
const TToolRow* FindToolRow(TToolKind kind);

// The tool that runs the steps of a ToolKind. Kinds without a tool of their
// own get the default steps of TTool.
const TTool& ToolForKind(TToolKind kind);
