/*
 * Implements a 32-bit bitmap of 0xAARRGGBB pixels with an optional opacity plane, one byte per
 * pixel, kept beside the colours. The plane is allocated only when a value other than 255 is
 * written (SetOpacity, AddOpacity), and dropped by SetSize and Clear; while it is absent every
 * pixel counts as opaque. Painting calls (pen, spans, lines, rectangles, ellipses, frames) write
 * colours and then mark the touched pixels opaque, while pmErase writes opacity 0. Moves (Roll,
 * flips, rotations) apply the same transform to the pixels and, when present, to the opacity
 * plane, so the two stay aligned; copies and assignment carry both.
 */
#include "platform/TBitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Checks the sign before multiplying in size_t, so a negative side throws instead of becoming a
// huge allocation; 3 by 4 gives 12.
std::size_t Area(int width, int height)
{
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative bitmap size");
    return std::size_t(width) * std::size_t(height);
}

constexpr TColor32 SurfaceColor(TWinColor w)
{
    // Painted pixels carry the colour with an alpha byte of 0.
    return Color32FromWin(w) & 0x00FFFFFFu;
}

// Rounded blend of one channel: front 255 over back 0 at alpha 128 gives (32640 + 127) / 255 =
// 128.
std::uint8_t Mix(unsigned front, unsigned back, unsigned alpha)
{
    return std::uint8_t((front * alpha + back * (255 - alpha) + 127) / 255);
}

} // namespace

// Area throws before bits_ is allocated; the opacity plane starts absent, so every pixel is
// opaque.
TBitmap32::TBitmap32(int width, int height, TColor32 fill)
    : width_(width), height_(height), bits_(Area(width, height), fill)
{
}

TBitmap32::TBitmap32(const TBitmap32& other)
    : width_(other.width_), height_(other.height_), bits_(other.bits_), opacity_(other.opacity_)
{
}

