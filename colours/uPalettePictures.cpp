#include "colours/uPalettePictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

struct TRgb {
    double r = 0, g = 0, b = 0; // 0..1
};

std::uint8_t Byte(double v)
{
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Writes the colour straight into the row, so a 32-bit picture gets exactly
// the alpha byte asked for (the picture's own pixel setter would write 0).
void Put(TBitmap& picture, int x, int y, TRgb c, std::uint8_t alpha)
{
    std::uint8_t* p = picture.ScanLine(y) + x * (picture.BitsPerPixel() / 8);
    p[0] = Byte(c.b);
    p[1] = Byte(c.g);
    p[2] = Byte(c.r);
    if (picture.BitsPerPixel() == 32)
        p[3] = alpha;
}

void Fill(TBitmap& picture, TRgb c, std::uint8_t alpha)
{
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            Put(picture, x, y, c, alpha);
}

TRgb Mix(TRgb a, TRgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Hue in degrees, full saturation and value.
TRgb Hue(double degrees)
{
    const double h = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) / 60.0;
    const int sector = int(h);
    const double f = h - sector;
    switch (sector) {
    case 0: return {1, f, 0};
    case 1: return {1 - f, 1, 0};
    case 2: return {0, 1, f};
    case 3: return {0, 1 - f, 1};
    case 4: return {f, 0, 1};
    default: return {1, 0, 1 - f};
    }
}

TRgb Hsv(double degrees, double saturation, double value)
{
    const TRgb pure = Hue(degrees);
    const TRgb grey{1, 1, 1};
    const TRgb tinted = Mix(grey, pure, saturation);
    return {tinted.r * value, tinted.g * value, tinted.b * value};
}

// A 16-column grid of squares on black; colourOf(column, row) colours each.
TBitmap GridPicture(int rows, std::uint8_t alpha, const std::function<TRgb(int, int)>& colourOf)
{
    using namespace PaletteGrid;
    TBitmap picture(Extent(Columns), Extent(rows), 32);
    Fill(picture, {}, alpha);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < Columns; ++col) {
            const TRgb c = colourOf(col, row);
            for (int y = 0; y < Square; ++y)
                for (int x = 0; x < Square; ++x)
                    Put(picture, SquareOrigin(col) + x, SquareOrigin(row) + y, c, alpha);
        }
    return picture;
}

// Web-safe colour number i (0..215), from white down to black.
TRgb WebSafe(int i)
{
    const auto level = [](int step) { return (5 - step) / 5.0; };
    return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

// Each row one hue, running once round the colour circle top to bottom; each
// row black at the left, the pure hue in the middle column, white at the right.
TBitmap Gamma()
{
    TBitmap picture(45, 96, 24);
    const int middle = picture.Width() / 2;
    for (int y = 0; y < picture.Height(); ++y) {
        const TRgb hue = Hue(360.0 * y / picture.Height());
        for (int x = 0; x < picture.Width(); ++x) {
            const TRgb c = x <= middle ? Mix({0, 0, 0}, hue, double(x) / middle)
                                       : Mix(hue, {1, 1, 1}, double(x - middle) / (picture.Width() - 1 - middle));
            Put(picture, x, y, c, 255);
        }
    }
    return picture;
}

// The web-safe colours sorted round the colour circle, greys last.
TBitmap Visbone()
{
    std::vector<int> chromatic;
    std::vector<int> greys;
    for (int i = 0; i < 216; ++i)
        (i / 36 == i / 6 % 6 && i / 6 % 6 == i % 6 ? greys : chromatic).push_back(i);
    const auto hueOf = [](const TRgb& c) {
        const double max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b}), d = max - min;
        double h = max == c.r ? (c.g - c.b) / d : max == c.g ? 2 + (c.b - c.r) / d : 4 + (c.r - c.g) / d;
        return h < 0 ? h + 6 : h;
    };
    std::stable_sort(chromatic.begin(), chromatic.end(), [&](int a, int b) {
        const TRgb ca = WebSafe(a), cb = WebSafe(b);
        const double ha = hueOf(ca), hb = hueOf(cb);
        if (ha != hb)
            return ha < hb;
        return std::max({ca.r, ca.g, ca.b}) + std::min({ca.r, ca.g, ca.b}) >
               std::max({cb.r, cb.g, cb.b}) + std::min({cb.r, cb.g, cb.b});
    });
    // 210 colours spread over the first 15 rows (a few shown twice), then the
    // six greys, then black.
    const int spread = 15 * PaletteGrid::Columns;
    return GridPicture(16, 0, [&](int col, int row) {
        const int k = row * PaletteGrid::Columns + col;
        if (k < spread)
            return WebSafe(chromatic[std::size_t(k) * chromatic.size() / std::size_t(spread)]);
        const int g = k - spread;
        return g < int(greys.size()) ? WebSafe(greys[std::size_t(g)]) : TRgb{};
    });
}

