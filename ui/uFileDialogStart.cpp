/*
 * Picks the name filter, starting folder and file name of a file dialog from a path;
 * StartFileDialogOn asks FilterListsFile about each filter in turn and keeps the first one that
 * matches.
 */
#include "ui/uFileDialogStart.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "platform/uFilePaths.h"

bool FilterListsFile(const QString& filter, const QString& path)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    // Only the text between the last parentheses holds patterns; a filter without them is read
    // whole.
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    const QString name = QFileInfo(PlainFilePath(path)).fileName();
    static const QRegularExpression separators(QStringLiteral("[ ;]"));
    // Example: "Bitmap (*.bmp *.dib)" with "a/b.DIB" tests "*.bmp", then "*.dib", and "b.DIB" ends
    // with ".dib" when letter case is ignored.
    for (const QString& pattern : patterns.split(separators, Qt::SkipEmptyParts))
        if (pattern == u"*" ||
            (pattern.startsWith(QStringLiteral("*.")) && name.endsWith(pattern.mid(1), Qt::CaseInsensitive)))
            return true;
    return false;
}

void StartFileDialogOn(QFileDialog& dialog, const QString& path)
{
    const QStringList filters = dialog.nameFilters();
    QString filter = filters.value(0);
    if (!path.isEmpty())
        for (const QString& f : filters)
            if (FilterListsFile(f, path)) {
                filter = f;
                break;
            }
    if (!filter.isEmpty())
        dialog.selectNameFilter(filter);
    if (path.isEmpty())
        return;
    const QFileInfo file(PlainFilePath(path));
    // Only a path that is more than its file name moves the dialog to another folder.
    if (path != file.fileName())
        dialog.setDirectory(file.absolutePath());
    dialog.selectFile(file.fileName());
}
