#pragma once
#include <vector>

#include "platform/TColor32.h"

// The fixed palettes of the colour reduction, entries 0x00RRGGBB.

// The windowing system's 20 static colours: the first ten, then the last ten
// (black ... sky blue, cream ... white).
const std::vector<TColor32>& Windows20Palette();
// The 256-colour halftone palette: the first ten static colours, the
// 6 x 6 x 6 colour cube of levels 0, 51, ..., 255 (entry 10 + 36r + 6g + b),
// a ramp of 20 greys between the cube's greys, and the last ten static
// colours.
const std::vector<TColor32>& Windows256Palette();
// Greys 0, 128, 192 and 255.
const std::vector<TColor32>& WindowsGrayPalette();
// Black, then white.
const std::vector<TColor32>& MonochromePalette();
// Entry g is the grey (g, g, g).
const std::vector<TColor32>& GrayScalePalette();
// Entry 36i + 6j + k is (51i, 51j, 51k).
const std::vector<TColor32>& NetscapePalette();

// The direct colour matching of three of the palettes.
// White (1) when 77 red + 150 green + 29 blue reaches 32513, else black (0).
constexpr int MonochromeIndex(int r, int g, int b)
{
    return 77 * r + 150 * g + 29 * b >= 32513 ? 1 : 0;
}
constexpr int GrayScaleIndex(int r, int g, int b)
{
    return (77 * r + 150 * g + 29 * b) / 256;
}
// Each channel to level (c + 3) div 51, which rounds 200 down to 153 although
// 204 is nearer: the levels are kept as the format has always chosen them.
constexpr int NetscapeIndex(int r, int g, int b)
{
    return 36 * ((r + 3) / 51) + 6 * ((g + 3) / 51) + (b + 3) / 51;
}
