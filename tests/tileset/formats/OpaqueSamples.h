#pragma once
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"

// Small pictures without transparency, and the grid their tileset files
// keep. The files under tests/data/golden/ are what the writers made of them
// before pictures could carry an opacity; an opaque picture must still be
// written byte for byte the same.
namespace golden {

struct TSample {
    const char* Name;
    TBitmap Picture;
};

inline TTilesetGeometry Grid()
{
    return {3, 2, 3, 1, 2, 2};
}

inline std::vector<TSample> OpaqueSamples()
{
    std::vector<TSample> samples;
    for (const int bpp : {4, 16, 24, 32}) {
        TBitmap b(7, 5, bpp);
        if (bpp == 4)
            b.SetPalette({0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080});
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                b.SetPixelRGB(x, y, bpp == 4 ? b.Palette()[std::size_t(x + y) % 5]
                                             : Color32(x * 37, y * 61, 255 - x * y * 7, 0) & 0x00FFFFFFu);
        if (bpp == 32)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x)
                    b.ScanLine(y)[4 * x + 3] = std::uint8_t(x * 40 + y); // a fourth byte that means nothing
        samples.push_back({bpp == 4 ? "indexed4" : bpp == 16 ? "rgb16" : bpp == 24 ? "rgb24" : "rgb32", b});
    }
    return samples;
}

} // namespace golden
