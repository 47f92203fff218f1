#pragma once
#include <optional>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"

// Finds the grid of a sheet from its pixels alone, for a picture that
// brings no grid of its own (a PNG or BMP someone else made).
//
// Cell (col, row) lies at (Margin + col x (CellWidth + Skip), Margin + row x
// (CellHeight + Skip)); Margin pixels come before the first column and above
// the first row, and Cols x Rows whole cells fit in the picture.
struct TDetectedGrid {
    int CellWidth = 0;
    int CellHeight = 0;
    int Skip = 0;
    int Rows = 0;
    int Cols = 0;
    int Margin = 0;
    // 0 to 1: how far the pixels rule out that the grid is chance. Never
    // below 0.5, since weaker evidence gives no grid at all.
    double Confidence = 0;
    friend bool operator==(const TDetectedGrid&, const TDetectedGrid&) = default;
};

// The grid of the sheet, or nothing when the pixels do not show one
// convincingly (a photo, a single sprite, a picture of one colour): a
// wrong grid is worse than none. In order:
// 1. Ruled lines: columns and rows at least half of one colour (neither
//    transparent nor the background), of one width, on one lattice across
//    and down with the same width and margin, give the grid at once.
// 2. Profiles: one pass over the picture gives, per column (row), whether
//    it is blank and how much background it holds, and per boundary between
//    two, its edge energy and the pixel pairs of content across it (those of
//    nearly one colour continue a stroke). Everything after reads only these,
//    so the search costs the longer side times the largest pitch (1024).
// 3. Each axis: a boundary suits a line when it touches a blank column or
//    its energy or background beats both neighbours'. Every pitch and
//    offset is scored by how far its lines stand out from boundaries at
//    random (in standard errors, from the ranks of their energy and
//    background and how often they touch blank columns); all but a fifth
//    must suit, with content in three periods of four. The best is kept,
//    lines at the edge preferred when nearly as good. Since drawings stay
//    within their cells, the strokes crossing the lines then correct it to
//    a part or a multiple. Gap columns at the lines, in one colour and
//    bounded by content in most periods, give the skip and margin; gaps
//    that vary are background around sprites (skip 0).
// 4. Both axes: they must agree on skip and margin (a disagreeing axis is
//    searched again with the other's, at a lower threshold); a weak period
//    that still disagrees, or whose lines content crosses as much as any
//    boundary, leaves that axis one cell (a strip). The evidence of both
//    must pass a threshold; cells that fill the picture exactly, or a strip
//    of square cells, gain some.
// 5. Sprites drawn apart: among pitches that divide a side, lines within
//    the content that no content crosses give a grid; lines that strokes
//    cross in at most one pixel pair in twenty part its pitch further, and
//    give one when no other view found a grid. It replaces the grid of
//    step 4 when there is none or content cuts through its lines;
//    otherwise it corrects that grid when packed: a strip, an axis not
//    filling the picture or cut through, and a multiple of the pitch when
//    tall sprites cross all the lines in between.
// 6. Packed grids: a grid without skip that leaves content outside its
//    cells gives none; one a pixel off takes cells a pixel larger or
//    smaller when those fill the picture exactly; a strip whose cell is
//    more than twice as long as wide gives none.
// 7. Background period: where drawings nearly fill their cells, the
//    background per column repeats with the cells over many rows; a pitch
//    dividing the side whose period stands out from the lags between half
//    and twice it corrects an axis found with none, one not filling the
//    picture, or an unrelated one.
// 8. Agreement: a skip or margin holds only as lines of one colour between
//    every two neighbouring cells across and down, tight at half of them at
//    least, with the margin before the first cells and room for it after
//    the last on both axes; else the grid is blank space around centred
//    sprites and none. Padding after the last cell (a picture enlarged to a
//    power of two) is part of the sheet: pitches that leave only background
//    past their last whole period count as dividing the side.
std::optional<TDetectedGrid> DetectGrid(const TBitmap& picture);

// The grid DetectGrid finds first and, when packed cells half or twice as
// long along one axis fit nearly as well, that grid second with a lower
// confidence; empty when DetectGrid finds none.
std::vector<TDetectedGrid> DetectGridCandidates(const TBitmap& picture);

// The grid as the settings of a tileset: the cell size the larger of width
// and height, as a packed sheet's.
TTilesetGeometry GeometryOf(const TDetectedGrid& grid);
