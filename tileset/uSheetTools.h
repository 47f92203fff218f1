#pragma once
#include <cstdint>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"

// Whole-sheet operations for tools that work on many cells at once. A sheet
// lays its cells out as a new tileset does: cell (col, row) covers
// CellWidth x CellHeight pixels from (col x PitchX, row x PitchY), and the
// Skip pixels after each cell are a gap.

// How many whole cells the sheet holds across and down: the picture's width
// div PitchX and height div PitchY. A pitch of 0 or less fails with
// "Division by zero", as cell selection does.
struct TSheetSize {
    int Cols = 0;
    int Rows = 0;
    int Count() const { return Cols * Rows; }
};
TSheetSize SheetSize(const TBitmap& sheet, const TTilesetGeometry& grid);

// One cell as a picture of the sheet's own pixel format and colour table.
TBitmap SheetCell(const TBitmap& sheet, const TTilesetGeometry& grid, int col, int row);

// Lays cells out in `cols` columns, `skip` pixels apart, row by row; the
// gaps and the unused cells of the last row take the background colour
// (0x00RRGGBB). Every cell must have the size of the first; a 32-bit
// picture is made. `grid` receives the layout's settings.
TBitmap PackSheet(const std::vector<TBitmap>& cells, int cols, int skip, TColor32 background,
                  TTilesetGeometry& grid);

// Cells with identical pixels: each group lists the indices of equal cells
// (row by row from 0), the first of each group first; cells without a twin
// are not listed. Groups come in the order of their first cell.
std::vector<std::vector<int>> DuplicateCells(const TBitmap& sheet, const TTilesetGeometry& grid);