TBitmap Web()
{
    return GridPicture(14, 0, [](int col, int row) {
        const int i = row * PaletteGrid::Columns + col;
        return i < 216 ? WebSafe(i) : TRgb{};
    });
}

// The colour cube standing on its black corner, seen from straight above:
// a hexagon with white in the middle and the six hues round it, drawn by
// casting one ray per pixel.
TBitmap WebCube()
{
    TBitmap picture(319, 376, 32);
    const double s3 = std::sqrt(3.0), s2 = std::sqrt(2.0), s6 = std::sqrt(6.0);
    const std::array<double, 3> up{1 / s3, 1 / s3, 1 / s3};
    const std::array<double, 3> side{1 / s2, -1 / s2, 0};
    const std::array<double, 3> front{1 / s6, 1 / s6, -2 / s6}; // up x side
    // Looking down the grey diagonal.
    const double tilt = std::acos(-1.0) / 2;
    std::array<double, 3> screenUp{}, view{};
    for (int k = 0; k < 3; ++k) {
        screenUp[k] = std::cos(tilt) * up[k] + std::sin(tilt) * front[k];
        view[k] = -std::sin(tilt) * up[k] + std::cos(tilt) * front[k];
    }
    const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };

    // Fit the projected corners into the picture with a margin.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int corner = 0; corner < 8; ++corner) {
        const std::array<double, 3> p{double(corner & 1) - 0.5, double(corner >> 1 & 1) - 0.5,
                                      double(corner >> 2 & 1) - 0.5};
        minX = std::min(minX, dot(p, side));
        maxX = std::max(maxX, dot(p, side));
        minY = std::min(minY, dot(p, screenUp));
        maxY = std::max(maxY, dot(p, screenUp));
    }
    const double margin = 12;
    const double scale = std::min((picture.Width() - 2 * margin) / (maxX - minX),
                                  (picture.Height() - 2 * margin) / (maxY - minY));
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const std::array<double, 3> light{0.3, 0.5, 0.8};

    for (int py = 0; py < picture.Height(); ++py)
        for (int px = 0; px < picture.Width(); ++px) {
            const double sx = (px + 0.5 - picture.Width() / 2.0) / scale + cx;
            const double sy = (picture.Height() / 2.0 - (py + 0.5)) / scale + cy;
            std::array<double, 3> origin{};
            for (int k = 0; k < 3; ++k)
                origin[k] = 0.5 + sx * side[k] + sy * screenUp[k] - 4 * view[k];
            // Slabs of the unit cube: the ray enters at the largest near t.
            double tNear = -1e9, tFar = 1e9;
            int face = 0;
            for (int k = 0; k < 3; ++k) {
                if (std::abs(view[k]) < 1e-12) {
                    if (origin[k] < 0 || origin[k] > 1)
                        tNear = 1e9;
                    continue;
                }
                double t1 = -origin[k] / view[k], t2 = (1 - origin[k]) / view[k];
                if (t1 > t2)
                    std::swap(t1, t2);
                if (t1 > tNear) {
                    tNear = t1;
                    face = k;
                }
                tFar = std::min(tFar, t2);
            }
            if (tNear > tFar) {
                Put(picture, px, py, {1, 1, 1}, 255);
                continue;
            }
            std::array<double, 3> hit{};
            for (int k = 0; k < 3; ++k)
                hit[k] = std::clamp(origin[k] + tNear * view[k], 0.0, 1.0);
            // Web-safe facets, each face lit by its own amount.
            std::array<double, 3> normal{};
            normal[std::size_t(face)] = view[std::size_t(face)] < 0 ? 1 : -1;
            const double shade = 0.7 + 0.3 * std::max(0.0, dot(normal, light) / std::sqrt(dot(light, light)));
            const auto facet = [&](double v) { return std::min(std::floor(v * 6), 5.0) / 5 * shade; };
            Put(picture, px, py, {facet(hit[0]), facet(hit[1]), facet(hit[2])}, 255);
        }
    return picture;
}

