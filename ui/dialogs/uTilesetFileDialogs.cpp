/*
 * Runs the open and save dialogs for tileset files and checks before an existing file is replaced.
 * Filters are built from the FileFormats() registry. TTilesetFileDialogs makes each QFileDialog on
 * first use, parented to the owner window, and reuses it. ChooseExportFile builds a suggested name
 * and goes through ChooseSaveFile. ChooseSaveFile ends in MayReplace, which asks about each file a
 * save would write.
 */
#include "ui/dialogs/uTilesetFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <string_view>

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
    // One pattern per extension, so a format with two extensions gives two patterns.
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
    // Sorted so the combined filter lists extensions alphabetically rather than in registry order;
    // a pattern two formats share appears twice.
    patterns.sort();
    return patterns.join(QLatin1Char(' '));
}

} // namespace

QString TTilesetFileDialogs::ChooseOpenFile()
{
    if (!open_) {
        // Parented to the owner, so Qt deletes it with the window.
        open_ = new QFileDialog(&owner_, QStringLiteral("Load Tileset"));
        open_->setObjectName(QStringLiteral("dlgOpen"));
        open_->setOption(QFileDialog::DontUseNativeDialog);
        open_->setAcceptMode(QFileDialog::AcceptOpen);
        // The typed file need not exist.
        open_->setFileMode(QFileDialog::AnyFile);
        // The combined filter comes first, so the dialog starts on it.
        open_->setNameFilters(
            QStringList{QStringLiteral("All Known Tileset Formats (*.bmp;*.png) (%1)").arg(AllKnownPatterns())} +
            FormatFilters());
    }
    const QString path = Dialogs().RunFileDialog(*open_);
    if (!path.isEmpty())
        open_->selectFile(path); // offered again next time
    return path;
}

QString TTilesetFileDialogs::ChooseSaveFile(const QString& startOn, const TKeptDescription* kept)
{
    if (!save_) {
        save_ = new QFileDialog(&owner_, QStringLiteral("Save Tile Set To File"));
        save_->setObjectName(QStringLiteral("dlgSave"));
        save_->setOption(QFileDialog::DontUseNativeDialog);
        save_->setOption(QFileDialog::DontConfirmOverwrite);
        save_->setAcceptMode(QFileDialog::AcceptSave);
        save_->setDefaultSuffix(QStringLiteral("sets"));
        save_->setNameFilters(FormatFilters());
    }
    // Each call re-aims the reused dialog at startOn.
    StartFileDialogOn(*save_, startOn);
    QString path = Dialogs().RunFileDialog(*save_);
    // A name typed without an extension gets the default one.
    if (!path.isEmpty() && QFileInfo(PlainFilePath(path)).suffix().isEmpty())
        path += QStringLiteral(".sets");
    // A cancelled dialog gives an empty path, which MayReplace accepts, so the result is empty; a
    // refused replacement also returns empty.
    return MayReplace(&owner_, path, kept) ? path : QString();
}

QString TTilesetFileDialogs::ChooseExportFile(const QString& pictureFile)
{
    const QString& current = pictureFile;
    // "/art/tiles.png" suggests "/art/tiles-reduced.png"; with no picture file the suggestion is a
    // bare "tileset-reduced.sets".
    const QFileInfo base(current.isEmpty() ? QStringLiteral("tileset.sets") : PlainFilePath(current));
    const QString suffix = base.suffix().isEmpty() ? QStringLiteral("sets") : base.suffix();
    const QString suggested = base.completeBaseName() + QStringLiteral("-reduced.") + suffix;
    return ChooseSaveFile(current.isEmpty() ? suggested : base.dir().filePath(suggested));
}

bool MayReplace(QWidget* parent, const QString& path, const TKeptDescription* kept)
{
    if (path.isEmpty())
        return true;
    // A Tiled tileset also writes its picture beside it: each file there is
    // asked about.
    const std::string target = path.toStdString();
    // FormatForPath picks the format for the target, and SavedPaths lists every file a save there
    // would write, given the kept description.
    for (const std::string& saved : FormatForPath(target).SavedPaths(target, kept)) {
        const QString file = QString::fromStdString(saved);
        // Only existing files are asked about, and the first refusal ends the loop; later files
        // are not asked.
        if (QFileInfo::exists(PlainFilePath(file)) &&
            !Dialogs().Confirm(parent,
                               QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                   .arg(QDir::toNativeSeparators(file)),
                               QStringLiteral("&Replace"), QStringLiteral("&Cancel"), false))
            return false;
    }
    return true;
}
