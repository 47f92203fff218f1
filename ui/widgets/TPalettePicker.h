#pragma once
#include <QWidget>
#include <optional>

#include "colours/uPaletteFiles.h"
#include "colours/uPaletteSwatches.h"
#include "colours/uRecentPalettes.h"
#include "platform/TColor32.h"

class QComboBox;
class TImage32;

// The palette picker: the list (cboPal) of the eight palette pictures,
// "Load Palette..." and the recent palette files, over the picture or
// palette chosen (imgGamma). A press or release of a mouse button over it
// picks the colour under the pointer; moving over it shows that colour.
// Failures (a palette file that cannot be read) go to the error guard;
// the picker and its list then stay as they were.
class TPalettePicker : public QWidget {
    Q_OBJECT
public:
    explicit TPalettePicker(QWidget* parent = nullptr);

    // A palette file shown in the picker.
    struct TLoadedPalette {
        QString Path;
        TPaletteFile File;
        TPaletteSwatches Swatches;
    };
    // The palette the picker shows; none while it shows a picture.
    const std::optional<TLoadedPalette>& LoadedPalette() const { return loaded_; }

    // The palette files listed after "Load Palette...".
    const TRecentPalettes& RecentPalettes() const { return recent_; }
    void LoadRecentPalettes(const QStringList& stored);

    // Reads a palette file and shows it; nothing changes when it cannot be
    // read.
    void LoadPalette(const QString& path);
    // Shows a palette read elsewhere, first in the recent list.
    void ShowPalette(const QString& path, const TPaletteFile& palette);

signals:
    // A button pressed or released over a colour: left for the foreground,
    // right for the background.
    void ColourPicked(Qt::MouseButton button, TColor32 colour);
    // The pointer moved over a colour.
    void ColourHovered(TColor32 colour);

private:
    void ItemChosen(int index);
    void ShowPicture(int index);
    void FillList();
    void ShowCurrentItem();
    std::optional<TColor32> ColourUnder(QPoint pos) const;

    QComboBox* list_ = nullptr;
    TImage32* picture_ = nullptr;
    std::optional<TLoadedPalette> loaded_;
    // The picture the picker shows, or showed before a palette.
    int pictureIndex_ = 0;
    TRecentPalettes recent_;
};
