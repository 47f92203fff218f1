#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "editor/uRecovery.h"
#include "editor/uStrokeEngine.h"
#include "editor/uTextDraw.h"
#include "editor/uUndoHistory.h"
#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "platform/TPicClip.h"
#include "tileset/TTilesetGeometry.h"
#include "tileset/formats/TFileFormat.h"
#include "tileset/uNewTileset.h"

// A whole-cell effect without a dialog, as the Effects menu runs it: what it
// does to the cell (a nudge fills what it uncovers with the background
// colour) and whether it makes an undo step of its own. A new one is
// defined beside these (TTilesetDocument.cpp) and named by a row of the
// window's command table.
struct TCellEffect {
    bool RecordsStep = true;
    void (*Apply)(TBitmap32& cell, TColor32 background) = nullptr;

    static const TCellEffect Invert;
    static const TCellEffect NudgeUp;
    static const TCellEffect NudgeDown;
    static const TCellEffect NudgeLeft;
    static const TCellEffect NudgeRight;
    static const TCellEffect Turn90;
    static const TCellEffect Turn180;
    static const TCellEffect Turn270;
    static const TCellEffect FlipHorizontal;
    static const TCellEffect FlipVertical;
};

// The open tileset and the cell being edited: the picture, its grid
// settings, the selected cell's rectangle, the file Save writes to, the cell
// cutter, the cell bitmap and its undo history. Every change of the picture,
// the grid or the cell is an operation here, which decides whether it makes
// an undo step and announces the change, so the views repaint; a failing
// operation throws ETessarel and leaves the document as it was, unless its
// comment says otherwise. Nothing here shows a window. The editor's window
// and the tests use it; the batch tool works on pictures and grids through
// the same core routines without a document.
class TTilesetDocument : public QObject {
    Q_OBJECT
public:
    // The default tileset: 160 x 160, 32 bits per pixel, magenta with alpha
    // 0, the default grid, an empty cell and an empty history.
    explicit TTilesetDocument(QObject* parent = nullptr);

    const TBitmap& TilesetImage() const { return tileset_; }
    const TTilesetGeometry& Geometry() const { return grid_; }
    const TRect& CellRect() const { return cellRect_; }
    // The part of the picture the cell in the editor was cut from, as the
    // cutter divides it; empty when the cell did not come from this picture
    // (none selected yet, a cut that failed, another picture since).
    const TRect& CellSourceRect() const { return cellSource_; }
    const QString& CurrentFileName() const { return fileName_; }
    // The file the work belongs to: the current file, else the file the
    // picture was last read from or written to (one opened to be shown
    // only, as a file named bare on the command line is); empty for a new
    // tileset. Save dialogs start on it.
    const QString& PictureFileName() const { return fileName_.isEmpty() ? pictureFile_ : fileName_; }
    const TPicClip& Cutter() const { return cutter_; }
    const TUndoHistory& UndoHistory() const { return history_; }
    const TBitmap32& CellBitmap() const { return cell_; }
    // The cell to write into directly, for tests that set a cell up: the
    // program changes the cell only through the operations below.
    TBitmap32& CellForTesting() { return cell_; }

    // Unsaved work. The tileset is modified when Save would write something
    // other than what was last opened, created or saved: after Replace
    // Cell, an import, or a grid other than the saved one (where the file
    // keeps its grid, or is not named yet). The cell is modified when it
    // differs from the cell as last selected or written back.
    bool TilesetModified() const;
    bool CellModified() const;
    // The picture becomes modified: the file no longer holds it.
    void MarkTilesetModified();

    // The work as a recovery copy keeps it, and the work brought back from
    // one: the file names, picture, grid, cell rectangle and cell as they
    // were, the tileset modified, the cell modified when it held edits not
    // written back (and is not empty), and a new history. The scale is the
    // window's to keep and restore.
    TRecoveryState RecoveryState() const;
    void RestoreRecovery(TRecoveryState state);

    void SetGeometry(const TTilesetGeometry& grid);
    void SetTilesetImage(TBitmap picture);
    void SetCurrentFileName(const QString& path);

    // Cell selection: finds the cell under (x, y) of the picture, sets the
    // cell rectangle, copies the cell (every pixel opaque) and restarts the
    // history. A grid that cannot be searched fails before anything
    // changes; a cell that cannot be cut fails after the rectangle is set
    // and leaves the cell empty.
    void SelectCell(int x, int y);
    // Replace Cell: draws the cell into the picture at the cell rectangle
    // and takes the column and row counts the picture now holds.
    void ReplaceCell();

