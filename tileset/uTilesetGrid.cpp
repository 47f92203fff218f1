#include "tileset/uTilesetGrid.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "platform/uChecker.h"

namespace {

int Held(std::int64_t v)
{
    return int(std::clamp(v, -CoordinateLimit, CoordinateLimit));
}

// A column or row within the 32-bit range: times a pitch (at most 2^32 from
// two 32-bit numbers) it stays below 2^63, and so does a 32-bit number added.
std::int64_t Index32(std::int64_t i)
{
    return std::clamp<std::int64_t>(i, -INT32_MAX, INT32_MAX);
}

// Whether some pixel of the cell is less than opaque.
bool CellHasTransparency(const TBitmap32& cell)
{
    for (int y = 0; cell.HasOpacity() && y < cell.Height(); ++y) {
        const std::uint8_t* row = cell.OpacityLine(y);
        if (std::any_of(row, row + cell.Width(), [](std::uint8_t v) { return v != 255; }))
            return true;
    }
    return false;
}

// The cell's opacity stretched over width x height pixels by the rule the
// colours are stretched by: it goes through the same stretch as a grey
// picture, whose channels each carry it.
TBitmap StretchedOpacity(const TBitmap32& cell, int width, int height)
{
    TBitmap32 grey(cell.Width(), cell.Height());
    for (int y = 0; y < cell.Height(); ++y)
        for (int x = 0; x < cell.Width(); ++x)
            grey.SetPixel(x, y, TColor32(cell.Opacity(x, y)) * 0x010101u);
    TBitmap stretched(width, height, 24);
    StretchDrawDefault(stretched, grey);
    return stretched;
}

// Reads `count` pixels of row y from x on as the editor shows them: a pixel
// that is not opaque shows the checkerboard through it.
void ReadShownPixels(const TBitmap& picture, int x, int y, int count, TColor32* out)
{
    ReadPixels32(picture, x, y, count, out);
    if (picture.HasAlpha()) {
        // The opacity is the fourth byte of each pixel of the row.
        const std::uint8_t* opacity = picture.ScanLine(y) + 4 * std::size_t(x) + 3;
        for (int i = 0; i < count; ++i)
            out[i] = OverChecker(out[i], opacity[4 * std::size_t(i)], x + i, y);
    }
}

} // namespace

std::int64_t ClosingMargin(const TTilesetGeometry& g)
{
    return std::max<std::int64_t>(std::int64_t(g.Margin) - std::max(g.Skip, 0), 0);
}

bool IsSpacedGrid(const TTilesetGeometry& g)
{
    return g.Skip != 0 || g.Margin != 0;
}

namespace {

std::int64_t WholeCells(std::int64_t side, std::int64_t cell, std::int64_t pitch, const TTilesetGeometry& g)
{
    if (pitch <= 0)
        return 0;
    // Overlapping cells are laid out by their pitch: each reaches into the
    // next, and the last may be cut at the edge.
    if (g.Skip < 0)
        return std::max<std::int64_t>((side - g.Margin - ClosingMargin(g)) / pitch, 0);
    // The last cell that ends within the side, and the last that begins
    // before the closing margin.
    const std::int64_t ending = side - g.Margin - cell, beginning = side - ClosingMargin(g) - g.Margin - 1;
    if (ending < 0 || beginning < 0)
        return 0;
    return std::min(ending / pitch, beginning / pitch) + 1;
}

} // namespace

std::int64_t WholeCellsAcross(const TTilesetGeometry& g, std::int64_t width)
{
    return WholeCells(width, g.CellWidth, g.PitchX(), g);
}

std::int64_t WholeCellsDown(const TTilesetGeometry& g, std::int64_t height)
{
    return WholeCells(height, g.CellHeight, g.PitchY(), g);
}

TRect HeldRect(const TGridRect& r)
{
    return {Held(r.Left), Held(r.Top), Held(r.Right), Held(r.Bottom)};
}

