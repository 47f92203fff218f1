#pragma once
#include "platform/TBitmap.h"
#include <cstdint>

#include "platform/TBitmap32.h"

// Divides a picture into Cols x Rows equal cells and hands out one cell.
// Holds a shared copy of the picture, so giving it the tileset costs nothing.
class TPicClip {
public:
    void SetPicture(const TBitmap& picture) { picture_ = picture; }
    const TBitmap& Picture() const { return picture_; }

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    void SetCols(int cols) { cols_ = cols < 1 ? 1 : cols; }
    void SetRows(int rows) { rows_ = rows < 1 ? 1 : rows; }

    // Cols becomes picture width div w when w > 0 and that is at least 1;
    // otherwise Cols keeps its value. Likewise for the height and Rows.
    void SetCellWidth(int w);
    void SetCellHeight(int h);

    int CellWidth() const { return picture_.Width() / cols_; }
    int CellHeight() const { return picture_.Height() / rows_; }

    // Cell i, counted row by row; every pixel opaque. An index outside
    // 0..Cols*Rows-1 fails with "List index out of bounds (i)".
    TBitmap32 Cell(std::int64_t index) const;

private:
    TBitmap picture_;
    int cols_ = 30;
    int rows_ = 16;
};
