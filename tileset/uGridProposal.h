#pragma once
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"

// The grid a picture's own pixels show, offered to the user in place of the
// grid in use (uGridDetect finds it).

// Whether opening the file offers a grid from its pixels: a picture whose
// format keeps no grid (PNG, BMP), not a tileset file that brings its own.
bool OffersDetectedGrid(const std::string& path);

// The grid DetectGrid finds in the picture, as tileset settings
// (GeometryOf); nothing when it finds none or the grid is `inUse`, every
// value alike.
std::optional<TTilesetGeometry> ProposedGrid(const TBitmap& picture, const TTilesetGeometry& inUse);

// The grids DetectGridCandidates finds, as tileset settings, the likelier
// first, leaving out one that is `inUse`: none, one, or two when a second
// fits nearly as well.
std::vector<TTilesetGeometry> ProposedGrids(const TBitmap& picture, const TTilesetGeometry& inUse);

// The rest of the grid for the cell width and height of `inUse`, as the
// pixels show it (DetectGridForTile); nothing when that is `inUse` already
// or the cell does not fit in the picture.
std::optional<TTilesetGeometry> ProposedGridForTile(const TBitmap& picture, const TTilesetGeometry& inUse);

// One line telling what was found, short enough for the band it shows in:
// "Grid found: 32 x 32 pixels, skip 1, margin 1, 8 x 4 cells" (the cell
// size, then columns x rows); a margin of 0 is left out.
QString GridProposalText(const TTilesetGeometry& grid);

// The line for a grid found with a second one nearly as likely: the first's
// line, then "; or 16 x 32 pixels, skip 0, 16 x 4 cells".
QString GridProposalText(const TTilesetGeometry& grid, const TTilesetGeometry& second);