std::int64_t CellIndexAt(std::int64_t v, std::int64_t count, std::int64_t pitch)
{
    if (pitch == 0)
        RaiseError("Division by zero");
    if (pitch < 0 || v < 0)
        return 0;
    const std::int64_t k = v == 0 ? 0 : (v - 1) / pitch;
    // k <= count x pitch, without forming the product: ceil(k / pitch) <= count.
    const std::int64_t pitchesInK = k / pitch + (k % pitch != 0 ? 1 : 0);
    return pitchesInK <= count ? k : 0;
}

TCellPos CellAtPoint(int X, int Y, int cols, int rows, std::int64_t PX, std::int64_t PY)
{
    if (PX == 0 || PY == 0)
        RaiseError("Division by zero");
    return {CellIndexAt(X, cols, PX), CellIndexAt(Y, rows, PY)};
}

TGridPoint CellOrigin(std::int64_t col, std::int64_t row, std::int64_t PX, std::int64_t PY)
{
    return {Index32(col) * PX, Index32(row) * PY};
}

TGridPoint CellOrigin(std::int64_t col, std::int64_t row, const TTilesetGeometry& g)
{
    const TGridPoint origin = CellOrigin(col, row, g.PitchX(), g.PitchY());
    return {origin.X + g.Margin, origin.Y + g.Margin};
}

TRect CellRectAt(const TCellPos& cell, const TTilesetGeometry& g)
{
    const TGridPoint origin = CellOrigin(cell.Col, cell.Row, g);
    return HeldRect({origin.X - g.Skip, origin.Y - g.Skip, origin.X + g.CellSize, origin.Y + g.CellSize});
}

void FitCutter(TPicClip& cutter, const TBitmap& picture, const TTilesetGeometry& g)
{
    cutter.SetPicture(picture);
    if (!IsSpacedGrid(g)) {
        cutter.SetCellWidth(g.PitchX());
        cutter.SetCellHeight(g.PitchY());
        return;
    }
    // At most the picture's side, so the counts fit an int.
    const std::int64_t cols = WholeCellsAcross(g, picture.Width()), rows = WholeCellsDown(g, picture.Height());
    if (cols >= 1)
        cutter.SetCols(int(cols));
    if (rows >= 1)
        cutter.SetRows(int(rows));
}

TRect CutterCellRect(const TPicClip& cutter, std::int64_t index)
{
    const std::int64_t cols = cutter.Cols(), rows = cutter.Rows();
    if (index < 0 || index >= cols * rows)
        RaiseError("List index out of bounds (" + std::to_string(index) + ")");
    // Each cell lies inside the picture, so every value here fits an int.
    const std::int64_t cw = cutter.Picture().Width() / cols, ch = cutter.Picture().Height() / rows;
    const std::int64_t left = cw * (index % cols), top = ch * (index / cols);
    return {int(left), int(top), int(left + cw), int(top + ch)};
}

TCellPos LocateCell(TPicClip& cutter, const TBitmap& picture, const TTilesetGeometry& g, int X, int Y)
{
    FitCutter(cutter, picture, g);
    if (!IsSpacedGrid(g))
        return CellAtPoint(X, Y, cutter.Cols(), cutter.Rows(), g.PitchX(), g.PitchY());
    if (g.PitchX() == 0 || g.PitchY() == 0)
        RaiseError("Division by zero");
    // The pitch that holds the point, counted from the margin; a point in
    // the margin before the first cell or past the last goes to the nearest.
    const auto index = [](std::int64_t v, std::int64_t pitch, int count) -> std::int64_t {
        if (pitch < 0 || v < 0)
            return 0;
        return std::min<std::int64_t>(v / pitch, count - 1);
    };
    return {index(std::int64_t(X) - g.Margin, g.PitchX(), cutter.Cols()),
            index(std::int64_t(Y) - g.Margin, g.PitchY(), cutter.Rows())};
}

