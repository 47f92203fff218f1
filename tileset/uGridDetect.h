#pragma once
#include <optional>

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
// wrong grid is worse than none.
//
// Lines ruled around the cells in one colour come first: columns and rows
// at least half of one colour (neither transparent nor the background),
// of one width, on one lattice from the picture's start (it may stop short
// of the far edge, leaving room for a label) across and down with the
// same width and margin, give the grid at once (the drawings may cover
// the lines in part, and a sheet of two rows has few of them).
//
// Otherwise the method works on one profile per column and one per row, never on the
// pixels of a candidate grid, so it costs one pass over the picture plus
// a search proportional to the longer side times the largest pitch tried
// (1024):
// - a column (row) is blank when all its pixels have one colour, or all are
//   fully transparent; the edge energy of the boundary between two columns
//   is the sum of the colour and opacity differences of their pixels; the
//   background beside a boundary is how many pixels of its two columns are
//   fully transparent (or, without alpha, of the top-left pixel's colour);
//   the strokes across a boundary are the pixel pairs of its two columns
//   that both hold content (not background) of nearly the same colour;
// - a boundary suits a grid line when a blank column touches it, or when its
//   energy or its background is higher than both neighbouring boundaries'
//   (cells drawn apart meet in a sharper edge than the columns inside a
//   cell; sprites leave more background at their cells' edges);
// - for each pitch and offset along an axis, the lines between the first
//   and last columns with content, and outside blank stretches wider than
//   the pitch, must fall on suitable boundaries (all but a fifth of them,
//   two lines at least) and three periods in four within the content must
//   hold some; the
//   pitch kept is the one whose lines stand out most from the boundaries at
//   random, in standard errors: by the rank of their edge energy and of their
//   background (three lines at least), and by how often they touch blank
//   columns (from the binomial's likelihood ratio, honest for rare blank
//   columns), taken together as the length of that vector; lines at the
//   picture's edge that do nearly as well are preferred;
// - that pitch can be a multiple or a part of the true one, since lines may
//   suit a boundary in the middle of cells too, or only every second line
//   stand out; sprites and tiles are drawn within their cells, so few
//   strokes cross the lines between cells while most boundaries inside a
//   cell are crossed by many. A part of the pitch is taken when its added
//   lines are crossed about as seldom as the lines found (and touch blank
//   columns as often), a multiple when its lines are crossed far less than
//   the other lines of the pitch found, which are crossed about as often as
//   any boundary (and do not touch blank columns), the smallest first; the
//   new grid keeps the evidence of its own lines (ranked by how few strokes
//   cross them as well), and must keep most of the old evidence;
// - columns blank in the same place in most periods, in one colour, with
//   content right beside them in most periods, are the skip between cells
//   and the cells begin after them, which gives the margin; where no column
//   is wholly blank there, columns seven tenths of one colour serve (a line
//   crossed by something in part of the sheet). Blank space that varies
//   from cell to cell, or that the picture's edge cuts, is background
//   around sprites: skip 0, the lines at the picture's edge or in the
//   middle of that space;
// - the skip and margin found across and down must agree, since a grid has
//   one of each: when one axis finds no period, or one that disagrees, it
//   is searched again for grids with the other's skip and margin only, so
//   few that weaker evidence serves; a weak period that still disagrees
//   counts as none, and so does a weak period whose lines content crosses
//   as much as any boundary (parts of the sprites of one row lining up);
//   an axis without any period is one cell (a strip of frames), believed
//   more readily when its cells come out square;
// - the evidence of both axes together must pass a threshold set so that
//   photos, noise and single sprites give none; a grid whose cells fill the
//   picture exactly from its first pixel to its last, across and down,
//   gains some, since a chance pitch seldom divides the picture's sides;
// - sprites drawn apart on a background sit within their cells, so no
//   content reaches across a line between cells (the content pixel pairs
//   across each boundary are counted too). For pitches that divide the
//   axis exactly, the lines within the content must all be untouched, with
//   content in three periods in four; the evidence is how unlikely that is
//   for boundaries at random (from the share of untouched boundaries within
//   the content), without the bonus for filling the picture when a pitch
//   a pixel longer or shorter misses the sprites as well. Drawings may
//   meet across a line in a pixel or two, in other colours: a line that
//   strokes continue across in at most one pixel pair in twenty is nearly
//   uncrossed, and a part of the pitch found whose lines are all nearly
//   uncrossed is taken when it stands out as much; where no line is
//   untouched, nearly uncrossed lines give the pitch only when the
//   profiles found no grid. This grid is
//   taken when the profiles find none, or one whose lines content crosses
//   about as much as any boundary; an axis without such lines is one cell,
//   believed only when that cell is at most twice as long as wide;
// - a grid the profiles found, without skip or margin, is then checked
//   against the content crossing its lines: a multiple of its pitch is
//   taken when its lines are crossed a quarter as much as the others of
//   the pitch found, all of which are crossed (tall sprites reaching across
//   the lines in between);
//   and an axis that is one cell, that does not fill the picture, or whose
//   lines content crosses as much as any boundary takes the pitch of lines
//   no content crosses (an axis that is one cell, of lines nearly
//   uncrossed too), with the lower threshold of an axis whose partner
//   is known (square cells gaining as strips do);
// - cells packed without skip hold all the sheet's drawings and begin at
//   its first pixel unless a blank border comes first: a grid without skip
//   that leaves content past its last cell, or before its first at a
//   margin (once snapped as below), gives none; so does a strip whose one
//   cell is more than twice as long as the cells across (more likely rows
//   whose lines did not show);
// - a grid without skip that does not fill the picture takes cells a pixel
//   wider or narrower (and higher or lower) when those fill it exactly in
//   the same rows and columns: a pitch a pixel off puts the cells at a
//   margin, and a chance pitch seldom divides both sides;
// - cells whose drawings nearly fill them show no line that stands out, but
//   over many rows how much of each column is background repeats with the
//   cells: for pitches that divide the axis exactly, the F statistic of the
//   mean background at each residue is compared (on a log scale) with that
//   of the lags from half to twice the pitch, and must stand out from their
//   robust spread and exceed them all; of the pitches that pass, the one
//   whose period explains most per residue is the cell. Such a period
//   corrects an axis found with none, with one that does not fill the
//   picture exactly, or with one neither a multiple nor a part of it (cells
//   arranged in groups, or drawings repeating within a cell, leave a
//   related pitch that fills the picture as found); the other axis keeps a
//   packed grid found, takes its own period, takes the profiles' lines of
//   a packed grid that fills it (searched with skip and margin 0, as for
//   an axis whose partner is known), or is one cell at most twice as long
//   as the other's.
std::optional<TDetectedGrid> DetectGrid(const TBitmap& picture);

// The grid as the settings of a tileset: the cell size the larger of width
// and height, as a packed sheet's.
TTilesetGeometry GeometryOf(const TDetectedGrid& grid);
