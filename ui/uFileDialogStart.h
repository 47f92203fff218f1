#pragma once
#include <QString>

class QFileDialog;

// Starts a file dialog on a file: in its folder, with its name in the name
// field and the first name filter that lists its extension selected (the
// first filter when none does). A name without a folder stays in the
// dialog's folder; an empty path only selects the first filter.
void StartFileDialogOn(QFileDialog& dialog, const QString& path);

// Whether a name filter such as "Bitmap (*.bmp *.dib)" lists the file's
// extension, whatever its letter case; "*" lists every file.
bool FilterListsFile(const QString& filter, const QString& path);
