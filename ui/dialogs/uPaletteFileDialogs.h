#pragma once
#include <QString>

#include "colours/uPaletteFiles.h"

class QWidget;

// Palette files for the window and its dialogs: the file dialogs, run
// through the dialog seam, each starting in the folder of the palette file
// chosen last.

// "Load Palette": every kind of palette file read; the chosen path, or an
// empty text when cancelled.
QString ChoosePaletteFileToOpen(QWidget* parent);

// "Save Palette": the formats written, starting on `suggested` (in its
// folder when it names one, with the filter of its format); a name typed
// without extension gets ".gpl". An empty text when cancelled.
QString ChoosePaletteFileToSave(QWidget* parent, const QString& suggested);

// The file "Save Palette" offers for a palette of that name (slashes become
// dashes): in the folder of the palette file loaded, else of the tileset's
// file, else none (the dialog's last folder); as the loaded file's format
// where palettes are written so, else as a GIMP palette.
QString PaletteFileToOffer(const QString& name, const QString& loadedPalette, const QString& tilesetFile);
