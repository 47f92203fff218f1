/*
 * Checks that MenuShortcuts and ShortcutTableHtml list the command table's short-cut items in the
 * table's own order, mark a key already held by an earlier item as taken and an always-greyed item
 * as greyed, and match the keys the window's actions really carry. The user guide page must hold
 * one short-cut row per item. TableShortcuts reads the command table directly as the reference,
 * and TableRows with RowOf look that reference up in the guide's HTML.
 */
#include "app/uShortcutList.h"

#include <QAction>
#include <QFile>
#include <QHash>
#include <QKeySequence>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "app/uCommandTable.h"
#include "tests/app/MainWindowFixture.h"

namespace {

using TKind = TCommandTable::TMenuRowKind;

// Every item of the command table that has a short-cut: its caption as
// shown and its keys as written.
struct TTableShortcut {
    QString Caption;
    QString Keys;
};

// Keeps the command table's order so that entry i of MenuShortcuts can be compared with entry i
// here. Only Item rows with a non-empty short-cut string count, and '&' markers are stripped, so
// "&Open..." becomes "Open...".
std::vector<TTableShortcut> TableShortcuts()
{
    std::vector<TTableShortcut> rows;
    for (const TCommandTable::TMenuRow& row : TCommandTable::Menus())
        if (row.Kind == TKind::Item && *row.ShortCut)
            rows.push_back({QString::fromLatin1(row.Caption).remove(QLatin1Char('&')), QString::fromLatin1(row.ShortCut)});
    return rows;
}

// Wraps each '+'-separated part, e.g. "Ctrl+O" becomes "<kbd>Ctrl</kbd>+<kbd>O</kbd>", the form
// the guide's table uses.
QString KeysHtml(const QString& keys)
{
    QStringList parts;
    for (const QString& key : keys.split(QLatin1Char('+')))
        parts << QStringLiteral("<kbd>%1</kbd>").arg(key);
    return parts.join(QLatin1Char('+'));
}

// The rows of the short-cut table in a page: the text between its markers.
QStringList TableRows(const QString& page)
{
    const qsizetype start = page.indexOf(QStringLiteral("<!-- shortcut table -->"));
    const qsizetype end = page.indexOf(QStringLiteral("<!-- end of shortcut table -->"));
    // A page missing either marker, or with the end marker before the start, gives no rows, which
    // the guide test reports as having no table.
    if (start < 0 || end < start)
        return {};
    // '.' stops at a line break here, so each row must sit on a line of its own to be matched as
    // one row.
    static const QRegularExpression row(QStringLiteral("<tr><td>.*</td></tr>"));
    QStringList rows;
    for (const QRegularExpressionMatch& m : row.globalMatch(page.mid(start, end - start)))
        rows << m.captured(0);
    return rows;
}

// The row of the table naming that item with those keys, or empty.
QString RowOf(const QStringList& rows, const TTableShortcut& item)
{
    // The caption must follow " &gt; " and end at "</td>" or " (". A caption that is only the tail
    // or the head of another item's caption therefore does not match. It is HTML-escaped to match
    // the page's text.
    const QString caption = QStringLiteral(" &gt; ") + item.Caption.toHtmlEscaped();
    for (const QString& row : rows)
        if (row.contains(KeysHtml(item.Keys)) &&
            (row.contains(caption + QStringLiteral("</td>")) || row.contains(caption + QStringLiteral(" ("))))
            return row;
    return {};
}

} // namespace

TEST(ShortcutList, NamesEveryItemWithAShortcutByItsMenuPath)
{
    const std::vector<TShortcutEntry> entries = MenuShortcuts();
    const std::vector<TTableShortcut> table = TableShortcuts();
    // Equal sizes are checked first so that entries[i] stays in range in the loop below.
    ASSERT_EQ(entries.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_TRUE(entries[i].MenuPath.endsWith(QStringLiteral(" > ") + table[i].Caption))
            << entries[i].MenuPath.toStdString();
        EXPECT_EQ(entries[i].Keys, table[i].Keys);
    }
    EXPECT_EQ(entries.front().MenuPath, QStringLiteral("File > New"));
}

