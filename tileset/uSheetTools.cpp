#include "tileset/uSheetTools.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/EError.h"
#include "tileset/uTilesetGrid.h"

TSheetSize SheetSize(const TBitmap& sheet, const TTilesetGeometry& grid)
{
    if (grid.PitchX() <= 0 || grid.PitchY() <= 0)
        RaiseError("Division by zero");
    // At most the picture's side, so the counts fit an int.
    return {int(WholeCellsAcross(grid, sheet.Width())), int(WholeCellsDown(grid, sheet.Height()))};
}

namespace {

std::string Size(std::int64_t w, std::int64_t h)
{
    return std::to_string(w) + " x " + std::to_string(h);
}

// Cells wider or higher than the sheet: none of them is ever whole, and
// cutting one would cost more than the sheet itself.
void CheckCellFitsSheet(const TBitmap& sheet, const TTilesetGeometry& grid)
{
    if (grid.CellWidth > sheet.Width() || grid.CellHeight > sheet.Height())
        RaiseError("The grid's cells of " + Size(grid.CellWidth, grid.CellHeight) +
                   " pixels are larger than the picture (" + Size(sheet.Width(), sheet.Height()) + " pixels)");
}

} // namespace

std::optional<std::string> SheetGridProblem(const TTilesetGeometry& grid)
{
    if (grid.PitchX() < 1 || grid.PitchY() < 1)
        return "width plus skip and height plus skip must each be at least 1; they are " +
               std::to_string(grid.PitchX()) + " and " + std::to_string(grid.PitchY());
    if (grid.CellWidth < 1 || grid.CellHeight < 1)
        return "cells must be at least 1 pixel wide and high; they are " + Size(grid.CellWidth, grid.CellHeight);
    if (std::int64_t(grid.CellWidth) * grid.CellHeight > TBitmap::MaxPixels)
        return "cells of " + Size(grid.CellWidth, grid.CellHeight) + " pixels are larger than any picture (at most " +
               std::to_string(TBitmap::MaxPixels) + " pixels)";
    if (grid.Margin < 0)
        return "margin must be at least 0; it is " + std::to_string(grid.Margin);
    return std::nullopt;
}

TSheetSize SheetCells(const TBitmap& sheet, const TTilesetGeometry& grid)
{
    if (const auto problem = SheetGridProblem(grid))
        RaiseError("The grid's " + *problem);
    CheckCellFitsSheet(sheet, grid);
    const TSheetSize size = SheetSize(sheet, grid);
    if (size.Count() == 0)
        RaiseError("The picture holds no whole cell");
    return size;
}

TBitmap SheetCell(const TBitmap& sheet, const TTilesetGeometry& grid, int col, int row)
{
    CheckCellFitsSheet(sheet, grid);
    const TGridRect r = SheetCellRect(grid, col, row);
    // No larger than the sheet, so the size fits an int.
    const int w = int(r.Width()), h = int(r.Height());
    TBitmap cell = sheet.HasAlpha() ? TBitmap::Transparent(w, h) : TBitmap(w, h, sheet.BitsPerPixel());
    cell.SetPalette(sheet.Palette());
    if (sheet.BitsPerPixel() == 16 || sheet.BitsPerPixel() == 32)
        cell.SetMasks(sheet.Masks());
    if (sheet.BitsPerPixel() < 8) {
        const TRect at = HeldRect(r);
        DrawBitmap(cell, -at.Left, -at.Top, sheet);
        return cell;
    }
    // Whole bytes per pixel: the rows are copied as they are, the fourth
    // byte of 32-bit pixels (the opacity, in a sheet with alpha) included.
    const int bytes = sheet.BitsPerPixel() / 8;
    const std::int64_t x1 = std::clamp<std::int64_t>(r.Left, 0, sheet.Width());
    const std::int64_t x2 = std::clamp<std::int64_t>(r.Right, 0, sheet.Width());
    for (int y = 0; y < h; ++y) {
        const std::int64_t sy = r.Top + y;
        if (sy < 0 || sy >= sheet.Height() || x1 >= x2)
            continue;
        std::memcpy(cell.ScanLine(y) + (x1 - r.Left) * bytes, sheet.ScanLine(int(sy)) + x1 * bytes,
                    std::size_t((x2 - x1) * bytes));
    }
    return cell;
}

