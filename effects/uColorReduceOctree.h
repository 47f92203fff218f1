#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/TColor32.h"

// The colours of a picture, gathered for octree quantisation: pixels are
// counted in the cells of a 64 x 64 x 64 division of the colour cube (the
// top six bits of each channel, the octree's sixth level), and each cell
// keeps the sum of the exact colours that fell into it, so a cell's mean
// colour is exact. Besides, the first `exactLimit` distinct colours are kept
// as they are, for pictures that hold no more colours than the palette may.
class TColorHistogram {
public:
    static constexpr int Bits = 6;
    static constexpr int Cells = 1 << (3 * Bits);

    explicit TColorHistogram(int exactLimit);

    void Add(const TColor32* pixels, int count);

    struct TCell {
        std::uint64_t Count = 0;
        std::uint64_t Red = 0;
        std::uint64_t Green = 0;
        std::uint64_t Blue = 0;
    };
    const std::vector<TCell>& CellTable() const { return cells_; }
    static int CellOf(TColor32 rgb);

    // The distinct colours in the order first met, while there are no more
    // than exactLimit of them.
    bool FewColours() const { return !overflow_; }
    const std::vector<TColor32>& DistinctColours() const { return distinct_; }

private:
    void AddDistinct(TColor32 rgb);

    std::vector<TCell> cells_;
    int exactLimit_;
    bool overflow_ = false;
    std::vector<TColor32> distinct_;
    // Open addressing over 0x00RRGGBB + 1, so 0 marks a free slot.
    std::vector<std::uint32_t> seen_;
    TColor32 last_ = 0xFFFFFFFFu;
};

// At most maxColours colours for the gathered pixels (maxColours >= 1). A
// picture with no more distinct colours than that keeps exactly its own.
// Otherwise every occupied cell is a leaf of an octree six levels deep, and
// nodes whose children are all leaves are merged into one leaf, the node of
// fewest pixels first, until no more than maxColours leaves are left. A
// merge that would leave fewer than maxColours (near the top of the tree)
// is not made; the last few leaves are then joined two at a time, the pair
// whose joining adds the least squared error first. Each leaf gives the mean
// colour of its pixels; a few rounds of k-means over the cells then move the
// colours to where the pixels are. Entries come in the tree's order; the
// result is the same for the same pixels.
std::vector<TColor32> OctreePalette(const TColorHistogram& histogram, int maxColours);
