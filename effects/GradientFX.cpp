#include "effects/GradientFX.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Keeps every coordinate the renderer derives (one past the far edge, one
// above the top) inside int.
constexpr int CoordinateLimit = 1 << 30;

void SetBrushColor(TBitmap32& s, TWinColor color)
{
    // Giving the brush a colour makes it solid.
    s.Brush.Color = color;
    s.Brush.Style = TBrushStyle::bsSolid;
}

struct TRing {
    int Left, Top, Right, Bottom;
    bool Open() const { return Left <= Right && Top <= Bottom; }
    void Grow(int by)
    {
        Left -= by;
        Top -= by;
        Right += by;
        Bottom += by;
    }
};

void DrawHorizontal(TBitmap32& s, const TRect& r, TWinColor from, TWinColor to)
{
    // The column just right of the rectangle is included and takes ColorTo.
    for (int x = r.Left; x <= r.Right; ++x) {
        s.Pen.Color = TGradient::GradientColorAt(from, to, x, r.Left, r.Right);
        s.MoveTo(x, r.Top);
        s.LineTo(x, r.Bottom);
    }
}

void DrawVertical(TBitmap32& s, const TRect& r, TWinColor from, TWinColor to)
{
    for (int y = r.Top; y <= r.Bottom; ++y) {
        s.Pen.Color = TGradient::GradientColorAt(from, to, y, r.Top, r.Bottom);
        s.MoveTo(r.Left, y);
        s.LineTo(r.Right, y);
    }
}

void DrawDiagonal(TBitmap32& s, const TRect& r, TWinColor from, TWinColor to)
{
    const std::int64_t w = std::int64_t(r.Right) - r.Left;
    const std::int64_t h = std::int64_t(r.Bottom) - r.Top;
    // The colour stops at the diagonal's length, not at a coordinate.
    const long double D = std::llround(std::sqrt(static_cast<long double>(w * w + h * h)));
    s.SurfacePixel(r.Left, r.Top, TGradient::GradientColorAt(from, to, r.Left, r.Left, D));
    // P1 walks down the left edge and then along row Bottom; P2 walks along
    // the row above the rectangle and then down the column right of it.
    TPoint p1{r.Left, r.Top};
    TPoint p2{r.Left, r.Top - 1};
    for (std::int64_t i = 0; i < w + h; ++i) {
        if (p1.y + 1 > r.Bottom)
            ++p1.x;
        else
            ++p1.y;
        if (p2.x > r.Right)
            ++p2.y;
        else
            ++p2.x;
        p1.x = std::min(p1.x, r.Right + 1);
        p2.x = std::min(p2.x, r.Right + 1);
        p1.y = std::min(p1.y, r.Bottom);
        p2.y = std::min(p2.y, r.Bottom);
        s.Pen.Color = TGradient::GradientColorAt(from, to, p2.x, r.Left, D);
        s.MoveTo(p1.x, p1.y);
        s.LineTo(p2.x, p2.y);
    }
}

// Concentric rings stop at half the right edge's coordinate, not at the
// centre: only the horizontal position sets a ring's colour.
void DrawRectangleRings(TBitmap32& s, const TRect& r, TWinColor from, TWinColor to)
{
    const long double stop = r.Right / 2;
    s.Brush.Style = TBrushStyle::bsClear;
    TRing q{r.Left, r.Top, r.Right, r.Bottom};
    while (q.Open()) {
        s.Pen.Color = TGradient::GradientColorAt(from, to, q.Left, r.Left, stop);
        s.Rectangle(q.Left, q.Top, q.Right, q.Bottom);
        q.Grow(-1);
    }
    s.Pen.Color = TGradient::GradientColorAt(from, to, q.Left, r.Left, stop);
    SetBrushColor(s, s.Pen.Color);
    q.Grow(1);
    s.FillRect(q.Left, q.Top, q.Right, q.Bottom);
    s.Rectangle(q.Left, q.Top, q.Right, q.Bottom);
}

void DrawEllipseRings(TBitmap32& s, const TRect& r, TWinColor from, TWinColor to)
{
    const long double stop = r.Right / 2;
    // Pixels no ring touches, the corners included, keep ColorFrom.
    SetBrushColor(s, TGradient::GradientColorAt(from, to, r.Left, r.Left, stop));
    s.FillRect(r.Left, r.Top, r.Right, r.Bottom);
    s.Brush.Style = TBrushStyle::bsClear;
    TRing q{r.Left, r.Top, r.Right, r.Bottom};
    while (q.Open()) {
        s.Pen.Color = TGradient::GradientColorAt(from, to, q.Left, r.Left, stop);
        s.Ellipse(q.Left, q.Top, q.Right, q.Bottom);
        q.Grow(-1);
    }
    SetBrushColor(s, s.Pen.Color);
    q.Grow(1);
    s.FillRect(q.Left, q.Top, q.Right, q.Bottom);
    s.Ellipse(q.Left, q.Top, q.Right, q.Bottom);
}

} // namespace

TWinColor TGradient::GradientColorAt(TWinColor ColorFrom, TWinColor ColorTo, long double Pos, long double Start,
                                     long double Stop)
{
    if (Pos <= Start)
        return ColorFrom;
    if (Pos >= Stop)
        return ColorTo;
    const long double f = (Pos - Start) / (Stop - Start);
    if (ColorFrom == ColorTo)
        return ColorFrom;
    auto channel = [&](int shift) -> TWinColor {
        const long double a = (ColorFrom >> shift) & 255;
        const long double b = (ColorTo >> shift) & 255;
        long double v = a;
        if (a < b)
            v = a + std::trunc((b - a) * f);
        else if (a > b)
            v = a - std::trunc((a - b) * f);
        return TWinColor(v) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

void TGradient::DrawGradient(TBitmap32& Surface, TRect Rect, TWinColor ColorFrom, TWinColor ColorTo,
                             TGradientKind Kind)
{
    if (std::int64_t(Rect.Right) - Rect.Left <= 0 || std::int64_t(Rect.Bottom) - Rect.Top <= 0)
        return;
    for (const int v : {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom})
        if (std::abs(std::int64_t(v)) > CoordinateLimit)
            return;
    // The kind is a byte and may hold any value; one outside the five draws
    // nothing.
    switch (Kind) {
    case TGradientKind::gkHorizontal:
        DrawHorizontal(Surface, Rect, ColorFrom, ColorTo);
        break;
    case TGradientKind::gkVertical:
        DrawVertical(Surface, Rect, ColorFrom, ColorTo);
        break;
    case TGradientKind::gkDiagonal:
        DrawDiagonal(Surface, Rect, ColorFrom, ColorTo);
        break;
    case TGradientKind::gkRectangle:
        DrawRectangleRings(Surface, Rect, ColorFrom, ColorTo);
        break;
    case TGradientKind::gkEllipse:
        DrawEllipseRings(Surface, Rect, ColorFrom, ColorTo);
        break;
    default:
        break;
    }
}
