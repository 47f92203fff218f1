// The main window's colours: the foreground and background colours with
// their swatches and settings file, what the palette picker picks, and Save
// Palette.
#include <QFileInfo>
#include <QLabel>

#include "app/uTileSetEditor.h"
#include "colours/uColorSettings.h"
#include "colours/uPalettePicker.h"
#include "platform/uBusyCursor.h"
#include "platform/uFilePaths.h"
#include "platform/uProgramFiles.h"
#include "platform/uQtText.h"
#include "ui/dialogs/uPaletteFileDialogs.h"
#include "ui/dialogs/uTilesetFileDialogs.h"
#include "ui/uDialogs.h"
#include "ui/widgets/TPalettePicker.h"

void TfrmTileSetEditor::LoadColorSettings()
{
    const TColorSettings read = ::LoadColorSettings(WritableProgramFile(QStringLiteral(".setPre")));
    colourFileWritable_ = read.Readable;
    SetForegroundColor(read.ForegroundColor);
    SetBackgroundColor(read.BackgroundColor);
}

void TfrmTileSetEditor::SaveColorSettings()
{
    if (colourFileWritable_)
        ::SaveColorSettings(WritableProgramFile(QStringLiteral(".setPre")), foregroundColor_, backgroundColor_);
}

void TfrmTileSetEditor::SetForegroundColor(TColor32 color)
{
    foregroundColor_ = color;
    SetSwatch(ui_.pnlFore, color);
}

void TfrmTileSetEditor::SetBackgroundColor(TColor32 color)
{
    backgroundColor_ = color;
    SetSwatch(ui_.pnlBack, color);
}

// The "X" between the swatches: swaps the two colours.
void TfrmTileSetEditor::Label2Click()
{
    const TColor32 foreground = foregroundColor_;
    SetForegroundColor(backgroundColor_);
    SetBackgroundColor(foreground);
}

// A click on the foreground swatch: the colour dialog on that colour.
void TfrmTileSetEditor::pnlForeClick()
{
    if (const auto chosen = ChooseExactColor(foregroundColor_))
        SetForegroundColor(*chosen);
}

// A click on the background swatch: the colour dialog on that colour.
void TfrmTileSetEditor::pnlBackClick()
{
    if (const auto chosen = ChooseExactColor(backgroundColor_))
        SetBackgroundColor(*chosen);
}

// The colour dialog (with its hex field) on a colour: the colour chosen with
// the alpha the colour had, as a pick from the palette keeps all 32 bits;
// nothing when cancelled.
std::optional<TColor32> TfrmTileSetEditor::ChooseExactColor(TColor32 color)
{
    const QColor chosen =
        Dialogs().PickColor(this, QColor(RedComponent(color), GreenComponent(color), BlueComponent(color)));
    if (!chosen.isValid())
        return std::nullopt;
    return Color32(chosen.red(), chosen.green(), chosen.blue(), AlphaComponent(color));
}

// A colour picked in the palette picker: left for the foreground, right
// for the background.
void TfrmTileSetEditor::PalettePickerPicked(Qt::MouseButton button, TColor32 colour)
{
    if (button == Qt::LeftButton)
        SetForegroundColor(colour);
    else if (button == Qt::RightButton)
        SetBackgroundColor(colour);
}

void TfrmTileSetEditor::PalettePickerHovered(TColor32 colour)
{
    const TPickerReadout text = PickerReadout(colour);
    ui_.lblRed->setText(text.Red);
    ui_.lblGreen->setText(text.Green);
    ui_.lblBlue->setText(text.Blue);
    SetSwatch(ui_.pbMouseOver, colour);
}

// File > Save Palette...: the palette file the picker shows, else the
// tileset's colours (all of them when there are at most 256, else 256
// chosen for it), in the format the file name's extension names.
void TfrmTileSetEditor::SavePalette1Click()
{
    const auto& loaded = ui_.PalettePicker->LoadedPalette();
    const QString current = document_.PictureFileName();
    const QString name = loaded              ? FromUtf8(loaded->File.Name)
                         : current.isEmpty() ? QStringLiteral("tileset")
                                             : QFileInfo(PlainFilePath(current)).completeBaseName();
    const QString path =
        ChoosePaletteFileToSave(this, PaletteFileToOffer(name, loaded ? loaded->Path : QString(), current));
    if (path.isEmpty() || !MayReplace(this, path))
        return;
    const TBusyCursor busy;
    const std::vector<TColor32> colours =
        loaded ? loaded->File.Colours : ExtractPalette(document_.TilesetImage());
    SavePaletteFile(path.toStdString(), colours, name.toStdString());
}