// Visible light of one wavelength in nanometres, dimmed towards both ends of
// the spectrum where the eye sees less.
TRgb Wavelength(double nm)
{
    TRgb c;
    if (nm < 440)
        c = {(440 - nm) / 60, 0, 1};
    else if (nm < 490)
        c = {0, (nm - 440) / 50, 1};
    else if (nm < 510)
        c = {0, 1, (510 - nm) / 20};
    else if (nm < 580)
        c = {(nm - 510) / 70, 1, 0};
    else if (nm < 645)
        c = {1, (645 - nm) / 65, 0};
    else
        c = {1, 0, 0};
    const double intensity = nm < 420 ? 0.3 + 0.7 * (nm - 380) / 40 : nm > 645 ? 0.3 + 0.7 * (700 - nm) / 55 : 1.0;
    const auto adjust = [intensity](double v) { return v <= 0 ? 0.0 : std::pow(v * intensity, 0.8); };
    return {adjust(c.r), adjust(c.g), adjust(c.b)};
}

TBitmap VisibleLight()
{
    TBitmap picture(140, 140, 24);
    constexpr int band = 4;
    const int bands = picture.Width() / band;
    for (int x = 0; x < picture.Width(); ++x) {
        const TRgb c = Wavelength(380.0 + 320.0 * (x / band) / (bands - 1));
        for (int y = 0; y < picture.Height(); ++y)
            Put(picture, x, y, c, 255);
    }
    return picture;
}

// Each point inside mixes the three corner primaries by its barycentric
// weights, scaled so the strongest is full: white where they are equal.
TBitmap MaxwellTriangle()
{
    TBitmap picture(150, 135, 32);
    const double gx = 75, gy = 2, bx = 2, by = 133, rx = 148, ry = 133;
    const double area = (bx - gx) * (ry - gy) - (rx - gx) * (by - gy);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double wg = ((bx - px) * (ry - py) - (rx - px) * (by - py)) / area;
            const double wb = ((rx - px) * (gy - py) - (gx - px) * (ry - py)) / area;
            const double wr = 1 - wg - wb;
            TRgb c;
            if (wg >= 0 && wb >= 0 && wr >= 0) {
                const double strongest = std::max({wr, wg, wb});
                c = {wr / strongest, wg / strongest, wb / strongest};
            }
            Put(picture, x, y, c, 255);
        }
    return picture;
}

TBitmap Plasma()
{
    const TRgb yellow{1, 1, 0}, red{1, 0, 0}, blue{0, 0, 1}, green{0, 1, 0};
    return GridPicture(16, 0, [&](int col, int row) {
        const double u = col / 15.0, v = row / 15.0;
        return Mix(Mix(yellow, red, u), Mix(blue, green, u), v);
    });
}

TBitmap OpChart()
{
    return GridPicture(16, 0, [](int col, int row) {
        if (col == 15 && row == 15)
            return TRgb{};
        return Hsv(row * 22.5, 0.25 + 0.15 * (col % 2), 0.92 - 0.55 * col / 15.0);
    });
}

} // namespace

TBitmap PalettePicture(int index)
{
    switch (index) {
    case 1: return Visbone();
    case 2: return Web();
    case 3: return WebCube();
    case 4: return VisibleLight();
    case 5: return MaxwellTriangle();
    case 6: return Plasma();
    case 7: return OpChart();
    default: return Gamma();
    }
}
