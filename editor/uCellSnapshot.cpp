/*
 * Captures a bitmap as a grid of immutable tiles held by shared_ptr, each tile one buffer of
 * pixels optionally followed by its opacity bytes. The constructor compares each tile with the
 * same tile of an earlier snapshot of equal size and shares it when pixels and opacity match;
 * otherwise it copies the tile. RestoreTo, SamePixels and TileBytes read tiles back through Area
 * and TileOpacity, which derive a tile's rectangle and opacity offset from its index alone.
 * translucent_ stays empty until the first translucent tile, so opaque cells pay nothing for it.
 */
#include "editor/uCellSnapshot.h"

#include <algorithm>
#include <cstring>

namespace {

// Ceiling division: 130 pixels with TileSide 64 give (130 + 63) / 64 = 3 tiles, the last one 2
// pixels wide.
int TilesAlong(int pixels)
{
    return (pixels + TCellSnapshot::TileSide - 1) / TCellSnapshot::TileSide;
}

// The words a tile of n pixels takes: its pixels, then, when it keeps
// opacity, one byte per pixel rounded up to whole words.
std::size_t TileWords(std::size_t n, bool translucent)
{
    // With a 4-byte TColor32, a 64 x 64 tile takes 4096 pixel words plus (4096 + 3) / 4 = 1024
    // words of opacity, 5120 words in all.
    return n + (translucent ? (n + sizeof(TColor32) - 1) / sizeof(TColor32) : 0);
}

bool AllOpaque(const std::uint8_t* row, int count)
{
    return std::all_of(row, row + count, [](std::uint8_t v) { return v == 255; });
}

} // namespace

TCellSnapshot::TCellSnapshot(const TBitmap32& bitmap, const TCellSnapshot* previous)
    : width_(bitmap.Width()), height_(bitmap.Height())
{
    if (bitmap.Empty())
        return; // a 0 x H or W x 0 picture has no pixels, so no tiles
    columns_ = TilesAlong(width_);
    const int count = columns_ * TilesAlong(height_);
    tiles_.reserve(std::size_t(count));
    // Tiles are matched by index, which only lines up when both pictures have the same width and
    // height and therefore the same grid.
    const bool comparable = previous && previous->width_ == width_ && previous->height_ == height_;
    for (int i = 0; i < count; ++i) {
        const TTileArea a = Area(i);
        const std::size_t rowBytes = std::size_t(a.width) * sizeof(TColor32);
        bool translucent = false;
        // A bitmap without an opacity plane counts as fully opaque; with one, the scan stops at
        // the first row of the tile holding a pixel below 255.
        if (bitmap.HasOpacity())
            for (int y = 0; y < a.height && !translucent; ++y)
                translucent = !AllOpaque(bitmap.OpacityLine(a.top + y) + a.left, a.width);
        if (comparable) {
            // The rows that match before the first difference need no second look.
            const TColor32* old = previous->tiles_[std::size_t(i)].get();
            // Counts the leading rows that match; only a count equal to the tile's height means
            // every pixel matched.
            int row = 0;
            while (row < a.height &&
                   std::memcmp(bitmap.ScanLine(a.top + row) + a.left, old + std::size_t(row) * std::size_t(a.width),
                               rowBytes) == 0)
                ++row;
            const std::uint8_t* oldOpacity = previous->TileOpacity(i);
            // An opaque tile and a translucent one are never shared, even with equal colours,
            // because their buffers differ in length and layout.
            bool same = row == a.height && translucent == (oldOpacity != nullptr);
            for (int y = 0; same && translucent && y < a.height; ++y)
                same = std::memcmp(bitmap.OpacityLine(a.top + y) + a.left,
                                   oldOpacity + std::size_t(y) * std::size_t(a.width), std::size_t(a.width)) == 0;
            if (same) {
                tiles_.push_back(previous->tiles_[std::size_t(i)]);
                if (translucent) {
                    // Grown to the full tile count on first need, so translucent_ is either empty
                    // or has a flag for every tile; resize keeps the flags already set.
                    translucent_.resize(std::size_t(count));
                    translucent_[std::size_t(i)] = true;
                }
                continue;
            }
        }
        const std::size_t n = std::size_t(a.width) * std::size_t(a.height);
        // for_overwrite skips zeroing, because the copies below fill every pixel word and, for a
        // translucent tile, every opacity byte.
        auto tile = std::make_shared_for_overwrite<TColor32[]>(TileWords(n, translucent));
        for (int y = 0; y < a.height; ++y)
            std::memcpy(tile.get() + std::size_t(y) * std::size_t(a.width), bitmap.ScanLine(a.top + y) + a.left,
                        rowBytes);
        if (translucent) {
            auto* opacity = reinterpret_cast<std::uint8_t*>(tile.get() + n);
            for (int y = 0; y < a.height; ++y)
                std::memcpy(opacity + std::size_t(y) * std::size_t(a.width), bitmap.OpacityLine(a.top + y) + a.left,
                            std::size_t(a.width));
            translucent_.resize(std::size_t(count));
            translucent_[std::size_t(i)] = true;
        }
        tiles_.push_back(std::move(tile));
    }
}