TBitmap32& TBitmap32::operator=(const TBitmap32& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

// The source is left as an empty 0 by 0 bitmap with no pixels and no opacity plane.
TBitmap32::TBitmap32(TBitmap32&& other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      bits_(std::exchange(other.bits_, {})), opacity_(std::exchange(other.opacity_, {}))
{
}

TBitmap32& TBitmap32::operator=(TBitmap32&& other) noexcept
{
    if (this == &other)
        return *this;
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    bits_ = std::exchange(other.bits_, {});
    opacity_ = std::exchange(other.opacity_, {});
    return *this;
}

// The same size returns early and keeps pixels and opacity; any other size zeroes every pixel and
// forgets the opacity. Area throws before any member changes.
void TBitmap32::SetSize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    const std::size_t area = Area(width, height);
    // assign() keeps the allocation when it is big enough.
    bits_.assign(area, 0);
    width_ = width;
    height_ = height;
    DropOpacity();
}

// Width and height are set before AssignOpacity, which throws on a size mismatch; here the sizes
// already match.
void TBitmap32::Assign(const TBitmap32& source)
{
    if (this == &source)
        return;
    width_ = source.width_;
    height_ = source.height_;
    bits_.assign(source.bits_.begin(), source.bits_.end());
    AssignOpacity(source);
}

void TBitmap32::Clear(TColor32 color)
{
    std::fill(bits_.begin(), bits_.end(), color);
    DropOpacity();
}

// Writing 255 to a bitmap without a plane changes nothing, since all pixels already count as
// opaque; any other value first allocates the plane, filled with 255.
void TBitmap32::SetOpacity(int x, int y, std::uint8_t value)
{
    if (opacity_.empty()) {
        if (value == 255)
            return;
        AddOpacity();
    }
    opacity_[Index(x, y)] = value;
}

void TBitmap32::DropOpacity()
{
    // Swapped out rather than cleared, so the memory goes with it.
    std::vector<std::uint8_t>().swap(opacity_);
}

// Does nothing when the plane exists, so opacity values already written are kept.
void TBitmap32::AddOpacity()
{
    if (opacity_.empty())
        opacity_.assign(bits_.size(), 255);
}

// Null when there is no opacity plane; callers such as MakeOpaque check for the plane first.
const std::uint8_t* TBitmap32::OpacityLine(int y) const
{
    return opacity_.empty() ? nullptr : opacity_.data() + Index(0, y);
}

std::uint8_t* TBitmap32::OpacityLine(int y)
{
    return opacity_.empty() ? nullptr : opacity_.data() + Index(0, y);
}

// The rectangle is half-open and clipped. Without a plane every pixel is already opaque, so there
// is nothing to do.
void TBitmap32::MakeOpaque(int x1, int y1, int x2, int y2)
{
    if (opacity_.empty() || x2 <= x1 || y2 <= y1)
        return;
    const Clip c = Clipped(x1, y1, x2, y2);
    if (c.empty())
        return;
    for (int y = c.y1; y < c.y2; ++y)
        std::fill(OpacityLine(y) + c.x1, OpacityLine(y) + c.x2, std::uint8_t(255));
}

// Both bitmaps must have the same size; otherwise it throws std::invalid_argument and changes
// nothing.
void TBitmap32::AssignOpacity(const TBitmap32& source)
{
    if (this == &source)
        return;
    if (source.width_ != width_ || source.height_ != height_)
        throw std::invalid_argument("opacity of a bitmap of another size");
    if (source.opacity_.empty())
        DropOpacity();
    else
        opacity_.assign(source.opacity_.begin(), source.opacity_.end());
}

// Pixels outside the bitmap are ignored. pmNot inverts the colour and zeroes the alpha byte:
// 0x00102030 becomes 0x00EFDFCF. It leaves the opacity alone. pmErase keeps the colour and makes
// the pixel fully transparent.
void TBitmap32::PaintPen(int x, int y)
{
    if (!Contains(x, y))
        return;
    TColor32& p = bits_[Index(x, y)];
    switch (Pen.Mode) {
    case TPenMode::pmCopy:
        p = SurfaceColor(Pen.Color);
        SetOpacity(x, y, 255);
        break;
    case TPenMode::pmNot:
        p = ~p & 0x00FFFFFFu;
        break;
    case TPenMode::pmErase:
        SetOpacity(x, y, 0);
        break;
    }
}

void TBitmap32::PaintSpan(int y, int x1, int x2, TWinColor color)
{
    // Columns x1..x2 inclusive, copy mode.
    if (y < 0 || y >= height_)
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_ - 1);
    if (x1 > x2)
        return;
    std::fill(ScanLine(y) + x1, ScanLine(y) + x2 + 1, SurfaceColor(color));
    // x2 + 1 because MakeOpaque takes an exclusive right edge.
    MakeOpaque(x1, y, x2 + 1, y + 1);
}

void TBitmap32::LineTo(int x, int y)
{
    Line(PenPos.x, PenPos.y, x, y);
    PenPos = {x, y};
}

