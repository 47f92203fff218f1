#include "tileset/uSheetEffects.h"

#include <algorithm>

#include "platform/EError.h"
#include "tileset/uSheetTools.h"
#include "tileset/uTilesetGrid.h"

namespace {

// The opacity of a block of a picture with alpha, as the alpha of a bitmap
// (255 outside the picture), so that a change's moves can carry it.
TBitmap32 OpacityBlock(const TBitmap& picture, int x, int y, int width, int height)
{
    TBitmap32 block(width, height, 0xFF000000u);
    const int x1 = std::max(x, 0), x2 = std::min(x + width, picture.Width());
    for (int py = std::max(y, 0); py < std::min(y + height, picture.Height()); ++py) {
        const std::uint8_t* opacity = picture.ScanLine(py) + 3; // a picture with alpha: its fourth bytes
        for (int px = x1; px < x2; ++px)
            block.SetPixel(px - x, py - y, TColor32(opacity[4 * px]) << 24);
    }
    return block;
}

// Writes the alpha of `block` as the opacity of the picture at (x, y),
// clipped.
void PutOpacity(TBitmap& picture, int x, int y, const TBitmap32& block)
{
    const int x1 = std::max(x, 0), x2 = std::min(x + block.Width(), picture.Width());
    for (int py = std::max(y, 0); py < std::min(y + block.Height(), picture.Height()); ++py) {
        std::uint8_t* opacity = picture.ScanLine(py) + 3;
        for (int px = x1; px < x2; ++px)
            opacity[4 * px] = AlphaComponent(block.Pixel(px - x, py - y));
    }
}

// Moves the opacity of a block as the change moves its pixels, and puts it
// into the result after the block's colours.
void CarryOpacity(TBitmap& result, const TSheetChange& change, TBitmap32& opacity, int x, int y)
{
    if (change.Moves)
        change.Moves(opacity);
    PutOpacity(result, x, y, opacity);
}

} // namespace

TBitmap ChangeWholePicture(const TBitmap& picture, const TSheetChange& change)
{
    const bool withOpacity = picture.HasAlpha();
    TBitmap result = picture;
    TBitmap32 whole = BitmapToBitmap32(picture);
    TBitmap32 opacity = withOpacity ? whole : TBitmap32();
    change.Effect(whole);
    if (whole.Width() != result.Width() || whole.Height() != result.Height())
        result = withOpacity ? TBitmap::Transparent(whole.Width(), whole.Height())
                             : TBitmap(whole.Width(), whole.Height(), 32);
    DrawBitmap32(result, 0, 0, whole);
    if (withOpacity)
        CarryOpacity(result, change, opacity, 0, 0);
    return result;
}

std::vector<std::optional<std::string>> RunCellsInTurn(std::size_t count, const std::function<void(std::size_t)>& cell)
{
    for (std::size_t i = 0; i < count; ++i)
        cell(i);
    return std::vector<std::optional<std::string>>(count);
}

TBitmap ChangeEachCell(const TBitmap& picture, const TTilesetGeometry& grid, const TSheetChange& change,
                       const TCellRunner& run, const std::function<void()>& done)
{
    const TSheetSize size = SheetCells(picture, grid);
    const bool withOpacity = picture.HasAlpha();
    TBitmap result = picture;
    // Every cell is cut from the picture as read and drawn into the result
    // in order. They are held a batch at a time, about the picture's size in
    // all: overlapping cells together can be many times the picture.
    const std::size_t count = std::size_t(size.Count());
    const std::size_t cellPixels = std::size_t(grid.CellWidth) * std::size_t(grid.CellHeight);
    const std::size_t picturePixels = std::size_t(picture.Width()) * std::size_t(picture.Height());
    const std::size_t batch = std::max<std::size_t>(1, picturePixels / cellPixels);
    std::vector<TBitmap32> cells, opacities;
    for (std::size_t start = 0; start < count; start += batch) {
        cells.assign(std::min(batch, count - start), TBitmap32());
        opacities.assign(withOpacity ? cells.size() : 0, TBitmap32());
        const auto failed = run(cells.size(), [&](std::size_t i) {
            const std::int64_t index = std::int64_t(start + i);
            // A cell starts inside the picture and is no larger than it, so
            // its place fits an int.
            const TGridRect at = SheetCellRect(grid, index % size.Cols, index / size.Cols);
            TBitmap32& cell = cells[i];
            cell = CopyRectOpaque(picture, int(at.Left), int(at.Top), int(at.Width()), int(at.Height()));
            if (withOpacity)
                opacities[i] = OpacityBlock(picture, int(at.Left), int(at.Top), int(at.Width()), int(at.Height()));
            const int w = cell.Width(), h = cell.Height();
            change.Effect(cell);
            if (cell.Width() != w || cell.Height() != h)
                RaiseError("A quarter turn of each cell needs square cells");
            if (done)
                done();
        });
        for (const auto& message : failed)
            if (message)
                RaiseError(*message);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::int64_t index = std::int64_t(start + i);
            const TGridRect at = SheetCellRect(grid, index % size.Cols, index / size.Cols);
            DrawBitmap32(result, int(at.Left), int(at.Top), cells[i]);
            if (withOpacity)
                CarryOpacity(result, change, opacities[i], int(at.Left), int(at.Top));
        }
    }
    return result;
}

TGridLeftover GridLeftover(const TBitmap& picture, const TTilesetGeometry& grid)
{
    if (SheetGridProblem(grid))
        return {};
    const TSheetSize size = SheetSize(picture, grid);
    if (size.Cols < 1 || size.Rows < 1)
        return {};
    const std::int64_t closing = ClosingMargin(grid);
    return {std::max<std::int64_t>(picture.Width() - grid.Margin - size.Cols * grid.PitchX() - closing, 0),
            std::max<std::int64_t>(picture.Height() - grid.Margin - size.Rows * grid.PitchY() - closing, 0)};
}
