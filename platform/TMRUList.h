#pragma once
#include <QString>
#include <QStringList>

// The recent-files list: at most 20 paths, most recent first, compared
// without regard to letter case.
class TMRUList {
public:
    static constexpr int MaxItems = 20;

    const QStringList& Items() const { return items_; }
    // A path already listed moves to the top; a new one goes on top and the
    // oldest beyond the limit drop off.
    void Add(const QString& path);
    void Remove(const QString& path);
    void Clear() { items_.clear(); }
    // Replaces the list with saved values read newest-last (index 19 down to
    // 0), each non-empty one inserted at the top.
    void Load(const QStringList& savedByIndex);

    // The caption of entry i (from 0): "&1 path" .. "&9 path", then
    // "&A path" .. "&K path".
    static QString Caption(int index, const QString& path);

private:
    QStringList items_;
};
