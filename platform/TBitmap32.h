#pragma once
#include <cstddef>
#include <vector>

#include "platform/TColor32.h"

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

enum class TPenMode { pmCopy, pmNot };
enum class TBrushStyle { bsSolid, bsClear };

// A W x H bitmap of TColor32 pixels, stored row by row from the top, with a
// drawing surface attached.
//
// Surface conventions (everything the pen and brush paint):
// - colours are window colours; every painted pixel takes their red, green and
//   blue and an alpha byte of 0;
// - pen mode copy paints the pen colour, mode not inverts red, green and blue;
// - a line from A to B includes A and leaves out B;
// - rectangles and ellipses with corners (x1, y1), (x2, y2) cover columns
//   min..max-1 and rows min..max-1;
// - nothing is painted outside the bitmap.
// FillRectS writes all 32 bits and FrameRectS blends by alpha: these two work
// on the pixels directly, not through the surface.
class TBitmap32 {
public:
    struct TPen {
        TWinColor Color = 0;
        TPenMode Mode = TPenMode::pmCopy;
    };
    struct TBrush {
        TWinColor Color = 0x00FFFFFF;
        TBrushStyle Style = TBrushStyle::bsSolid;
    };

    TBitmap32() = default;
    TBitmap32(int width, int height, TColor32 fill = 0);
    // Copies size and pixels; the surface state (pen, brush, position) stays
    // with each bitmap.
    TBitmap32(const TBitmap32& other);
    TBitmap32& operator=(const TBitmap32& other);
    // Takes over the pixel buffer and leaves the source an empty 0 x 0 bitmap;
    // as with a copy, the surface state stays where it was.
    TBitmap32(TBitmap32&& other) noexcept;
    TBitmap32& operator=(TBitmap32&& other) noexcept;
    ~TBitmap32() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Setting the size the bitmap already has keeps every pixel; otherwise
    // the pixels become 0.
    void SetSize(int width, int height);
    // Same size and every pixel with all 32 bits.
    void Assign(const TBitmap32& source);
    void Clear(TColor32 color);

    TColor32 Pixel(int x, int y) const { return bits_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    void SetPixel(int x, int y, TColor32 c) { bits_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = c; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    TColor32* ScanLine(int y) { return bits_.data() + std::size_t(y) * std::size_t(width_); }
    const TColor32* ScanLine(int y) const { return bits_.data() + std::size_t(y) * std::size_t(width_); }
    TColor32* Bits() { return bits_.data(); }
    const TColor32* Bits() const { return bits_.data(); }
    std::size_t PixelCount() const { return bits_.size(); }

    // Drawing surface.
    TPen Pen;
    TBrush Brush;
    TPoint PenPos;
    void MoveTo(int x, int y) { PenPos = {x, y}; }
    void LineTo(int x, int y);
    void Line(int x1, int y1, int x2, int y2);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    // Fills with the brush colour (alpha 0) whatever the brush style.
    void FillRect(int x1, int y1, int x2, int y2);
    void SurfacePixel(int x, int y, TWinColor color);

    void FillRectS(int x1, int y1, int x2, int y2, TColor32 color);
    void FrameRectS(int x1, int y1, int x2, int y2, TColor32 color);

    // Whole-bitmap moves, each one pass in place, except that a quarter turn
    // of a bitmap that is not square builds the turned picture in a second
    // one. Roll moves the content by (dx, dy) and fills what is left
    // uncovered; nothing wraps round.
    void Roll(int dx, int dy, TColor32 fill);
    void FlipHorz();
    void FlipVert();
    void Rotate90();
    void Rotate180();
    void Rotate270();

private:
    void PaintPen(int x, int y);
    void PaintSpan(int y, int x1, int x2, TWinColor color);
    struct Clip {
        int x1, y1, x2, y2;
        bool empty() const { return x1 >= x2 || y1 >= y2; }
    };
    Clip Clipped(int x1, int y1, int x2, int y2) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<TColor32> bits_;
};

// The rows of the ellipse inscribed in columns x1..x2-1, rows y1..y2-1: for
// each row the first and last column inside it (first > last: none).
struct TEllipseSpan {
    int y;
    int first;
    int last;
};
std::vector<TEllipseSpan> EllipseSpans(int x1, int y1, int x2, int y2);
