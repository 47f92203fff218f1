#include "ui/dialogs/uExportGameEngine.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/ui/Controls.h"
#include "tests/ui/FakeDialogs.h"
#include "ui/widgets/TSpinEdit.h"

namespace {

// Reads the visible text of every cboFormat entry in list order, so the test can compare the whole
// list at once.
QStringList Formats(const TfrmExportGameEngine& dialog)
{
    QStringList items;
    const auto* formats = Child<QComboBox>(dialog, "cboFormat");
    for (int i = 0; i < formats->count(); ++i)
        items << formats->itemText(i);
    return items;
}

// Tests for the game engine export dialog, built from a choice of format extension, extrusion and
// file name, and read back through Choice(). The format combo box holds each extension as item
// data. Changing the format rewrites the file name's extension. Browse goes through the dialog
// seam, which TFakeDialogs answers from a queue.
TEST(ExportGameEngineDialog, StartsOnTheChoiceGiven_TheNameInTheFormatsExtension)
{
    // The starting choice lists format, extrusion and file name in that order.
    const TfrmExportGameEngine dialog({QStringLiteral(".tsj"), 3, QStringLiteral("/work/level.sets")});
    EXPECT_EQ(Formats(dialog),
              (QStringList{QStringLiteral("Tiled Tileset (.tsx)"), QStringLiteral("Tiled JSON Tileset (.tsj)"),
                           QStringLiteral("Portable Network Graphic (.png)"), QStringLiteral("Tessarel Tileset (.sets)"),
                           QStringLiteral("Bitmap (.bmp)")}));
    const TExportChoice choice = dialog.Choice();
    EXPECT_EQ(choice.Format, QStringLiteral(".tsj"));
    EXPECT_EQ(choice.Extrusion, 3);
    // The name's own extension ".sets" is replaced by the chosen format's ".tsj".
    EXPECT_EQ(choice.FileName, QStringLiteral("/work/level.tsj"));
    EXPECT_EQ(Child<TSpinEdit>(dialog, "seExtrusion")->Value(), 3);
    EXPECT_FALSE(Child<QLabel>(dialog, "lblExtrusionHint")->text().isEmpty());

    // A format it does not know, an extrusion out of range, no name yet.
    const TfrmExportGameEngine fresh({QStringLiteral(".xyz"), 99, QString()});
    // An unknown format falls back to the first entry, ".tsx".
    EXPECT_EQ(fresh.Choice().Format, QStringLiteral(".tsx"));
    // Extrusion 99 is held to the maximum of 16.
    EXPECT_EQ(fresh.Choice().Extrusion, 16);
    EXPECT_EQ(fresh.Choice().FileName, QString());
    EXPECT_FALSE(Child<QPushButton>(fresh, "btnOK")->isEnabled()) << "nothing to write without a name";

    // Typed past the limit and not left: held to it all the same.
    TfrmExportGameEngine typed({QStringLiteral(".png"), 0, QStringLiteral("a.png")});
    // Writing straight into the spin box's line edit skips the usual editing-finished step; Choice
    // must still read and clamp the typed 40.
    Child<TSpinEdit>(typed, "seExtrusion")->findChild<QLineEdit*>()->setText(QStringLiteral("40"));
    EXPECT_EQ(typed.Choice().Extrusion, 16);
}

TEST(ExportGameEngineDialog, ChangingTheFormatChangesTheNamesExtension)
{
    TfrmExportGameEngine dialog({QStringLiteral(".tsx"), 0, QStringLiteral("out/level.tsx")});
    auto* formats = Child<QComboBox>(dialog, "cboFormat");
    const struct {
        const char* format;
        const char* name;
    } steps[] = {{".png", "out/level.png"}, {".sets", "out/level.sets"}, {".bmp", "out/level.bmp"},
                 {".tsj", "out/level.tsj"}, {".tsx", "out/level.tsx"}};
    for (const auto& step : steps) {
        // findData looks the format up by its extension, which is stored as item data.
        formats->setCurrentIndex(formats->findData(QString::fromLatin1(step.format)));
        EXPECT_EQ(Child<QLineEdit>(dialog, "edtFileName")->text(), QString::fromLatin1(step.name)) << step.format;
    }
    Child<QLineEdit>(dialog, "edtFileName")->setText(QStringLiteral("typed"));
    // The last step selected ".tsx", so a name typed without an extension gets ".tsx" added when
    // Choice is read.
    EXPECT_EQ(dialog.Choice().FileName, QStringLiteral("typed.tsx")) << "the format's extension is added";
}

TEST(ExportGameEngineDialog, BrowseAsksThroughTheSaveDialog_AndCancelKeepsTheName)
{
    TFakeDialogs dialogs;
    TfrmExportGameEngine dialog({QStringLiteral(".png"), 0, QStringLiteral("level.png")});
    // The fake answers the next file dialog from this queue; one answer is queued for one click.
    dialogs.FileAnswers << QStringLiteral("/elsewhere/sheet");
    Child<QPushButton>(dialog, "btnBrowse")->click();
    EXPECT_EQ(dialogs.FileDialogTitles, QStringList{QStringLiteral("Export for Game Engine")});
    // The answer carries no extension, so the current format's ".png" is appended.
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtFileName")->text(), QStringLiteral("/elsewhere/sheet.png"));

    // With the queue empty, the fake behaves as a cancelled dialog.
    Child<QPushButton>(dialog, "btnBrowse")->click(); // cancelled: no answer left
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtFileName")->text(), QStringLiteral("/elsewhere/sheet.png"));
}

} // namespace
