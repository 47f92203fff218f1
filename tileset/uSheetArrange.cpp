/*
 * Rearranges a tileset sheet's cells: swaps and moves blocks, inserts and deletes rows and
 * columns, and resizes. StartArrangement makes the sheet the other calls edit, each place showing
 * its own cell. Every edit checks its arguments first, then describes its result as sourceOf,
 * giving for each new cell in row-major order the old cell it shows or a mark that it is new, plus
 * bands of pixels inserted or removed along each axis. Rebuild makes the new picture from these
 * and renumbers Places so each entry follows its cell.
 */
#include "tileset/uSheetArrange.h"

#include <algorithm>
#include <cstring>

#include "platform/EError.h"
#include "tileset/uSheetTools.h"
#include "tileset/uTilesetGrid.h"

namespace {

// Along one axis: at old coordinate At, Removed pixels go and Inserted new
// ones come in their place.
struct TBand {
    std::int64_t At = 0;
    std::int64_t Removed = 0;
    std::int64_t Inserted = 0;
};

// For each new coordinate the old one it shows, or -1 for a new pixel.
// Bands come in order and are cut at the picture's side.
std::vector<int> AxisMap(int oldLength, const std::vector<TBand>& bands)
{
    // With an old length of 10 and one band at 4 removing 2 and inserting 3, the map is 0 1 2 3 -1
    // -1 -1 6 7 8 9, eleven new pixels.
    std::vector<int> map;
    std::int64_t from = 0;
    for (const TBand& band : bands) {
        // A band that starts before the end of the previous one is moved up to it, and one past
        // the side starts at the side.
        const std::int64_t at = std::clamp<std::int64_t>(band.At, from, oldLength);
        for (; from < at; ++from)
            map.push_back(int(from));
        map.insert(map.end(), std::size_t(band.Inserted), -1);
        from = std::min<std::int64_t>(at + band.Removed, oldLength);
    }
    for (; from < oldLength; ++from)
        map.push_back(int(from));
    return map;
}

// Removed pixels are not subtracted, so the size check in Rebuild is made on a size at least as
// large as the result.
std::int64_t Inserted(const std::vector<TBand>& bands)
{
    std::int64_t sum = 0;
    for (const TBand& band : bands)
        sum += band.Inserted;
    return sum;
}

// Copies `count` pixels of a row from x = sx to x = dx of a row of the same
// pixel format.
void CopyPixels(const std::uint8_t* from, int sx, std::uint8_t* to, int dx, int count, int bpp)
{
    if (bpp >= 8) {
        const std::size_t bytes = std::size_t(bpp / 8);
        std::memcpy(to + std::size_t(dx) * bytes, from + std::size_t(sx) * bytes, std::size_t(count) * bytes);
        return;
    }
    // Indices packed from the high bits of each byte.
    const int perByte = 8 / bpp, mask = (1 << bpp) - 1;
    for (int i = 0; i < count; ++i) {
        const int s = sx + i, d = dx + i;
        // With 4 bits per pixel two pixels share a byte, the first in the high nibble: pixel 3 is
        // in byte 1 at shift 0.
        const int index = (from[s / perByte] >> ((perByte - 1 - s % perByte) * bpp)) & mask;
        const int shift = (perByte - 1 - d % perByte) * bpp;
        // Only the destination pixel's bits are cleared and set, so its neighbours in the same
        // byte are kept.
        to[d / perByte] = std::uint8_t((to[d / perByte] & ~(mask << shift)) | (index << shift));
    }
}

// What new pixels become: transparent (the picture then has alpha) or the
// background colour, opaque.
void FillPixel(TBitmap& picture, int x, int y, const std::optional<TColor32>& background)
{
    // Without a background the colour is 0 and the opacity 0; with one, its colour, opaque where
    // the picture keeps opacity.
    picture.SetPixelRGB(x, y, background.value_or(0) & 0x00FFFFFFu);
    if (picture.HasAlpha())
        picture.SetOpacity(x, y, background ? 255 : 0);
}

// The picture of `base`'s format, colour table and opacity, of the given size.
TBitmap PictureLike(const TBitmap& base, int width, int height)
{
    TBitmap out = base.HasAlpha() ? TBitmap::Transparent(width, height) : TBitmap(width, height, base.BitsPerPixel());
    out.SetPalette(base.Palette());
    if (base.BitsPerPixel() == 16 || base.BitsPerPixel() == 32)
        out.SetMasks(base.Masks());
    out.SetTransparentIndex(base.TransparentIndex());
    out.SetSourcePalette(base.SourcePalette());
    return out;
}

// Makes the sheet anew: its pixels laid out along the axis maps (the gaps
// and margin with them), then each new cell from the old cell `sourceOf`
// names, or new. The places follow. Nothing of the sheet changes until the
// new picture is whole.
void Rebuild(TArrangedSheet& sheet, int newCols, int newRows, const std::vector<TBand>& xBands,
             const std::vector<TBand>& yBands, const std::vector<std::int32_t>& sourceOf,
             const std::optional<TColor32>& background)
{
    // The size is checked from the bands alone, before any map or picture is made.
    CheckBitmapSize(sheet.Picture.Width() + Inserted(xBands), sheet.Picture.Height() + Inserted(yBands));
    const std::vector<int> xs = AxisMap(sheet.Picture.Width(), xBands);
    const std::vector<int> ys = AxisMap(sheet.Picture.Height(), yBands);
    const auto isNew = [](int v) { return v < 0; };
    const bool anyNew = std::any_of(xs.begin(), xs.end(), isNew) || std::any_of(ys.begin(), ys.end(), isNew) ||
                        std::any_of(sourceOf.begin(), sourceOf.end(), isNew);
    TBitmap base = sheet.Picture;
    // New pixels without a background are filled transparent, which needs opacity, so a picture
    // without alpha gets it before the output takes its format from base.
    if (anyNew && !background && !base.HasAlpha())
        base.EnableAlpha();
    TBitmap out = PictureLike(base, int(xs.size()), int(ys.size()));
    const int bpp = base.BitsPerPixel();
    // A pixel new on either axis is filled; every other one is copied singly from the old pixel
    // the two maps name.
    for (int y = 0; y < out.Height(); ++y) {
        const int sy = ys[std::size_t(y)];
        std::uint8_t* to = out.ScanLine(y);
        for (int x = 0; x < out.Width(); ++x) {
            if (sy < 0 || xs[std::size_t(x)] < 0)
                FillPixel(out, x, y, background);
            else
                CopyPixels(base.ScanLine(sy), xs[std::size_t(x)], to, x, 1, bpp);
        }
    }
    const TTilesetGeometry& g = sheet.Grid;
    for (int n = 0; n < int(sourceOf.size()); ++n) {
        // New cell n stands at column n % newCols and row n / newCols, placed by the sheet's grid.
        const TGridRect to = SheetCellRect(g, n % newCols, n / newCols);
        const std::int32_t s = sourceOf[std::size_t(n)];
        // A cell with no source is filled whole, over whatever the axis maps put there.
        if (s < 0) {
            for (std::int64_t y = to.Top; y < to.Bottom; ++y)
                for (std::int64_t x = to.Left; x < to.Right; ++x)
                    FillPixel(out, int(x), int(y), background);
            continue;
        }
        const TGridRect from = SheetCellRect(g, s % sheet.Cols, s / sheet.Cols);
        // The axis maps already put a cell that keeps its place among its
        // neighbours there.
        if (xs[std::size_t(to.Left)] == from.Left && ys[std::size_t(to.Top)] == from.Top)
            continue;
        // Copied a row at a time, to.Width pixels each, from base, which this loop only reads, so
        // a swap needs no temporary.
        for (std::int64_t y = 0; y < to.Height(); ++y)
            CopyPixels(base.ScanLine(int(from.Top + y)), int(from.Left), out.ScanLine(int(to.Top + y)), int(to.Left),
                       int(to.Width()), bpp);
    }
    // Inverts sourceOf: for each old cell its new index, RemovedCell for one left out. Deleting
    // column 1 of 3 x 2 cells gives sourceOf 0 2 3 5 and newOf 0 - 1 2 - 3.
    std::vector<std::int32_t> newOf(std::size_t(sheet.Cols) * std::size_t(sheet.Rows), RemovedCell);
    for (std::size_t n = 0; n < sourceOf.size(); ++n)
        if (sourceOf[n] >= 0)
            newOf[std::size_t(sourceOf[n])] = std::int32_t(n);
    // A place showing old cell s now shows newOf[s]; places already removed stay so.
    for (std::int32_t& place : sheet.Places)
        if (place != RemovedCell)
            place = newOf[std::size_t(place)];
    sheet.Picture = std::move(out);
    // The grid's counts are written only when they change, so an axis whose count stays keeps the
    // grid's own value.
    if (newCols != sheet.Cols)
        sheet.Grid.Cols = newCols;
    if (newRows != sheet.Rows)
        sheet.Grid.Rows = newRows;
    sheet.Cols = newCols;
    sheet.Rows = newRows;
}

std::vector<std::int32_t> Unmoved(const TArrangedSheet& sheet)
{
    // Cell i shows old cell i: the start that StartArrangement, SwapCells and MoveCells use.
    std::vector<std::int32_t> sourceOf(std::size_t(sheet.Cols) * std::size_t(sheet.Rows));
    for (std::size_t i = 0; i < sourceOf.size(); ++i)
        sourceOf[i] = std::int32_t(i);
    return sourceOf;
}

void CheckBlock(const TArrangedSheet& sheet, const TCellBlock& b)
{
    if (b.Width < 1 || b.Height < 1)
        RaiseError("A block needs at least one cell; " + std::to_string(b.Width) + " x " + std::to_string(b.Height) +
                   " was given");
    // The sums are taken in 64 bits, so a column plus a width near the int limit cannot wrap and
    // pass.
    if (b.Col < 0 || b.Row < 0 || std::int64_t(b.Col) + b.Width > sheet.Cols ||
        std::int64_t(b.Row) + b.Height > sheet.Rows)
        RaiseError("The block of " + std::to_string(b.Width) + " x " + std::to_string(b.Height) + " cells at row " +
                   std::to_string(b.Row) + ", column " + std::to_string(b.Col) +
                   " goes past the edge of the sheet of " + std::to_string(sheet.Cols) + " x " +
                   std::to_string(sheet.Rows) + " cells");
}

bool Contains(const TCellBlock& b, int col, int row)
{
    // Half-open: a block at column 2 of width 3 holds columns 2, 3 and 4.
    return col >= b.Col && col < b.Col + b.Width && row >= b.Row && row < b.Row + b.Height;
}

// The band of `count` pitches from cell `index` on: inserted or removed.
TBand CellBand(std::int64_t margin, std::int64_t pitch, std::int64_t index, std::int64_t count)
{
    // With margin 1, pitch 33, index 2 and count 1 the band starts at 67 and inserts 33 pixels;
    // count -1 removes them instead.
    TBand band{margin + index * pitch, 0, 0};
    (count > 0 ? band.Inserted : band.Removed) = std::abs(count) * pitch;
    return band;
}

} // namespace