// Bresenham line without its end point. (0,0) to (4,2): major 4, minor 2, e0 2. The error runs 2,
// 0, -2 → 2, 0, -2, plotting (0,0), (1,0), (2,1), (3,1). Only the major axis is clipped here;
// PaintPen drops points that fall outside on the minor axis.
void TBitmap32::Line(int x1, int y1, int x2, int y2)
{
    const std::int64_t dx = std::int64_t(x2) - x1;
    const std::int64_t dy = std::int64_t(y2) - y1;
    const std::int64_t adx = std::llabs(dx);
    const std::int64_t ady = std::llabs(dy);
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    if (adx == 0 && ady == 0)
        return;
    const bool xMajor = adx >= ady;
    const std::int64_t major = xMajor ? adx : ady;
    const std::int64_t minor = xMajor ? ady : adx;
    // Step i (0 <= i < major) plots the point i steps along the major axis;
    // the end point (i = major) is left out. Only the steps whose major
    // coordinate lies inside the bitmap are walked.
    const std::int64_t start = xMajor ? x1 : y1;
    const int step = xMajor ? sx : sy;
    const std::int64_t limit = xMajor ? width_ : height_;
    std::int64_t iFirst = 0;
    std::int64_t iLast = major - 1;
    if (step > 0) {
        // Stepping right, start + i must lie in 0..limit-1. From x = -3 that gives iFirst 3;
        // stepping left, the bounds mirror.
        iFirst = std::max<std::int64_t>(iFirst, -start);
        iLast = std::min<std::int64_t>(iLast, limit - 1 - start);
    } else {
        iFirst = std::max<std::int64_t>(iFirst, start - (limit - 1));
        iLast = std::min<std::int64_t>(iLast, start);
    }
    if (iFirst > iLast)
        return;
    const std::int64_t e0 = major / 2;
    // Minor steps taken before plot i: the smallest k >= 0 with e0 - i*minor + k*major >= 0.
    const std::int64_t need = iFirst * minor - e0;
    // Ceiling division recovers the minor position at iFirst without walking the clipped steps.
    // For the example line with iFirst 3: need 4, k 1, err 2 - 6 + 4 = 0. This matches the
    // unclipped walk at step 3.
    const std::int64_t k = need <= 0 ? 0 : (need + major - 1) / major;
    std::int64_t err = e0 - iFirst * minor + k * major;
    std::int64_t a = start + step * iFirst;
    std::int64_t b = (xMajor ? y1 : x1) + (xMajor ? sy : sx) * k;
    const int minorStep = xMajor ? sy : sx;
    for (std::int64_t i = iFirst; i <= iLast; ++i) {
        if (xMajor)
            PaintPen(int(a), int(b));
        else
            PaintPen(int(b), int(a));
        err -= minor;
        if (err < 0) {
            b += minorStep;
            err += major;
        }
        a += step;
    }
}

// Puts the corners in order and clamps them to 0..width and 0..height; the result may be empty.
TBitmap32::Clip TBitmap32::Clipped(int x1, int y1, int x2, int y2) const
{
    return {std::max(std::min(x1, x2), 0), std::max(std::min(y1, y2), 0), std::min(std::max(x1, x2), width_),
            std::min(std::max(y1, y2), height_)};
}

// Right and bottom are exclusive, so the outline uses columns l and r-1. The solid fill covers
// only the inside: for l 0 and r 4, columns 1..2.
void TBitmap32::Rectangle(int x1, int y1, int x2, int y2)
{
    const int l = std::min(x1, x2), r = std::max(x1, x2);
    const int t = std::min(y1, y2), b = std::max(y1, y2);
    if (l == r || t == b)
        return;
    if (Brush.Style == TBrushStyle::bsSolid)
        for (int y = t + 1; y < b - 1; ++y)
            PaintSpan(y, l + 1, r - 2, Brush.Color);
    // Each border pixel is painted once, so an inverting outline drawn twice
    // gives back the picture.
    for (int x = l; x < r; ++x) {
        PaintPen(x, t);
        if (b - 1 != t)
            PaintPen(x, b - 1);
    }
    for (int y = t + 1; y < b - 1; ++y) {
        PaintPen(l, y);
        if (r - 1 != l)
            PaintPen(r - 1, y);
    }
}

// Each row is sampled at its centre, and it keeps the columns whose centres lie inside the
// ellipse. For a 4 by 4 box: row 0 gives columns 1..2, row 1 gives 0..3. A row whose range comes
// out empty is left out, so the rows of the result need not be consecutive.
std::vector<TEllipseSpan> EllipseSpans(int x1, int y1, int x2, int y2)
{
    const int l = std::min(x1, x2), r = std::max(x1, x2);
    const int t = std::min(y1, y2), b = std::max(y1, y2);
    std::vector<TEllipseSpan> spans;
    if (l == r || t == b)
        return spans;
    const double a = (double(r) - l) / 2.0;
    const double bb = (double(b) - t) / 2.0;
    spans.reserve(std::size_t(b - t));
    for (int y = t; y < b; ++y) {
        const double yc = (double(y) - t) + 0.5 - bb;
        const double q = 1.0 - (yc / bb) * (yc / bb);
        if (q < 0)
            continue;
        const double half = a * std::sqrt(q);
        const int first = l + int(std::ceil(a - half - 0.5));
        const int last = l + int(std::floor(a + half - 0.5));
        if (first <= last)
            spans.push_back({y, first, last});
    }
    return spans;
}

