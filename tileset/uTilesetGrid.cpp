#include "tileset/uTilesetGrid.h"

#include <algorithm>
#include <vector>

#include "platform/EError.h"

std::int64_t CellIndexAt(std::int64_t v, std::int64_t count, std::int64_t pitch)
{
    if (pitch == 0)
        RaiseError("Division by zero");
    if (pitch < 0 || v < 0)
        return 0;
    const std::int64_t k = v == 0 ? 0 : (v - 1) / pitch;
    return k <= count * pitch ? k : 0;
}

TCellPos CellAtPoint(int X, int Y, int cols, int rows, std::int64_t PX, std::int64_t PY)
{
    if (PX == 0 || PY == 0)
        RaiseError("Division by zero");
    return {CellIndexAt(X, cols, PX), CellIndexAt(Y, rows, PY)};
}

TPoint CellOrigin(std::int64_t col, std::int64_t row, std::int64_t PX, std::int64_t PY)
{
    return {int(col * PX), int(row * PY)};
}

TRect CellRectAt(const TCellPos& cell, const TTilesetGeometry& g)
{
    const TPoint origin = CellOrigin(cell.Col, cell.Row, g.PitchX(), g.PitchY());
    return {origin.x - g.Skip, origin.y - g.Skip, origin.x + g.CellSize, origin.y + g.CellSize};
}

void FitCutter(TPicClip& cutter, const TBitmap& picture, const TTilesetGeometry& g)
{
    cutter.SetPicture(picture);
    cutter.SetCellWidth(int(g.PitchX()));
    cutter.SetCellHeight(int(g.PitchY()));
}

TCellPos LocateCell(TPicClip& cutter, const TBitmap& picture, const TTilesetGeometry& g, int X, int Y)
{
    FitCutter(cutter, picture, g);
    return CellAtPoint(X, Y, cutter.Cols(), cutter.Rows(), g.PitchX(), g.PitchY());
}

TBitmap32 CutCell(const TPicClip& cutter, const TCellPos& cell)
{
    return cutter.Cell(cell.Col + cell.Row * cutter.Cols());
}

void WriteCellBack(TBitmap& tileset, const TBitmap32& cell, const TTilesetGeometry& g, const TRect& cellRect)
{
    if (g.CellWidth <= 0 || g.CellHeight <= 0)
        return;
    TBitmap block(g.CellWidth, g.CellHeight, 24);
    for (int y = 0; y < g.CellHeight; ++y)
        std::fill(block.ScanLine(y), block.ScanLine(y) + block.Stride(), 0xFF);
    StretchDrawDefault(block, cell);
    DrawBitmap(tileset, cellRect.Left, cellRect.Top, block);
}

std::int64_t GridLinesAt(std::int64_t coord, std::int64_t count, std::int64_t pitch)
{
    if (count < 0)
        return 0;
    if (pitch == 0)
        return coord == 0 ? count + 1 : 0;
    if (coord % pitch != 0)
        return 0;
    const std::int64_t a = coord / pitch;
    return a >= 0 && a <= count ? 1 : 0;
}

void RenderGridArea(const TBitmap& picture, const TTilesetGeometry& g, const TRect& area, TColor32* out,
                    int outStride)
{
    const int x1 = std::max(area.Left, 0), y1 = std::max(area.Top, 0);
    const int x2 = std::min(area.Right, picture.Width()), y2 = std::min(area.Bottom, picture.Height());
    if (x1 >= x2 || y1 >= y2)
        return;
    const int w = x2 - x1;
    std::vector<TColor32> columnMask(static_cast<std::size_t>(w));
    for (int x = x1; x < x2; ++x)
        columnMask[std::size_t(x - x1)] = (GridLinesAt(x, g.Cols, g.PitchX()) & 1) ? 0x00FFFFFFu : 0;
    for (int y = y1; y < y2; ++y) {
        TColor32* row = out + std::size_t(y - area.Top) * std::size_t(outStride) + (x1 - area.Left);
        ReadPixels32(picture, x1, y, w, row);
        const TColor32 rowMask = (GridLinesAt(y, g.Rows, g.PitchY()) & 1) ? 0x00FFFFFFu : 0;
        for (int i = 0; i < w; ++i)
            row[i] = 0xFF000000u | ((row[i] ^ rowMask ^ columnMask[std::size_t(i)]) & 0x00FFFFFFu);
    }
}

TBitmap32 RenderGrid(const TBitmap& picture, const TTilesetGeometry& g)
{
    TBitmap32 result(picture.Width(), picture.Height());
    RenderGridArea(picture, g, {0, 0, picture.Width(), picture.Height()}, result.Bits(), picture.Width());
    return result;
}
