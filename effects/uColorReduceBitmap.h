#pragma once
#include <vector>

#include "effects/uColorReduceDither.h"
#include "platform/TBitmap.h"
#include "platform/TColor32.h"

// The items of the "Color Reduction Mode" group, in their order.
enum class TColorReduction {
    None,
    Windows20,
    Windows256,
    WindowsGray,
    Monochrome,
    GrayScale,
    Netscape,
    Quantize,
    QuantizeWindows,
    Palette,
    // A palette the user loaded from a palette file.
    PaletteFile,
};

// How the colour of a pixel finds its nearest palette colour when reducing
// to a palette file.
enum class TColorMetric {
    // The smallest squared distance of red, green and blue.
    Rgb,
    // The smallest distance in the OKLab space.
    OkLab,
};

// The number of colours "Quantize," chooses at a colour depth of `bits`:
// 2^bits up to 8 bits; 256 at 15, 16, 24 and 32 bits, since the result has
// 8 bits per pixel.
int QuantizeColours(int bits);

// At most `colours` colours chosen for the source's pixels by octree
// quantisation (OctreePalette). Stopped through `progress`: empty.
std::vector<TColor32> QuantizePalette(const TBitmap& source, int colours, const TReduceProgress& progress = {});

// A colour-reduced copy of the source; the source is not changed and only
// its colours count (alpha and pixel format play no part).
// - None: a 24-bit copy; dither, bits and the custom palette are not used.
// - Any other mode: an 8-bit picture whose colour table is the mode's palette,
//   with no more entries than that palette has, each pixel matched and
//   dithered by MapToPalette. Windows20, Windows256, WindowsGray, Quantize,
//   QuantizeWindows and Palette match the nearest entry by the cell rule;
//   Monochrome, GrayScale and Netscape by their direct rules.
// - Quantize: QuantizeColours(bits) colours by octree quantisation.
// - QuantizeWindows: a table of 256 entries: the first ten static colours
//   at 0 to 9, up to 236 octree colours from 10, black where fewer are
//   chosen, the last ten static colours at 246 to 255. The black places are
//   never matched.
// - Palette: the custom palette (the source's own colour table); without
//   entries the result is an empty picture.
// - PaletteFile: the custom palette (a loaded palette file) with the exact
//   nearest colour by squared RGB distance (ReduceToPalette); without
//   entries the result is an empty picture.
// bits is used by Quantize only. A stop asked for through `progress` also
// gives an empty picture; the caller that asked for it knows to drop it.
// Transparency: fully transparent pixels (opacity 0) of a source with alpha
// keep out of the colour choice and the dithering and take a transparent
// entry of their own after the mode's palette (MapToPalette); Quantize and
// QuantizeWindows choose one colour fewer, so that the table keeps its size
// (2^bits for Quantize: 15 colours and the transparent entry at 4 bits). A mode whose table is full already (256 entries) gives a 32-bit
// picture with alpha instead: the table's colours, and opacity 0 where the
// source's is 0. None keeps a source with transparency as it is. A source
// without transparent pixels reduces exactly as it always has.
TBitmap ReduceBitmapColors(const TBitmap& source, TColorReduction mode, TDitherMode dither, int bits,
                           const std::vector<TColor32>& customPalette, const TReduceProgress& progress = {});

// The source reduced to `palette` (its first 256 entries), each pixel
// matched exactly by `metric` and dithered by `dither`: an 8-bit picture
// whose table is the palette, transparent pixels kept as ReduceBitmapColors
// keeps them. An empty palette, or a stop, gives an empty picture.
TBitmap ReduceToPalette(const TBitmap& source, const std::vector<TColor32>& palette, TDitherMode dither,
                        TColorMetric metric, const TReduceProgress& progress = {});

// An 8-bit picture with a colour table in the fewest bits per pixel that
// hold its table: 1 for up to 2 entries, 4 for up to 16, else 8, with the
// same table, transparent entry and pixels. Any other picture comes back as
// it is.
TBitmap PackIndexedPicture(const TBitmap& picture);
