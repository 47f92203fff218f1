#pragma once
#include <optional>

#include "platform/TBitmap.h"
#include "tileset/uGridDetect.h"

// The rest of the grid when the user names the cell size: most people know
// their tile size, and with it only the skip and margin are left to find,
// which the pixels show far more surely than a whole grid.
//
// Skip and margin are the widths of columns and rows of one colour that lie
// exactly where the lines between cells would be, the same colour in every
// line, across and down; blank space around sprites that only happens to
// be there is not taken for them. So a line counts only where it is tight:
// a column beside it is not of its colour. Without such lines, on seamless
// terrain or sprites on their background, the skip and margin are 0.
// Padding after the last cell (a picture enlarged to a power of two) is part
// of the sheet: rows and columns are the whole cells that fit.
//
// Nothing when the cell is not 1 pixel or more, or larger than the picture.
std::optional<TDetectedGrid> DetectGridForTile(const TBitmap& picture, int cellWidth, int cellHeight);