void TCellSnapshot::RestoreTo(TBitmap32& bitmap) const
{
    // Sizing first and then dropping and, if needed, re-adding the plane ensures no opacity from
    // the bitmap's earlier content survives before the tiles are copied in.
    bitmap.SetSize(width_, height_);
    bitmap.DropOpacity();
    if (!translucent_.empty())
        bitmap.AddOpacity();
    for (int i = 0; i < TileCount(); ++i) {
        const TTileArea a = Area(i);
        const TColor32* tile = tiles_[std::size_t(i)].get();
        for (int y = 0; y < a.height; ++y)
            std::memcpy(bitmap.ScanLine(a.top + y) + a.left, tile + std::size_t(y) * std::size_t(a.width),
                        std::size_t(a.width) * sizeof(TColor32));
        if (const std::uint8_t* opacity = TileOpacity(i))
            for (int y = 0; y < a.height; ++y)
                std::memcpy(bitmap.OpacityLine(a.top + y) + a.left, opacity + std::size_t(y) * std::size_t(a.width),
                            std::size_t(a.width));
    }
}

TBitmap32 TCellSnapshot::ToBitmap() const
{
    TBitmap32 bitmap;
    RestoreTo(bitmap);
    return bitmap;
}

bool TCellSnapshot::SamePixels(const TBitmap32& bitmap) const
{
    if (bitmap.Width() != width_ || bitmap.Height() != height_)
        return false;
    for (int i = 0; i < TileCount(); ++i) {
        const TTileArea a = Area(i);
        const TColor32* tile = tiles_[std::size_t(i)].get();
        for (int y = 0; y < a.height; ++y)
            if (std::memcmp(bitmap.ScanLine(a.top + y) + a.left, tile + std::size_t(y) * std::size_t(a.width),
                            std::size_t(a.width) * sizeof(TColor32)) != 0)
                return false;
        const std::uint8_t* opacity = TileOpacity(i);
        // A bitmap without a plane matches only tiles that keep no opacity; one with a plane
        // matches an opaque tile only where its rows there are all 255.
        if (!bitmap.HasOpacity()) {
            if (opacity)
                return false;
            continue;
        }
        for (int y = 0; y < a.height; ++y) {
            const std::uint8_t* row = bitmap.OpacityLine(a.top + y) + a.left;
            if (opacity ? std::memcmp(row, opacity + std::size_t(y) * std::size_t(a.width), std::size_t(a.width)) != 0
                        : !AllOpaque(row, a.width))
                return false;
        }
    }
    return true;
}

// Counts by pointer identity, so tiles with equal content that were copied separately do not
// count; snapshots of different sizes share nothing.
int TCellSnapshot::TilesSharedWith(const TCellSnapshot& other) const
{
    if (other.width_ != width_ || other.height_ != height_)
        return 0;
    int shared = 0;
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        shared += tiles_[i] == other.tiles_[i] ? 1 : 0;
    return shared;
}

std::size_t TCellSnapshot::TileBytes(int i) const
{
    const TTileArea a = Area(i);
    const bool translucent = TileOpacity(i) != nullptr;
    return TileWords(std::size_t(a.width) * std::size_t(a.height), translucent) * sizeof(TColor32);
}

TCellSnapshot::TTileArea TCellSnapshot::Area(int i) const
{
    // Row-major index: with 3 columns, tile 4 sits at left 64, top 64; the min clips the last
    // column and row, so a width of 130 makes the third column 2 pixels wide.
    const int left = i % columns_ * TileSide;
    const int top = i / columns_ * TileSide;
    return {left, top, std::min(TileSide, width_ - left), std::min(TileSide, height_ - top)};
}

const std::uint8_t* TCellSnapshot::TileOpacity(int i) const
{
    // A tile's opacity bytes start right after its width x height pixel words in the same buffer.
    if (translucent_.empty() || !translucent_[std::size_t(i)])
        return nullptr;
    const TTileArea a = Area(i);
    return reinterpret_cast<const std::uint8_t*>(tiles_[std::size_t(i)].get() +
                                                 std::size_t(a.width) * std::size_t(a.height));
}
