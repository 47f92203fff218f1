#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "platform/TColor32.h"
#include "tileset/TTilesetGeometry.h"

// Rearranging the cells of a sheet as wholes: swapping and moving blocks of
// cells, inserting and deleting rows and columns, resizing the sheet. The
// cells are the sheet's whole cells (SheetCells, tileset/uSheetTools.h),
// each CellWidth x CellHeight pixels at SheetCellRect; the gaps and the
// margin keep their pixels where cells only change places, and the grid's
// Skip and Margin never change.
//
// Every operation checks everything before it changes anything: a refused
// one throws ETessarel with the message and leaves the sheet as it was.

// A cell index that no longer exists: the cell was deleted or cut off.
constexpr std::int32_t RemovedCell = -1;

// A sheet being rearranged: its picture, its grid, and where each cell it
// had when the arrangement started now is (index row by row from 0, in
// the columns of that time), or RemovedCell.
struct TArrangedSheet {
    TBitmap Picture;
    TTilesetGeometry Grid;
    std::vector<std::int32_t> Places;
    // The whole cells across and down now.
    int Cols = 0;
    int Rows = 0;
};

// Starts an arrangement: every cell in its own place. Fails as SheetCells
// does, and for cells that overlap (a negative skip), which cannot change
// places without taking pixels of their neighbours along, with "Cells that
// overlap cannot be rearranged: the skip must be 0 or more; it is N".
TArrangedSheet StartArrangement(const TBitmap& picture, const TTilesetGeometry& grid);

// A block of Width x Height cells whose top-left cell is (Col, Row).
struct TCellBlock {
    int Col = 0;
    int Row = 0;
    int Width = 1;
    int Height = 1;
};

// Exchanges two blocks of the same size. Refused: a block past the sheet's
// edge ("The block of W x H cells at row R, column C goes past the edge of
// the sheet of COLS x ROWS cells"), a block of no cells, and blocks that
// overlap ("Blocks that overlap cannot be swapped").
void SwapCells(TArrangedSheet& sheet, const TCellBlock& a, const TCellBlock& b);

// Moves a block so that its top-left cell is (toCol, toRow). The cells it
// lands on change places with it: each slides, in the direction opposite
// the move, into the first place the block left, so nothing is
// overwritten. Refused as SwapCells refuses a block past the edge, for the
// block and for where it lands.
void MoveCells(TArrangedSheet& sheet, const TCellBlock& block, int toCol, int toRow);

// Inserts a row before row `row` (0 to Rows; Rows adds one at the bottom),
// or a column before column `col`: the cells from there on move one pitch
// down or right, and the picture grows by one pitch. The new cells, with
// the gap after them and the margin beside them, are transparent, or take
// `background` (0x00RRGGBB) when given; a picture without alpha that gets
// transparent cells becomes 32 bits with alpha. Refused: a place outside
// 0 to Rows ("Row R is outside 0 to ROWS"), and a picture grown past the
// largest size.
void InsertRow(TArrangedSheet& sheet, int row, std::optional<TColor32> background = std::nullopt);
void InsertColumn(TArrangedSheet& sheet, int col, std::optional<TColor32> background = std::nullopt);

// Deletes a row or a column and its gap: the cells after it move one pitch
// up or left and the picture shrinks by that pitch (where the sheet ends
// without the gap after its last cell, by what of the pitch it holds).
// Refused: an index outside the sheet ("There is no row R: the sheet has
// ROWS rows"), and the last row or column ("The sheet's only row cannot be
// deleted").
void DeleteRow(TArrangedSheet& sheet, int row);
void DeleteColumn(TArrangedSheet& sheet, int col);

// Where the cells stay when a sheet is resized: at the top-left, top,
// top-right, left, centre, ... of the new sheet. Rows and columns are added
// or removed on the other sides; a centred sheet puts the odd one at the
// right or bottom.
enum class TSheetAnchor { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

// Resizes the sheet to cols x rows cells. New cells are made as InsertRow
// makes them; cells that fall off are removed. Refused: fewer than one
// column or row ("The sheet needs at least one column and one row; COLS x
// ROWS was asked"), and a picture past the largest size.
void ResizeSheet(TArrangedSheet& sheet, int cols, int rows, TSheetAnchor anchor,
                 std::optional<TColor32> background = std::nullopt);

// The moves file: one line per cell the arrangement started with, its old
// index and its new one, or "-" for a removed cell ("3 7", "4 -").
std::string CellMovesText(const std::vector<std::int32_t>& places);
