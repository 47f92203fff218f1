/*
 * Works out zoom steps of 1.1 and maps view positions to bitmap cells along one axis.
 */
#include "platform/ViewMapping.h"

#include <cmath>

namespace Zoom {

float In(float scale)
{
    // The product is taken in long double, then narrowed to float and capped.
    const float s = float(static_cast<long double>(scale) * 1.1L);
    return s > ButtonMax ? ButtonMax : s;
}

float WheelDown(float scale)
{
    const float s = float(static_cast<long double>(scale) * 1.1L);
    return s > WheelMax ? WheelMax : s;
}

float WheelUp(float scale)
{
    const float s = float(static_cast<long double>(scale) / 1.1L);
    return s < WheelMin ? WheelMin : s;
}

float Out(float scale, int width, int height)
{
    float s = float(static_cast<long double>(scale) / 1.1L);
    if (s < MinScale)
        s = MinScale;
    // Zooming out is refused, and the old scale is returned, when either non-empty side would
    // round below one screen pixel.
    auto shown = [s](int n) { return n <= 0 || std::nearbyint(double(n) * double(s)) >= 1.0; };
    return shown(width) && shown(height) ? s : scale;
}

} // namespace Zoom

int DisplayedExtent(int n, float scale)
{
    if (n <= 0)
        return 0;
    const double d = std::nearbyint(double(n) * double(scale));
    // A non-empty side always shows at least one pixel: 3 at 0.1 rounds to 0 but gives 1.
    return d < 1.0 ? 1 : int(d);
}

int ViewToCellAxis(int v, int origin, int n, int displayed)
{
    if (displayed <= 0)
        return 0;
    // Cells per view pixel in 16.16 fixed point: n 10 and displayed 40 give 16384, so an offset of
    // 20 maps to cell 5.
    const auto factor = static_cast<std::int64_t>(std::nearbyint(double(n) * 65536.0 / double(displayed)));
    return int((std::int64_t(v) - origin) * factor / 65536);
}

double CellToViewAxis(double i, int origin, int n, int displayed)
{
    // An empty side maps every index to origin.
    if (n <= 0)
        return origin;
    return origin + i * double(displayed) / double(n);
}
