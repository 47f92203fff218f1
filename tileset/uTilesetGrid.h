#pragma once
#include <cstdint>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "platform/TPicClip.h"
#include "tileset/TTilesetGeometry.h"

// Where a cell lies in the picture: every rule by which the editor, the
// imports and the batch tool place a cell, one function for each meaning.
// The grid's Margin moves the whole grid right and down: cell (col, row)
// starts at (Margin + col x PitchX, Margin + row x PitchY), the lines, the
// search, the cut and the cell rectangle all follow, and a margin of 0 is
// the grid as it always was.
//
// Grid numbers are any 32-bit values: a file or a value being typed brings
// them as they are. The rules form positions from them in 64 bits, where no
// sum or product of such numbers overflows, and hand a rectangle on in int
// only through HeldRect.

struct TCellPos {
    std::int64_t Col = 0;
    std::int64_t Row = 0;
};

// A point or a rectangle of picture coordinates as the grid numbers give
// them, exactly.
struct TGridPoint {
    std::int64_t X = 0;
    std::int64_t Y = 0;
};
struct TGridRect {
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Right = 0;
    std::int64_t Bottom = 0;
    std::int64_t Width() const { return Right - Left; }
    std::int64_t Height() const { return Bottom - Top; }
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// A coordinate farther from 0 than this lies outside every picture (a side
// is at most TBitmap::MaxPixels). Rectangles handed on as TRect are held
// within it: what is drawn at or clipped to them does not change, and the
// width of such a rectangle, or a coordinate plus a picture's side, still
// fits an int.
constexpr std::int64_t CoordinateLimit = (std::int64_t(1) << 30) - 1;
static_assert(CoordinateLimit > 2 * TBitmap::MaxPixels);
TRect HeldRect(const TGridRect& r);

// The margin that closes a sheet at its right and bottom, past the last
// cell's gap: as much of the margin as that gap does not already give
// (Margin less a positive Skip, at least 0). A sheet laid out with the same
// margin on all four sides ends there.
std::int64_t ClosingMargin(const TTilesetGeometry& g);

// Whether the grid lays its cells out with gaps or a frame: a skip or a
// margin other than 0. The cells of such a sheet are exactly CellWidth x
// CellHeight pixels at their origins, with the gap after them. The editor
// then cuts and writes back just a cell's own pixels (SheetCellRect); a
// click picks the cell whose pitch holds the point, so the pixels of the gap
// after a cell belong to it and a cell's first pixel to itself; and the grid
// lines run through the last pixel before each cell, in the gap, where a
// click changes cells. A packed grid (both 0) divides the picture as the
// cutter does: a point on a boundary belongs to the cell before it, and the
// lines run through each cell's first pixel, which a click gives to the cell
// before, so there too a line stands where a click changes cells.
bool IsSpacedGrid(const TTilesetGeometry& g);

// How many cells of the grid a picture holds across (of its width) and down
// (of its height). Cell k counts when it ends within the picture, Margin + k
// x pitch + cell <= side, with no margin or gap needed after it: a sheet
// whose margin is not repeated at its right and bottom, or whose last gap is
// left off, holds every cell it shows. Only where the margin is larger than a
// cell and its gap could a cell fit in the margin that closes a sheet
// (ClosingMargin); a cell that begins there does not count. Overlapping
// cells (a negative skip) count by their pitch: the picture less the margins
// div the pitch, the last cell perhaps cut at the edge. 0 when none does or
// the pitch is not positive.
std::int64_t WholeCellsAcross(const TTilesetGeometry& g, std::int64_t width);
std::int64_t WholeCellsDown(const TTilesetGeometry& g, std::int64_t height);

// ----------------------------------------------------------------- cell search

// The cell index k along one axis under coordinate v: the smallest k >= 0
// with k*pitch <= v <= (k+1)*pitch, searched up to count*pitch; 0 when none
// qualifies. A point on a boundary belongs to the cell before it. A pitch of
// 0 fails with "Division by zero".
std::int64_t CellIndexAt(std::int64_t v, std::int64_t count, std::int64_t pitch);
TCellPos CellAtPoint(int X, int Y, int cols, int rows, std::int64_t PX, std::int64_t PY);

// The grid origin of cell (col, row): (col x PX, row x PY). Column and row
// are taken within the 32-bit range, as every search and layout gives them.
TGridPoint CellOrigin(std::int64_t col, std::int64_t row, std::int64_t PX, std::int64_t PY);
// The same plus the margin: (Margin + col x PitchX, Margin + row x PitchY).
TGridPoint CellOrigin(std::int64_t col, std::int64_t row, const TTilesetGeometry& g);

// ------------------------------------------------- the editor's selected cell

// The rectangle a selected cell of a packed grid stands for (see
// SelectedCellRect), which Replace Cell and Replace From File write at (its
// top-left corner) and Add From File stretches over: from the cell's origin
// less the skip to its origin plus the cell size. A skip of 2 puts it 2
// pixels above and left of the origin; a negative skip below and right.
// Held (HeldRect).
TRect CellRectAt(const TCellPos& cell, const TTilesetGeometry& g);

// -------------------------------------------------- the cutter's equal division

// Gives the cutter the picture and its column and row counts. A packed grid
// gives the pitch as cell width and height: Cols becomes the picture's width
// div PitchX when that pitch is positive and at least one column fits, else
// keeps its value; likewise Rows. A spaced grid (IsSpacedGrid) gives the
// whole cells the picture holds (WholeCellsAcross, WholeCellsDown), where
// there is at least one.
void FitCutter(TPicClip& cutter, const TBitmap& picture, const TTilesetGeometry& g);

// The rectangle the editor cuts for cell k of the cutter's equal division:
// the picture divided into Cols x Rows equal cells of (width div Cols) x
// (height div Rows) pixels, counted row by row. Where the picture is not a
// multiple of the pitch these cells are a little larger than it and drift
// from the drawn grid towards the right and bottom. An index outside
// 0..Cols*Rows-1 fails with "List index out of bounds (k)".
TRect CutterCellRect(const TPicClip& cutter, std::int64_t index);

// Cell selection up to finding the cell: fits the cutter and finds the
// column and row under (X, Y). A packed grid searches as CellAtPoint does. A
// spaced grid takes the cell whose pitch holds the point, from the margin on,
// and a point before the first cell or past the last belongs to the nearest
// one. Fails before anything is changed.
TCellPos LocateCell(TPicClip& cutter, const TBitmap& picture, const TTilesetGeometry& g, int X, int Y);

// The rectangle a selected cell stands for: CellRectAt for a packed grid;
// for a spaced one the cell's own pixels, SheetCellRect, as far as they lie
// in the picture (the whole of it when none does).
TRect SelectedCellRect(const TBitmap& picture, const TCellPos& cell, const TTilesetGeometry& g);
// The part of the picture the editor cuts for the cell: the cutter's equal
// division for a packed grid (CutterCellRect, failing as it does), the
// selected cell's rectangle for a spaced one, which fails with "List index
// out of bounds (k)" when none of the cell lies in the picture.
TRect CellSourceRectAt(const TPicClip& cutter, const TCellPos& cell, const TTilesetGeometry& g);
// The cell the editor takes (CellSourceRectAt): every pixel with alpha byte
// 255, so for a packed grid a column beyond the last spills into the next
// row. The cell takes the picture's opacity, and holds an opacity plane only
// when the picture has alpha and some pixel of the cell is less than opaque.
TBitmap32 CutCell(const TPicClip& cutter, const TCellPos& cell, const TTilesetGeometry& g);

// Writes the cell back at the rectangle's top-left corner. A packed grid
// makes a W x H white block and stretches the cell over it the way the
// window system stretches by default; a spaced grid makes a white block of
// the rectangle's size (the cell's own pixels) and lays the cell on it
// unscaled, so a cell cut there goes back exactly. W or H of 0 draws nothing,
// and so does a block that lands wholly outside the picture, without being
// made. The cell's opacity goes along by the same rule: a tileset without
// alpha is given alpha first when some pixel of the cell is less than
// opaque, and a tileset with alpha takes opaque pixels from a cell without
// an opacity plane. Pixels the picture already shows keep their bytes
// (DrawChangedPixels), so writing back a cell without edits changes nothing.
void WriteCellBack(TBitmap& tileset, const TBitmap32& cell, const TTilesetGeometry& g, const TRect& cellRect);

// ----------------------------------------------------------- a sheet's cells

// The pixels of grid cell (col, row) as a sheet lays it out (every cell the
// batch tool cuts, changes or packs): CellWidth x CellHeight
// pixels (none across a negative size) from the cell's origin (Margin + col
// x PitchX, Margin + row x PitchY); the Skip pixels after a cell are a gap, or, when
// negative, an overlap with the next cell. Not clipped to any picture.
TGridRect SheetCellRect(const TTilesetGeometry& g, std::int64_t col, std::int64_t row);

// ----------------------------------------------------------------- grid lines

// How many grid lines pass over row y (horizontal lines) or column x
// (vertical lines): lines stand at a*pitch for a = 0..count, and from an
// origin at origin + a*pitch.
std::int64_t GridLinesAt(std::int64_t coord, std::int64_t count, std::int64_t pitch);
std::int64_t GridLinesAt(std::int64_t coord, std::int64_t count, std::int64_t pitch, std::int64_t origin);
// Where the grid's line 0 stands: 0 for a packed grid, the last pixel of the
// margin (Margin - 1) for a spaced one (IsSpacedGrid).
std::int64_t GridLineOrigin(const TTilesetGeometry& g);

// The displayed tileset: the picture with its grid lines inverting the
// pixels they cross (a crossing is inverted twice); a picture with alpha
// shows the checkerboard (platform/uChecker.h) through pixels that are not
// opaque, blended by their opacity, before the lines. Renders the given area
// of the picture (clipped to it) as opaque pixels into out, row by row with
// outStride pixels per row. The picture itself is never changed.
void RenderGridArea(const TBitmap& picture, const TTilesetGeometry& g, const TRect& area, TColor32* out,
                    int outStride);
TBitmap32 RenderGrid(const TBitmap& picture, const TTilesetGeometry& g);
// The same at a whole zoom of 1 or more: every picture pixel a block of
// zoom x zoom screen pixels, and the grid lines still one screen pixel wide,
// on the last screen row or column of the picture row or column they cross,
// since a click on that picture pixel still belongs to the cell before the
// line.
// The area is in screen pixels of the enlarged picture (clipped to it); a
// zoom of 1 gives exactly RenderGridArea.
void RenderZoomedGridArea(const TBitmap& picture, const TTilesetGeometry& g, int zoom, const TRect& area,
                          TColor32* out, int outStride);
