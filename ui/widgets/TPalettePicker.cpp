#include "ui/widgets/TPalettePicker.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

#include "colours/uPalettePicker.h"
#include "colours/uPalettePictures.h"
#include "platform/uFilePaths.h"
#include "ui/dialogs/uPaletteFileDialogs.h"
#include "ui/uGuard.h"
#include "ui/widgets/TImage32.h"

TPalettePicker::TPalettePicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PalettePicker"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("cboPal"));
    list_->setToolTip(QStringLiteral("Selection Box For Palletes"));
    list_->setFixedSize(129, 24);
    col->addWidget(list_);

    picture_ = new TImage32(this);
    picture_->setObjectName(QStringLiteral("imgGamma"));
    picture_->setToolTip(QStringLiteral("Color Picker"));
    picture_->setFixedSize(129, 156);
    picture_->SetScaleMode(TImage32::TScaleMode::smStretch);
    col->addWidget(picture_);

    for (const char* name : PaletteNames())
        list_->addItem(QString::fromLatin1(name));
    FillList();
    ShowPicture(0);

    ConnectGuarded(list_, &QComboBox::activated, this, [this](int index) { ItemChosen(index); });
    // A press and a release both pick: the colour under the release wins.
    auto pick = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        if (const auto colour = ColourUnder(pos))
            emit ColourPicked(button, *colour);
    };
    ConnectGuarded(picture_, &TImage32::MouseDown, this, pick);
    ConnectGuarded(picture_, &TImage32::MouseUp, this, pick);
    ConnectGuarded(picture_, &TImage32::MouseMove, this, [this](Qt::KeyboardModifiers, QPoint pos) {
        if (const auto colour = ColourUnder(pos))
            emit ColourHovered(*colour);
    });
}

void TPalettePicker::LoadRecentPalettes(const QStringList& stored)
{
    recent_.Load(stored);
    FillList();
}

// A picture, "Load Palette..." or a recent palette chosen in the list. A
// palette that cannot be loaded leaves the picker and the list as they were,
// except that a file no longer there leaves the list.
void TPalettePicker::ItemChosen(int index)
{
    if (index == LoadPaletteItem) {
        // The list goes on naming what the picker shows until a palette is
        // loaded.
        ShowCurrentItem();
        const QString path = ChoosePaletteFileToOpen(window());
        if (!path.isEmpty())
            LoadPalette(path);
        return;
    }
    if (const int recent = RecentPaletteOfItem(index, recent_); recent >= 0) {
        const QString path = recent_.Items()[recent];
        if (!QFileInfo::exists(PlainFilePath(path))) {
            recent_.Remove(path);
            if (loaded_ && loaded_->Path == path) {
                loaded_.reset();
                ShowPicture(pictureIndex_);
            }
            FillList();
        } else {
            ShowCurrentItem();
        }
        LoadPalette(path); // a file that has gone says so here
        return;
    }
    loaded_.reset();
    ShowPicture(index < 0 ? 0 : index);
}

void TPalettePicker::ShowPicture(int index)
{
    pictureIndex_ = index;
    picture_->SetBitmap(BitmapToBitmap32(PalettePicture(index)));
}

// The list after the eight pictures: "Load Palette..." and the recent
// palettes by file name (the path as their tip), then the item of what the
// picker shows selected.
void TPalettePicker::FillList()
{
    const QSignalBlocker quiet(list_);
    while (list_->count() > PaletteCount)
        list_->removeItem(list_->count() - 1);
    list_->addItem(QString::fromLatin1(LoadPaletteText));
    for (const QString& path : recent_.Items()) {
        list_->addItem(QFileInfo(PlainFilePath(path)).fileName());
        list_->setItemData(list_->count() - 1, path, Qt::ToolTipRole);
    }
    ShowCurrentItem();
}

void TPalettePicker::ShowCurrentItem()
{
    const QSignalBlocker quiet(list_);
    const int recent = loaded_ ? int(recent_.Items().indexOf(loaded_->Path)) : -1;
    list_->setCurrentIndex(recent >= 0 ? FirstRecentPaletteItem + recent : pictureIndex_);
}

void TPalettePicker::LoadPalette(const QString& path)
{
    const TPaletteFile palette = LoadPaletteFile(path.toStdString());
    ShowPalette(path, palette);
}

void TPalettePicker::ShowPalette(const QString& path, const TPaletteFile& palette)
{
    const QColor back = picture_->palette().color(QPalette::Window);
    TLoadedPalette loaded{QDir::cleanPath(path), palette,
                          MakePaletteSwatches(palette.Colours, palette.Columns, picture_->width(), picture_->height(),
                                              Color32(back.red(), back.green(), back.blue()))};
    picture_->SetBitmap(loaded.Swatches.Picture);
    loaded_ = std::move(loaded);
    recent_.Add(path);
    FillList();
}

// The colour under a position of the picker: the picture's pixel, or the
// swatch's colour (opaque) of a palette file.
std::optional<TColor32> TPalettePicker::ColourUnder(QPoint pos) const
{
    if (loaded_)
        return SwatchColorAt(loaded_->Swatches, pos.x(), pos.y(), picture_->width(), picture_->height());
    return PickerColorAt(picture_->Bitmap(), pos.x(), pos.y(), picture_->width(), picture_->height());
}