TBitmap PackSheet(const std::vector<TBitmap>& cells, int cols, int skip, TColor32 background, TTilesetGeometry& grid,
                  int margin)
{
    if (cells.empty())
        RaiseError("There are no cells to pack");
    if (cols < 1)
        RaiseError("The number of columns must be at least 1");
    const int w = cells.front().Width(), h = cells.front().Height();
    for (const TBitmap& cell : cells)
        if (cell.Width() != w || cell.Height() != h)
            RaiseError("Cells differ in size: " + std::to_string(cell.Width()) + " x " + std::to_string(cell.Height()) +
                       " against " + std::to_string(w) + " x " + std::to_string(h));
    const std::int64_t rows = (std::int64_t(cells.size()) + cols - 1) / cols;
    TTilesetGeometry layout{w, h, std::max(w, h), skip, cols, int(std::min<std::int64_t>(rows, INT32_MAX)), margin};
    if (const auto problem = SheetGridProblem(layout))
        RaiseError("The grid's " + *problem);
    // The sheet ends after the last cell's gap, and what the margin has
    // beyond that gap.
    const TGridRect last = SheetCellRect(layout, cols - 1, rows - 1);
    const std::int64_t width = last.Left + layout.PitchX() + ClosingMargin(layout);
    const std::int64_t height = last.Top + layout.PitchY() + ClosingMargin(layout);
    CheckBitmapSize(width, height);
    // With alpha only when some cell shows through somewhere, so that opaque
    // cells make the same sheet as ever; the gaps are opaque either way.
    const bool withOpacity = std::any_of(cells.begin(), cells.end(), AnyTransparent);
    TBitmap sheet = withOpacity ? TBitmap::Transparent(int(width), int(height)) : TBitmap(int(width), int(height), 32);
    const TColor32 fill = (background & 0x00FFFFFFu) | (withOpacity ? 0xFF000000u : 0);
    for (int y = 0; y < sheet.Height(); ++y)
        std::fill_n(reinterpret_cast<TColor32*>(sheet.ScanLine(y)), sheet.Width(), fill);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Inside the sheet, whose size has been checked, so it fits an int.
        const TGridRect at = SheetCellRect(layout, std::int64_t(i) % cols, std::int64_t(i) / cols);
        DrawBitmap(sheet, int(at.Left), int(at.Top), cells[i]);
    }
    grid = layout;
    return sheet;
}

namespace {

// For each coordinate of an extruded sheet along one axis, the coordinate of
// the source it shows: the margin as it was; then for each of `count` cells
// the ring before it (the cell's first pixel), the cell, the ring after it
// (its last pixel) and its gap; then the rest of the source.
std::vector<int> ExtrusionMap(int sourceLength, int margin, int cell, int skip, int count, int extrusion)
{
    const std::int64_t pitch = std::int64_t(cell) + skip, extrudedPitch = pitch + 2 * extrusion;
    std::vector<int> map(std::size_t(sourceLength + std::int64_t(count) * 2 * extrusion));
    for (std::size_t i = 0; i < map.size(); ++i) {
        const std::int64_t at = std::int64_t(i) - margin;
        std::int64_t source;
        if (at < 0) {
            source = std::int64_t(i);
        } else if (at >= count * extrudedPitch) {
            source = margin + count * pitch + (at - count * extrudedPitch);
        } else {
            const std::int64_t k = at / extrudedPitch, offset = at % extrudedPitch - extrusion;
            const std::int64_t start = margin + k * pitch;
            if (offset < 0)
                source = start;
            else if (offset < cell)
                source = start + offset;
            else if (offset < std::int64_t(cell) + extrusion)
                source = start + cell - 1;
            else
                source = start + offset - extrusion;
        }
        map[i] = int(std::clamp<std::int64_t>(source, 0, sourceLength - 1));
    }
    return map;
}

} // namespace

