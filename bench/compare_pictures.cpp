// Writes the pictures the side-by-side comparison runs on, the same on every
// run: a 4096 x 4096 photograph-like picture (smooth gradients, soft shapes
// and grain) as BMP and PNG, and a 2048 x 2048 tileset of 16 x 16 cells,
// with palettes of 16 and 64 colours of each as PNG strips.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "colours/uPaletteFiles.h"
#include "platform/EError.h"
#include "tileset/formats/uFileFormats.h"

namespace {

std::uint32_t Hash(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

TBitmap Photo(int size)
{
    TBitmap picture(size, size, 24);
    for (int y = 0; y < size; ++y) {
        std::uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            const double blob = std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) * 12);
            const int grain = int(Hash(std::uint32_t(y * size + x)) % 17) - 8;
            const auto channel = [grain](double value) { return std::uint8_t(std::clamp(int(value) + grain, 0, 255)); };
            *p++ = channel(60 + 150 * v + 40 * std::sin(u * 9));           // blue
            *p++ = channel(40 + 120 * blob + 60 * u);                       // green
            *p++ = channel(30 + 200 * u * (1 - v) + 25 * std::cos(v * 7));  // red
        }
    }
    return picture;
}

// Cells with a few flat shapes each, drawn from a small set so that a tileset
// repeats itself the way real ones do.
TBitmap Tileset(int size, int cell)
{
    TBitmap picture(size, size, 24);
    for (int y = 0; y < size; ++y) {
        std::uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t kind = Hash(std::uint32_t((y / cell) * 977 + x / cell)) % 64;
            const int cx = x % cell, cy = y % cell;
            const bool inside = (cx - 8) * (cx - 8) + (cy - 8) * (cy - 8) < int(kind % 7 + 2) * 6;
            const std::uint32_t colour = Hash(kind * 31 + (inside ? 1 : 0));
            *p++ = std::uint8_t(colour);
            *p++ = std::uint8_t(colour >> 8);
            *p++ = std::uint8_t(colour >> 16);
        }
    }
    return picture;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    try {
        const TBitmap photo = Photo(4096);
        WriteTilesetPicture(folder + "/photo.bmp", photo, {});
        WriteTilesetPicture(folder + "/photo.png", photo, {});
        const TBitmap sheet = Tileset(2048, 16);
        WriteTilesetPicture(folder + "/sheet.png", sheet, {});
        // The palettes both tools reduce to: each picture's own 16 and 64
        // colours, as PNG strips that both read.
        for (const int colours : {16, 64}) {
            SavePaletteFile(folder + "/photo" + std::to_string(colours) + ".png", ExtractPalette(photo, colours), "photo");
            SavePaletteFile(folder + "/sheet" + std::to_string(colours) + ".png", ExtractPalette(sheet, colours), "sheet");
        }
    } catch (const ETessarel& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