TRect SelectedCellRect(const TBitmap& picture, const TCellPos& cell, const TTilesetGeometry& g)
{
    if (!IsSpacedGrid(g))
        return CellRectAt(cell, g);
    const TGridRect r = SheetCellRect(g, cell.Col, cell.Row);
    const TGridRect inside{std::max<std::int64_t>(r.Left, 0), std::max<std::int64_t>(r.Top, 0),
                           std::min<std::int64_t>(r.Right, picture.Width()),
                           std::min<std::int64_t>(r.Bottom, picture.Height())};
    return HeldRect(inside.Width() > 0 && inside.Height() > 0 ? inside : r);
}

TRect CellSourceRectAt(const TPicClip& cutter, const TCellPos& cell, const TTilesetGeometry& g)
{
    const std::int64_t index = Index32(cell.Col) + Index32(cell.Row) * cutter.Cols();
    if (!IsSpacedGrid(g))
        return CutterCellRect(cutter, index);
    const TBitmap& picture = cutter.Picture();
    const TRect r = SelectedCellRect(picture, cell, g);
    if (r.Left < 0 || r.Top < 0 || r.Right > picture.Width() || r.Bottom > picture.Height() || r.Width() <= 0 ||
        r.Height() <= 0)
        RaiseError("List index out of bounds (" + std::to_string(index) + ")");
    return r;
}

TBitmap32 CutCell(const TPicClip& cutter, const TCellPos& cell, const TTilesetGeometry& g)
{
    const TRect r = CellSourceRectAt(cutter, cell, g);
    const TBitmap& picture = cutter.Picture();
    TBitmap32 cut = CopyRectOpaque(picture, r.Left, r.Top, r.Width(), r.Height());
    // An opaque pixel costs nothing here: the cell makes its plane at the
    // first one that is not.
    if (picture.HasAlpha())
        for (int y = 0; y < cut.Height(); ++y)
            for (int x = 0; x < cut.Width(); ++x)
                cut.SetOpacity(x, y, picture.Opacity(r.Left + x, r.Top + y));
    return cut;
}

void WriteCellBack(TBitmap& tileset, const TBitmap32& cell, const TTilesetGeometry& g, const TRect& cellRect)
{
    if (g.CellWidth <= 0 || g.CellHeight <= 0)
        return;
    const bool spaced = IsSpacedGrid(g);
    const int width = spaced ? cellRect.Width() : g.CellWidth;
    const int height = spaced ? cellRect.Height() : g.CellHeight;
    // A block that lands wholly outside the picture draws nothing, so it is
    // not made: a cell of the largest size costs nothing there.
    const std::int64_t left = cellRect.Left, top = cellRect.Top;
    if (width <= 0 || height <= 0 || left >= tileset.Width() || top >= tileset.Height() || left + width <= 0 ||
        top + height <= 0)
        return;
    if (!tileset.HasAlpha() && CellHasTransparency(cell))
        tileset.EnableAlpha();
    // The block's colours with its opacity as the alpha byte.
    TBitmap32 block(width, height);
    if (spaced) {
        // White and opaque where no pixel of the cell lands.
        block.Clear(0xFFFFFFFFu);
        const int w = std::min(width, cell.Width()), h = std::min(height, cell.Height());
        for (int y = 0; y < h; ++y) {
            TColor32* row = block.ScanLine(y);
            const TColor32* from = cell.ScanLine(y);
            for (int x = 0; x < w; ++x)
                row[x] = (from[x] & 0x00FFFFFFu) | (TColor32(cell.Opacity(x, y)) << 24);
        }
    } else {
        TBitmap colours(width, height, 24);
        for (int y = 0; y < height; ++y)
            std::fill(colours.ScanLine(y), colours.ScanLine(y) + colours.Stride(), 0xFF);
        StretchDrawDefault(colours, cell);
        const TBitmap opacity = cell.HasOpacity() ? StretchedOpacity(cell, width, height) : TBitmap();
        for (int y = 0; y < height; ++y) {
            // Opaque as read from a 24-bit picture; the stretched opacity is
            // in the blue byte of each of its pixels.
            TColor32* row = block.ScanLine(y);
            ReadPixels32(colours, 0, y, width, row);
            if (cell.HasOpacity())
                for (int x = 0; x < width; ++x)
                    row[x] = (row[x] & 0x00FFFFFFu) | (TColor32(opacity.ScanLine(y)[3 * std::size_t(x)]) << 24);
        }
    }
    DrawChangedPixels(tileset, cellRect.Left, cellRect.Top, block);
}

