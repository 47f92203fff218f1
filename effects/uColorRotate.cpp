/*
 * Rotates colours as 24-bit numbers, for one colour or for a whole picture, and moves a cell to
 * and from the picture the rotation works on. CellPicture turns the cell into a 32-bit picture,
 * RotateBitmapColors replaces that picture with a rotated 24-bit one, and WithAlphaOf puts the
 * cell's alpha back.
 */
#include "effects/uColorRotate.h"

#include <vector>

TColor32 RotateColor(TColor32 rgb, int amount)
{
    // Only a positive amount rotates, modulo 24, so an amount of 25 acts like 1 and any negative
    // amount leaves the colour unchanged.
    const int k = amount <= 0 ? 0 : amount % 24;
    const std::uint32_t c = WinColor(rgb);
    // For k = 0 the right shift by 24 leaves nothing of a 24-bit value.
    const std::uint32_t rotated = ((c << k) | (c >> (24 - k))) & 0x00FFFFFFu;
    return Color32FromWin(rotated) & 0x00FFFFFFu;
}

void RotateBitmapColors(TBitmap& picture, int amount)
{
    // The same reduction as in RotateColor, worked out once for the whole picture.
    const int k = amount <= 0 ? 0 : amount % 24;
    const int width = picture.Width();
    const int height = picture.Height();
    TBitmap result(width, height, 24);
    std::vector<TColor32> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        ReadPixels32(picture, 0, y, width, line.data());
        std::uint8_t* out = result.ScanLine(y);
        for (const TColor32 pixel : line) {
            // The window layout, red in the low byte, rotated; then stored
            // blue, green, red as a 24-bit row holds them.
            const std::uint32_t c = ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
            // For example, with k = 8 a pure red 0x0000FF becomes 0x00FF00, which is green in this
            // layout.
            const std::uint32_t rotated = ((c << k) | (c >> (24 - k))) & 0x00FFFFFFu;
            out[0] = std::uint8_t(rotated >> 16);
            out[1] = std::uint8_t(rotated >> 8);
            out[2] = std::uint8_t(rotated);
            out += 3;
        }
    }
    // The source is replaced only after every row is done; width and height stay the same.
    picture = std::move(result);
}

TBitmap32 WithAlphaOf(const TBitmap& colours, const TBitmap32& cell)
{
    TBitmap32 result = BitmapToBitmap32(colours);
    for (int y = 0; y < result.Height(); ++y) {
        TColor32* row = result.ScanLine(y);
        for (int x = 0; x < result.Width(); ++x) {
            // Only the alpha comes from the cell; the colour bits stay those of `colours`.
            const TColor32 alpha = cell.Contains(x, y) ? cell.Pixel(x, y) & 0xFF000000u : 0xFF000000u;
            row[x] = (row[x] & 0x00FFFFFFu) | alpha;
        }
    }
    return result;
}

TBitmap CellPicture(const TBitmap32& cell)
{
    TBitmap picture(cell.Width(), cell.Height(), 32);
    DrawBitmap32(picture, 0, 0, cell);
    return picture;
}
