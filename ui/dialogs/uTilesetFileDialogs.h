#pragma once
#include <QString>

class QFileDialog;
class QWidget;
struct TKeptDescription;

// The main window's file dialogs for tilesets, run through the dialog seam:
// Open (also for the imports), and the save dialog of Save As and the
// colour reduction's export. Each dialog is made once, with the window as
// its owner, and keeps its folder and filter between uses.
class TTilesetFileDialogs {
public:
    explicit TTilesetFileDialogs(QWidget& owner) : owner_(owner) {}

    // "Load Tileset": every format read; the chosen path (offered again next
    // time), or an empty text when cancelled.
    QString ChooseOpenFile();

    // "Save Tile Set To File", starting on `startOn`: its folder, its name
    // and the filter of its format. A name typed without an extension gets
    // ".sets". An empty text when cancelled, also when the user does not
    // want a file that is there replaced (MayReplace, with the description
    // the save would write back).
    QString ChooseSaveFile(const QString& startOn, const TKeptDescription* kept = nullptr);

    // The save dialog for the colour reduction's export, offering the name
    // of `pictureFile` with "-reduced", so the tileset itself is not the
    // first choice.
    QString ChooseExportFile(const QString& pictureFile);

private:
    QWidget& owner_;
    QFileDialog* open_ = nullptr;
    QFileDialog* save_ = nullptr;
};

// Whether a chosen file may be written: true when it is not there yet or
// the user says to replace it, and for an empty path. A format that writes
// more than one file (a Tiled tileset and its picture, where a save with the
// kept description would put it) asks about each.
bool MayReplace(QWidget* parent, const QString& path, const TKeptDescription* kept = nullptr);
