#include "editor/uCellSnapshot.h"

#include <algorithm>
#include <cstring>

namespace {

int TilesAlong(int pixels)
{
    return (pixels + TCellSnapshot::TileSide - 1) / TCellSnapshot::TileSide;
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
    const bool comparable = previous && previous->width_ == width_ && previous->height_ == height_;
    for (int i = 0; i < count; ++i) {
        const TTileArea a = Area(i);
        const std::size_t rowBytes = std::size_t(a.width) * sizeof(TColor32);
        int row = 0;
        if (comparable) {
            // The rows that match before the first difference need no second look.
            const TColor32* old = previous->tiles_[std::size_t(i)].get();
            while (row < a.height &&
                   std::memcmp(bitmap.ScanLine(a.top + row) + a.left, old + std::size_t(row) * std::size_t(a.width),
                               rowBytes) == 0)
                ++row;
            if (row == a.height) {
                tiles_.push_back(previous->tiles_[std::size_t(i)]);
                continue;
            }
        }
        auto tile = std::make_shared_for_overwrite<TColor32[]>(std::size_t(a.width) * std::size_t(a.height));
        for (int y = 0; y < a.height; ++y)
            std::memcpy(tile.get() + std::size_t(y) * std::size_t(a.width), bitmap.ScanLine(a.top + y) + a.left,
                        rowBytes);
        tiles_.push_back(std::move(tile));
    }
}

void TCellSnapshot::RestoreTo(TBitmap32& bitmap) const
{
    bitmap.SetSize(width_, height_);
    for (int i = 0; i < TileCount(); ++i) {
        const TTileArea a = Area(i);
        const TColor32* tile = tiles_[std::size_t(i)].get();
        for (int y = 0; y < a.height; ++y)
            std::memcpy(bitmap.ScanLine(a.top + y) + a.left, tile + std::size_t(y) * std::size_t(a.width),
                        std::size_t(a.width) * sizeof(TColor32));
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
    }
    return true;
}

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
    return std::size_t(a.width) * std::size_t(a.height) * sizeof(TColor32);
}

TCellSnapshot::TTileArea TCellSnapshot::Area(int i) const
{
    const int left = i % columns_ * TileSide;
    const int top = i / columns_ * TileSide;
    return {left, top, std::min(TileSide, width_ - left), std::min(TileSide, height_ - top)};
}
