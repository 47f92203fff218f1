/*
 * Tests two helpers for preparing a QFileDialog. FilterListsFile decides whether a name filter's
 * patterns match a path's file name, ignoring case. StartFileDialogOn uses that helper: it points
 * the dialog at a file's folder, selects the file, and selects the first filter that lists it,
 * falling back to the first filter. Calls can follow one another on the same dialog, and a later
 * call starts from the folder an earlier one left.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include "ui/uFileDialogStart.h"

TEST(FileDialogStart, AFilterListsAFileByItsExtensionWhateverItsCase)
{
    const struct {
        const char* filter;
        const char* path;
        bool lists;
    } cases[] = {
        {"Bitmap (*.bmp)", "/a/b/sheet.bmp", true},
        {"Bitmap (*.bmp)", "SHEET.BMP", true},
        {"Bitmap (*.bmp)", "sheet.bmp.png", false},
        {"Bitmap (*.bmp)", "sheetbmp", false},
        {"Bitmap (*.bmp)", "", false},
        {"Tiled Tileset (*.tsx)", "/a.tsx/level", false},
        {"Pictures (*.bmp *.png)", "x.png", true},
        {"All Known Tileset Formats (*.bmp;*.png) (*.bmp *.png *.sets)", "x.sets", true},
        {"All Files (*)", "anything", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterListsFile(QString::fromLatin1(c.filter), QString::fromLatin1(c.path)), c.lists)
            << c.filter << " / " << c.path;
}

TEST(FileDialogStart, StartsInTheFilesFolderWithItsNameAndItsFormatsFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("other")));
    const QStringList filters = {QStringLiteral("Tessarel Tileset (*.sets)"), QStringLiteral("Bitmap (*.bmp)"),
                                 QStringLiteral("Portable Network Graphic (*.png)")};
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // The dialog starts in "other"; the first call must move it to the file's own folder.
    dialog.setDirectory(dir.filePath(QStringLiteral("other")));

    const QString png = dir.filePath(QStringLiteral("castle.PNG"));
    // The upper-case ".PNG" still selects the png filter at index 2.
    StartFileDialogOn(dialog, png);
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(dialog.selectedFiles().value(0), png);
    EXPECT_EQ(dialog.selectedNameFilter(), filters[2]);

    // A name alone stays in the folder; an extension no filter lists takes
    // the first.
    StartFileDialogOn(dialog, QStringLiteral("notes.txt"));
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(dialog.selectedFiles().value(0), dir.filePath(QStringLiteral("notes.txt")));
    EXPECT_EQ(dialog.selectedNameFilter(), filters[0]);

    StartFileDialogOn(dialog, dir.filePath(QStringLiteral("other/level.bmp")));
    EXPECT_EQ(dialog.selectedNameFilter(), filters[1]);
    // No file leaves the folder where the call before put it, inside "other".
    StartFileDialogOn(dialog, QString());
    EXPECT_EQ(dialog.selectedNameFilter(), filters[0]) << "no file: the first format";
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.filePath(QStringLiteral("other"))).absolutePath());
}
