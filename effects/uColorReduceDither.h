#pragma once
#include <functional>
#include <vector>

#include "platform/TBitmap.h"
#include "platform/TColor32.h"

// The items of the "Dither Mode" group, in their order.
enum class TDitherMode { Nearest, FloydSteinberg, Stucki, Sierra, JaJuNI, SteveArche, Burkes, Ordered };

// How a colour finds its palette entry.
enum class TColorMatch {
    // The entry with the smallest sum of absolute differences of red, green
    // and blue, the lowest index on a tie, worked out for the first colour met
    // in each cell of a 32 x 32 x 32 division of the colour cube (the top five
    // bits of each channel) and reused for every later colour in that cell.
    NearestByCell,
    // The same rule worked out for every colour: slower, and the yardstick the
    // cell rule is measured against.
    NearestExact,
    // The entry with the smallest squared distance of red, green and blue,
    // the lowest index on a tie, worked out exactly for every colour.
    NearestSquared,
    // The entry nearest in the OKLab colour space (squared distance of L, a
    // and b), the lowest index on a tie, worked out exactly for every
    // colour: what people see as nearest, far better than RGB on small
    // palettes.
    NearestOkLab,
    // The direct rules of three fixed palettes (uColorReducePalettes.h);
    // each brings its own palette, whatever palette is given.
    Monochrome,
    GrayScale,
    Netscape,
};

// Told how far a reduction has come, 0 to 100; answers false to stop it.
using TReduceProgress = std::function<bool(int percent)>;

// A colour in the OKLab space: L (0 to 1), a and b.
struct TOkLab {
    float L;
    float A;
    float B;
};
TOkLab ToOkLab(TColor32 rgb);

// An 8-bit picture of the source's size with `palette` (1 to 256 entries)
// as its colour table; each pixel is the entry that `match` gives for the
// pixel's colour, as the dither method changes it:
// - Nearest: the colour itself;
// - the six error-diffusion methods: the colour plus the error diffused to
//   the pixel, held to 0..255 per channel; the difference between that and
//   the matched entry is spread over the pixels not yet visited by the
//   method's published weights. Rows are scanned alternately left to right
//   and right to left, the top row left to right, the weights mirrored on
//   the way back. Errors are summed exactly and rounded (halves away from
//   zero) only when a pixel takes them;
// - Ordered: the colour moved by an 8 x 8 Bayer threshold spread over the
//   distance between the palette's levels (its size for a palette of greys,
//   the cube root of its size otherwise).
// The source's colours are read as 24-bit red, green and blue. A source
// with fully transparent pixels (opacity 0) has them left out: they are not
// matched, take no error and pass none on, and take one more entry of the
// table, appended after the palette (black) and marked as its transparent
// entry (TransparentIndex). A palette of 256 entries leaves no room for it:
// they then take entry 0, and the picture has no transparent entry. Pixels
// of any other opacity are matched as opaque colours. An empty palette, or a
// stop asked for through `progress`, gives an empty picture.
TBitmap MapToPalette(const TBitmap& source, const std::vector<TColor32>& palette, TColorMatch match,
                     TDitherMode dither, const TReduceProgress& progress = {});
