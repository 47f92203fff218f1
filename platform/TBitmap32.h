#pragma once
#include <cstddef>
#include <cstdint>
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

// pmErase makes the pixels the pen passes over fully transparent (opacity
// 0) and leaves their colour as it is.
enum class TPenMode { pmCopy, pmNot, pmErase };
enum class TBrushStyle { bsSolid, bsClear };

// A W x H bitmap of TColor32 pixels, stored row by row from the top, with a
// drawing surface attached.
//
// Besides its pixels a bitmap may hold an opacity plane: one byte per pixel,
// 0 fully transparent to 255 opaque, kept apart from the alpha byte of the
// TColor32 pixels (which the surface sets to 0, below). A bitmap whose every
// pixel is opaque holds no plane and pays nothing for one; the plane is made
// the first time a pixel is given an opacity below 255.
//
// Surface conventions (everything the pen and brush paint):
// - colours are window colours; every painted pixel takes their red, green and
//   blue and an alpha byte of 0, and becomes opaque;
// - pen mode copy paints the pen colour, mode not inverts red, green and blue
//   and leaves opacity alone, mode erase makes the pixels transparent;
// - a line from A to B includes A and leaves out B;
// - rectangles and ellipses with corners (x1, y1), (x2, y2) cover columns
//   min..max-1 and rows min..max-1;
// - nothing is painted outside the bitmap.
// FillRectS writes all 32 bits and FrameRectS blends by alpha: these two work
// on the pixels directly, not through the surface; the pixels they change
// become opaque too.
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
    // Copies size, pixels and opacity; the surface state (pen, brush,
    // position) stays with each bitmap.
    TBitmap32(const TBitmap32& other);
    TBitmap32& operator=(const TBitmap32& other);
    // Takes over the pixel buffer and the opacity plane and leaves the source
    // an empty 0 x 0 bitmap; as with a copy, the surface state stays where it
    // was.
    TBitmap32(TBitmap32&& other) noexcept;
    TBitmap32& operator=(TBitmap32&& other) noexcept;
    ~TBitmap32() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Setting the size the bitmap already has keeps every pixel and its
    // opacity; otherwise the pixels become 0, all opaque.
    void SetSize(int width, int height);
    // Same size, every pixel with all 32 bits, and the same opacity.
    void Assign(const TBitmap32& source);
    // Every pixel becomes the colour, opaque.
    void Clear(TColor32 color);

    TColor32 Pixel(int x, int y) const { return bits_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    void SetPixel(int x, int y, TColor32 c) { bits_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = c; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    TColor32* ScanLine(int y) { return bits_.data() + std::size_t(y) * std::size_t(width_); }
    const TColor32* ScanLine(int y) const { return bits_.data() + std::size_t(y) * std::size_t(width_); }
    TColor32* Bits() { return bits_.data(); }
    const TColor32* Bits() const { return bits_.data(); }
    std::size_t PixelCount() const { return bits_.size(); }

    // Opacity. Pixel, SetPixel and the row access above neither read nor
    // change it.
    bool HasOpacity() const { return !opacity_.empty(); }
    std::uint8_t Opacity(int x, int y) const { return opacity_.empty() ? 255 : opacity_[Index(x, y)]; }
    // Makes the plane (every other pixel opaque) on the first value below
    // 255; a value of 255 without a plane costs nothing.
    void SetOpacity(int x, int y, std::uint8_t value);
    // Every pixel opaque again; the plane's memory goes.
    void DropOpacity();
    // Makes the plane, every pixel opaque, when there is none yet, for code
    // that writes whole rows of it. A bitmap without pixels holds none.
    void AddOpacity();
    // A row of the plane; nullptr without one.
    const std::uint8_t* OpacityLine(int y) const;
    std::uint8_t* OpacityLine(int y);
    // Columns x1..x2-1 of rows y1..y2-1, clipped, become opaque; nothing to
    // do without a plane.
    void MakeOpaque(int x1, int y1, int x2, int y2);
    // Takes the opacity of a bitmap of the same size, its plane or none.
    void AssignOpacity(const TBitmap32& source);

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
    // one. Opacity moves with the pixels. Roll moves the content by (dx, dy)
    // and fills what is left uncovered, opaque; nothing wraps round.
    void Roll(int dx, int dy, TColor32 fill);
    void FlipHorz();
    void FlipVert();
    void Rotate90();
    void Rotate180();
    void Rotate270();

private:
    std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }
    void PaintPen(int x, int y);
    void PaintSpan(int y, int x1, int x2, TWinColor color);
    struct Clip {
        int x1, y1, x2, y2;
        bool empty() const { return x1 >= x2 || y1 >= y2; }
    };
    Clip Clipped(int x1, int y1, int x2, int y2) const;
    // A quarter turn; Place(x, y) names the turned picture's row and column
    // for old pixel (x, y).
    template <typename Place>
    void TurnBy(bool clockwise, Place place);

    int width_ = 0;
    int height_ = 0;
    std::vector<TColor32> bits_;
    // Empty, or one byte per pixel in the order of bits_.
    std::vector<std::uint8_t> opacity_;
};

// The rows of the ellipse inscribed in columns x1..x2-1, rows y1..y2-1: for
// each row the first and last column inside it (first > last: none).
struct TEllipseSpan {
    int y;
    int first;
    int last;
};
std::vector<TEllipseSpan> EllipseSpans(int x1, int y1, int x2, int y2);
