/*
 * Lists the menu short-cuts from the same rows the menus are built from, and turns the list into
 * an HTML table. MenuShortcuts replays the rows with a stack of captions, applies the menus'
 * first-come rule to keys and records, for each item with a short-cut, which earlier item owns its
 * key. ShortcutTableHtml formats one table row per entry.
 */
#include "app/uShortcutList.h"

#include <QHash>
#include <QKeySequence>
#include <QStringList>

#include "app/uCommandTable.h"

namespace {

using TKind = TCommandTable::TMenuRowKind;

// A caption as shown: the mnemonic marks dropped, a doubled one kept as "&".
QString Shown(const char* caption)
{
    QString text = QString::fromLatin1(caption);
    // A doubled mark is parked as \x01 while the single marks are removed: "Save &As..." becomes
    // "Save As..." and "A&&B" becomes "A&B".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// "Shift+Ctrl+Z" as <kbd>Shift</kbd>+<kbd>Ctrl</kbd>+<kbd>Z</kbd>.
QString Keys(const QString& keys)
{
    // Splitting on '+' gives one kbd element per key: "Shift+Ctrl+Z" yields three.
    QStringList parts;
    for (const QString& key : keys.split(QLatin1Char('+')))
        parts << QStringLiteral("<kbd>%1</kbd>").arg(Escaped(key));
    return parts.join(QLatin1Char('+'));
}

} // namespace

std::vector<TShortcutEntry> MenuShortcuts()
{
    std::vector<TShortcutEntry> entries;
    // The same rule as the menus follow: a key already given to an earlier
    // item in menu order stays with that item.
    QHash<QKeySequence, QString> owners;
    // The captions of the menus open at this row, pushed by Menu and Submenu and popped by End.
    QStringList path;
    for (const TCommandTable::TMenuRow& row : TCommandTable::Menus()) {
        switch (row.Kind) {
        case TKind::Menu:
        case TKind::Submenu:
            path << Shown(row.Caption);
            break;
        case TKind::EndMenu:
            path.removeLast();
            break;
        case TKind::Separator:
            break;
        case TKind::Item: {
            if (!*row.ShortCut)
                break;
            const QString itemPath = (QStringList(path) << Shown(row.Caption)).join(QStringLiteral(" > "));
            const QString keys = QString::fromLatin1(row.ShortCut);
            // Keys are compared as sequences rather than as text, parsed in the portable form the
            // rows are written in.
            const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
            // An empty owner means no earlier item holds these keys, so this item becomes their
            // owner; otherwise the entry records the earlier item's path, e.g. Editing > Zoom Out
            // is given File > Open... for Ctrl+O.
            const QString owner = owners.value(sequence);
            if (owner.isEmpty())
                owners.insert(sequence, itemPath);
            entries.push_back({itemPath, keys, owner, row.Disabled});
            break;
        }
        }
    }
    return entries;
}

QString ShortcutTableHtml()
{
    QString html = QStringLiteral("<table class=\"shortcuts\">\n<tr><th>Keys</th><th>Menu item</th></tr>\n");
    for (const TShortcutEntry& entry : MenuShortcuts()) {
        // A disabled item is reported as greyed before its owner is looked at, so it never shows
        // as having lost its key.
        if (entry.Disabled)
            html += QStringLiteral("<tr><td>%1</td><td>%2 (always greyed: the key does nothing)</td></tr>\n")
                        .arg(Keys(entry.Keys), Escaped(entry.MenuPath));
        else if (entry.TakenBy.isEmpty())
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(Keys(entry.Keys), Escaped(entry.MenuPath));
        else
            html += QStringLiteral("<tr><td>none</td><td>%1 (its key %2 belongs to %3)</td></tr>\n")
                        .arg(Escaped(entry.MenuPath), Keys(entry.Keys), Escaped(entry.TakenBy));
    }
    html += QStringLiteral("</table>\n");
    return html;
}
