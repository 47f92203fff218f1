#pragma once
#include <cstdint>

// The grid settings of a tileset: cells of CellWidth x CellHeight pixels
// stand Skip pixels apart, CellSize is how much of a cell a selection takes,
// Cols x Rows is how many cells the grid shows, and Margin is the pixels
// before the first column and above the first row, so cell (col, row) starts
// at (Margin + col * PitchX(), Margin + row * PitchY()). Signed 32-bit values
// as the user types them: none of them is checked here. Margin comes last, so
// an initialiser of the first six leaves it 0.
struct TTilesetGeometry {
    std::int32_t CellWidth = 16;
    std::int32_t CellHeight = 16;
    std::int32_t CellSize = 16;
    std::int32_t Skip = 0;
    std::int32_t Cols = 30;
    std::int32_t Rows = 16;
    std::int32_t Margin = 0;

    // Distance between neighbouring cells.
    std::int64_t PitchX() const { return std::int64_t(CellWidth) + Skip; }
    std::int64_t PitchY() const { return std::int64_t(CellHeight) + Skip; }
    friend bool operator==(const TTilesetGeometry&, const TTilesetGeometry&) = default;
};
