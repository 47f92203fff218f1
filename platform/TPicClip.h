#pragma once
#include <cstdint>

#include "platform/TBitmap.h"

// The cell cutter: a picture and the number of columns and rows the editor
// divides it into. Holds a shared copy of the picture, so giving it the
// tileset costs nothing. Where a cell of that division lies, and cutting it
// out, is the grid's business (CutterCellRect and CutCell in
// tileset/uTilesetGrid.h).
class TPicClip {
public:
    void SetPicture(const TBitmap& picture) { picture_ = picture; }
    const TBitmap& Picture() const { return picture_; }

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    void SetCols(int cols) { cols_ = cols < 1 ? 1 : cols; }
    void SetRows(int rows) { rows_ = rows < 1 ? 1 : rows; }

    // Cols becomes the picture's width div w when w > 0 and that is at least 1;
    // otherwise Cols keeps its value. Likewise for the height and Rows.
    // Any 64-bit w is taken, so a pitch formed from two 32-bit grid numbers
    // reaches here unchanged.
    void SetCellWidth(std::int64_t w);
    void SetCellHeight(std::int64_t h);

private:
    TBitmap picture_;
    int cols_ = 30;
    int rows_ = 16;
};