TBitmap ExtrudeSheet(const TBitmap& sheet, const TTilesetGeometry& grid, int extrusion, TTilesetGeometry& extruded)
{
    if (extrusion < 0 || extrusion > MaxExtrusion)
        RaiseError("The extrusion must be 0 to " + std::to_string(MaxExtrusion) + " pixels; it is " +
                   std::to_string(extrusion));
    // Overlapping cells share pixels, so no ring could repeat the edge of
    // one without covering part of the next.
    if (grid.Skip < 0)
        RaiseError("Cells that overlap cannot be extruded: the skip must be 0 or more; it is " +
                   std::to_string(grid.Skip));
    const TSheetSize size = SheetCells(sheet, grid);
    const std::int64_t width = sheet.Width() + std::int64_t(size.Cols) * 2 * extrusion;
    const std::int64_t height = sheet.Height() + std::int64_t(size.Rows) * 2 * extrusion;
    CheckBitmapSize(width, height);
    const std::vector<int> xs =
        ExtrusionMap(sheet.Width(), grid.Margin, grid.CellWidth, grid.Skip, size.Cols, extrusion);
    const std::vector<int> ys =
        ExtrusionMap(sheet.Height(), grid.Margin, grid.CellHeight, grid.Skip, size.Rows, extrusion);
    TBitmap out = sheet.HasAlpha() ? TBitmap::Transparent(int(width), int(height))
                                   : TBitmap(int(width), int(height), sheet.BitsPerPixel());
    out.SetPalette(sheet.Palette());
    if (sheet.BitsPerPixel() == 16 || sheet.BitsPerPixel() == 32)
        out.SetMasks(sheet.Masks());
    out.SetTransparentIndex(sheet.TransparentIndex());
    const int bpp = sheet.BitsPerPixel();
    for (int y = 0; y < out.Height(); ++y) {
        const std::uint8_t* from = sheet.ScanLine(ys[std::size_t(y)]);
        std::uint8_t* to = out.ScanLine(y);
        if (bpp >= 8) {
            const std::size_t bytes = std::size_t(bpp / 8);
            for (int x = 0; x < out.Width(); ++x)
                std::memcpy(to + std::size_t(x) * bytes, from + std::size_t(xs[std::size_t(x)]) * bytes, bytes);
        } else {
            // Indices packed from the high bits of each byte.
            const int perByte = 8 / bpp, mask = (1 << bpp) - 1;
            for (int x = 0; x < out.Width(); ++x) {
                const int sx = xs[std::size_t(x)];
                const int index = (from[sx / perByte] >> ((perByte - 1 - sx % perByte) * bpp)) & mask;
                to[x / perByte] |= std::uint8_t(index << ((perByte - 1 - x % perByte) * bpp));
            }
        }
    }
    extruded = grid;
    extruded.Skip = grid.Skip + 2 * extrusion;
    extruded.Margin = grid.Margin + extrusion;
    return out;
}

std::vector<std::vector<int>> DuplicateCells(const TBitmap& sheet, const TTilesetGeometry& grid)
{
    const TSheetSize size = SheetCells(sheet, grid);
    // Groups by the hash of their first cell's colours; a cell joins the
    // group whose first cell it equals, which is cut again to compare, so
    // only the indices are kept for every cell. (A negative skip lets the
    // last cell reach past the picture: it is cut as the sheet's own cell
    // is.)
    std::unordered_map<std::size_t, std::vector<std::size_t>> groupsOfHash;
    std::vector<std::vector<int>> groups;
    std::vector<TColor32> colours, first;
    for (int index = 0; index < size.Count(); ++index) {
        ShownCellColours(sheet, grid, size, index, colours);
        const std::string_view bytes(reinterpret_cast<const char*>(colours.data()), colours.size() * sizeof(TColor32));
        std::vector<std::size_t>& candidates = groupsOfHash[std::hash<std::string_view>()(bytes)];
        const auto same = std::find_if(candidates.begin(), candidates.end(), [&](std::size_t g) {
            ShownCellColours(sheet, grid, size, groups[g].front(), first);
            return first == colours;
        });
        if (same != candidates.end()) {
            groups[*same].push_back(index);
        } else {
            candidates.push_back(groups.size());
            groups.push_back({index});
        }
    }
    std::erase_if(groups, [](const std::vector<int>& g) { return g.size() < 2; });
    return groups;
}

void ShownCellColours(const TBitmap& sheet, const TTilesetGeometry& grid, const TSheetSize& size, int index,
                      std::vector<TColor32>& out)
{
    const TBitmap cell = SheetCell(sheet, grid, index % size.Cols, index / size.Cols);
    out.resize(std::size_t(cell.Width()) * std::size_t(cell.Height()));
    for (int y = 0; y < cell.Height(); ++y)
        ReadPixels32(cell, 0, y, cell.Width(), out.data() + std::size_t(y) * std::size_t(cell.Width()));
    for (TColor32& c : out)
        if (!cell.HasAlpha())
            c |= 0xFF000000u;
        else if (AlphaComponent(c) == 0)
            c = 0;
}
