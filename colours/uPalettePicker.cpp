/*
 * Maps a point in a displayed picker image to a pixel of the stored picture, using 16.16
 * fixed-point scaling per axis. It then reads that pixel's colour and formats its R, G and B as
 * text.
 */
#include "colours/uPalettePicker.h"

#include <cstdint>

const std::array<const char*, PaletteCount>& PaletteNames()
{
    static const std::array<const char*, PaletteCount> names = {
        "Gamma", "Visbone", "Web", "Web Cube", "Visible Light", "Maxwell Triangle", "Plasma", "OP Chart"};
    return names;
}

// Gives n/displayed in units of 1/65536, rounded half away from zero: n=1, displayed=3 gives 21845
// r 1, and since 2*1 < 3 the result stays 21845. A non-positive size gives 0.
int PickerScale(int n, int displayed)
{
    if (displayed <= 0)
        return 0;
    const std::int64_t num = std::int64_t(n) * 65536;
    std::int64_t q = num / displayed;
    const std::int64_t r = num % displayed;
    if (2 * (r < 0 ? -r : r) >= displayed)
        q += num < 0 ? -1 : 1; // halves away from zero
    return int(q);
}

TPoint PickerPixel(int X, int Y, int W, int H, int CW, int CH)
{
    if (CW <= 0 || CH <= 0)
        return {-1, -1};
    const std::int64_t rx = PickerScale(W, CW);
    const std::int64_t ry = PickerScale(H, CH);
    // C++ division truncates toward zero, as the mapping wants.
    return {int(std::int64_t(X) * rx / 65536), int(std::int64_t(Y) * ry / 65536)};
}

std::optional<TColor32> PickerColorAt(const TBitmap32& picture, int X, int Y, int CW, int CH)
{
    const TPoint p = PickerPixel(X, Y, picture.Width(), picture.Height(), CW, CH);
    // Points outside the picture, including the {-1, -1} given for a zero display size, yield no
    // colour.
    if (!picture.Contains(p.x, p.y))
        return std::nullopt;
    return picture.Pixel(p.x, p.y);
}

TPickerReadout PickerReadout(TColor32 color)
{
    return {QStringLiteral("R :") + QString::number(RedComponent(color)),
            QStringLiteral("G :") + QString::number(GreenComponent(color)),
            QStringLiteral("B :") + QString::number(BlueComponent(color))};
}