void TBitmap32::Ellipse(int x1, int y1, int x2, int y2)
{
    const auto spans = EllipseSpans(x1, y1, x2, y2);
    const bool fill = Brush.Style == TBrushStyle::bsSolid;
    // Rows without a span directly above and below are wholly outline. Otherwise the interior is
    // narrowed to the columns its neighbour rows also cover.
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const TEllipseSpan& s = spans[i];
        // The outline is every pixel of the region with a neighbour outside
        // it; the rest is the interior.
        const bool hasAbove = i > 0 && spans[i - 1].y == s.y - 1;
        const bool hasBelow = i + 1 < spans.size() && spans[i + 1].y == s.y + 1;
        int inFirst = s.first + 1, inLast = s.last - 1;
        if (hasAbove && hasBelow) {
            inFirst = std::max({inFirst, spans[i - 1].first, spans[i + 1].first});
            inLast = std::min({inLast, spans[i - 1].last, spans[i + 1].last});
        } else {
            // An empty interior (first past last), so the whole row is drawn with the pen below.
            inFirst = s.last + 1;
            inLast = s.last;
        }
        if (inFirst > inLast) {
            for (int x = s.first; x <= s.last; ++x)
                PaintPen(x, s.y);
            continue;
        }
        for (int x = s.first; x < inFirst; ++x)
            PaintPen(x, s.y);
        for (int x = inLast + 1; x <= s.last; ++x)
            PaintPen(x, s.y);
        if (fill)
            PaintSpan(s.y, inFirst, inLast, Brush.Color);
    }
}

// Uses the brush colour; c.x2 - 1 because PaintSpan's right column is inclusive.
void TBitmap32::FillRect(int x1, int y1, int x2, int y2)
{
    const Clip c = Clipped(x1, y1, x2, y2);
    if (c.empty())
        return;
    for (int y = c.y1; y < c.y2; ++y)
        PaintSpan(y, c.x1, c.x2 - 1, Brush.Color);
}

void TBitmap32::SurfacePixel(int x, int y, TWinColor color)
{
    if (!Contains(x, y))
        return;
    SetPixel(x, y, SurfaceColor(color));
    SetOpacity(x, y, 255);
}

// Writes the colour with its own alpha byte, unlike the brush and pen calls, and still marks the
// area opaque.
void TBitmap32::FillRectS(int x1, int y1, int x2, int y2, TColor32 color)
{
    // An inverted rectangle is empty here.
    if (x2 <= x1 || y2 <= y1)
        return;
    const Clip c = Clipped(x1, y1, x2, y2);
    if (c.empty())
        return;
    for (int y = c.y1; y < c.y2; ++y)
        std::fill(ScanLine(y) + c.x1, ScanLine(y) + c.x2, color);
    MakeOpaque(c.x1, c.y1, c.x2, c.y2);
}

