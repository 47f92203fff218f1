/*
 * Lays out a palette file's colours as a centred grid of square swatches, draws them into a
 * picture of the picker's own size, and maps a picker position back to a colour. LayOutSwatches
 * fixes the columns, pitch and corner once; DrawSwatches and SwatchAt both read that same grid, so
 * what is drawn and what is picked always agree. MakePaletteSwatches keeps colours, grid and
 * picture together, and SwatchColorAt goes through PickerPixel first, then SwatchAt.
 */
#include "colours/uPaletteSwatches.h"

#include <algorithm>

#include "colours/uPalettePicker.h"

namespace {

// Division rounded up: 10 colours in 4 columns give 3 rows.
int RowsFor(int count, int columns)
{
    return (count + columns - 1) / columns;
}

// The distance from one swatch to the next with `columns` columns: the
// width and the height left after the outer line, shared out, whichever is
// smaller.
int PitchFor(int count, int columns, int width, int height)
{
    // For 10 colours in 4 columns over 100 x 60 this is min(99 / 4, 59 / 3) = min(24, 19) = 19.
    return std::min((width - 1) / columns, (height - 1) / RowsFor(count, columns));
}

} // namespace

TSwatchGrid LayOutSwatches(int count, int fileColumns, int width, int height)
{
    TSwatchGrid grid;
    if (count <= 0 || width < 3 || height < 3)
        return grid;
    int columns = 0;
    if (fileColumns > 0) {
        const int asked = std::min(fileColumns, count);
        // A pitch less its one line is the swatch side, so the file's columns stay only when that
        // side is still at least MinSwatchSide.
        if (PitchFor(count, asked, width, height) - 1 >= MinSwatchSide)
            columns = asked;
    }
    if (columns == 0) {
        int bestPitch = -1;
        int bestEmpty = 0;
        // The strict comparisons keep the first, smallest column count when both pitch and empty
        // places tie.
        for (int c = 1; c <= count; ++c) {
            const int pitch = PitchFor(count, c, width, height);
            const int empty = c * RowsFor(count, c) - count;
            if (pitch > bestPitch || (pitch == bestPitch && empty < bestEmpty)) {
                bestPitch = pitch;
                bestEmpty = empty;
                columns = c;
            }
        }
    }
    grid.Count = count;
    grid.Columns = columns;
    grid.Rows = RowsFor(count, columns);
    // A swatch of at least one pixel, even where more colours than fit
    // would leave none; the drawing is then cut at the picture's edges.
    grid.Pitch = std::max(2, PitchFor(count, columns, width, height));
    // A grid wider or taller than the area would give a negative corner; it is held at 0 so the
    // grid starts at the picture's edge.
    grid.Left = std::max(0, (width - grid.Width()) / 2);
    grid.Top = std::max(0, (height - grid.Height()) / 2);
    return grid;
}

std::optional<int> SwatchAt(const TSwatchGrid& grid, int x, int y)
{
    if (grid.Count <= 0)
        return std::nullopt;
    const int gx = x - grid.Left;
    const int gy = y - grid.Top;
    if (gx < 0 || gy < 0)
        return std::nullopt;
    const int column = gx / grid.Pitch;
    const int row = gy / grid.Pitch;
    // Positions at a multiple of the pitch lie on the lines between swatches, so they pick
    // nothing.
    if (column >= grid.Columns || row >= grid.Rows || gx % grid.Pitch == 0 || gy % grid.Pitch == 0)
        return std::nullopt;
    const int index = row * grid.Columns + column;
    if (index >= grid.Count)
        return std::nullopt;
    return index;
}

TBitmap32 DrawSwatches(const std::vector<TColor32>& colours, const TSwatchGrid& grid, int width, int height,
                       TColor32 background)
{
    TBitmap32 picture(std::max(0, width), std::max(0, height), background);
    const int count = std::min(grid.Count, int(colours.size()));
    for (int i = 0; i < count; ++i) {
        // The 1 steps past the grid line, to the swatch's first pixel.
        const int x = grid.Left + (i % grid.Columns) * grid.Pitch + 1;
        const int y = grid.Top + (i / grid.Columns) * grid.Pitch + 1;
        // The alpha byte is set to 255 whatever the colour held.
        picture.FillRectS(x, y, x + grid.Pitch - 1, y + grid.Pitch - 1, colours[std::size_t(i)] | 0xFF000000u);
    }
    return picture;
}

TPaletteSwatches MakePaletteSwatches(const std::vector<TColor32>& colours, int fileColumns, int CW, int CH,
                                     TColor32 background)
{
    TPaletteSwatches swatches;
    swatches.Colours = colours;
    swatches.Grid = LayOutSwatches(int(colours.size()), fileColumns, CW, CH);
    swatches.Picture = DrawSwatches(colours, swatches.Grid, CW, CH, background);
    return swatches;
}

std::optional<TColor32> SwatchColorAt(const TPaletteSwatches& swatches, int X, int Y, int CW, int CH)
{
    const TBitmap32& picture = swatches.Picture;
    // The pixel is checked against the picture before SwatchAt, as PickerPixel may return a point
    // outside it.
    const TPoint p = PickerPixel(X, Y, picture.Width(), picture.Height(), CW, CH);
    if (!picture.Contains(p.x, p.y))
        return std::nullopt;
    const std::optional<int> index = SwatchAt(swatches.Grid, p.x, p.y);
    if (!index || *index >= int(swatches.Colours.size()))
        return std::nullopt;
    return swatches.Colours[std::size_t(*index)] | 0xFF000000u;
}
