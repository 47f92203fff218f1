#pragma once
#include <QString>
#include <cstdint>

#include "platform/TBitmap.h"

// The picture size a new tileset of cell size C, skip S, N columns and M
// rows gets: (C + S) x N by (C + S) x M in 32-bit signed arithmetic, which
// wraps on overflow as the window system's integers do.
struct TNewTilesetSize {
    std::int32_t Width;
    std::int32_t Height;
};
TNewTilesetSize NewTilesetSize(int cellSize, int skip, int cols, int rows);

// What the New Tileset dialog asks for; Background is 0x00RRGGBB (alpha 0).
struct TNewTilesetSettings {
    int CellSize = 0;
    int Skip = 0;
    int Cols = 0;
    int Rows = 0;
    TColor32 Background = 0;
};

// The dialog's size label, line feed then carriage return between lines.
QString NewTilesetSizeText(int cellSize, int skip, int cols, int rows);

// A 32-bit picture of that size in one colour (0x00RRGGBB). Sizes that
// cannot be held fail before anything is allocated.
TBitmap CreateBlankTileset(int width, int height, TColor32 rgb);