TArrangedSheet StartArrangement(const TBitmap& picture, const TTilesetGeometry& grid)
{
    const TSheetSize size = SheetCells(picture, grid);
    if (grid.Skip < 0)
        RaiseError("Cells that overlap cannot be rearranged: the skip must be 0 or more; it is " +
                   std::to_string(grid.Skip));
    // Places start as the identity, so every place shows its own cell until an edit moves it.
    TArrangedSheet sheet{picture, grid, {}, size.Cols, size.Rows};
    sheet.Places = Unmoved(sheet);
    return sheet;
}

void SwapCells(TArrangedSheet& sheet, const TCellBlock& a, const TCellBlock& b)
{
    CheckBlock(sheet, a);
    CheckBlock(sheet, b);
    if (a.Width != b.Width || a.Height != b.Height)
        RaiseError("Blocks of different sizes cannot be swapped: " + std::to_string(a.Width) + " x " +
                   std::to_string(a.Height) + " and " + std::to_string(b.Width) + " x " + std::to_string(b.Height));
    // Two rectangles overlap when each starts before the other ends, across and down.
    if (a.Col < b.Col + b.Width && b.Col < a.Col + a.Width && a.Row < b.Row + b.Height && b.Row < a.Row + a.Height)
        RaiseError("Blocks that overlap cannot be swapped");
    std::vector<std::int32_t> sourceOf = Unmoved(sheet);
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) {
            const std::int32_t ia = (a.Row + y) * sheet.Cols + a.Col + x, ib = (b.Row + y) * sheet.Cols + b.Col + x;
            std::swap(sourceOf[std::size_t(ia)], sourceOf[std::size_t(ib)]);
        }
    // No bands and no new cells, so the picture keeps its size and no background is needed.
    Rebuild(sheet, sheet.Cols, sheet.Rows, {}, {}, sourceOf, std::nullopt);
}