    // Reads a tileset file by its extension. The picture is replaced, and
    // the grid too when the file carries one; the current file name is not
    // changed, the picture's becomes path. Temporary files left beside it by
    // a save that never finished go.
    void OpenFile(const QString& path);
    // Writes picture and grid in the format the extension names; the
    // picture's file name becomes path. A Tiled tileset read or saved
    // before is written back whole (SaveTilesetFile).
    void SaveFile(const QString& path);
    // The Tiled description the picture was read with or last saved to, for
    // the next save; none after other files and for a new tileset.
    const TKeptDescription* KeptDescription() const { return kept_.get(); }
    // Whether saving to path would give the tiles of that description other
    // ids than its tile data goes by (TileIdsWouldChange).
    bool SaveChangesTileIds(const QString& path) const;
    // Add From File: a bitmap file stretched over the cell rectangle. The
    // history restarts with the cell as it is.
    void AddFromFile(const QString& path);
    // Replace From File: a bitmap file drawn at its own size at the cell
    // rectangle's top-left corner.
    void ReplaceFromFile(const QString& path);
    // A blank picture in one colour (alpha 0) for a grid of cols x rows
    // cells; the cell size and skip are taken, the column and row counts
    // are not, the margin becomes 0, and the cell's history starts anew. The document has no file
    // name afterwards, also when the size cannot be held and the picture and
    // grid stay as they were.
    void NewTileset(int cellSize, int skip, int cols, int rows, TColor32 background);
    void NewTileset(const TNewTilesetSettings& settings);

    // The changes of the cell; the table at the top of the source says
    // which of them make an undo step. These operations decide it for
    // themselves; a stroke's tool decides when it records through the
    // stroke context (every release, and the press of the fill and of the
    // colour replacer, before they paint):
    // - an effect of the Effects menu on the cell; nudges use the
    //   background colour for the row or column they uncover;
    void ApplyEffect(const TCellEffect& effect, TColor32 background);
    // - a dialog's result (the convolution, the colour rotation) becomes the
    //   cell;
    void ApplyCellResult(TBitmap32 result);
    // - one line of text drawn with its top-left corner at the point (the
    //   text tool's press; the stroke's release records it);
    void DrawText(TPoint at, const TCellText& text);
    // - the strokes: the context the stroke engine paints the cell through.
    //   The colours, the eyedropper's notice and the text tool's question
    //   belong to the caller, who keeps the colours alive as long as the
    //   engine.
    TStrokeContext StrokeContext(TColor32& foreground, TColor32& background, std::function<void()> colorsChanged,
                                 std::function<void(TPoint)> textPress);

    // Low-level steps for tests, which prepare a cell and a history: the
    // cell was painted in place; the cell becomes another bitmap, of any
    // size, keeping its drawing surface settings, with no undo step; the
    // cell as the newest state of the history.
    void CellEdited();
    void SetCellBitmap(TBitmap32 cell);
    void RecordSnapshot();
    // A new history whose only state is the cell as it is.
    void RestartHistory();
    void Undo();
    void Redo();
    // The cell takes the picture's size and colours (every pixel opaque);
    // a null picture leaves it alone. A snapshot is recorded either way.
    // Returns whether the cell took the picture.
    bool PastePicture(const QImage& image);

signals:
    // Just before the picture is written in place (Replace Cell, the two
    // imports): whoever shares it should let go, or the write copies it
    // whole first. PictureChanged follows, also when the write fails.
    void PictureAboutToChange();
    void PictureChanged();
    void GridChanged();
    void CellChanged();
    void FileNameChanged();
    // An operation has completed (a stroke's release, an effect, Replace
    // Cell, an import, a save, ...): what is unsaved may have changed.
    // Not sent for the steps of a stroke before its release.
    void EditCompleted();

private:
    // The grid and the file name changed and announced, without
    // EditCompleted; whether they changed.
    bool ChangeGrid(const TTilesetGeometry& grid);
    bool ChangeFileName(const QString& path);

    enum class TUndoRule { Step, NoStep };
    // Runs edit on the cell, announces the change and applies the rule.
    template <typename Edit>
    void EditCell(TUndoRule rule, Edit edit);

    // Writes into the picture in place, with nothing else sharing it, and
    // announces it (PictureChanged also when write throws). `written` is
    // where the pixels may change; none: anywhere.
    template <typename Write>
    void WritePicture(Write write, std::optional<TRect> written);

    TBitmap tileset_;
    TTilesetGeometry grid_;
    TRect cellRect_;
    TRect cellSource_;
    QString fileName_;
    QString pictureFile_;
    TPicClip cutter_;
    TBitmap32 cell_;
    TUndoHistory history_;
    // What the last open, new or save left, for TilesetModified; and the
    // cell as last selected or written back, for CellModified.
    bool pictureModified_ = false;
    TTilesetGeometry savedGrid_;
    TCellSnapshot cellBaseline_;
    std::shared_ptr<const TKeptDescription> kept_;
    // Where the picture was written, for the recovery copy.
    TPictureChanges changes_;
};