TEST(ShortcutList, AKeyTakenByAnEarlierItemIsShownAsTaken)
{
    std::map<QString, TShortcutEntry> byPath;
    for (const TShortcutEntry& entry : MenuShortcuts())
        byPath[entry.MenuPath] = entry;
    // Zoom Out's Ctrl+O is credited to File > Open..., which comes earlier. An item whose key is
    // not taken keeps an empty TakenBy.
    EXPECT_EQ(byPath[QStringLiteral("Editing > Zoom Out")].TakenBy, QStringLiteral("File > Open..."));
    EXPECT_EQ(byPath[QStringLiteral("Editing > Actual Size")].TakenBy, QStringLiteral("Edit > Redo"));
    EXPECT_EQ(byPath[QStringLiteral("File > Open...")].TakenBy, QString());
    EXPECT_EQ(byPath[QStringLiteral("Tools > Gradients > Horizontal")].Keys, QStringLiteral("Alt+1"));

    const QString html = ShortcutTableHtml();
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<tr><td><kbd>Shift</kbd>+<kbd>Ctrl</kbd>+<kbd>Z</kbd></td><td>Edit &gt; Redo</td></tr>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>none</td><td>Editing &gt; Zoom Out (its key "
                                             "<kbd>Ctrl</kbd>+<kbd>O</kbd> belongs to File &gt; Open...)</td></tr>")));
}

TEST(ShortcutList, AnItemThatIsAlwaysGreyedSaysSo)
{
    // Exactly one entry may be disabled, and it must be Tools > Text.
    int greyed = 0;
    for (const TShortcutEntry& entry : MenuShortcuts())
        if (entry.Disabled) {
            ++greyed;
            EXPECT_EQ(entry.MenuPath, QStringLiteral("Tools > Text"));
        }
    EXPECT_EQ(greyed, 1);
    EXPECT_TRUE(ShortcutTableHtml().contains(QStringLiteral(
        "<tr><td><kbd>Shift</kbd>+<kbd>5</kbd></td><td>Tools &gt; Text (always greyed: the key does nothing)</td></tr>")));
}

// The list follows the same rule as the menus: what it calls taken has no
// key in the window, and every other item runs on its key.
class ShortcutListWindow : public MainWindowTest {};

TEST_F(ShortcutListWindow, AgreesWithTheKeysOfTheWindowsMenuItems)
{
    // Actions are keyed by their stripped caption, '|' and their designShortcut, e.g.
    // "Open...|Ctrl+O". Actions without that property are skipped.
    QHash<QString, QString> keysByCaptionAndKeys;
    QHash<QString, bool> enabledByCaptionAndKeys;
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->property("designShortcut").toString().isEmpty())
            continue;
        const QString caption = action->text().remove(QLatin1Char('&'));
        const QString key = caption + QLatin1Char('|') + action->property("designShortcut").toString();
        keysByCaptionAndKeys[key] = action->shortcut().toString(QKeySequence::PortableText);
        enabledByCaptionAndKeys[key] = action->isEnabled();
    }
    for (const TShortcutEntry& entry : MenuShortcuts()) {
        // The last " > " section of the menu path is the item's caption, matching the action's
        // text.
        const QString caption = entry.MenuPath.section(QStringLiteral(" > "), -1);
        const QString key = caption + QLatin1Char('|') + entry.Keys;
        ASSERT_TRUE(keysByCaptionAndKeys.contains(key)) << key.toStdString();
        const QString bound = keysByCaptionAndKeys[key];
        EXPECT_EQ(enabledByCaptionAndKeys[key], !entry.Disabled) << entry.MenuPath.toStdString();
        // For a free key, both sides are parsed as QKeySequence so that spelling differences do
        // not matter. A taken key must leave the action with no short-cut at all.
        if (entry.TakenBy.isEmpty())
            EXPECT_EQ(QKeySequence(bound), QKeySequence::fromString(entry.Keys, QKeySequence::PortableText))
                << entry.MenuPath.toStdString();
        else
            EXPECT_TRUE(bound.isEmpty()) << entry.MenuPath.toStdString() << " has " << bound.toStdString();
    }
}

TEST(UserGuide, ListsEveryShortcutOfTheCommandTable)
{
    QFile guide(QStringLiteral(TESSAREL_GUIDE));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << "the build writes the guide beside the program: " TESSAREL_GUIDE;
    const QString page = QString::fromUtf8(guide.readAll());
    const QStringList rows = TableRows(page);
    ASSERT_FALSE(rows.isEmpty()) << "the guide has no short-cut table";
    const std::vector<TTableShortcut> table = TableShortcuts();
    // At least 30 items, so an empty or cut-down command table cannot pass the loop without
    // checking anything.
    ASSERT_GE(table.size(), 30u);
    for (const TTableShortcut& item : table)
        EXPECT_FALSE(RowOf(rows, item).isEmpty())
            << item.Caption.toStdString() << " (" << item.Keys.toStdString() << ") is not in the guide's list";
    // Together with the loop above, this rules out extra or duplicated rows in the guide.
    EXPECT_EQ(rows.size(), qsizetype(table.size())) << "one row per item";
    EXPECT_FALSE(page.contains(QStringLiteral("(The table is written here"))) << "the placeholder was replaced";
    EXPECT_FALSE(page.contains(QStringLiteral("src=\"screenshots/"))) << "the pictures are inside the page";
}