void MoveCells(TArrangedSheet& sheet, const TCellBlock& block, int toCol, int toRow)
{
    CheckBlock(sheet, block);
    const TCellBlock to{toCol, toRow, block.Width, block.Height};
    CheckBlock(sheet, to);
    const int dx = toCol - block.Col, dy = toRow - block.Row;
    std::vector<std::int32_t> sourceOf = Unmoved(sheet);
    const auto index = [&sheet](int col, int row) { return std::size_t(row) * std::size_t(sheet.Cols) + std::size_t(col); };
    for (int y = 0; y < to.Height; ++y)
        for (int x = 0; x < to.Width; ++x) {
            const int col = to.Col + x, row = to.Row + y;
            // Each cell of the new place shows the block's cell shifted back by the move.
            sourceOf[index(col, row)] = std::int32_t(index(col - dx, row - dy));
            if (Contains(block, col, row))
                continue;
            // A cell the block lands on steps back by the move until it
            // leaves the block's new place: there the block has gone.
            int c = col - dx, r = row - dy;
            // The walk ends: every cell of the new place came from the block, and stepping back by
            // a move that is not zero leaves the place. A zero move lands only on the block's own
            // cells, which the continue above skips. With columns 0 and 1 moved right by 1, target
            // column 2 sends old cell 2 back to column 0, giving 2 0 1.
            while (Contains(to, c, r)) {
                c -= dx;
                r -= dy;
            }
            sourceOf[index(c, r)] = std::int32_t(index(col, row));
        }
    Rebuild(sheet, sheet.Cols, sheet.Rows, {}, {}, sourceOf, std::nullopt);
}

