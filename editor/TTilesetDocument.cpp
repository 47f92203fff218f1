#include "editor/TTilesetDocument.h"

#include "editor/uClipboardImage.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uNewTileset.h"
#include "tileset/uTilesetFiles.h"
#include "tileset/uTilesetGrid.h"

#include <utility>

namespace {

// Paths travel through the core as UTF-8.
std::string FilePath(const QString& path)
{
    return path.toStdString();
}

// The cutter keeps a share of the picture, and a write to a shared picture
// copies the whole of it first. While this lives the cutter holds none; it
// shares the picture again afterwards, also when the write fails.
class TCutterAside {
public:
    TCutterAside(TPicClip& cutter, const TBitmap& picture) : cutter_(cutter), picture_(picture)
    {
        cutter_.SetPicture(TBitmap());
    }
    ~TCutterAside() { cutter_.SetPicture(picture_); }
    TCutterAside(const TCutterAside&) = delete;
    TCutterAside& operator=(const TCutterAside&) = delete;

private:
    TPicClip& cutter_;
    const TBitmap& picture_;
};

} // namespace

template <typename Write>
void TTilesetDocument::WritePicture(Write write)
{
    emit PictureAboutToChange();
    try {
        const TCutterAside aside(cutter_, tileset_);
        write();
    } catch (...) {
        emit PictureChanged();
        throw;
    }
    emit PictureChanged();
}

TTilesetDocument::TTilesetDocument(QObject* parent)
    : QObject(parent), tileset_(CreateBlankTileset(160, 160, 0x00FF00FFu))
{
    history_.InitUndoHistory();
}

void TTilesetDocument::SetGeometry(const TTilesetGeometry& grid)
{
    if (grid == grid_)
        return;
    grid_ = grid;
    emit GridChanged();
}

void TTilesetDocument::SetTilesetImage(TBitmap picture)
{
    tileset_ = std::move(picture);
    emit PictureChanged();
}

void TTilesetDocument::SetCurrentFileName(const QString& path)
{
    if (path == fileName_)
        return;
    fileName_ = path;
    emit FileNameChanged();
}

void TTilesetDocument::SelectCell(int x, int y)
{
    const TCellPos cell = LocateCell(cutter_, tileset_, grid_, x, y);
    cellRect_ = CellRectAt(cell, grid_);
    TBitmap32 buffer;
    try {
        buffer = CutCell(cutter_, cell);
    } catch (...) {
        cell_ = TBitmap32();
        emit CellChanged();
        throw;
    }
    cell_ = std::move(buffer);
    emit CellChanged();
    history_.ResetUndo(cell_);
}

void TTilesetDocument::ReplaceCell()
{
    WritePicture([this] { WriteCellBack(tileset_, cell_, grid_, cellRect_); });
    FitCutter(cutter_, tileset_, grid_);
    TTilesetGeometry grid = grid_;
    grid.Cols = cutter_.Cols();
    grid.Rows = cutter_.Rows();
    SetGeometry(grid);
}

void TTilesetDocument::OpenFile(const QString& path)
{
    // Reading fails before anything is replaced.
    TTilesetPicture read = ReadTilesetPicture(FilePath(path));
    // A save of this file that the program did not live to finish left its
    // temporary file beside it; the file itself is intact, so the litter
    // goes once the file has been read.
    RemoveStaleSaveFiles(FilePath(path));
    if (read.Grid)
        SetGeometry(*read.Grid);
    SetTilesetImage(std::move(read.Picture));
}

void TTilesetDocument::SaveFile(const QString& path) const
{
    WriteTilesetPicture(FilePath(path), tileset_, grid_);
}

void TTilesetDocument::AddFromFile(const QString& path)
{
    WritePicture([&] { ::AddFromFile(tileset_, cellRect_, FilePath(path)); });
    history_.ResetUndo(cell_);
}

void TTilesetDocument::ReplaceFromFile(const QString& path)
{
    WritePicture([&] { ::ReplaceFromFile(tileset_, cellRect_, FilePath(path)); });
}

void TTilesetDocument::NewTileset(int cellSize, int skip, int cols, int rows, TColor32 background)
{
    const TNewTilesetSize size = NewTilesetSize(cellSize, skip, cols, rows);
    // The name goes first: a size that cannot be held fails with the old
    // picture and grid in place, but no file name.
    SetCurrentFileName({});
    SetTilesetImage(CreateBlankTileset(size.Width, size.Height, background & 0x00FFFFFFu));
    TTilesetGeometry grid = grid_;
    grid.CellSize = cellSize;
    grid.Skip = skip;
    SetGeometry(grid);
}

void TTilesetDocument::CellEdited()
{
    emit CellChanged();
}

void TTilesetDocument::SetCellBitmap(TBitmap32 cell)
{
    cell_ = std::move(cell);
    emit CellChanged();
}

void TTilesetDocument::RecordSnapshot()
{
    history_.PushUndo(cell_);
}

void TTilesetDocument::RestartHistory()
{
    history_.ResetUndo(cell_);
}

void TTilesetDocument::Undo()
{
    if (history_.Undo(cell_))
        emit CellChanged();
}

void TTilesetDocument::Redo()
{
    if (history_.Redo(cell_))
        emit CellChanged();
}

bool TTilesetDocument::PastePicture(const QImage& image)
{
    const bool pasted = ClipboardImageToCell(image, cell_);
    if (pasted)
        emit CellChanged();
    // Recorded even when nothing was pasted.
    history_.PushUndo(cell_);
    return pasted;
}
