#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/uStrokeEngine.h"
#include "tests/editor/AsciiPicture.h"

// What the stroke engine's tests and the tools' tests share: the caller's
// side of the engine and small pictures drawn as text.
namespace StrokeTest {

inline constexpr TColor32 White = 0xFFFFFFFF;
inline constexpr TColor32 Black = 0xFF000000;
inline constexpr TColor32 Red = 0xFFFF0000;
inline constexpr TColor32 Blue = 0xFF0000FF;
inline constexpr TColor32 Green = 0xFF00FF00;

// Pictures are drawn as text, one character per pixel, all opaque:
// '.' white, '#' black, 'R' red, 'B' blue, 'G' green.
inline TColor32 RgbColour(char c)
{
    switch (c) {
    case '#':
        return Black;
    case 'R':
        return Red;
    case 'B':
        return Blue;
    case 'G':
        return Green;
    default:
        return White;
    }
}

inline TBitmap32 RgbPicture(const std::vector<std::string>& rows)
{
    return AsciiPicture(rows, RgbColour);
}

// The picture as text, by red, green and blue only; other colours show '?'.
inline std::vector<std::string> Rgb(const TBitmap32& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            char c = '?';
            for (const char k : {'.', '#', 'R', 'B', 'G'})
                if (((b.Pixel(x, y) ^ RgbColour(k)) & 0x00FFFFFFu) == 0)
                    c = k;
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

inline bool SameRgb(const TBitmap32& a, const TBitmap32& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    return std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits(),
                      [](TColor32 p, TColor32 q) { return ((p ^ q) & 0x00FFFFFFu) == 0; });
}

inline bool SamePixels(const TBitmap32& a, const TBitmap32& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits());
}

// A picture whose neighbouring pixels all differ, so a stray inversion or a
// missed pixel shows.
inline TBitmap32 Pattern(int w, int h)
{
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(x * 13 + 7, y * 29 + 3, (x + y) * 11, 255));
    return b;
}

inline int CountChanged(const TBitmap32& before, const TBitmap32& after)
{
    int n = 0;
    for (std::size_t i = 0; i < before.PixelCount(); ++i)
        n += before.Bits()[i] != after.Bits()[i];
    return n;
}

// The caller's side of the engine: the cell, the two colours, the undo
// history (kept as a list of snapshots), the swatches, the text prompt, a
// clock the test sets and the view that repaints after each step.
struct Harness {
    explicit Harness(TBitmap32 picture)
        : cell(std::move(picture)),
          engine(TStrokeContext{cell, fg, bg, [this](const TBitmap32& b) { snapshots.push_back(b); },
                                [this] { ++colorsChanged; }, [this](TPoint p) { textPresses.push_back(p); },
                                [this] { return now; }, [this] { ++cellChanges; }})
    {
    }
    Harness(int w, int h, TColor32 fill = White) : Harness(TBitmap32(w, h, fill)) {}

    // Press at the first point, move through the others, release at the last.
    void Drag(TToolKind tool, const std::vector<TPoint>& points, Qt::MouseButton button = Qt::LeftButton)
    {
        engine.SelectTool(tool);
        engine.Press(button, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            engine.Move(points[i]);
        engine.Release(button, points.back());
    }

    TBitmap32 cell;
    TColor32 fg = Red;
    TColor32 bg = Blue;
    std::vector<TBitmap32> snapshots;
    int colorsChanged = 0;
    std::vector<TPoint> textPresses;
    std::int64_t now = 1000;
    // How often the engine said the cell may have changed.
    int cellChanges = 0;
    TStrokeEngine engine;
};

} // namespace StrokeTest
