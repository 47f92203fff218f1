/*
 * Reads and writes a window's placement and a recent-file list in a QSettings store, always inside
 * the group "Settings". Positions are stored as strings of four comma-separated integers, made by
 * Join and read back by Split4. Each public function opens and closes its own groups, so the calls
 * may come in any order.
 */
#include "platform/TFormStorage.h"

#include <QSettings>

namespace {

QString Join(std::initializer_list<int> values)
{
    QStringList parts;
    for (const int v : values)
        parts << QString::number(v);
    return parts.join(u',');
}

// Fails unless there are exactly four parts and each trimmed part is an integer, so "10, 20,30,40"
// passes; on failure out may be partly written.
bool Split4(const QString& text, int out[4])
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        out[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

void SavePlacement(QSettings& settings, const TWindowPlacement& p)
{
    settings.beginGroup(QStringLiteral("Settings"));
    settings.setValue(QStringLiteral("FormVersion"), 0);
    settings.setValue(QStringLiteral("Flags"), p.Flags);
    settings.setValue(QStringLiteral("ShowCmd"), p.Show);
    settings.setValue(QStringLiteral("PixelsPerInch"), p.PixelsPerInch);
    settings.setValue(QStringLiteral("MinMaxPos"), Join({p.MinPos.x(), p.MinPos.y(), p.MaxPos.x(), p.MaxPos.y()}));
    settings.setValue(QStringLiteral("NormPos"),
                      Join({p.Normal.left(), p.Normal.top(), p.Normal.left() + p.Normal.width(),
                            p.Normal.top() + p.Normal.height()}));
    settings.setValue(QStringLiteral("Visible"), p.Visible);
    settings.endGroup();
}

bool LoadPlacement(QSettings& settings, TWindowPlacement& p)
{
    settings.beginGroup(QStringLiteral("Settings"));
    // Checked before the reads: only NormPos or ShowCmd counts as stored, so other keys alone
    // still return false.
    const bool any = settings.contains(QStringLiteral("NormPos")) || settings.contains(QStringLiteral("ShowCmd"));
    // A missing key falls back to the field's current value, keeping the caller's defaults.
    p.Flags = settings.value(QStringLiteral("Flags"), p.Flags).toInt();
    p.Show = settings.value(QStringLiteral("ShowCmd"), p.Show).toInt();
    p.PixelsPerInch = settings.value(QStringLiteral("PixelsPerInch"), p.PixelsPerInch).toInt();
    int v[4];
    // A missing or malformed MinMaxPos leaves both points as they were.
    if (Split4(settings.value(QStringLiteral("MinMaxPos")).toString(), v)) {
        p.MinPos = {v[0], v[1]};
        p.MaxPos = {v[2], v[3]};
    }
    if (Split4(settings.value(QStringLiteral("NormPos")).toString(), v))
        p.Normal = QRect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
    p.Visible = settings.value(QStringLiteral("Visible"), p.Visible).toBool();
    settings.endGroup();
    return any;
}

bool PlacementRectApplies(const TWindowPlacement& p, int currentPixelsPerInch)
{
    // A width of 0 or below, from an empty or inverted rectangle, is rejected.
    return p.PixelsPerInch == currentPixelsPerInch && p.Normal.width() > 0;
}

void SaveRecentFiles(QSettings& settings, const QString& subgroup, const QStringList& items)
{
    settings.beginGroup(QStringLiteral("Settings"));
    // Removing the old subgroup first drops entries a longer earlier list left, such as Item_7
    // when only five are saved.
    settings.remove(subgroup);
    settings.beginGroup(subgroup);
    for (int i = 0; i < items.size(); ++i)
        settings.setValue(QStringLiteral("Item_%1").arg(i), items[i]);
    settings.endGroup();
    settings.endGroup();
}

QStringList LoadRecentFiles(QSettings& settings, const QString& subgroup)
{
    settings.beginGroup(QStringLiteral("Settings"));
    settings.beginGroup(subgroup);
    QStringList byIndex;
    // Always 20 entries, and a missing one becomes an empty string.
    for (int i = 0; i < 20; ++i)
        byIndex << settings.value(QStringLiteral("Item_%1").arg(i)).toString();
    settings.endGroup();
    settings.endGroup();
    return byIndex;
}
