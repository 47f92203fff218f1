#include "resources/uIcons.h"

#include <QDir>
#include <QFile>

#include "editor/tools/uToolTable.h"

// The resource file lives in this static library: nothing would pull its
// registration into the program unless it is named here.
static void InitIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace {

struct TCommandIcon {
    const char* ObjectName;
    const char* Icon;
};

// Menu items first, menu by menu, then the tool bar. The tools' items and
// palette buttons take theirs from the tool table.
constexpr TCommandIcon CommandIcons[] = {
    {"New1", "new"},
    {"Open1", "open"},
    {"Save1", "save"},
    {"SaveAs1", "save-as"},
    {"ExportforGameEngine1", "export-game"},
    {"SavePalette1", "save-palette"},
    {"RecentFiles1", "recent-files"},
    {"Clear1", "clear"},
    {"Exit1", "exit"},

    {"Undo1", "undo"},
    {"Redo1", "redo"},
    {"Copy1", "copy"},
    {"Paste1", "paste"},

    {"ReplaceCell1", "replace-cell"},
    {"DetectGrid1", "detect-grid"},
    {"ZoomIn1", "zoom-in"},
    {"ZoomOut1", "zoom-out"},
    {"ActualSize1", "actual-size"},
    {"PixelGrid1", "pixel-grid"},
    {"AddfromFile1", "add-from-file"},
    {"Add1", "replace-from-file"},
    {"ColorReduce1", "color-reduce"},

    {"Gradients1", "gradients"},
    {"Text1", "text"},

    {"ColorRotate1", "color-rotate"},
    {"Invert1", "invert"},
    {"Nudge1", "nudge"},
    {"Up1", "nudge-up"},
    {"Down1", "nudge-down"},
    {"Left1", "nudge-left"},
    {"Right1", "nudge-right"},
    {"Rotate1", "rotate"},
    {"N90Degrees1", "rotate-90"},
    {"N1801", "rotate-180"},
    {"N270Degrees1", "rotate-270"},
    {"Flip1", "flip"},
    {"Horizontal1", "flip-horizontal"},
    {"Vertical1", "flip-vertical"},
    {"Convolve5x51", "effects-engine"},

    {"Contents1", "help"},
    {"OnTheInternet1", "web"},
    {"Quillmoor1", "quillmoor"},
    {"About1", "about"},

    {"btnNew", "new"},
    {"btnOpen", "open"},
    {"btnSave", "save"},
    {"btnSaveAs", "save-as"},
    {"ToolButton5", "undo"},
    {"ToolButton7", "redo"},
    {"ToolButton10", "copy"},
    {"ToolButton8", "paste"},
    {"btnUpdate", "replace-cell"},
    {"btnZoomIn", "zoom-in"},
    {"btnZoomOut", "zoom-out"},
    {"btnActualSize", "actual-size"},
    {"btnAddTileFromFile", "add-from-file"},
    {"ToolButton14", "replace-from-file"},
    {"ToolButton13", "color-reduce"},
    {"btnHelp", "help"},
    {"btnAbout", "about"},
};

QString IconPath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

} // namespace

QIcon CommandIcon(const QString& objectName)
{
    for (const TCommandIcon& entry : CommandIcons)
        if (objectName == QLatin1String(entry.ObjectName))
            return NamedIcon(QString::fromLatin1(entry.Icon));
    for (const TToolRow& tool : ToolRows())
        if (*tool.Icon && !objectName.isEmpty() && (objectName == QLatin1String(tool.Button) || objectName == QLatin1String(tool.MenuItem)))
            return NamedIcon(QString::fromLatin1(tool.Icon));
    return {};
}

QIcon NamedIcon(const QString& name)
{
    InitIconResources();
    const QString path = IconPath(name);
    if (!QFile::exists(path))
        return {};
    return QIcon(path);
}

QStringList IconNames()
{
    InitIconResources();
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files))
        names << file.chopped(4);
    return names;
}
