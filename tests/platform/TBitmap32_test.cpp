/*
 * Tests TBitmap32: drawing through its surface (pen, brush, pen position, lines, rectangles,
 * ellipses), direct 32-bit fills and frames, turns, flips and rolls, moves, and the optional
 * opacity plane. Most drawing tests start from a Grey bitmap and compare the pixels Painted
 * reports against a Block, so the exact coverage of each shape, including its excluded right and
 * bottom edge, shows. The opacity tests paint or move the same picture with and without a plane.
 * They require identical colours, opacity that travels with each moved pixel, and 255 wherever
 * paint lands.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/TBitmap32.h"

namespace {

// Its 0xFF alpha tells it apart from pixels painted through the surface, which carry alpha 0.
constexpr TColor32 Grey = 0xFF808080u;

// The set of pixels that differ from the background.
std::set<std::pair<int, int>> Painted(const TBitmap32& b, TColor32 background = Grey)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Pixel(x, y) != background)
                out.insert({x, y});
    return out;
}

// A half-open block: x1 and y1 are included, x2 and y2 are not, matching the drawing rules tested
// here.
std::set<std::pair<int, int>> Block(int x1, int y1, int x2, int y2)
{
    std::set<std::pair<int, int>> out;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            out.insert({x, y});
    return out;
}

} // namespace

TEST(TBitmap32Surface, LineIncludesStartAndLeavesOutEndPoint)
{
    TBitmap32 b(16, 16, Grey);
    // A window colour keeps red in its low byte. In the bitmap the same red appears as 0x00FF0000.
    b.Pen.Color = 0x0000FF; // red as a window colour
    b.MoveTo(2, 3);
    b.LineTo(10, 3);
    // The line from (2, 3) to (10, 3) paints x 2 to 9 on row 3. The end point is left out, but the
    // pen still moves to it.
    EXPECT_EQ(Painted(b), Block(2, 3, 10, 4));
    EXPECT_EQ(b.PenPos, (TPoint{10, 3}));
    EXPECT_EQ(b.Pixel(2, 3), 0x00FF0000u) << "painted pixels carry the colour with alpha 0";
}

TEST(TBitmap32Surface, LineToItselfPaintsNothing)
{
    TBitmap32 b(8, 8, Grey);
    b.MoveTo(4, 4);
    b.LineTo(4, 4);
    EXPECT_TRUE(Painted(b).empty());
}

TEST(TBitmap32Surface, SteepAndReversedLinesCoverOnePixelPerStep)
{
    struct Case {
        int x1, y1, x2, y2;
    };
    // The cases are a steep line, a reversed one, the anti-diagonal, and a vertical line that
    // leaves the bitmap upward to -40, so only part of it can be drawn.
    for (const Case c : {Case{1, 1, 6, 14}, Case{14, 12, 2, 3}, Case{0, 15, 15, 0}, Case{5, 2, 5, -40}}) {
        TBitmap32 b(16, 16, Grey);
        b.Pen.Color = 0;
        b.Line(c.x1, c.y1, c.x2, c.y2);
        const auto px = Painted(b);
        // The start pixel is painted unless it lies outside the bitmap.
        EXPECT_TRUE(px.count({c.x1, c.y1}) || !b.Contains(c.x1, c.y1));
        EXPECT_FALSE(px.count({c.x2, c.y2}));
        // One pixel per step of the longer axis, clipped to the bitmap.
        const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
        // There is at most one pixel per step of the longer axis. From (1, 1) to (6, 14) that is
        // 13 steps, so at most 13 pixels.
        EXPECT_LE(int(px.size()), steps);
        for (const auto& p : px)
            EXPECT_TRUE(b.Contains(p.first, p.second));
    }
}

TEST(TBitmap32Surface, FarAwayLineIsClippedWithoutWalkingEveryStep)
{
    TBitmap32 b(4, 4, Grey);
    // The end points lie near the limits of int. The visible result must still be all four pixels
    // of row 1.
    b.Line(-2000000000, 1, 2000000000, 1);
    EXPECT_EQ(Painted(b), Block(0, 1, 4, 2));
}

TEST(TBitmap32Surface, RectangleCoversExclusiveRightColumnAndBottomRowInEitherOrder)
{
    // Both corner orders must give the same rectangle, with column 6 and row 5 left out.
    for (auto [x1, y1, x2, y2] : {std::tuple{2, 2, 6, 5}, std::tuple{6, 5, 2, 2}}) {
        TBitmap32 b(10, 10, Grey);
        b.Pen.Color = 0;
        b.Brush.Color = 0xFFFFFF;
        b.Brush.Style = TBrushStyle::bsSolid;
        b.Rectangle(x1, y1, x2, y2);
        EXPECT_EQ(Painted(b), Block(2, 2, 6, 5));
        EXPECT_EQ(b.Pixel(3, 3), 0x00FFFFFFu) << "interior takes the brush";
        EXPECT_EQ(b.Pixel(2, 2), 0x00000000u) << "outline takes the pen";
        EXPECT_EQ(b.Pixel(5, 4), 0x00000000u);
    }
}

TEST(TBitmap32Surface, ClearBrushLeavesRectangleInteriorAlone)
{
    TBitmap32 b(10, 10, Grey);
    b.Brush.Style = TBrushStyle::bsClear;
    b.Rectangle(1, 1, 6, 6);
    EXPECT_EQ(b.Pixel(3, 3), Grey);
    // The outline of the 5 x 5 square from (1, 1) is its border, 16 pixels.
    EXPECT_EQ(Painted(b).size(), 16u);
}

TEST(TBitmap32Surface, EllipseStaysInsideItsRectangleAndTouchesEverySide)
{
    TBitmap32 b(20, 20, Grey);
    b.Pen.Color = 0;
    b.Brush.Style = TBrushStyle::bsSolid;
    b.Brush.Color = 0xFFFFFF;
    // The rectangle is given bottom-right first. The painted bounds, x 3 to 11 and y 2 to 13, show
    // it is normalised with its right and bottom edges left out.
    b.Ellipse(12, 14, 3, 2);
    int minX = 99, minY = 99, maxX = -1, maxY = -1;
    for (const auto& [x, y] : Painted(b)) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, 3);
    EXPECT_EQ(maxX, 11);
    EXPECT_EQ(minY, 2);
    EXPECT_EQ(maxY, 13);
    EXPECT_EQ(b.Pixel(7, 8), 0x00FFFFFFu) << "centre filled with the brush";
    EXPECT_EQ(b.Pixel(3, 2), Grey) << "corner outside the ellipse";
}

TEST(TBitmap32Surface, InvertingShapesTwiceRestoresColours)
{
    TBitmap32 b(16, 16);
    for (int i = 0; i < 256; ++i)
        b.Bits()[i] = Color32(i, 255 - i, i * 7, 255);
    const TBitmap32 before(b);
    // pmNot inverts colours, so drawing each shape twice must give the colours back. bsClear keeps
    // the rectangle and ellipse interiors out.
    b.Pen.Mode = TPenMode::pmNot;
    b.Brush.Style = TBrushStyle::bsClear;
    for (int pass = 0; pass < 2; ++pass) {
        b.Line(1, 2, 14, 9);
        b.Rectangle(3, 3, 12, 10);
        b.Ellipse(0, 0, 16, 11);
    }
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(b.Bits()[i] & 0x00FFFFFFu, before.Bits()[i] & 0x00FFFFFFu) << i;
}

TEST(TBitmap32Direct, FillRectSWritesAll32BitsAndIgnoresInvertedRectangles)
{
    TBitmap32 b(8, 8, Grey);
    // FillRectS writes the given value with its alpha byte and uses the same half-open bounds.
    b.FillRectS(1, 1, 3, 4, 0x12345678u);
    EXPECT_EQ(Painted(b), Block(1, 1, 3, 4));
    EXPECT_EQ(b.Pixel(1, 1), 0x12345678u);
    // A rectangle given right-to-left, or with zero width like (5, 5, 5, 8), fills nothing.
    b.FillRectS(6, 6, 2, 2, 0);
    b.FillRectS(5, 5, 5, 8, 0);
    EXPECT_EQ(Painted(b), Block(1, 1, 3, 4));
}

TEST(TBitmap32Direct, FrameRectSBlendsByAlpha)
{
    TBitmap32 b(8, 8, Grey);
    // FrameRectS blends by the colour's alpha: 0 leaves the pixels and 0xFF replaces them. The
    // frame of a 4 x 4 square is 12 pixels, and its inside stays Grey.
    b.FrameRectS(0, 0, 4, 4, 0x00FF0000u);
    EXPECT_TRUE(Painted(b).empty()) << "alpha 0 leaves the pixels";
    b.FrameRectS(0, 0, 4, 4, 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(1, 1), Grey);
    EXPECT_EQ(Painted(b).size(), 12u);
}

TEST(TBitmap32Transforms, TurnsAndFlipsMovePixelsUnchanged)
{
    TBitmap32 b(3, 2);
    for (int i = 0; i < 6; ++i)
        b.Bits()[i] = TColor32(i + 1) | 0x80000000u;
    TBitmap32 r(b);
    r.Rotate90();
    ASSERT_EQ(r.Width(), 2);
    ASSERT_EQ(r.Height(), 3);
    // Rotate90 turns clockwise: (0, 0) goes to (1, 0), the top of the rightmost column of the
    // 2-wide result.
    EXPECT_EQ(r.Pixel(1, 0), b.Pixel(0, 0)) << "top row becomes the rightmost column";
    r.Rotate270();
    EXPECT_EQ(r.Width(), 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.Bits()[i], b.Bits()[i]);
    TBitmap32 h(b);
    h.FlipHorz();
    EXPECT_EQ(h.Pixel(2, 0), b.Pixel(0, 0));
    TBitmap32 v(b);
    v.FlipVert();
    EXPECT_EQ(v.Pixel(0, 1), b.Pixel(0, 0));
    TBitmap32 half(b);
    half.Rotate180();
    EXPECT_EQ(half.Pixel(2, 1), b.Pixel(0, 0));
}

TEST(TBitmap32Transforms, RollFillsTheUncoveredEdge)
{
    TBitmap32 b(4, 4);
    for (int i = 0; i < 16; ++i)
        b.Bits()[i] = TColor32(i);
    // Roll(1, 0) shifts right by one, so (1, 2) takes old (0, 2), which held 2*4+0 = 8. Column 0
    // gets the fill.
    b.Roll(1, 0, 0xAABBCCDDu);
    EXPECT_EQ(b.Pixel(0, 2), 0xAABBCCDDu);
    EXPECT_EQ(b.Pixel(1, 2), 8u);
    TBitmap32 thin(1, 3, 5);
    // A one-pixel-wide bitmap rolled sideways keeps nothing of its picture, only the fill.
    thin.Roll(-1, 0, 7);
    EXPECT_EQ(thin.Pixel(0, 2), 7u);
}

TEST(TBitmap32Transforms, RollInEveryDirection_MatchesTheMovedPicture)
{
    // Rows are moved in place, so the order they are visited in matters.
    const int w = 5, h = 4;
    TBitmap32 original(w, h);
    for (int i = 0; i < w * h; ++i)
        original.Bits()[i] = TColor32(i + 1);
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            TBitmap32 b(original);
            b.Roll(dx, dy, 0xEEEEEEEEu);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // A pixel must hold the one dx, dy back from it if that lies in the bitmap,
                    // and the fill otherwise. Rolls by the full width or height leave only fill.
                    const bool inside = original.Contains(x - dx, y - dy) && std::abs(dx) < w && std::abs(dy) < h;
                    ASSERT_EQ(b.Pixel(x, y), inside ? original.Pixel(x - dx, y - dy) : 0xEEEEEEEEu)
                        << "roll " << dx << "," << dy << " at " << x << "," << y;
                }
        }
}

TEST(TBitmap32Empty, EveryOperationOnAZeroSizedBitmapChangesNothing)
{
    // Zero width, zero height, and both.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
        TBitmap32 b(w, h);
        b.Line(0, 0, 5, 5);
        b.Rectangle(0, 0, 5, 5);
        b.Ellipse(0, 0, 5, 5);
        b.FillRect(0, 0, 5, 5);
        b.FillRectS(0, 0, 5, 5, 1);
        b.FrameRectS(0, 0, 5, 5, 0xFF000000u);
        b.Roll(1, 1, 0);
        b.FlipHorz();
        b.FlipVert();
        b.Rotate180();
        b.Rotate90();
        b.Rotate270();
        EXPECT_EQ(b.Width(), w);
        EXPECT_EQ(b.Height(), h);
        EXPECT_EQ(b.PixelCount(), 0u);
    }
}

// ---- Moves -------------------------------------------------------------------

static_assert(std::is_nothrow_move_constructible_v<TBitmap32>);
// With noexcept moves std::vector moves its elements on growth rather than copying them. The
// vector test below relies on that.
static_assert(std::is_nothrow_move_assignable_v<TBitmap32>);

namespace {

struct MoveCase {
    int width;
    int height;
};

// Large enough that a copy would show as a new buffer; empty and one-pixel
// bitmaps check the edges.
const MoveCase MoveCases[] = {{1024, 1024}, {3, 5}, {1, 1}, {0, 0}, {0, 7}};

// Every pixel different, so a partial or shifted copy shows.
TBitmap32 Numbered(int w, int h)
{
    TBitmap32 b(w, h);
    for (std::size_t i = 0; i < b.PixelCount(); ++i)
        b.Bits()[i] = TColor32(i * 2654435761u);
    return b;
}

bool IsNumbered(const TBitmap32& b, int w, int h)
{
    // The size check comes first, so a bitmap of the wrong size fails before its pixels are read.
    if (b.Width() != w || b.Height() != h || b.PixelCount() != std::size_t(w) * std::size_t(h))
        return false;
    for (std::size_t i = 0; i < b.PixelCount(); ++i)
        if (b.Bits()[i] != TColor32(i * 2654435761u))
            return false;
    return true;
}

void ExpectEmpty(const TBitmap32& b)
{
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_EQ(b.PixelCount(), 0u);
    EXPECT_TRUE(b.Empty());
}

} // namespace

TEST(TBitmap32Moves, Construction_TakesTheBuffer_LeavesTheSourceEmpty_AndTakesNoSurface)
{
    for (const MoveCase c : MoveCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TBitmap32 source = Numbered(c.width, c.height);
        source.Pen.Color = 0x123456;
        source.Pen.Mode = TPenMode::pmNot;
        source.Brush.Style = TBrushStyle::bsClear;
        source.MoveTo(2, 3);
        // Comparing buffer addresses afterwards tells a moved buffer from a copied one.
        const TColor32* buffer = source.Bits();

        TBitmap32 target(std::move(source));
        EXPECT_EQ(target.Bits(), buffer);
        EXPECT_TRUE(IsNumbered(target, c.width, c.height));
        ExpectEmpty(source);

        // The new bitmap starts with the surface of a fresh one.
        EXPECT_EQ(target.Pen.Color, TBitmap32().Pen.Color);
        EXPECT_EQ(target.Pen.Mode, TPenMode::pmCopy);
        EXPECT_EQ(target.Brush.Style, TBrushStyle::bsSolid);
        EXPECT_EQ(target.PenPos, (TPoint{0, 0}));

        // The moved-from bitmap is empty, but it can still be resized and drawn on.
        source.SetSize(2, 2);
        source.FillRectS(0, 0, 2, 2, 7);
        EXPECT_EQ(source.Pixel(1, 1), 7u) << "a moved-from bitmap is usable";
    }
}

TEST(TBitmap32Moves, Assignment_TakesTheBuffer_AndKeepsTheTargetsSurface)
{
    for (const MoveCase c : MoveCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TBitmap32 source = Numbered(c.width, c.height);
        TBitmap32 target(2, 9, Grey);
        source.Pen.Color = 0x123456;
        target.Pen.Color = 0x654321;
        target.Brush.Style = TBrushStyle::bsClear;
        target.MoveTo(4, 5);
        const TColor32* buffer = source.Bits();

        target = std::move(source);
        EXPECT_EQ(target.Bits(), buffer);
        EXPECT_TRUE(IsNumbered(target, c.width, c.height));
        ExpectEmpty(source);
        // Move assignment replaces the pixels but keeps the target's own pen, brush and pen
        // position.
        EXPECT_EQ(target.Pen.Color, 0x654321u);
        EXPECT_EQ(target.Brush.Style, TBrushStyle::bsClear);
        EXPECT_EQ(target.PenPos, (TPoint{4, 5}));

        // Both stay usable on their own.
        target.Clear(0);
        source.SetSize(1, 1);
        source.SetPixel(0, 0, 9);
        EXPECT_EQ(target.PixelCount(), std::size_t(c.width) * std::size_t(c.height));
        EXPECT_EQ(source.Pixel(0, 0), 9u);
    }
}

TEST(TBitmap32Moves, SelfAssignment_KeepsThePicture)
{
    TBitmap32 b = Numbered(64, 32);
    const TColor32* buffer = b.Bits();
    TBitmap32& alias = b;
    // Moving a bitmap into itself must keep both its buffer and its picture.
    b = std::move(alias);
    EXPECT_EQ(b.Bits(), buffer);
    EXPECT_TRUE(IsNumbered(b, 64, 32));
    // Copy assignment to itself must keep the picture as well.
    b = alias;
    EXPECT_TRUE(IsNumbered(b, 64, 32));
}

TEST(TBitmap32Moves, GrowingAVectorOfBitmaps_KeepsEveryBuffer)
{
    // With a noexcept move the vector relocates its bitmaps instead of
    // copying them.
    std::vector<TBitmap32> bitmaps;
    std::vector<const TColor32*> buffers;
    for (int i = 1; i <= 20; ++i) {
        bitmaps.push_back(Numbered(i, 3));
        // Each address is recorded at the moment of insertion. Later growth must carry the same
        // buffers along.
        buffers.push_back(bitmaps.back().Bits());
    }
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        EXPECT_EQ(bitmaps[i].Bits(), buffers[i]) << i;
        EXPECT_TRUE(IsNumbered(bitmaps[i], int(i) + 1, 3)) << i;
    }
}

// ---- Opacity -------------------------------------------------------------------

namespace {

// A see-through level for every pixel, all below 255 and most of them
// different from their neighbours.
std::uint8_t SeeThrough(int x, int y)
{
    // (x*31 + y*17) % 200 stays within 0 to 199, so every value is below 255 and forces a plane.
    return std::uint8_t((x * 31 + y * 17) % 200);
}

void MakeSeeThrough(TBitmap32& b)
{
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetOpacity(x, y, SeeThrough(x, y));
}

std::vector<std::uint8_t> OpacityOf(const TBitmap32& b)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(b.Opacity(x, y));
    return out;
}

} // namespace

TEST(TBitmap32Opacity, WithoutAPlaneEveryPixelIsOpaque_AndAnOpaqueValueMakesNone)
{
    TBitmap32 b(4, 3, Grey);
    EXPECT_FALSE(b.HasOpacity());
    EXPECT_EQ(b.OpacityLine(0), nullptr);
    b.SetOpacity(2, 1, 255);
    // Setting 255 on a bitmap without a plane creates none.
    EXPECT_FALSE(b.HasOpacity()) << "255 is what every pixel has already";
    EXPECT_EQ(OpacityOf(b), std::vector<std::uint8_t>(12, 255));
    // MakeOpaque over the whole bitmap keeps it without a plane.
    b.MakeOpaque(0, 0, 4, 3);
    EXPECT_FALSE(b.HasOpacity());

    b.SetOpacity(2, 1, 40);
    ASSERT_TRUE(b.HasOpacity());
    std::vector<std::uint8_t> expected(12, 255);
    expected[1 * 4 + 2] = 40;
    EXPECT_EQ(OpacityOf(b), expected);
    ASSERT_NE(b.OpacityLine(1), nullptr);
    EXPECT_EQ(b.OpacityLine(1)[2], 40);
    // The plane is kept apart from the colour, so Grey's own alpha byte is left as it was.
    EXPECT_EQ(b.Pixel(2, 1), Grey) << "the colour stays, alpha byte included";

    b.DropOpacity();
    EXPECT_FALSE(b.HasOpacity());
    EXPECT_EQ(b.Opacity(2, 1), 255);
}

TEST(TBitmap32Opacity, CopiesMovesAssignAndSizeCarryThePlane)
{
    TBitmap32 source(5, 4, Grey);
    MakeSeeThrough(source);
    const std::vector<std::uint8_t> plane = OpacityOf(source);

    const TBitmap32 copied(source);
    EXPECT_EQ(OpacityOf(copied), plane);
    TBitmap32 assigned(2, 2);
    assigned = source;
    EXPECT_EQ(OpacityOf(assigned), plane);
    TBitmap32 viaAssign;
    viaAssign.Assign(source);
    EXPECT_EQ(OpacityOf(viaAssign), plane);

    TBitmap32 opaque(5, 4, Grey);
    viaAssign.Assign(opaque);
    // Assigning from a bitmap without a plane removes the target's plane.
    EXPECT_FALSE(viaAssign.HasOpacity()) << "an opaque source leaves no plane behind";

    TBitmap32 moving(source);
    const TBitmap32 moved(std::move(moving));
    EXPECT_EQ(OpacityOf(moved), plane);
    // The plane moves with the buffer, leaving the source without one.
    EXPECT_FALSE(moving.HasOpacity());
    TBitmap32 target(1, 1);
    // The target starts with a plane of its own, which the move must replace entirely.
    target.SetOpacity(0, 0, 3);
    TBitmap32 again(source);
    target = std::move(again);
    EXPECT_EQ(OpacityOf(target), plane);

    TBitmap32 sized(source);
    sized.SetSize(5, 4);
    // Resizing to the same size keeps both pixels and plane. Any other size drops the plane.
    EXPECT_EQ(OpacityOf(sized), plane) << "the same size keeps everything";
    sized.SetSize(4, 5);
    EXPECT_FALSE(sized.HasOpacity()) << "another size: all opaque";
    TBitmap32 cleared(source);
    cleared.Clear(Grey);
    EXPECT_FALSE(cleared.HasOpacity());
}

namespace {

struct PaintCase {
    const char* name;
    void (*paint)(TBitmap32&);
};

// Pen red and brush blue, both as window colours, for every painting case.
void Pen(TBitmap32& b, TPenMode mode, TBrushStyle brush)
{
    b.Pen.Color = 0x0000FF;
    b.Pen.Mode = mode;
    b.Brush.Color = 0xFF0000;
    b.Brush.Style = brush;
}

// Everything that paints, each over part of a 12 x 10 bitmap.
const PaintCase PaintCases[] = {
    {"Line", [](TBitmap32& b) { Pen(b, TPenMode::pmCopy, TBrushStyle::bsClear); b.Line(1, 1, 11, 8); }},
    {"LineTo", [](TBitmap32& b) { Pen(b, TPenMode::pmCopy, TBrushStyle::bsClear); b.MoveTo(0, 9); b.LineTo(9, 0); }},
    {"RectangleOutline",
     [](TBitmap32& b) { Pen(b, TPenMode::pmCopy, TBrushStyle::bsClear); b.Rectangle(2, 2, 9, 8); }},
    {"RectangleFilled",
     [](TBitmap32& b) { Pen(b, TPenMode::pmCopy, TBrushStyle::bsSolid); b.Rectangle(2, 2, 9, 8); }},
    {"EllipseOutline", [](TBitmap32& b) { Pen(b, TPenMode::pmCopy, TBrushStyle::bsClear); b.Ellipse(1, 1, 11, 9); }},
    {"EllipseFilled", [](TBitmap32& b) { Pen(b, TPenMode::pmCopy, TBrushStyle::bsSolid); b.Ellipse(1, 1, 11, 9); }},
    {"FillRect", [](TBitmap32& b) { Pen(b, TPenMode::pmCopy, TBrushStyle::bsClear); b.FillRect(3, 2, 20, 6); }},
    {"SurfacePixel", [](TBitmap32& b) { b.SurfacePixel(4, 5, 0x00FF00); }},
    {"FillRectS", [](TBitmap32& b) { b.FillRectS(-3, 4, 7, 12, 0x12345678u); }},
    {"FrameRectSOpaque", [](TBitmap32& b) { b.FrameRectS(1, 1, 10, 9, 0xFF00FF00u); }},
    {"FrameRectSBlended", [](TBitmap32& b) { b.FrameRectS(1, 1, 10, 9, 0x8000FF00u); }},
};

class TBitmap32PaintedOpacity : public ::testing::TestWithParam<PaintCase> {};

} // namespace

TEST_P(TBitmap32PaintedOpacity, PaintedPixelsBecomeOpaque_OthersKeepTheirOpacity_ColoursAsWithoutAPlane)
{
    TBitmap32 opaque(12, 10, Grey);
    TBitmap32 seeThrough(opaque);
    MakeSeeThrough(seeThrough);
    GetParam().paint(opaque);
    GetParam().paint(seeThrough);

    // The bitmap without a plane shows which pixels a case paints. On the see-through copy exactly
    // those must become 255.
    const auto painted = Painted(opaque);
    ASSERT_FALSE(painted.empty());
    EXPECT_FALSE(opaque.HasOpacity()) << "no plane appears by painting";
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // Colours must be the same with and without a plane, so the plane changes only
            // opacity.
            EXPECT_EQ(seeThrough.Pixel(x, y), opaque.Pixel(x, y)) << x << "," << y;
            // Pixels that were not painted keep the level MakeSeeThrough gave them.
            EXPECT_EQ(seeThrough.Opacity(x, y), painted.count({x, y}) ? 255 : SeeThrough(x, y)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(TBitmap32, TBitmap32PaintedOpacity, ::testing::ValuesIn(PaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TBitmap32Opacity, InvertingPenLeavesOpacity_ErasingPenClearsItAndKeepsTheColour)
{
    TBitmap32 b(12, 10, Grey);
    MakeSeeThrough(b);
    const std::vector<std::uint8_t> plane = OpacityOf(b);
    Pen(b, TPenMode::pmNot, TBrushStyle::bsClear);
    b.Line(0, 0, 11, 9);
    b.Rectangle(1, 1, 10, 8);
    b.Ellipse(0, 0, 12, 10);
    EXPECT_FALSE(Painted(b).empty());
    // Inverting changes colours but leaves the opacity plane exactly as it was.
    EXPECT_EQ(OpacityOf(b), plane);

    // The erasing pen covers the pixels the copy pen paints.
    TBitmap32 painted(12, 10, Grey);
    Pen(painted, TPenMode::pmCopy, TBrushStyle::bsClear);
    painted.MoveTo(1, 8);
    painted.LineTo(10, 2);
    TBitmap32 erased(12, 10, Grey);
    // pmErase follows the same path as the copy pen. Its pixels get opacity 0 and keep their
    // colour. The bitmap starts without a plane, so every other pixel reads 255.
    Pen(erased, TPenMode::pmErase, TBrushStyle::bsClear);
    erased.MoveTo(1, 8);
    erased.LineTo(10, 2);
    EXPECT_TRUE(Painted(erased).empty()) << "colours stay as they were";
    EXPECT_EQ(erased.PenPos, (TPoint{10, 2}));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(erased.Opacity(x, y), Painted(painted).count({x, y}) ? 0 : 255) << x << "," << y;
}

namespace {

struct MoveOpacityCase {
    const char* name;
    int width, height;
    void (*move)(TBitmap32&);
};

// The fill sits far above any pixel number, so it is never taken for a moved pixel.
constexpr TColor32 RollFill = 0xFFABCDEFu;

const MoveOpacityCase MoveOpacityCases[] = {
    {"RollRight", 7, 5, [](TBitmap32& b) { b.Roll(1, 0, RollFill); }},
    {"RollLeftUp", 7, 5, [](TBitmap32& b) { b.Roll(-2, -1, RollFill); }},
    {"RollDown", 7, 5, [](TBitmap32& b) { b.Roll(0, 3, RollFill); }},
    {"RollAway", 7, 5, [](TBitmap32& b) { b.Roll(7, 0, RollFill); }},
    {"FlipHorz", 7, 5, [](TBitmap32& b) { b.FlipHorz(); }},
    {"FlipVert", 7, 5, [](TBitmap32& b) { b.FlipVert(); }},
    {"Rotate90", 7, 5, [](TBitmap32& b) { b.Rotate90(); }},
    {"Rotate180", 7, 5, [](TBitmap32& b) { b.Rotate180(); }},
    {"Rotate270", 7, 5, [](TBitmap32& b) { b.Rotate270(); }},
    {"Rotate90Square", 9, 9, [](TBitmap32& b) { b.Rotate90(); }},
    {"Rotate270Square", 20, 20, [](TBitmap32& b) { b.Rotate270(); }},
};

class TBitmap32MovedOpacity : public ::testing::TestWithParam<MoveOpacityCase> {};

} // namespace

TEST_P(TBitmap32MovedOpacity, EveryPixelTakesItsOpacityAlong_WhatComesInIsOpaque)
{
    const MoveOpacityCase& c = GetParam();
    // Pixel i has colour i + 1, which tells where it went.
    TBitmap32 b(c.width, c.height);
    // Indexed by colour value, 1 to w*h. Index 0 is unused because no pixel has colour 0.
    std::vector<std::uint8_t> opacityOfColour(std::size_t(c.width * c.height) + 1, 255);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const TColor32 colour = TColor32(y * c.width + x + 1);
            b.SetPixel(x, y, colour);
            // Some pixels stay opaque, so a plane moved wrongly shows either way.
            const std::uint8_t opacity = (x + y) % 3 == 0 ? 255 : SeeThrough(x, y);
            b.SetOpacity(x, y, opacity);
            opacityOfColour[colour] = opacity;
        }
    // The expected colours come from moving a copy without a plane, so the test does not restate
    // each transform.
    TBitmap32 expectedColours(b);
    expectedColours.DropOpacity();
    c.move(expectedColours);
    c.move(b);

    ASSERT_EQ(b.Width(), expectedColours.Width());
    ASSERT_EQ(b.Height(), expectedColours.Height());
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TColor32 colour = b.Pixel(x, y);
            ASSERT_EQ(colour, expectedColours.Pixel(x, y));
            // Pixels rolled in carry RollFill and must be opaque. Every other pixel's colour leads
            // back to the opacity it started with.
            EXPECT_EQ(b.Opacity(x, y), colour == RollFill ? 255 : opacityOfColour[colour]) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(TBitmap32, TBitmap32MovedOpacity, ::testing::ValuesIn(MoveOpacityCases),
                         [](const auto& info) { return std::string(info.param.name); });
