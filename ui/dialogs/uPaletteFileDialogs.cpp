/*
 * Provides the palette load and save dialogs and the file name to offer when saving. Both dialogs
 * use Qt's own widget and start in a folder held in a function-local static they share. Run
 * records the folder of any file chosen. Filters come from PaletteFormats(): reading lists formats
 * that have a read label, writing lists those that have a Write function.
 */
#include "ui/dialogs/uPaletteFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <string>
#include <string_view>

#include "colours/uPaletteFiles.h"
#include "platform/uFilePaths.h"
#include "ui/uDialogs.h"
#include "ui/uFileDialogStart.h"

namespace {

// The folder of the palette file chosen last, for both dialogs.
QString& LastFolder()
{
    // Created on first call and kept for the program's lifetime; it stays empty until a file is
    // chosen.
    static QString folder;
    return folder;
}

QString Latin1(std::string_view text)
{
    // Decodes the text as Latin-1, one byte per character.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString Pattern(std::string_view extension)
{
    return QLatin1Char('*') + Latin1(extension);
}

// A filter a palette format, reading or writing (".pal" is read in two
// layouts but written in one): "GIMP Palette (*.gpl)".
QStringList Filters(bool writing)
{
    QStringList filters;
    for (const TPaletteFormat& format : PaletteFormats()) {
        const std::string_view label = writing ? format.WriteLabel : format.ReadLabel;
        // A format enters the write list only when it has a Write function, and the read list only
        // when its read label is non-empty.
        if (writing ? format.Write != nullptr : !label.empty())
            filters << Latin1(label) + QStringLiteral(" (") + Pattern(format.Extension) + QLatin1Char(')');
    }
    return filters;
}

void StartInLastFolder(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!LastFolder().isEmpty())
        dialog.setDirectory(LastFolder());
}

QString Run(QFileDialog& dialog)
{
    const QString path = Dialogs().RunFileDialog(dialog);
    if (!path.isEmpty())
        LastFolder() = QFileInfo(PlainFilePath(path)).absolutePath();
    return path;
}

} // namespace

QString ChoosePaletteFileToOpen(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Load Palette"));
    dialog.setObjectName(QStringLiteral("dlgOpenPalette"));
    StartInLastFolder(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Gathers every readable pattern for a combined first filter, e.g. "All Palette Files (*.gpl
    // *.pal)".
    QStringList all;
    for (const TPaletteFormat& format : PaletteFormats())
        if (!format.ReadLabel.empty())
            all << Pattern(format.Extension);
    // The combined filter comes first, so the dialog starts on it; the single formats follow, then
    // "All Files (*)".
    dialog.setNameFilters(QStringList{QStringLiteral("All Palette Files (%1)").arg(all.join(QLatin1Char(' ')))} +
                          Filters(false) + QStringList{QStringLiteral("All Files (*)")});
    return Run(dialog);
}

QString ChoosePaletteFileToSave(QWidget* parent, const QString& suggested)
{
    QFileDialog dialog(parent, QStringLiteral("Save Palette"));
    dialog.setObjectName(QStringLiteral("dlgSavePalette"));
    StartInLastFolder(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The window asks before a file is replaced, as for tilesets.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("gpl"));
    dialog.setNameFilters(Filters(true));
    // Runs after StartInLastFolder, so a suggested path with a folder takes precedence over the
    // remembered one.
    StartFileDialogOn(dialog, suggested);
    QString path = Run(dialog);
    // Any path still without a suffix when it comes back gets ".gpl" here as well.
    if (!path.isEmpty() && QFileInfo(PlainFilePath(path)).suffix().isEmpty())
        path += QStringLiteral(".gpl");
    return path;
}

QString PaletteFileToOffer(const QString& name, const QString& loadedPalette, const QString& tilesetFile)
{
    QString extension = QStringLiteral(".gpl");
    // For "Sky.PAL" this gives ".pal"; for an empty loadedPalette the suffix is empty and the text
    // is just ".", which matches no format.
    const QString loadedExtension = QStringLiteral(".") + QFileInfo(PlainFilePath(loadedPalette)).suffix().toLower();
    // Keeps the loaded file's extension only when a format with that extension can be written,
    // else ".gpl".
    for (const TPaletteFormat& format : PaletteFormats())
        if (format.Write && !loadedPalette.isEmpty() && loadedExtension == Latin1(format.Extension))
            extension = loadedExtension;
    // "sea/dark" becomes "sea-dark.gpl", so the name cannot reach into a subfolder.
    const QString file = QString(name).replace(QLatin1Char('/'), QLatin1Char('-')) + extension;
    const QString beside = loadedPalette.isEmpty() ? tilesetFile : loadedPalette;
    // With neither file there is only the bare name, and the dialog stays in its last folder.
    return beside.isEmpty() ? file : QFileInfo(PlainFilePath(beside)).dir().filePath(file);
}
