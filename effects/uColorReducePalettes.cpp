/*
 * Builds the fixed palettes declared in the header. Each palette is made once, on its first call,
 * as a function-local static, and every later call returns a reference to that same vector. The
 * halftone and Netscape palettes share the 6 x 6 x 6 cube with a level step of 51. The halftone
 * palette places that cube, followed by a grey ramp, between the two halves of the twenty static
 * colours.
 */
#include "effects/uColorReducePalettes.h"

namespace {

// The alpha byte stays 0, which gives the 0x00RRGGBB entries the header describes.
constexpr TColor32 Rgb(int r, int g, int b)
{
    return Color32(r, g, b, 0);
}

// The static colours in the order of the default palette: ten dark and
// system colours at the start, ten at the end.
constexpr TColor32 StaticColours[20] = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),     Rgb(0, 128, 0),     Rgb(128, 128, 0),   Rgb(0, 0, 128),
    Rgb(128, 0, 128),   Rgb(0, 128, 128),   Rgb(192, 192, 192), Rgb(192, 220, 192), Rgb(166, 202, 240),
    Rgb(255, 251, 240), Rgb(160, 160, 164), Rgb(128, 128, 128), Rgb(255, 0, 0),     Rgb(0, 255, 0),
    Rgb(255, 255, 0),   Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(0, 255, 255),   Rgb(255, 255, 255),
};

std::vector<TColor32> MakeHalftone()
{
    // The first ten static colours, then 216 cube colours, 20 greys and the last ten static
    // colours, make 256 entries in all.
    std::vector<TColor32> p(StaticColours, StaticColours + 10);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(Rgb(51 * r, 51 * g, 51 * b));
    for (int i = 1; i <= 20; ++i) {
        // This is 255i/21 rounded to the nearest integer; for example, i = 1 gives 265 / 21 = 12
        // and i = 20 gives 5110 / 21 = 243. Running i from 1 to 20 leaves out 0 and 255, which the
        // cube already holds.
        const int v = (255 * i + 10) / 21;
        p.push_back(Rgb(v, v, v));
    }
    p.insert(p.end(), StaticColours + 10, StaticColours + 20);
    return p;
}

std::vector<TColor32> MakeGreys()
{
    std::vector<TColor32> p;
    // Entry g is grey g, so GrayScaleIndex's result can index this palette directly.
    for (int g = 0; g < 256; ++g)
        p.push_back(Rgb(g, g, g));
    return p;
}

std::vector<TColor32> MakeNetscape()
{
    std::vector<TColor32> p;
    // Entry 36i + 6j + k matches what NetscapeIndex computes.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k)
                p.push_back(Rgb(51 * i, 51 * j, 51 * k));
    return p;
}

} // namespace

const std::vector<TColor32>& Windows20Palette()
{
    static const std::vector<TColor32> palette(StaticColours, StaticColours + 20);
    return palette;
}

const std::vector<TColor32>& Windows256Palette()
{
    static const std::vector<TColor32> palette = MakeHalftone();
    return palette;
}

const std::vector<TColor32>& WindowsGrayPalette()
{
    static const std::vector<TColor32> palette = {Rgb(0, 0, 0), Rgb(128, 128, 128), Rgb(192, 192, 192),
                                                  Rgb(255, 255, 255)};
    return palette;
}

const std::vector<TColor32>& MonochromePalette()
{
    static const std::vector<TColor32> palette = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
    return palette;
}

const std::vector<TColor32>& GrayScalePalette()
{
    static const std::vector<TColor32> palette = MakeGreys();
    return palette;
}

const std::vector<TColor32>& NetscapePalette()
{
    static const std::vector<TColor32> palette = MakeNetscape();
    return palette;
}
