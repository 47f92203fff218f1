#pragma once
#include <QString>
#include <vector>

// The keyboard short-cuts of the menus, read from the command table, for the
// user guide: every item that has one, in menu order.
struct TShortcutEntry {
    // The menu path as the user reads it: "Tools > Gradients > Horizontal".
    QString MenuPath;
    // The keys as written in the table ("Ctrl+O").
    QString Keys;
    // The item whose key this is when an earlier item took it (Zoom Out's
    // Ctrl+O opens a file): that item's menu path; empty otherwise.
    QString TakenBy;
    // The item is greyed for good (the Text item of the Tools menu).
    bool Disabled = false;
};

std::vector<TShortcutEntry> MenuShortcuts();

// An HTML table of MenuShortcuts, with the keys in <kbd>, one row each.
QString ShortcutTableHtml();
