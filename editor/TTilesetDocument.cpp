#include "editor/TTilesetDocument.h"

#include "editor/uClipboardImage.h"
#include "effects/uBitmapEffects.h"
#include "effects/uCellTransforms.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uTiledFormat.h"
#include "tileset/uNewTileset.h"
#include "tileset/uTilesetFiles.h"
#include "tileset/uTilesetGrid.h"

#include <utility>

// How each change of the cell enters the undo history: a step is the cell
// recorded as the newest state of the history, so Undo goes back to the
// state before it.
//   A new history, the cell as it is its only state:
//     selecting a cell, Add From File, New Tileset.
//   A step:
//     the release of every stroke (whatever the tool, also one that drew
//     nothing) and the press of the fill and of the colour replacer's
//     painting step (the cell before they paint), Invert, the three turns,
//     a dialog's result (convolution, colour rotation), Paste (also when
//     there was nothing to paste).
//   No step of its own (the next step takes the change in):
//     the four nudges and two flips, a stroke's press and movements, text
//     drawn by the text tool's press, Replace Cell and Replace From File
//     (they change the picture, not the cell).
const TCellEffect TCellEffect::Invert{true, [](TBitmap32& c, TColor32) { InvertBitmap(&c, &c); }};
const TCellEffect TCellEffect::NudgeUp{false, [](TBitmap32& c, TColor32 b) { NudgeCell(c, TNudge::Up, b); }};
const TCellEffect TCellEffect::NudgeDown{false, [](TBitmap32& c, TColor32 b) { NudgeCell(c, TNudge::Down, b); }};
const TCellEffect TCellEffect::NudgeLeft{false, [](TBitmap32& c, TColor32 b) { NudgeCell(c, TNudge::Left, b); }};
const TCellEffect TCellEffect::NudgeRight{false, [](TBitmap32& c, TColor32 b) { NudgeCell(c, TNudge::Right, b); }};
const TCellEffect TCellEffect::Turn90{true, [](TBitmap32& c, TColor32) { TurnCell(c, TTurn::Quarter); }};
const TCellEffect TCellEffect::Turn180{true, [](TBitmap32& c, TColor32) { TurnCell(c, TTurn::Half); }};
const TCellEffect TCellEffect::Turn270{true, [](TBitmap32& c, TColor32) { TurnCell(c, TTurn::ThreeQuarters); }};
const TCellEffect TCellEffect::FlipHorizontal{false, [](TBitmap32& c, TColor32) { FlipCell(c, TFlip::Horizontal); }};
const TCellEffect TCellEffect::FlipVertical{false, [](TBitmap32& c, TColor32) { FlipCell(c, TFlip::Vertical); }};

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

template <typename Edit>
void TTilesetDocument::EditCell(TUndoRule rule, Edit edit)
{
    edit(cell_);
    emit CellChanged();
    if (rule == TUndoRule::Step)
        history_.PushUndo(cell_);
    emit EditCompleted();
}

template <typename Write>
void TTilesetDocument::WritePicture(Write write, std::optional<TRect> written)
{
    emit PictureAboutToChange();
    try {
        const TCutterAside aside(cutter_, tileset_);
        write();
    } catch (...) {
        changes_.Replaced(tileset_);
        emit PictureChanged();
        throw;
    }
    if (written)
        changes_.Written(tileset_, *written);
    else
        changes_.Replaced(tileset_);
    emit PictureChanged();
}

TTilesetDocument::TTilesetDocument(QObject* parent)
    : QObject(parent), tileset_(CreateBlankTileset(160, 160, 0x00FF00FFu))
{
    history_.InitUndoHistory();
    changes_.Replaced(tileset_);
}

bool TTilesetDocument::TilesetModified() const
{
    return pictureModified_ || (grid_ != savedGrid_ && FormatForPath(FilePath(fileName_)).KeepsGrid());
}

bool TTilesetDocument::CellModified() const
{
    return !cellBaseline_.SamePixels(cell_);
}

void TTilesetDocument::MarkTilesetModified()
{
    pictureModified_ = true;
    emit EditCompleted();
}

