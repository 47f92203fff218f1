#pragma once
#include <optional>
#include <vector>

#include "platform/TBitmap32.h"
#include "platform/TColor32.h"

// A loaded palette file as the palette picker shows it: square swatches in
// rows, left to right in the palette's order, with a one-pixel line of the
// background between and around them, the grid centred in the picker's
// area. The picture is made at the picker's own size, so it is shown pixel
// for pixel and picked through the same mapping as the palette pictures.
struct TSwatchGrid {
    int Count = 0;
    int Columns = 0;
    int Rows = 0;
    // The side of a swatch plus its line.
    int Pitch = 0;
    // The top-left pixel of the grid's outer line.
    int Left = 0;
    int Top = 0;

    int Width() const { return Columns * Pitch + 1; }
    int Height() const { return Rows * Pitch + 1; }
};

// The grid for `count` colours (1 to 256) in a width x height area. A
// palette file's own column count (`fileColumns`, more than the colours
// counts as one row) is kept when its swatches are still at least
// MinSwatchSide pixels; otherwise, and when the file says nothing (0), the
// columns giving the largest swatches, then the fewest empty places, then
// the fewest columns.
inline constexpr int MinSwatchSide = 4;
TSwatchGrid LayOutSwatches(int count, int fileColumns, int width, int height);

// The index of the swatch under pixel (x, y) of the picture; nothing on a
// line, outside the grid and on the empty places after the last colour.
std::optional<int> SwatchAt(const TSwatchGrid& grid, int x, int y);

// The picture: width x height (as laid out), filled with the background,
// each swatch its colour, fully opaque.
TBitmap32 DrawSwatches(const std::vector<TColor32>& colours, const TSwatchGrid& grid, int width, int height,
                       TColor32 background);

// A palette file's colours laid out and drawn for a picker of CW x CH.
struct TPaletteSwatches {
    std::vector<TColor32> Colours;
    TSwatchGrid Grid;
    TBitmap32 Picture;
};
TPaletteSwatches MakePaletteSwatches(const std::vector<TColor32>& colours, int fileColumns, int CW, int CH,
                                     TColor32 background);

// The colour picked at position (X, Y) of a CW x CH picker showing the
// swatches, mapped as the palette pictures are (PickerPixel): the swatch's
// colour with alpha 255, as "Gamma" gives them; nothing between swatches
// and outside them.
std::optional<TColor32> SwatchColorAt(const TPaletteSwatches& swatches, int X, int Y, int CW, int CH);
