#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/TBitmap32.h"

// A still picture of the cell: its size, its pixels and their opacity, cut
// into tiles of TileSide x TileSide pixels (narrower in the last column,
// shorter in the last row). Tiles are never written once made, so snapshots
// share them: a snapshot taken after a small change keeps every tile that did
// not change from the snapshot before it, and a history of small strokes costs
// little more than one cell. A tile keeps opacity only when some pixel of it
// is not opaque, so a cell without transparency costs what it did before.
class TCellSnapshot {
public:
    static constexpr int TileSide = 64;
    // What a snapshot pays per tile for its table, shared tile or not.
    static constexpr std::size_t TileRefBytes = sizeof(std::shared_ptr<const TColor32[]>);

    // A 0 x 0 picture.
    TCellSnapshot() = default;
    // The bitmap's size, pixels and opacity. Where `previous` has the same
    // size, every tile whose pixels and opacity equal the same tile of
    // `previous` is that tile, shared.
    explicit TCellSnapshot(const TBitmap32& bitmap, const TCellSnapshot* previous = nullptr);

    TCellSnapshot(const TCellSnapshot&) = default;
    TCellSnapshot& operator=(const TCellSnapshot&) = default;
    TCellSnapshot(TCellSnapshot&&) noexcept = default;
    TCellSnapshot& operator=(TCellSnapshot&&) noexcept = default;
    ~TCellSnapshot() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Gives the bitmap the snapshot's size, every pixel, all 32 bits, and its
    // opacity (no plane when every pixel is opaque); the bitmap's surface
    // state stays.
    void RestoreTo(TBitmap32& bitmap) const;
    TBitmap32 ToBitmap() const;

    // Whether the bitmap has the snapshot's size and every pixel of it, all
    // 32 bits, with the same opacity (an opacity plane holding only opaque
    // pixels is the same as none).
    bool SamePixels(const TBitmap32& bitmap) const;

    int TileCount() const { return int(tiles_.size()); }
    // How many tiles sit in the same memory as the tile at the same place in
    // `other`.
    int TilesSharedWith(const TCellSnapshot& other) const;
    // The memory of tile i, which tells shared tiles apart from copies, and its
    // size in bytes, opacity included.
    const void* TileIdentity(int i) const { return tiles_[std::size_t(i)].get(); }
    std::size_t TileBytes(int i) const;

private:
    using TTile = std::shared_ptr<const TColor32[]>;
    struct TTileArea {
        int left, top, width, height;
    };
    TTileArea Area(int i) const;
    // A tile's opacity, kept after its pixels in the same memory; nullptr
    // when every pixel of the tile is opaque.
    const std::uint8_t* TileOpacity(int i) const;

    int width_ = 0;
    int height_ = 0;
    int columns_ = 0;
    std::vector<TTile> tiles_;
    // Which tiles keep opacity; empty when none does.
    std::vector<bool> translucent_;
};