TRecoveryState TTilesetDocument::RecoveryState() const
{
    TRecoveryState state{fileName_, tileset_, grid_, cellRect_, cell_};
    if (fileName_.isEmpty())
        state.PictureFileName = pictureFile_;
    state.CellEdited = CellModified();
    state.Changes = changes_.Stamp();
    return state;
}

void TTilesetDocument::RestoreRecovery(TRecoveryState state)
{
    ChangeFileName(state.FileName);
    pictureFile_ = state.PictureFileName;
    // The copy keeps the picture and the grid; a Tiled tileset's
    // description is read again from its file, so that saving over it
    // keeps what it holds.
    kept_ = ReadKeptDescription(FilePath(PictureFileName()));
    ChangeGrid(state.Grid);
    SetTilesetImage(std::move(state.Picture));
    cellRect_ = state.CellRect;
    cell_.Assign(state.Cell);
    emit CellChanged();
    history_.ResetUndo(cell_);
    pictureModified_ = true;
    savedGrid_ = grid_;
    // A cell with edits not written back has no baseline it could equal,
    // so Replace Cell or a close asks for it.
    cellBaseline_ = state.CellEdited ? TCellSnapshot() : TCellSnapshot(cell_);
    emit EditCompleted();
}

void TTilesetDocument::SetGeometry(const TTilesetGeometry& grid)
{
    if (ChangeGrid(grid))
        emit EditCompleted();
}

bool TTilesetDocument::ChangeGrid(const TTilesetGeometry& grid)
{
    if (grid == grid_)
        return false;
    grid_ = grid;
    emit GridChanged();
    return true;
}

void TTilesetDocument::SetTilesetImage(TBitmap picture)
{
    tileset_ = std::move(picture);
    changes_.Replaced(tileset_);
    cellSource_ = TRect();
    emit PictureChanged();
}

void TTilesetDocument::SetCurrentFileName(const QString& path)
{
    if (ChangeFileName(path))
        emit EditCompleted();
}

bool TTilesetDocument::ChangeFileName(const QString& path)
{
    if (path == fileName_)
        return false;
    fileName_ = path;
    emit FileNameChanged();
    return true;
}

void TTilesetDocument::SelectCell(int x, int y)
{
    const TCellPos cell = LocateCell(cutter_, tileset_, grid_, x, y);
    cellRect_ = SelectedCellRect(tileset_, cell, grid_);
    TBitmap32 buffer;
    try {
        buffer = CutCell(cutter_, cell, grid_);
    } catch (...) {
        cell_ = TBitmap32();
        cellSource_ = TRect();
        emit CellChanged();
        throw;
    }
    cell_ = std::move(buffer);
    cellSource_ = CellSourceRectAt(cutter_, cell, grid_);
    emit CellChanged();
    history_.ResetUndo(cell_);
    cellBaseline_ = history_.Snapshot(history_.UndoIndex());
    emit EditCompleted();
}

void TTilesetDocument::ReplaceCell()
{
    pictureModified_ = true;
    // WriteCellBack writes a block of the cell's size in the grid (the
    // rectangle's own on a spaced grid) at the rectangle's corner.
    const TRect written{cellRect_.Left, cellRect_.Top,
                        cellRect_.Left + std::max(cellRect_.Width(), grid_.CellWidth),
                        cellRect_.Top + std::max(cellRect_.Height(), grid_.CellHeight)};
    WritePicture([this] { WriteCellBack(tileset_, cell_, grid_, cellRect_); }, written);
    cellBaseline_ = TCellSnapshot(cell_, &cellBaseline_);
    FitCutter(cutter_, tileset_, grid_);
    TTilesetGeometry grid = grid_;
    grid.Cols = cutter_.Cols();
    grid.Rows = cutter_.Rows();
    ChangeGrid(grid);
    emit EditCompleted();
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
        ChangeGrid(*read.Grid);
    SetTilesetImage(std::move(read.Picture));
    kept_ = std::move(read.Kept);
    pictureFile_ = path;
    pictureModified_ = false;
    savedGrid_ = grid_;
    cellBaseline_ = TCellSnapshot(cell_, &cellBaseline_);
    emit EditCompleted();
}

