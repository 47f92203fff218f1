#pragma once
#include <cstdint>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "platform/TPicClip.h"
#include "tileset/TTilesetGeometry.h"

struct TCellPos {
    std::int64_t Col = 0;
    std::int64_t Row = 0;
};

// The cell index k along one axis under coordinate v: the smallest k >= 0
// with k*pitch <= v <= (k+1)*pitch, searched up to count*pitch; 0 when none
// qualifies. A point on a boundary belongs to the cell before it. A pitch of
// 0 fails with "Division by zero".
std::int64_t CellIndexAt(std::int64_t v, std::int64_t count, std::int64_t pitch);
TCellPos CellAtPoint(int X, int Y, int cols, int rows, std::int64_t PX, std::int64_t PY);
TPoint CellOrigin(std::int64_t col, std::int64_t row, std::int64_t PX, std::int64_t PY);

// The rectangle a selected cell stands for: from its origin less the skip to
// its origin plus the cell size.
TRect CellRectAt(const TCellPos& cell, const TTilesetGeometry& g);

// Gives the cutter the picture and the pitch as cell width and height.
void FitCutter(TPicClip& cutter, const TBitmap& picture, const TTilesetGeometry& g);

// Cell selection up to finding the cell: fits the cutter and finds the
// column and row under (X, Y). Fails before anything is changed.
TCellPos LocateCell(TPicClip& cutter, const TBitmap& picture, const TTilesetGeometry& g, int X, int Y);
// The cutter's cell at (col, row), counted row by row, so a column beyond
// the last spills into the next row.
TBitmap32 CutCell(const TPicClip& cutter, const TCellPos& cell);

// Writes the cell back: a W x H white picture gets the cell stretched over it
// the way the window system stretches by default, then is drawn into the
// tileset at the rectangle's top-left corner. W or H of 0 draws nothing.
void WriteCellBack(TBitmap& tileset, const TBitmap32& cell, const TTilesetGeometry& g, const TRect& cellRect);

// How many grid lines pass over row y (horizontal lines) or column x
// (vertical lines): lines stand at a*pitch for a = 0..count.
std::int64_t GridLinesAt(std::int64_t coord, std::int64_t count, std::int64_t pitch);

// The displayed tileset: the picture with its grid lines inverting the
// pixels they cross (a crossing is inverted twice). Renders the given area
// of the picture (clipped to it) as opaque pixels into out, row by row with
// outStride pixels per row. The picture itself is never changed.
void RenderGridArea(const TBitmap& picture, const TTilesetGeometry& g, const TRect& area, TColor32* out,
                    int outStride);
TBitmap32 RenderGrid(const TBitmap& picture, const TTilesetGeometry& g);