namespace {

// The new cell (col, row) of a sheet that grew or shrank by whole rows and
// columns, `left` columns and `top` rows of them before the old cells:
// the old cell it shows, or new.
std::vector<std::int32_t> Shifted(const TArrangedSheet& sheet, int newCols, int newRows, int left, int top,
                                  int insertedCol = -1, int insertedRow = -1)
{
    // Cells left at RemovedCell have no old cell in range: growth adds them, and old cells with no
    // new place are dropped.
    std::vector<std::int32_t> sourceOf(std::size_t(newCols) * std::size_t(newRows), RemovedCell);
    for (int row = 0; row < newRows; ++row)
        for (int col = 0; col < newCols; ++col) {
            if (col == insertedCol || row == insertedRow)
                continue;
            // Inserting column 1 of 3 gives 4 columns showing old columns 0, new, 1 and 2.
            const int c = col - left - (insertedCol >= 0 && col > insertedCol ? 1 : 0);
            const int r = row - top - (insertedRow >= 0 && row > insertedRow ? 1 : 0);
            if (c >= 0 && c < sheet.Cols && r >= 0 && r < sheet.Rows)
                sourceOf[std::size_t(row) * std::size_t(newCols) + std::size_t(col)] = r * sheet.Cols + c;
        }
    return sourceOf;
}

} // namespace

void InsertRow(TArrangedSheet& sheet, int row, std::optional<TColor32> background)
{
    // The row may equal Rows, which adds a row after the last.
    if (row < 0 || row > sheet.Rows)
        RaiseError("Row " + std::to_string(row) + " is outside 0 to " + std::to_string(sheet.Rows));
    // One pitch of pixels goes in at the margin plus row pitches, so the rows from there on move
    // down, their gaps with them.
    const std::vector<TBand> bands = {CellBand(sheet.Grid.Margin, sheet.Grid.PitchY(), row, 1)};
    Rebuild(sheet, sheet.Cols, sheet.Rows + 1, {}, bands, Shifted(sheet, sheet.Cols, sheet.Rows + 1, 0, 0, -1, row),
            background);
}

void InsertColumn(TArrangedSheet& sheet, int col, std::optional<TColor32> background)
{
    if (col < 0 || col > sheet.Cols)
        RaiseError("Column " + std::to_string(col) + " is outside 0 to " + std::to_string(sheet.Cols));
    const std::vector<TBand> bands = {CellBand(sheet.Grid.Margin, sheet.Grid.PitchX(), col, 1)};
    Rebuild(sheet, sheet.Cols + 1, sheet.Rows, bands, {}, Shifted(sheet, sheet.Cols + 1, sheet.Rows, 0, 0, col, -1),
            background);
}

