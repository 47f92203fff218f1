// The main window's colours: the foreground and background colours and
// their settings file, and the palette picker with its palette files.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

#include "app/uTileSetEditor.h"
#include "colours/uColorSettings.h"
#include "colours/uPalettePicker.h"
#include "colours/uPalettePictures.h"
#include "editor/tools/uToolTable.h"
#include "platform/EError.h"
#include "platform/uBusyCursor.h"
#include "platform/uFilePaths.h"
#include "platform/uProgramFiles.h"
#include "platform/uQtText.h"
#include "ui/dialogs/uPaletteFileDialogs.h"
#include "ui/uDialogs.h"
#include "ui/uGuard.h"
#include "ui/widgets/TColorButton.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TImgView32.h"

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

// A picture, "Load Palette..." or a recent palette chosen in the list. A
// palette that cannot be loaded leaves the picker and the list as they were,
// except that a file no longer there leaves the list.
void TfrmTileSetEditor::cboPalChange(int index)
{
    if (index == LoadPaletteItem) {
        // The list goes on naming what the picker shows until a palette is
        // loaded.
        ShowPickerItem();
        const QString path = ChoosePaletteFileToOpen(this);
        if (!path.isEmpty())
            LoadPalette(path);
        return;
    }
    if (const int recent = RecentPaletteOfItem(index, recentPalettes_); recent >= 0) {
        const QString path = recentPalettes_.Items()[recent];
        if (!QFileInfo::exists(PlainFilePath(path))) {
            recentPalettes_.Remove(path);
            if (loadedPalette_ && loadedPalette_->Path == path) {
                loadedPalette_.reset();
                ui_.imgGamma->SetBitmap(BitmapToBitmap32(PalettePicture(pictureIndex_)));
            }
            FillPaletteList();
        } else {
            ShowPickerItem();
        }
        LoadPalette(path); // a file that has gone says so here
        return;
    }
    pictureIndex_ = index < 0 ? 0 : index;
    loadedPalette_.reset();
    ui_.imgGamma->SetBitmap(BitmapToBitmap32(PalettePicture(pictureIndex_)));
}

// The list after the eight pictures: "Load Palette..." and the recent
// palettes by file name (the path as their tip), then the item of what the
// picker shows selected.
void TfrmTileSetEditor::FillPaletteList()
{
    const QSignalBlocker quiet(ui_.cboPal);
    while (ui_.cboPal->count() > PaletteCount)
        ui_.cboPal->removeItem(ui_.cboPal->count() - 1);
    ui_.cboPal->addItem(QString::fromLatin1(LoadPaletteText));
    for (const QString& path : recentPalettes_.Items()) {
        ui_.cboPal->addItem(QFileInfo(PlainFilePath(path)).fileName());
        ui_.cboPal->setItemData(ui_.cboPal->count() - 1, path, Qt::ToolTipRole);
    }
    ShowPickerItem();
}

void TfrmTileSetEditor::ShowPickerItem()
{
    const QSignalBlocker quiet(ui_.cboPal);
    const int recent = loadedPalette_ ? int(recentPalettes_.Items().indexOf(loadedPalette_->Path)) : -1;
    ui_.cboPal->setCurrentIndex(recent >= 0 ? FirstRecentPaletteItem + recent : pictureIndex_);
}

// Reads a palette file and shows it in the picker, first in the list;
// nothing changes when it cannot be read.
void TfrmTileSetEditor::LoadPalette(const QString& path)
{
    const TPaletteFile palette = LoadPaletteFile(path.toStdString());
    ShowPalette(path, palette);
}

void TfrmTileSetEditor::ShowPalette(const QString& path, const TPaletteFile& palette)
{
    TImage32& picker = *ui_.imgGamma;
    const QColor back = picker.palette().color(QPalette::Window);
    TLoadedPalette loaded{QDir::cleanPath(path), palette,
                          MakePaletteSwatches(palette.Colours, palette.Columns, picker.width(), picker.height(),
                                              Color32(back.red(), back.green(), back.blue()))};
    picker.SetBitmap(loaded.Swatches.Picture);
    loadedPalette_ = std::move(loaded);
    recentPalettes_.Add(path);
    FillPaletteList();
}

// The colour under a position of the picker: the picture's pixel, or the
// swatch's colour (opaque) of a palette file.
std::optional<TColor32> TfrmTileSetEditor::PickerColorUnder(QPoint pos) const
{
    const TImage32& picker = *ui_.imgGamma;
    if (loadedPalette_)
        return SwatchColorAt(loadedPalette_->Swatches, pos.x(), pos.y(), picker.width(), picker.height());
    return PickerColorAt(picker.Bitmap(), pos.x(), pos.y(), picker.width(), picker.height());
}

void TfrmTileSetEditor::imgGammaMouseDown(Qt::MouseButton button, QPoint pos)
{
    const auto color = PickerColorUnder(pos);
    if (!color)
        return;
    if (button == Qt::LeftButton)
        SetForegroundColor(*color);
    else if (button == Qt::RightButton)
        SetBackgroundColor(*color);
}

void TfrmTileSetEditor::imgGammaMouseMove(QPoint pos)
{
    const auto color = PickerColorUnder(pos);
    if (!color)
        return;
    const TPickerReadout text = PickerReadout(*color);
    ui_.lblRed->setText(text.Red);
    ui_.lblGreen->setText(text.Green);
    ui_.lblBlue->setText(text.Blue);
    SetSwatch(ui_.pbMouseOver, *color);
}

// File > Save Palette...: the palette file the picker shows, else the
// tileset's colours (all of them when there are at most 256, else 256
// chosen for it), in the format the file name's extension names.
void TfrmTileSetEditor::SavePalette1Click()
{
    const QString current = document_.PictureFileName();
    const QString name = loadedPalette_      ? FromUtf8(loadedPalette_->File.Name)
                         : current.isEmpty() ? QStringLiteral("tileset")
                                             : QFileInfo(PlainFilePath(current)).completeBaseName();
    const QString path =
        ChoosePaletteFileToSave(this, PaletteFileToOffer(name, loadedPalette_ ? loadedPalette_->Path : QString(), current));
    if (path.isEmpty() || !MayReplace(path))
        return;
    const TBusyCursor busy;
    const std::vector<TColor32> colours =
        loadedPalette_ ? loadedPalette_->File.Colours : ExtractPalette(document_.TilesetImage());
    SavePaletteFile(path.toStdString(), colours, name.toStdString());
}
