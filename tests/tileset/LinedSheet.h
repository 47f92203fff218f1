#pragma once
// A sheet whose grid is plain to see, for the tests of the grid found in a
// picture's pixels.
#include <random>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"

// 4 x 3 cells of 16 x 16 pixels in colour noise, a one-pixel black line
// around and between them: skip 1, margin 1 (LinedSheetGrid).
inline TBitmap LinedSheet()
{
    TBitmap sheet(69, 52, 24);
    std::mt19937 random(5);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            sheet.SetPixelRGB(x, y, x % 17 == 0 || y % 17 == 0 ? 0u : random() & 0x00FFFFFFu);
    return sheet;
}

inline const TTilesetGeometry LinedSheetGrid{16, 16, 16, 1, 4, 3, 1};
