#pragma once
#include "platform/TBitmap.h"

// The eight palette pictures of the picker, drawn by code in list order:
// Gamma, Visbone, Web, Web Cube, Visible Light, Maxwell Triangle, Plasma,
// OP Chart. Each comes with its fixed size and bit depth; the 32-bit ones
// carry one alpha byte throughout (0, or 255 for Web Cube and Maxwell
// Triangle), which a picked colour keeps. An index outside 0..7 gives Gamma.
TBitmap PalettePicture(int index);

// The grid pictures: 10 x 10 squares with one-pixel black lines between and
// around them.
namespace PaletteGrid {
constexpr int Square = 10;
constexpr int Pitch = Square + 1;
constexpr int Columns = 16;
constexpr int Extent(int squares) { return squares * Pitch + 1; }
// The top-left pixel of square (column, row).
constexpr int SquareOrigin(int index) { return 1 + index * Pitch; }
} // namespace PaletteGrid
