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

// "Save Palette": the formats written, starting on `suggested`; a name
// typed without extension gets ".gpl". An empty text when cancelled.
QString ChoosePaletteFileToSave(QWidget* parent, const QString& suggested);
