#pragma once
// The column and row profiles grid detection works on (used only by
// uGridDetect.cpp): one pass over the picture sums what each column (row)
// holds and what each boundary between two of them looks like, and every
// later step reads only these.
#include <cstdint>
#include <vector>

#include "platform/TBitmap.h"

// What one axis of the picture looks like: for each column (or row) whether
// it is blank and in which colour, how much of it is background, and for
// each boundary between two of them (index x: between x-1 and x, 1..N-1)
// the edge energy and the pixel pairs that hold content on both sides.
struct TAxisProfile {
    int Length = 0;
    int Across = 0; // pixels in each column (row)
    std::vector<char> Blank;
    std::vector<std::uint32_t> BlankColour; // its first pixel, the blank colour when blank
    std::vector<int> Same;                  // its pixels of that colour
    std::vector<int> Empty;                 // its pixels of the background
    std::vector<std::uint64_t> Energy;      // N+1 entries, 0 at both ends
    std::vector<int> Cross;                 // N+1 entries: pixel pairs a stroke continues across
    std::vector<int> Touch;                 // N+1 entries: pixel pairs both holding content
    int Samples = 1;                        // pixel pairs counted at each boundary
    std::uint32_t Background = 0;           // the picture's background colour
    // Seven pixels in ten of one colour.
    bool Gapish(int x) const { return Same[std::size_t(x)] * 10 >= Across * 7; }
};

// The profiles of the picture's columns (`across`) and rows (`down`).
void MakeProfiles(const TBitmap& picture, TAxisProfile& across, TAxisProfile& down);