// Frames with an alpha-blended colour. Alpha 0 draws nothing, and 255 replaces the pixel. Other
// values mix each channel with Mix, and the alpha byte becomes alpha plus the old alpha scaled by
// 255 - alpha. The opacity plane always records the pixel as opaque.
void TBitmap32::FrameRectS(int x1, int y1, int x2, int y2, TColor32 color)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    const unsigned alpha = AlphaComponent(color);
    if (alpha == 0)
        return;
    // Each border pixel is blended exactly once, which the y2 - 1 != y1 and x2 - 1 != x1 checks
    // keep true for one-pixel frames.
    auto blend = [&](int x, int y) {
        if (!Contains(x, y))
            return;
        TColor32& p = bits_[Index(x, y)];
        SetOpacity(x, y, 255);
        if (alpha == 255) {
            p = color;
            return;
        }
        p = Color32(Mix(RedComponent(color), RedComponent(p), alpha), Mix(GreenComponent(color), GreenComponent(p), alpha),
                    Mix(BlueComponent(color), BlueComponent(p), alpha),
                    int(alpha + (AlphaComponent(p) * (255 - alpha) + 127) / 255));
    };
    for (int x = x1; x < x2; ++x) {
        blend(x, y1);
        if (y2 - 1 != y1)
            blend(x, y2 - 1);
    }
    for (int y = y1 + 1; y < y2 - 1; ++y) {
        blend(x1, y);
        if (x2 - 1 != x1)
            blend(x2 - 1, y);
    }
}

namespace {

// Moves a plane of width x height values by (dx, dy), both less than a side,
// in place and in one pass: rows are visited in the order that reads each
// source row before it is overwritten.
template <typename T>
void RollPlane(T* data, int width, int height, int dx, int dy, T fill)
{
    // Columns that survive the horizontal move; with width 5 and dx 2, columns 0..2 land at 2..4
    // and 0..1 get the fill.
    const std::size_t kept = std::size_t(width - std::abs(dx));
    auto move = [&](int y) {
        T* to = data + std::size_t(y) * std::size_t(width);
        const int sy = y - dy;
        if (sy < 0 || sy >= height) {
            std::fill(to, to + width, fill);
            return;
        }
        const T* from = data + std::size_t(sy) * std::size_t(width);
        if (dx >= 0) {
            // memmove, because with dy 0 the source and target are the same row.
            std::memmove(to + dx, from, kept * sizeof(T));
            std::fill(to, to + dx, fill);
        } else {
            std::memmove(to, from - dx, kept * sizeof(T));
            std::fill(to + kept, to + width, fill);
        }
    };
    // A downward move is walked bottom-up so no source row is overwritten before it is read; an
    // upward move or dy 0 is walked top-down.
    if (dy > 0)
        for (int y = height - 1; y >= 0; --y)
            move(y);
    else
        for (int y = 0; y < height; ++y)
            move(y);
}

} // namespace

void TBitmap32::Roll(int dx, int dy, TColor32 fill)
{
    if (Empty())
        return;
    // A move of a full side or more leaves nothing of the picture; Clear also drops the opacity,
    // so every pixel ends up opaque.
    if (std::abs(dx) >= width_ || std::abs(dy) >= height_) {
        Clear(fill);
        return;
    }
    RollPlane(bits_.data(), width_, height_, dx, dy, fill);
    if (!opacity_.empty())
        RollPlane(opacity_.data(), width_, height_, dx, dy, std::uint8_t(255));
}

void TBitmap32::FlipHorz()
{
    for (int y = 0; y < height_; ++y) {
        std::reverse(ScanLine(y), ScanLine(y) + width_);
        if (!opacity_.empty())
            std::reverse(OpacityLine(y), OpacityLine(y) + width_);
    }
}

void TBitmap32::FlipVert()
{
    for (int y = 0; y < height_ / 2; ++y) {
        std::swap_ranges(ScanLine(y), ScanLine(y) + width_, ScanLine(height_ - 1 - y));
        if (!opacity_.empty())
            std::swap_ranges(OpacityLine(y), OpacityLine(y) + width_, OpacityLine(height_ - 1 - y));
    }
}

void TBitmap32::Rotate180()
{
    // Reversing the whole buffer reverses both row order and columns; with no plane, reversing an
    // empty vector does nothing.
    std::reverse(bits_.begin(), bits_.end());
    std::reverse(opacity_.begin(), opacity_.end());
}