void DeleteRow(TArrangedSheet& sheet, int row)
{
    if (row < 0 || row >= sheet.Rows)
        RaiseError("There is no row " + std::to_string(row) + ": the sheet has " + std::to_string(sheet.Rows) +
                   " rows");
    if (sheet.Rows == 1)
        RaiseError("The sheet's only row cannot be deleted");
    const std::vector<TBand> bands = {CellBand(sheet.Grid.Margin, sheet.Grid.PitchY(), row, -1)};
    std::vector<std::int32_t> sourceOf;
    // The inner condition skips the whole deleted row, leaving the other rows in order.
    for (int r = 0; r < sheet.Rows; ++r)
        for (int c = 0; c < sheet.Cols && r != row; ++c)
            sourceOf.push_back(r * sheet.Cols + c);
    Rebuild(sheet, sheet.Cols, sheet.Rows - 1, {}, bands, sourceOf, std::nullopt);
}

void DeleteColumn(TArrangedSheet& sheet, int col)
{
    if (col < 0 || col >= sheet.Cols)
        RaiseError("There is no column " + std::to_string(col) + ": the sheet has " + std::to_string(sheet.Cols) +
                   " columns");
    if (sheet.Cols == 1)
        RaiseError("The sheet's only column cannot be deleted");
    const std::vector<TBand> bands = {CellBand(sheet.Grid.Margin, sheet.Grid.PitchX(), col, -1)};
    std::vector<std::int32_t> sourceOf;
    for (int r = 0; r < sheet.Rows; ++r)
        for (int c = 0; c < sheet.Cols; ++c)
            if (c != col)
                sourceOf.push_back(r * sheet.Cols + c);
    Rebuild(sheet, sheet.Cols - 1, sheet.Rows, bands, {}, sourceOf, std::nullopt);
}

void ResizeSheet(TArrangedSheet& sheet, int cols, int rows, TSheetAnchor anchor, std::optional<TColor32> background)
{
    if (cols < 1 || rows < 1)
        RaiseError("The sheet needs at least one column and one row; " + std::to_string(cols) + " x " +
                   std::to_string(rows) + " was asked");
    // The anchor is read as a 3 x 3 layout, row-major: its remainder by 3 picks the side across
    // and its quotient the side down, 0 keeping the old cells at the start and 2 at the end.
    const int across = int(anchor) % 3, down = int(anchor) / 3;
    // How many columns or rows come or go before the old cells: all of them
    // for an anchor at the far side, half (rounded towards 0) for the centre.
    const auto before = [](int change, int side) { return side == 0 ? 0 : side == 2 ? change : change / 2; };
    const int dc = cols - sheet.Cols, dr = rows - sheet.Rows;
    // Refused before the list of new cells is made.
    CheckBitmapSize(sheet.Picture.Width() + std::int64_t(std::max(dc, 0)) * sheet.Grid.PitchX(),
                    sheet.Picture.Height() + std::int64_t(std::max(dr, 0)) * sheet.Grid.PitchY());
    // Centred growth by 5 puts 2 new columns before the old ones and 3 after; centred shrinking by
    // 3 removes 1 before and 2 after.
    const int left = before(dc, across), top = before(dr, down);
    // Bands along one axis, in the order AxisMap needs: one at cell 0 for the change before, then
    // one at the end for the rest. Shrinking 10 columns to 7, centred, removes 1 pitch at cell 0
    // and 2 from cell 8, keeping old columns 1 to 7.
    const auto bands = [](std::int64_t margin, std::int64_t pitch, int count, int first, int change) {
        std::vector<TBand> result;
        if (first != 0)
            result.push_back(CellBand(margin, pitch, 0, first));
        // Growth goes in after the last old cell; shrinking removes the last cells, counted back
        // from the end.
        if (change - first > 0)
            result.push_back(CellBand(margin, pitch, count, change - first));
        else if (change - first < 0)
            result.push_back(CellBand(margin, pitch, count + change - first, change - first));
        return result;
    };
    const TTilesetGeometry& g = sheet.Grid;
    // Shifted with left and top maps each new cell to the old one that lands there, leaving new
    // cells and dropping old ones that fall outside.
    Rebuild(sheet, cols, rows, bands(g.Margin, g.PitchX(), sheet.Cols, left, dc),
            bands(g.Margin, g.PitchY(), sheet.Rows, top, dr), Shifted(sheet, cols, rows, left, top), background);
}

std::string CellMovesText(const std::vector<std::int32_t>& places)
{
    std::string text;
    // One line per place, its index then its cell, or - when removed: "0 3", then "1 -".
    for (std::size_t i = 0; i < places.size(); ++i)
        text += std::to_string(i) + " " + (places[i] == RemovedCell ? std::string("-") : std::to_string(places[i])) +
                "\n";
    return text;
}
