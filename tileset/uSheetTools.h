#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"

// Whole-sheet operations for tools that work on many cells at once. A sheet
// lays its cells out as SheetCellRect (tileset/uTilesetGrid.h) says: cell
// (col, row) covers CellWidth x CellHeight pixels from (Margin + col x
// PitchX, Margin + row x PitchY), and the Skip pixels after each cell are a
// gap.

// How many whole cells the sheet holds across and down (WholeCellsAcross
// and WholeCellsDown, tileset/uTilesetGrid.h): a cell counts when it ends
// within the picture, with no margin or gap needed after it, as tilesets
// made elsewhere are counted. A pitch of 0 or less fails with "Division by
// zero", as cell selection does.
struct TSheetSize {
    int Cols = 0;
    int Rows = 0;
    int Count() const { return Cols * Rows; }
};
TSheetSize SheetSize(const TBitmap& sheet, const TTilesetGeometry& grid);

// What keeps a grid from laying out any cell of any picture, or nothing when
// it can: a width plus skip or height plus skip below 1, a cell width or
// height below 1, cells larger than any picture can be, or a negative
// margin. The text
// completes "The grid's ..." or "--grid: ...".
std::optional<std::string> SheetGridProblem(const TTilesetGeometry& grid);

// The cells a command takes from the sheet: SheetSize, for a grid that
// holds at least one whole cell. Fails with "The grid's " and the
// SheetGridProblem; with "The grid's cells of W x H pixels are larger than
// the picture (w x h pixels)"; or, when no whole pitch fits, with "The
// picture holds no whole cell".
TSheetSize SheetCells(const TBitmap& sheet, const TTilesetGeometry& grid);

// One cell as a picture of the sheet's own pixel format and colour table,
// with alpha when the sheet has it. Any column and row are taken; what lies
// outside the sheet stays zero (transparent black, with alpha). A
// cell larger than the sheet fails as in SheetCells, before anything is
// allocated: no cell costs more than the sheet holds.
TBitmap SheetCell(const TBitmap& sheet, const TTilesetGeometry& grid, int col, int row);

// Lays cells out in `cols` columns, `skip` pixels apart, row by row, with
// `margin` pixels before the first column and above the first row; the
// gaps, the margin and the unused cells of the last row take the background
// colour (0x00RRGGBB). The sheet ends after the last cell's gap, as a sheet
// without margin always has; with a margin larger than the skip, the rest
// of the margin follows, so the margin stands on all four sides. Every cell must have the size of the first; a 32-bit
// picture is made, with alpha when a cell has a pixel less than opaque
// (each cell keeps its opacity, the gaps are opaque). `grid` receives the
// layout's settings.
TBitmap PackSheet(const std::vector<TBitmap>& cells, int cols, int skip, TColor32 background, TTilesetGeometry& grid,
                  int margin = 0);

// The largest extrusion ExtrudeSheet makes.
constexpr int MaxExtrusion = 16;

// The sheet with every whole cell (SheetCells) moved apart so that a ring
// of `extrusion` pixels (0 to MaxExtrusion) surrounds it, the ring
// repeating the cell's edge pixels outward (each corner of the ring the
// cell's corner pixel), as atlases sampled with filtering need. Everything
// else keeps its pixels: the margin before the first cell, the gaps between
// cells (now between the rings) and whatever follows the last whole cell.
// `extruded` receives the grid: Skip grows by twice the extrusion and Margin
// by the extrusion. The picture keeps its pixel format, colour table and
// opacity, and grows by twice the extrusion for every column and row.
// Fails as SheetCells does, with "The extrusion must be 0 to 16 pixels;
// it is N", and, for a negative skip (cells that overlap), with "Cells that
// overlap cannot be extruded: the skip must be 0 or more; it is N".
TBitmap ExtrudeSheet(const TBitmap& sheet, const TTilesetGeometry& grid, int extrusion, TTilesetGeometry& extruded);

// Cells with identical pixels: each group lists the indices of equal cells
// (row by row from 0), the first of each group first; cells without a twin
// are not listed. Pixels are compared as they show: in a sheet with alpha
// they are equal when colour and opacity are, and any two fully transparent
// pixels are equal whatever colours they keep; in a sheet without alpha
// only the colour counts (not the unused fourth byte of a 32-bit pixel). Groups come in the order of their first cell. The cells
// are those of SheetCells, which decides the failures. Holds one or two
// cells at a time, however many there are.
std::vector<std::vector<int>> DuplicateCells(const TBitmap& sheet, const TTilesetGeometry& grid);

// Cell `index` (row by row in `size`) as it shows, row by row as one run:
// in a sheet with alpha each colour with its opacity on top, and a fully
// transparent pixel as 0 whatever colour it keeps; without alpha every pixel
// opaque, whatever the unused fourth byte of a 32-bit pixel holds. Two cells
// look the same exactly when their runs are equal.
void ShownCellColours(const TBitmap& sheet, const TTilesetGeometry& grid, const TSheetSize& size, int index,
                      std::vector<TColor32>& out);
