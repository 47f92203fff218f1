// The main window's file dialogs for tilesets: Open (also for the imports),
// and the save dialog of Save As and the colour reduction's export, with the
// question before a file is replaced.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <string_view>

#include "app/uTileSetEditor.h"
#include "platform/uFilePaths.h"
#include "platform/uQtText.h"
#include "tileset/formats/uFileFormats.h"
#include "ui/uDialogs.h"
#include "ui/uFileDialogStart.h"

namespace {

// A format's extensions as file dialog patterns: "*.bmp".
QStringList Patterns(const TFileFormat& format)
{
    QStringList patterns;
    for (std::string_view extension : format.Extensions())
        patterns << QLatin1Char('*') + FromUtf8(extension);
    return patterns;
}

// One filter a format of the registry, in its order: "Bitmap (*.bmp)".
QStringList FormatFilters()
{
    QStringList filters;
    for (const TFileFormat& format : FileFormats())
        filters << FromUtf8(format.Name()) + QStringLiteral(" (") + Patterns(format).join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    return filters;
}

// Every extension the registry reads, in alphabetical order: "*.bmp *.png".
QString AllKnownPatterns()
{
    QStringList patterns;
    for (const TFileFormat& format : FileFormats())
        patterns << Patterns(format);
    patterns.sort();
    return patterns.join(QLatin1Char(' '));
}

} // namespace

QString TfrmTileSetEditor::ChooseOpenFile()
{
    if (!dlgOpen_) {
        dlgOpen_ = new QFileDialog(this, QStringLiteral("Load Tileset"));
        dlgOpen_->setObjectName(QStringLiteral("dlgOpen"));
        dlgOpen_->setOption(QFileDialog::DontUseNativeDialog);
        dlgOpen_->setAcceptMode(QFileDialog::AcceptOpen);
        // The typed file need not exist.
        dlgOpen_->setFileMode(QFileDialog::AnyFile);
        dlgOpen_->setNameFilters(
            QStringList{QStringLiteral("All Known Tileset Formats (*.bmp;*.png) (%1)").arg(AllKnownPatterns())} +
            FormatFilters());
    }
    const QString path = Dialogs().RunFileDialog(*dlgOpen_);
    if (!path.isEmpty())
        dlgOpen_->selectFile(path); // offered again next time
    return path;
}

// The save dialog, for Save As and the colour reduction's export, starting
// on the suggested file, else on the file the picture belongs to: its
// folder, its name and the filter of its format. An empty text when
// cancelled, also when the user does not want a file that is there replaced.
QString TfrmTileSetEditor::ChooseSaveFile(const QString& suggested)
{
    if (!dlgSave_) {
        dlgSave_ = new QFileDialog(this, QStringLiteral("Save Tile Set To File"));
        dlgSave_->setObjectName(QStringLiteral("dlgSave"));
        dlgSave_->setOption(QFileDialog::DontUseNativeDialog);
        dlgSave_->setOption(QFileDialog::DontConfirmOverwrite);
        dlgSave_->setAcceptMode(QFileDialog::AcceptSave);
        dlgSave_->setDefaultSuffix(QStringLiteral("sets"));
        dlgSave_->setNameFilters(FormatFilters());
    }
    StartFileDialogOn(*dlgSave_, suggested.isEmpty() ? document_.PictureFileName() : suggested);
    QString path = Dialogs().RunFileDialog(*dlgSave_);
    // A name typed without an extension gets the default one.
    if (!path.isEmpty() && QFileInfo(PlainFilePath(path)).suffix().isEmpty())
        path += QStringLiteral(".sets");
    return MayReplace(path) ? path : QString();
}

// The save dialog for the colour reduction's export, offering the tileset's
// name with "-reduced", so the tileset itself is not the first choice.
QString TfrmTileSetEditor::ChooseExportFile()
{
    const QString current = document_.PictureFileName();
    const QFileInfo base(current.isEmpty() ? QStringLiteral("tileset.sets") : PlainFilePath(current));
    const QString suffix = base.suffix().isEmpty() ? QStringLiteral("sets") : base.suffix();
    const QString suggested = base.completeBaseName() + QStringLiteral("-reduced.") + suffix;
    return ChooseSaveFile(current.isEmpty() ? suggested : base.dir().filePath(suggested));
}

// A chosen file that is there already is replaced only when the user says so.
bool TfrmTileSetEditor::MayReplace(const QString& path)
{
    if (path.isEmpty())
        return true;
    // A Tiled tileset also writes its picture beside it: each file there is
    // asked about.
    const std::string target = path.toStdString();
    for (const std::string& saved : FormatForPath(target).SavedPaths(target, document_.KeptDescription())) {
        const QString file = QString::fromStdString(saved);
        if (QFileInfo::exists(PlainFilePath(file)) &&
            !Dialogs().Confirm(this,
                               QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                   .arg(QDir::toNativeSeparators(file)),
                               QStringLiteral("&Replace"), QStringLiteral("&Cancel"), false))
            return false;
    }
    return true;
}
