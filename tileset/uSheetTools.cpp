#include "tileset/uSheetTools.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/EError.h"

TSheetSize SheetSize(const TBitmap& sheet, const TTilesetGeometry& grid)
{
    if (grid.PitchX() <= 0 || grid.PitchY() <= 0)
        RaiseError("Division by zero");
    return {int(sheet.Width() / grid.PitchX()), int(sheet.Height() / grid.PitchY())};
}

TBitmap SheetCell(const TBitmap& sheet, const TTilesetGeometry& grid, int col, int row)
{
    const int w = std::max(grid.CellWidth, 0), h = std::max(grid.CellHeight, 0);
    const std::int64_t left = col * grid.PitchX(), top = row * grid.PitchY();
    TBitmap cell(w, h, sheet.BitsPerPixel());
    cell.SetPalette(sheet.Palette());
    if (sheet.BitsPerPixel() == 16 || sheet.BitsPerPixel() == 32)
        cell.SetMasks(sheet.Masks());
    if (sheet.BitsPerPixel() < 8) {
        DrawBitmap(cell, int(-left), int(-top), sheet);
        return cell;
    }
    // Whole bytes per pixel: the rows are copied as they are, alpha included.
    const int bytes = sheet.BitsPerPixel() / 8;
    const std::int64_t x1 = std::clamp<std::int64_t>(left, 0, sheet.Width());
    const std::int64_t x2 = std::clamp<std::int64_t>(left + w, 0, sheet.Width());
    for (int y = 0; y < h; ++y) {
        const std::int64_t sy = top + y;
        if (sy < 0 || sy >= sheet.Height() || x1 >= x2)
            continue;
        std::memcpy(cell.ScanLine(y) + (x1 - left) * bytes, sheet.ScanLine(int(sy)) + x1 * bytes,
                    std::size_t((x2 - x1) * bytes));
    }
    return cell;
}

TBitmap PackSheet(const std::vector<TBitmap>& cells, int cols, int skip, TColor32 background, TTilesetGeometry& grid)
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
    const std::int64_t width = std::int64_t(cols) * (std::int64_t(w) + skip);
    const std::int64_t height = rows * (std::int64_t(h) + skip);
    CheckBitmapSize(width, height);
    TBitmap sheet(int(width), int(height), 32);
    const TColor32 fill = background & 0x00FFFFFFu;
    for (int y = 0; y < sheet.Height(); ++y)
        std::fill_n(reinterpret_cast<TColor32*>(sheet.ScanLine(y)), sheet.Width(), fill);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::int64_t col = std::int64_t(i) % cols, row = std::int64_t(i) / cols;
        DrawBitmap(sheet, int(col * (w + skip)), int(row * (h + skip)), cells[i]);
    }
    grid = {w, h, std::max(w, h), skip, cols, int(rows)};
    return sheet;
}

std::vector<std::vector<int>> DuplicateCells(const TBitmap& sheet, const TTilesetGeometry& grid)
{
    const TSheetSize size = SheetSize(sheet, grid);
    const int w = std::max(grid.CellWidth, 0), h = std::max(grid.CellHeight, 0);
    // Each cell's colours, row by row, as one key; equal keys are equal cells.
    std::unordered_map<std::string, std::size_t> groupOfKey;
    std::vector<std::vector<int>> groups;
    std::vector<TColor32> row(static_cast<std::size_t>(w));
    std::string key;
    for (int index = 0; index < size.Count(); ++index) {
        // A negative skip lets the last cell reach past the picture: cut it
        // as the sheet's own cell does.
        const TBitmap cell = SheetCell(sheet, grid, index % size.Cols, index / size.Cols);
        key.clear();
        for (int y = 0; y < h; ++y) {
            ReadPixels32(cell, 0, y, w, row.data());
            key.append(reinterpret_cast<const char*>(row.data()), row.size() * sizeof(TColor32));
        }
        const auto [it, added] = groupOfKey.try_emplace(key, groups.size());
        if (added)
            groups.push_back({index});
        else
            groups[it->second].push_back(index);
    }
    std::erase_if(groups, [](const std::vector<int>& g) { return g.size() < 2; });
    return groups;
}