namespace {

// A quarter turn in one pass, by strips of 16 columns: each row of the
// strip is one cache line read, and the 16 rows of the turned picture it
// feeds are each written in order. Place(x, y) names the turned picture's
// row and column for old pixel (x, y). Pixels and opacity turn alike.
template <typename T, typename Place>
void Turn(const T* old, int width, int height, T* turned, int turnedWidth, Place place)
{
    constexpr int Strip = 16;
    for (int x0 = 0; x0 < width; x0 += Strip) {
        const int x1 = std::min(x0 + Strip, width);
        for (int y = 0; y < height; ++y) {
            const T* row = old + std::size_t(y) * std::size_t(width);
            for (int x = x0; x < x1; ++x) {
                const auto [r, c] = place(x, y);
                // The turned picture's width is the old height, so its row length is turnedWidth.
                turned[std::size_t(r) * std::size_t(turnedWidth) + std::size_t(c)] = row[x];
            }
        }
    }
}

// A quarter turn of a square picture in place and in one pass: each pixel
// of one quadrant starts a cycle of four that all move at once; square tiles
// keep the four places of a tile in the cache. Clockwise, (x, y) takes the
// pixel at (y, n - 1 - x).
template <typename T>
void TurnSquare(T* bits, int n, bool clockwise)
{
    constexpr int Tile = 8;
    auto at = [bits, n](int x, int y) -> T& { return bits[std::size_t(y) * std::size_t(n) + std::size_t(x)]; };
    // Each cycle of four is started from exactly one pixel of the top-left quadrant. With odd n,
    // the middle pixel is in no cycle and stays put. For n 2, the single start (0,0) moves all
    // four pixels.
    const int rows = n / 2, columns = (n + 1) / 2;
    for (int y0 = 0; y0 < rows; y0 += Tile)
        for (int x0 = 0; x0 < columns; x0 += Tile)
            for (int y = y0; y < std::min(y0 + Tile, rows); ++y)
                for (int x = x0; x < std::min(x0 + Tile, columns); ++x) {
                    T& a = at(x, y);
                    T& b = at(y, n - 1 - x);
                    T& c = at(n - 1 - x, n - 1 - y);
                    T& d = at(n - 1 - y, x);
                    const T first = a;
                    if (clockwise) {
                        a = b;
                        b = c;
                        c = d;
                        d = first;
                    } else {
                        a = d;
                        d = c;
                        c = b;
                        b = first;
                    }
                }
}

} // namespace

template <typename Place>
void TBitmap32::TurnBy(bool clockwise, Place place)
{
    // A square turns in place; any other shape is built in a new buffer with width and height
    // swapped.
    if (width_ == height_) {
        TurnSquare(Bits(), width_, clockwise);
        if (!opacity_.empty())
            TurnSquare(opacity_.data(), width_, clockwise);
        return;
    }
    TBitmap32 turned(height_, width_);
    Turn(Bits(), width_, height_, turned.Bits(), turned.width_, place);
    if (!opacity_.empty()) {
        turned.AddOpacity();
        Turn(opacity_.data(), width_, height_, turned.opacity_.data(), turned.width_, place);
    }
    width_ = turned.width_;
    height_ = turned.height_;
    // Swapping hands the old buffers to turned, which frees them on return.
    bits_.swap(turned.bits_);
    opacity_.swap(turned.opacity_);
}

void TBitmap32::Rotate90()
{
    const int h = height_;
    // Clockwise: old pixel (x, y) goes to row x, column h - 1 - y. In a 3-wide, 2-high picture the
    // top-left pixel lands at the right end of the new top row.
    TurnBy(true, [h](int x, int y) { return std::pair{x, h - 1 - y}; });
}

void TBitmap32::Rotate270()
{
    const int w = width_;
    // Counter-clockwise: old pixel (x, y) goes to row w - 1 - x, column y, so the top-left pixel
    // lands at the left end of the new bottom row.
    TurnBy(false, [w](int x, int y) { return std::pair{w - 1 - x, y}; });
}