TGridRect SheetCellRect(const TTilesetGeometry& g, std::int64_t col, std::int64_t row)
{
    const TGridPoint origin = CellOrigin(col, row, g);
    return {origin.X, origin.Y, origin.X + std::max(g.CellWidth, 0), origin.Y + std::max(g.CellHeight, 0)};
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

std::int64_t GridLinesAt(std::int64_t coord, std::int64_t count, std::int64_t pitch, std::int64_t origin)
{
    return GridLinesAt(coord - origin, count, pitch);
}

std::int64_t GridLineOrigin(const TTilesetGeometry& g)
{
    return IsSpacedGrid(g) ? std::int64_t(g.Margin) - 1 : 0;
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
        columnMask[std::size_t(x - x1)] = (GridLinesAt(x, g.Cols, g.PitchX(), GridLineOrigin(g)) & 1) ? 0x00FFFFFFu : 0;
    for (int y = y1; y < y2; ++y) {
        TColor32* row = out + std::size_t(y - area.Top) * std::size_t(outStride) + (x1 - area.Left);
        ReadShownPixels(picture, x1, y, w, row);
        // The grid lines invert what is shown.
        const TColor32 rowMask = (GridLinesAt(y, g.Rows, g.PitchY(), GridLineOrigin(g)) & 1) ? 0x00FFFFFFu : 0;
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

void RenderZoomedGridArea(const TBitmap& picture, const TTilesetGeometry& g, int zoom, const TRect& area,
                          TColor32* out, int outStride)
{
    if (zoom <= 1) {
        RenderGridArea(picture, g, area, out, outStride);
        return;
    }
    const std::int64_t shownW = std::int64_t(picture.Width()) * zoom, shownH = std::int64_t(picture.Height()) * zoom;
    const int x1 = std::max(area.Left, 0), y1 = std::max(area.Top, 0);
    const int x2 = int(std::min<std::int64_t>(area.Right, shownW)), y2 = int(std::min<std::int64_t>(area.Bottom, shownH));
    if (x1 >= x2 || y1 >= y2)
        return;
    // The picture columns under the area.
    const int px1 = x1 / zoom, px2 = (x2 - 1) / zoom + 1;
    std::vector<TColor32> pixels(static_cast<std::size_t>(px2 - px1));
    std::vector<TColor32> columnMask(static_cast<std::size_t>(x2 - x1));
    for (int x = x1; x < x2; ++x)
        columnMask[std::size_t(x - x1)] =
            (x % zoom == zoom - 1 && (GridLinesAt(x / zoom, g.Cols, g.PitchX(), GridLineOrigin(g)) & 1)) ? 0x00FFFFFFu : 0;
    // A picture row as shown, enlarged across the area with the vertical
    // lines over it: made once for the zoom screen rows it covers.
    std::vector<TColor32> enlarged(columnMask.size());
    int rowRead = -1;
    for (int y = y1; y < y2; ++y) {
        const int py = y / zoom;
        if (py != rowRead) {
            ReadShownPixels(picture, px1, py, px2 - px1, pixels.data());
            for (int x = x1; x < x2; ++x)
                enlarged[std::size_t(x - x1)] = pixels[std::size_t(x / zoom - px1)] ^ columnMask[std::size_t(x - x1)];
            rowRead = py;
        }
        const TColor32 rowMask =
            (y % zoom == zoom - 1 && (GridLinesAt(py, g.Rows, g.PitchY(), GridLineOrigin(g)) & 1)) ? 0x00FFFFFFu : 0;
        TColor32* row = out + std::size_t(y - area.Top) * std::size_t(outStride) + (x1 - area.Left);
        for (std::size_t i = 0; i < enlarged.size(); ++i)
            row[i] = 0xFF000000u | ((enlarged[i] ^ rowMask) & 0x00FFFFFFu);
    }
}
