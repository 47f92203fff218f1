// The grid found in a picture's pixels, as opening a PNG or BMP looks for
// it. The bytes draw a small picture: its width and height, whether it has
// alpha, four colours, then the colour of each pixel (two bits of a byte),
// the bytes repeated when they run out, which lays down patterns at every
// period. Whatever the pixels, a grid found must lie within the picture;
// so must the grid found for a tile size (the first two pixel bytes), with
// that size.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tileset/uGridDetect.h"
#include "tileset/uGridForTile.h"

namespace {

constexpr std::size_t Header = 3 + 4 * 4;

TBitmap Drawn(fuzz::Bytes bytes)
{
    const int width = 1 + bytes[0] % 160, height = 1 + bytes[1] % 160;
    const bool alpha = (bytes[2] & 1) != 0;
    TBitmap picture = alpha ? TBitmap::Transparent(width, height) : TBitmap(width, height, 24);
    TColor32 colours[4];
    for (std::size_t i = 0; i < 4; ++i)
        colours[i] = fuzz::U32(bytes, 3 + 4 * i);
    const fuzz::Bytes pixels = bytes.subspan(Header);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor32 c = colours[pixels[at++ % pixels.size()] & 3];
            picture.SetPixelRGB(x, y, c & 0x00FFFFFFu);
            if (alpha)
                picture.SetOpacity(x, y, std::uint8_t(c >> 24));
        }
    return picture;
}

// What every grid found must be, whatever the pixels.
void Check(const TDetectedGrid& g, const TBitmap& picture)
{
    fuzz::Require(g.CellWidth >= 1 && g.CellHeight >= 1 && g.Cols >= 1 && g.Rows >= 1,
                  "a grid found has at least one cell of at least one pixel");
    fuzz::Require(g.Skip >= 0 && g.Margin >= 0, "skip and margin are never negative");
    const auto fits = [](int margin, int cell, int skip, int count, int side) {
        return std::int64_t(margin) + std::int64_t(count) * cell + std::int64_t(count - 1) * skip <= side;
    };
    fuzz::Require(fits(g.Margin, g.CellWidth, g.Skip, g.Cols, picture.Width()) &&
                      fits(g.Margin, g.CellHeight, g.Skip, g.Rows, picture.Height()),
                  "every cell found lies within the picture");
    fuzz::Require(g.Confidence >= 0.5 && g.Confidence <= 1, "the confidence is 0.5 to 1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Bytes bytes(data, size);
    if (bytes.size() <= Header)
        return 0;
    const TBitmap picture = Drawn(bytes);
    const std::optional<TDetectedGrid> found = DetectGrid(picture);
    fuzz::Require(DetectGrid(picture) == found, "the same pixels give the same answer");
    const std::vector<TDetectedGrid> candidates = DetectGridCandidates(picture);
    fuzz::Require(candidates.size() <= 2 && candidates.empty() == !found && (!found || candidates[0] == *found),
                  "the candidates are the grid found, then at most one more");
    for (std::size_t k = 1; k < candidates.size(); ++k) {
        fuzz::Require(candidates[k].Confidence <= candidates[0].Confidence, "the second is less sure");
        Check(candidates[k], picture);
    }
    const int tileWidth = bytes[Header] % 170, tileHeight = bytes.size() > Header + 1 ? bytes[Header + 1] % 170 : 1;
    const std::optional<TDetectedGrid> forTile = DetectGridForTile(picture, tileWidth, tileHeight);
    fuzz::Require(forTile.has_value() == (tileWidth >= 1 && tileHeight >= 1 && tileWidth <= picture.Width() &&
                                          tileHeight <= picture.Height()),
                  "a tile size gives a grid exactly when the tile fits in the picture");
    if (forTile) {
        fuzz::Require(forTile->CellWidth == tileWidth && forTile->CellHeight == tileHeight,
                      "the grid for a tile size keeps that size");
        Check(*forTile, picture);
    }
    if (!found)
        return 0;
    Check(*found, picture);
    return 0;
}