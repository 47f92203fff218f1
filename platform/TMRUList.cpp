/*
 * Keeps the recent-file list newest first and at most MaxItems long, and builds the menu captions.
 */
#include "platform/TMRUList.h"

void TMRUList::Add(const QString& path)
{
    // Removing first, without regard to case, leaves a single entry per path.
    Remove(path);
    items_.prepend(path);
    while (items_.size() > MaxItems)
        items_.removeLast();
}

void TMRUList::Remove(const QString& path)
{
    items_.removeIf([&path](const QString& item) { return item.compare(path, Qt::CaseInsensitive) == 0; });
}

void TMRUList::Load(const QStringList& savedByIndex)
{
    items_.clear();
    // Prepending from the highest kept index down puts index 0 first and skips empty slots.
    for (qsizetype i = std::min<qsizetype>(savedByIndex.size(), MaxItems) - 1; i >= 0; --i)
        if (!savedByIndex[i].isEmpty())
            items_.prepend(savedByIndex[i]);
}

QString TMRUList::Caption(int index, const QString& path)
{
    // Index 9 gives 'A' and 19 gives 'K'.
    const QChar key = index < 9 ? QChar(u'1' + index) : QChar(u'A' + (index - 9));
    return QStringLiteral("&") + key + QLatin1Char(' ') + path;
}