void TTilesetDocument::SaveFile(const QString& path)
{
    // A copy saved as a plain picture leaves the description for a later
    // save to the tileset.
    if (auto written = SaveTilesetFile(FilePath(path), tileset_, grid_, kept_.get()))
        kept_ = std::move(written);
    pictureFile_ = path;
    pictureModified_ = false;
    savedGrid_ = grid_;
    emit EditCompleted();
}

bool TTilesetDocument::SaveChangesTileIds(const QString& path) const
{
    return TileIdsWouldChange(kept_.get(), FormatForPath(FilePath(path)), tileset_, grid_);
}

void TTilesetDocument::AddFromFile(const QString& path)
{
    pictureModified_ = true;
    WritePicture([&] { ::AddFromFile(tileset_, cellRect_, FilePath(path)); }, std::nullopt);
    history_.ResetUndo(cell_);
    emit EditCompleted();
}

void TTilesetDocument::ReplaceFromFile(const QString& path)
{
    pictureModified_ = true;
    WritePicture([&] { ::ReplaceFromFile(tileset_, cellRect_, FilePath(path), IsSpacedGrid(grid_)); },
                 std::nullopt);
    emit EditCompleted();
}

void TTilesetDocument::NewTileset(int cellSize, int skip, int cols, int rows, TColor32 background)
{
    const TNewTilesetSize size = NewTilesetSize(cellSize, skip, cols, rows);
    // The name goes first: a size that cannot be held fails with the old
    // picture and grid in place, but no file name.
    ChangeFileName({});
    pictureFile_.clear();
    kept_.reset();
    SetTilesetImage(CreateBlankTileset(size.Width, size.Height, background & 0x00FFFFFFu));
    TTilesetGeometry grid = grid_;
    grid.CellSize = cellSize;
    grid.Skip = skip;
    // The blank picture has its cells from its corner on.
    grid.Margin = 0;
    ChangeGrid(grid);
    history_.ResetUndo(cell_);
    pictureModified_ = false;
    savedGrid_ = grid_;
    cellBaseline_ = history_.Snapshot(history_.UndoIndex());
    emit EditCompleted();
}

void TTilesetDocument::NewTileset(const TNewTilesetSettings& settings)
{
    NewTileset(settings.CellSize, settings.Skip, settings.Cols, settings.Rows, settings.Background);
}

void TTilesetDocument::ApplyEffect(const TCellEffect& effect, TColor32 background)
{
    EditCell(effect.RecordsStep ? TUndoRule::Step : TUndoRule::NoStep,
             [&](TBitmap32& cell) { effect.Apply(cell, background); });
}

void TTilesetDocument::ApplyCellResult(TBitmap32 result)
{
    EditCell(TUndoRule::Step, [&](TBitmap32& cell) { cell = std::move(result); });
}

void TTilesetDocument::DrawText(TPoint at, const TCellText& text)
{
    EditCell(TUndoRule::NoStep,
             [&](TBitmap32& cell) { DrawCellText(cell, at.x, at.y, text.Text, text.Font, text.Color); });
}

TStrokeContext TTilesetDocument::StrokeContext(TColor32& foreground, TColor32& background,
                                               std::function<void()> colorsChanged,
                                               std::function<void(TPoint)> textPress)
{
    // The engine paints the cell in place; each step is announced once and
    // each release records a step.
    return TStrokeContext{cell_,
                          foreground,
                          background,
                          [this](const TBitmap32&) {
                              history_.PushUndo(cell_);
                              emit EditCompleted();
                          },
                          std::move(colorsChanged),
                          std::move(textPress),
                          SteadyClockMs,
                          [this] { emit CellChanged(); }};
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
    if (history_.Undo(cell_)) {
        emit CellChanged();
        emit EditCompleted();
    }
}

void TTilesetDocument::Redo()
{
    if (history_.Redo(cell_)) {
        emit CellChanged();
        emit EditCompleted();
    }
}

bool TTilesetDocument::PastePicture(const QImage& image)
{
    const bool pasted = ClipboardImageToCell(image, cell_);
    if (pasted)
        emit CellChanged();
    // Recorded even when nothing was pasted.
    history_.PushUndo(cell_);
    emit EditCompleted();
    return pasted;
}
