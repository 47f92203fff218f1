#include "ui/dialogs/uPaletteFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <span>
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
    static QString folder;
    return folder;
}

QString Pattern(std::string_view extension)
{
    return QLatin1Char('*') + QString::fromLatin1(extension.data(), qsizetype(extension.size()));
}

// What the filter calls a palette file of that extension, reading or
// writing (".pal" is read in two layouts but written in one).
QString KindName(std::string_view extension, bool writing)
{
    if (extension == ".gpl")
        return QStringLiteral("GIMP Palette");
    if (extension == ".hex")
        return QStringLiteral("Hex Colour List");
    if (extension == ".pal")
        return writing ? QStringLiteral("JASC Palette") : QStringLiteral("JASC or RIFF Palette");
    if (extension == ".act")
        return QStringLiteral("Adobe Colour Table");
    if (extension == ".txt")
        return QStringLiteral("Paint.NET Palette");
    if (extension == ".png")
        return writing ? QStringLiteral("PNG Strip") : QStringLiteral("PNG Picture");
    if (extension == ".bmp")
        return QStringLiteral("Bitmap Picture");
    return Pattern(extension);
}

QStringList Filters(std::span<const std::string_view> extensions, bool writing)
{
    QStringList filters;
    for (std::string_view extension : extensions)
        filters << KindName(extension, writing) + QStringLiteral(" (") + Pattern(extension) + QLatin1Char(')');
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
    QStringList all;
    for (std::string_view extension : PaletteReadExtensions())
        all << Pattern(extension);
    dialog.setNameFilters(QStringList{QStringLiteral("All Palette Files (%1)").arg(all.join(QLatin1Char(' ')))} +
                          Filters(PaletteReadExtensions(), false) + QStringList{QStringLiteral("All Files (*)")});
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
    dialog.setNameFilters(Filters(PaletteWriteExtensions(), true));
    StartFileDialogOn(dialog, suggested);
    QString path = Run(dialog);
    if (!path.isEmpty() && QFileInfo(PlainFilePath(path)).suffix().isEmpty())
        path += QStringLiteral(".gpl");
    return path;
}

QString PaletteFileToOffer(const QString& name, const QString& loadedPalette, const QString& tilesetFile)
{
    QString extension = QStringLiteral(".gpl");
    const QString loadedExtension = QStringLiteral(".") + QFileInfo(PlainFilePath(loadedPalette)).suffix().toLower();
    for (std::string_view written : PaletteWriteExtensions())
        if (!loadedPalette.isEmpty() && loadedExtension == QLatin1String(written.data(), qsizetype(written.size())))
            extension = loadedExtension;
    const QString file = QString(name).replace(QLatin1Char('/'), QLatin1Char('-')) + extension;
    const QString beside = loadedPalette.isEmpty() ? tilesetFile : loadedPalette;
    return beside.isEmpty() ? file : QFileInfo(PlainFilePath(beside)).dir().filePath(file);
}
