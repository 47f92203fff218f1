#include "editor/uStrokeEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/GradientFX.h"
#include "tests/editor/AsciiPicture.h"

namespace {

constexpr TColor32 White = 0xFFFFFFFF;
constexpr TColor32 Black = 0xFF000000;
constexpr TColor32 Red = 0xFFFF0000;
constexpr TColor32 Blue = 0xFF0000FF;
constexpr TColor32 Green = 0xFF00FF00;

// Pictures are drawn as text, one character per pixel, all opaque:
// '.' white, '#' black, 'R' red, 'B' blue, 'G' green.
TColor32 ColourOf(char c)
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

TBitmap32 Picture(const std::vector<std::string>& rows)
{
    return AsciiPicture(rows, ColourOf);
}

// The picture as text, by red, green and blue only; other colours show '?'.
std::vector<std::string> Rgb(const TBitmap32& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            char c = '?';
            for (const char k : {'.', '#', 'R', 'B', 'G'})
                if (((b.Pixel(x, y) ^ ColourOf(k)) & 0x00FFFFFFu) == 0)
                    c = k;
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

bool SameRgb(const TBitmap32& a, const TBitmap32& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    return std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits(),
                      [](TColor32 p, TColor32 q) { return ((p ^ q) & 0x00FFFFFFu) == 0; });
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits());
}

// A picture whose neighbouring pixels all differ, so a stray inversion or a
// missed pixel shows.
TBitmap32 Pattern(int w, int h)
{
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(x * 13 + 7, y * 29 + 3, (x + y) * 11, 255));
    return b;
}

// The caller's side of the engine: the cell, the two colours, the undo
// history (kept as a list of snapshots), the swatches, the text prompt and a
// clock the test sets.
struct Harness {
    explicit Harness(TBitmap32 picture)
        : cell(std::move(picture)),
          engine(TStrokeContext{cell, fg, bg, [this](const TBitmap32& b) { snapshots.push_back(b); },
                                [this] { ++colorsChanged; }, [this](TPoint p) { textPresses.push_back(p); },
                                [this] { return now; }})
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
    TStrokeEngine engine;
};

int CountChanged(const TBitmap32& before, const TBitmap32& after)
{
    int n = 0;
    for (std::size_t i = 0; i < before.PixelCount(); ++i)
        n += before.Bits()[i] != after.Bits()[i];
    return n;
}

} // namespace

// ---- Selection, cursors and the drag rectangle -----------------------------

TEST(StrokeEngineSelection, CursorIdForTool_FollowsTheCursorTable)
{
    const std::pair<int, int> expected[] = {{2, 117}, {3, 120}, {5, 113},  {8, 115},  {9, 116},
                                            {11, 119}, {13, 110}, {14, 118}, {16, 112}, {17, 111}};
    for (int kind = 0; kind < 256; ++kind) {
        int id = 0;
        for (const auto& [k, cursor] : expected)
            if (k == kind)
                id = cursor;
        EXPECT_EQ(int(CursorIdForTool(TToolKind(kind))), id) << "tool " << kind;
    }
}

TEST(StrokeEngineSelection, SelectGradient_MapsTagsToToolKinds_AndIgnoresOtherTags)
{
    Harness h(4, 4);
    const std::pair<int, int> tags[] = {{0, 10}, {1, 9}, {2, 4}, {3, 7}, {4, 6}};
    for (const auto& [tag, kind] : tags) {
        h.engine.SelectGradient(tag);
        EXPECT_EQ(int(h.engine.ToolKind), kind) << "tag " << tag;
    }
    for (const int tag : {-1, 5, 100}) {
        h.engine.SelectTool(TToolKind::Pen);
        h.engine.SelectGradient(tag);
        EXPECT_EQ(h.engine.ToolKind, TToolKind::Pen) << "tag " << tag;
    }
}

TEST(StrokeEngineSelection, NormalizeDragRect_OrdersAndLimitsToTheCell)
{
    struct Case {
        TRect in;
        TRect out;
    };
    const Case cases[] = {
        {{2, 3, 6, 5}, {2, 3, 6, 5}},
        {{6, 5, 2, 3}, {2, 3, 6, 5}},
        {{-4, 7, 20, -1}, {0, 0, 16, 7}},
        {{3, 3, 3, 3}, {3, 3, 3, 3}},
        {{0, 0, 16, 12}, {0, 0, 16, 12}},
    };
    for (const Case& c : cases) {
        TRect r = c.in;
        NormalizeDragRect(r, 16, 12);
        EXPECT_EQ(r, c.out) << c.in.Left << "," << c.in.Top << "," << c.in.Right << "," << c.in.Bottom;
    }
}

TEST(StrokeEngineSelection, ChangingToolDuringAStroke_KeepsTheStrokeGoing)
{
    Harness h(8, 3);
    h.engine.SelectTool(TToolKind::Line);
    h.engine.Press(Qt::LeftButton, {1, 1});
    h.engine.SelectTool(TToolKind::Pen);
    EXPECT_TRUE(h.engine.StrokeActive);
    // The pen goes on from the press point, the surface's current position.
    h.engine.Move({5, 1});
    h.engine.Release(Qt::LeftButton, {5, 1});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{"........", ".RRRR...", "........"}));
}

TEST(StrokeEngineSelection, ReleaseWithTheCursorChosenMidStroke_EndsTheStroke)
{
    Harness h(8, 3);
    h.engine.SelectTool(TToolKind::Pen);
    h.engine.Press(Qt::LeftButton, {1, 1});
    h.engine.SelectTool(TToolKind::Cursor);
    h.engine.Release(Qt::LeftButton, {1, 1});
    EXPECT_FALSE(h.engine.StrokeActive);
    EXPECT_EQ(h.snapshots.size(), 1u);
    // Movement without a button held paints nothing afterwards.
    h.engine.SelectTool(TToolKind::Pen);
    h.engine.Move({6, 1});
    EXPECT_TRUE(SamePixels(h.cell, TBitmap32(8, 3, White)));
}

// ---- Colours of a stroke ---------------------------------------------------

TEST(StrokeEngineColours, ButtonChoosesDrawColor_AtPressAndRelease)
{
    Harness h(4, 4);
    h.engine.SelectTool(TToolKind::Cursor);
    h.engine.Press(Qt::LeftButton, {0, 0});
    EXPECT_EQ(h.engine.DrawColor.Primary, Red);
    EXPECT_EQ(h.engine.DrawColor.Secondary, Blue);
    h.engine.Release(Qt::RightButton, {0, 0});
    EXPECT_EQ(h.engine.DrawColor.Primary, Blue);
    EXPECT_EQ(h.engine.DrawColor.Secondary, Red);
    h.fg = Green;
    h.engine.Press(Qt::MiddleButton, {0, 0});
    h.engine.Release(Qt::MiddleButton, {0, 0});
    EXPECT_EQ(h.engine.DrawColor.Primary, Blue);
    EXPECT_EQ(h.engine.DrawColor.Secondary, Red);
}

TEST(StrokeEngineColours, MiddleButton_PaintsWithTheColoursOfThePreviousStroke)
{
    Harness h(6, 1);
    h.engine.SelectTool(TToolKind::Cursor);
    h.engine.Press(Qt::LeftButton, {0, 0});
    h.engine.Release(Qt::LeftButton, {0, 0});
    h.fg = Green;
    h.Drag(TToolKind::Line, {{0, 0}, {4, 0}}, Qt::MiddleButton);
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{"RRRR.."}));
}

TEST(StrokeEngineColours, RightButton_SwapsTheColoursOfEveryShape)
{
    struct Case {
        const char* name;
        TToolKind tool;
        bool fill;
        TPoint probe;
        char expected;
    };
    const Case cases[] = {
        {"line", TToolKind::Line, false, {2, 2}, 'B'},
        {"rectangle frame", TToolKind::Rectangle, false, {2, 2}, 'B'},
        {"filled rectangle", TToolKind::Rectangle, true, {3, 3}, 'R'},
        {"ellipse outline", TToolKind::Ellipse, false, {2, 4}, 'B'},
        {"filled ellipse inside", TToolKind::Ellipse, true, {4, 4}, 'R'},
        {"horizontal gradient start", TToolKind::HorizontalGradient, false, {2, 3}, 'B'},
        {"horizontal gradient end", TToolKind::HorizontalGradient, false, {7, 3}, 'R'},
        {"square gradient outer ring", TToolKind::SquareGradient, false, {2, 2}, 'B'},
    };
    for (const Case& c : cases) {
        Harness h(9, 9);
        h.engine.FillShapes = c.fill;
        h.Drag(c.tool, {{2, 2}, {5, 4}, {7, 7}}, Qt::RightButton);
        EXPECT_EQ(Rgb(h.cell)[std::size_t(c.probe.y)][std::size_t(c.probe.x)], c.expected) << c.name;
    }
}

// ---- Line, pen and mirror pen ----------------------------------------------

TEST(StrokeEngineLine, Line_LeavesOutItsEndPoint_AndItsBandLeavesNoTrace)
{
    Harness h(Pattern(12, 6));
    const TBitmap32 before = h.cell;
    // The band passes (6, 5) on the way.
    h.Drag(TToolKind::Line, {{2, 3}, {6, 5}, {10, 3}});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            if (y == 3 && x >= 2 && x <= 9) {
                ASSERT_EQ(h.cell.Pixel(x, y), Red & 0x00FFFFFFu) << x;
            } else {
                ASSERT_EQ(h.cell.Pixel(x, y) & 0x00FFFFFFu, before.Pixel(x, y) & 0x00FFFFFFu) << x << "," << y;
            }
        }
}

TEST(StrokeEngineLine, LineBand_InvertsTheLineSoFar)
{
    Harness h(6, 1);
    h.engine.SelectTool(TToolKind::Line);
    h.engine.Press(Qt::LeftButton, {0, 0});
    h.engine.Move({3, 0});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{"###..."}));
    h.engine.Move({2, 0});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{"##...."}));
}

TEST(StrokeEnginePen, Click_PaintsNothing_ButRecordsASnapshot)
{
    Harness h(5, 5);
    h.Drag(TToolKind::Pen, {{2, 2}});
    EXPECT_TRUE(SamePixels(h.cell, TBitmap32(5, 5, White)));
    EXPECT_EQ(h.snapshots.size(), 1u);
}

TEST(StrokeEnginePen, Stroke_JoinsSegments_AndLeavesTheLastPointUnpainted)
{
    Harness h(6, 6);
    h.Drag(TToolKind::Pen, {{1, 1}, {4, 1}, {4, 4}});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "......",
                               ".RRRR.",
                               "....R.",
                               "....R.",
                               "......",
                               "......",
                           }));
    ASSERT_EQ(h.snapshots.size(), 1u);
    EXPECT_TRUE(SamePixels(h.snapshots[0], h.cell));
}

TEST(StrokeEngineMirrorPen, StrokeThroughAPoint_IsMirroredThroughItsHalfTurn)
{
    Harness h(16, 16);
    h.Drag(TToolKind::MirrorPen, {{2, 4}, {4, 4}});
    EXPECT_EQ(Rgb(h.cell)[4].substr(0, 6), "..RR..");
    EXPECT_EQ(Rgb(h.cell)[12].substr(10, 6), "...RR.");
    EXPECT_EQ(CountChanged(TBitmap32(16, 16, White), h.cell), 4);
}

TEST(StrokeEngineMirrorPen, StrokeAlongColumnZero_HasItsMirrorOutsideTheCell)
{
    Harness h(16, 16);
    h.Drag(TToolKind::MirrorPen, {{0, 2}, {0, 6}});
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(Rgb(h.cell)[std::size_t(y)][0], y >= 2 && y < 6 ? 'R' : '.') << y;
    EXPECT_EQ(CountChanged(TBitmap32(16, 16, White), h.cell), 4);
}

TEST(StrokeEngineMirrorPen, FirstSegment_StartsAtThePressPoint)
{
    Harness h(10, 10);
    h.Drag(TToolKind::MirrorPen, {{1, 1}, {3, 1}});
    h.Drag(TToolKind::MirrorPen, {{1, 5}, {3, 5}});
    // Two segments of two pixels and their mirrors; nothing joins the strokes.
    EXPECT_EQ(CountChanged(TBitmap32(10, 10, White), h.cell), 8);
    EXPECT_EQ(Rgb(h.cell)[5], ".RR.....RR");
}

// ---- Rectangle and ellipse -------------------------------------------------

TEST(StrokeEngineRectangle, CoversTheSameArea_InBothDragDirections)
{
    const std::vector<std::string> expected = {
        "........",
        "........",
        "..RRRR..",
        "..R..R..",
        "..RRRR..",
        "........",
    };
    for (const auto& drag : {std::vector<TPoint>{{2, 2}, {4, 4}, {6, 5}}, std::vector<TPoint>{{6, 5}, {3, 1}, {2, 2}}}) {
        Harness h(8, 6);
        h.Drag(TToolKind::Rectangle, drag);
        EXPECT_EQ(Rgb(h.cell), expected) << "from " << drag.front().x << "," << drag.front().y;
        // The frame replaces the pixels with the opaque primary colour.
        EXPECT_EQ(h.cell.Pixel(2, 2), Red);
    }
}

TEST(StrokeEngineRectangle, Filled_TakesTheSecondaryColourWithNoFrame)
{
    Harness h(8, 6);
    h.engine.FillShapes = true;
    h.Drag(TToolKind::Rectangle, {{2, 2}, {6, 5}});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "........",
                               "........",
                               "..BBBB..",
                               "..BBBB..",
                               "..BBBB..",
                               "........",
                           }));
    EXPECT_EQ(h.cell.Pixel(2, 2), Blue);
}

TEST(StrokeEngineRectangle, AlphaZeroColour_UnfilledChangesNothing_FilledWritesTheAlpha)
{
    Harness h(Pattern(8, 6));
    const TBitmap32 before = h.cell;
    h.fg = 0x00FF0000;
    h.bg = 0x0000FF00;
    h.Drag(TToolKind::Rectangle, {{1, 1}, {4, 3}, {6, 5}});
    // The band came and went; the frame in a transparent colour adds nothing.
    EXPECT_TRUE(SameRgb(h.cell, before));
    h.engine.FillShapes = true;
    h.Drag(TToolKind::Rectangle, {{1, 1}, {6, 5}});
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 6; ++x)
            ASSERT_EQ(h.cell.Pixel(x, y), 0x0000FF00u) << x << "," << y;
}

TEST(StrokeEngineShapes, Band_IsARectangleOutlineWhileDragging_ForEveryShapeAndGradient)
{
    using enum TToolKind;
    for (const TToolKind tool : {Rectangle, Ellipse, HorizontalGradient, VerticalGradient, DiagonalGradient,
                                 SquareGradient, SunburstGradient}) {
        Harness h(6, 5);
        h.engine.SelectTool(tool);
        h.engine.Press(Qt::LeftButton, {1, 1});
        h.engine.Move({3, 2});
        h.engine.Move({5, 4});
        EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                                   "......",
                                   ".####.",
                                   ".#..#.",
                                   ".####.",
                                   "......",
                               }))
            << "tool " << int(tool);
    }
}

TEST(StrokeEngineShapes, BandErasedAtRelease_LeavesRgbUnchanged)
{
    // The drag ends in the start column, so the committed shape is empty and
    // only the band's coming and going can show.
    using enum TToolKind;
    for (const TToolKind tool : {Rectangle, Ellipse, HorizontalGradient, VerticalGradient, DiagonalGradient,
                                 SquareGradient, SunburstGradient}) {
        Harness h(Pattern(9, 8));
        const TBitmap32 before = h.cell;
        h.Drag(tool, {{2, 2}, {6, 5}, {7, 1}, {8, 8}, {2, 6}});
        EXPECT_TRUE(SameRgb(h.cell, before)) << "tool " << int(tool);
    }
}

TEST(StrokeEngineEllipse, OutlineInPrimary_InteriorFilledOnlyWhenAsked)
{
    for (const bool fill : {false, true}) {
        Harness h(10, 10);
        h.engine.FillShapes = fill;
        h.Drag(TToolKind::Ellipse, {{1, 1}, {9, 9}});
        const auto rows = Rgb(h.cell);
        EXPECT_EQ(rows[5][1], 'R') << "fill " << fill;
        EXPECT_EQ(rows[1][5], 'R') << "fill " << fill;
        EXPECT_EQ(rows[5][5], fill ? 'B' : '.') << "fill " << fill;
        EXPECT_EQ(rows[1][1], '.') << "fill " << fill;
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(rows[0][std::size_t(i)], '.');
            EXPECT_EQ(rows[9][std::size_t(i)], '.');
            EXPECT_EQ(rows[std::size_t(i)][9], '.');
        }
    }
}

// ---- Every shape tool ------------------------------------------------------

TEST(StrokeEngineShapes, ClickWithoutMovement_PaintsNothing_ButRecordsOneSnapshot)
{
    using enum TToolKind;
    for (const TToolKind tool : {Line, Rectangle, Ellipse, HorizontalGradient, VerticalGradient, DiagonalGradient,
                                 SquareGradient, SunburstGradient}) {
        for (const bool fill : {false, true}) {
            Harness h(Pattern(8, 8));
            const TBitmap32 before = h.cell;
            h.engine.FillShapes = fill;
            h.Drag(tool, {{3, 3}});
            EXPECT_TRUE(SamePixels(h.cell, before)) << "tool " << int(tool);
            EXPECT_EQ(h.snapshots.size(), 1u) << "tool " << int(tool);
            EXPECT_FALSE(h.engine.StrokeActive);
        }
    }
}

TEST(StrokeEngineShapes, DragEndingOnTheClampedEdge_ReachesTheLastColumnAndRow)
{
    struct Case {
        const char* name;
        TToolKind tool;
        TPoint from;
        TPoint lastPixel;
    };
    const Case cases[] = {
        {"line", TToolKind::Line, {0, 2}, {7, 2}},
        {"rectangle", TToolKind::Rectangle, {1, 1}, {7, 5}},
        {"ellipse", TToolKind::Ellipse, {0, 0}, {7, 3}},
        {"horizontal gradient", TToolKind::HorizontalGradient, {1, 1}, {7, 5}},
        {"vertical gradient", TToolKind::VerticalGradient, {1, 1}, {7, 5}},
    };
    for (const Case& c : cases) {
        Harness h(8, 6);
        const TPoint edge = c.tool == TToolKind::Line ? TPoint{8, 2} : TPoint{8, 6};
        h.Drag(c.tool, {c.from, edge});
        EXPECT_NE(h.cell.Pixel(c.lastPixel.x, c.lastPixel.y), White) << c.name;
    }
}

TEST(StrokeEngineShapes, PaintedPixels_HaveAlphaZero)
{
    using enum TToolKind;
    for (const TToolKind tool : {Pen, Line, Ellipse, MirrorPen, HorizontalGradient, VerticalGradient,
                                 DiagonalGradient, SquareGradient, SunburstGradient}) {
        for (const bool fill : {false, true}) {
            Harness h(12, 12);
            h.engine.FillShapes = fill;
            h.Drag(tool, {{2, 2}, {5, 7}, {9, 10}});
            const int changed = CountChanged(TBitmap32(12, 12, White), h.cell);
            EXPECT_GT(changed, 0) << "tool " << int(tool);
            for (std::size_t i = 0; i < h.cell.PixelCount(); ++i) {
                if (h.cell.Bits()[i] != White) {
                    ASSERT_EQ(AlphaComponent(h.cell.Bits()[i]), 0) << "tool " << int(tool) << " pixel " << i;
                }
            }
        }
    }
}

TEST(StrokeEngineShapes, Gradient_DrawsTheNormalizedDragRectangle)
{
    // Dragged from bottom right to top left: the primary colour is still on
    // the left.
    Harness h(12, 4);
    h.Drag(TToolKind::HorizontalGradient, {{10, 3}, {0, 0}});
    TBitmap32 expected(12, 4, White);
    TGradient::DrawGradient(expected, {0, 0, 10, 3}, WinColor(Red), WinColor(Blue), TGradientKind::gkHorizontal);
    EXPECT_TRUE(SamePixels(h.cell, expected));
    EXPECT_EQ(Rgb(h.cell)[0][0], 'R');
}

TEST(StrokeEngineShapes, Snapshot_HoldsTheCommittedShapeWithoutTheBand)
{
    Harness h(8, 6);
    h.Drag(TToolKind::Rectangle, {{1, 1}, {7, 5}, {2, 2}, {6, 5}});
    ASSERT_EQ(h.snapshots.size(), 1u);
    EXPECT_TRUE(SamePixels(h.snapshots[0], h.cell));
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "........",
                               ".RRRRR..",
                               ".R...R..",
                               ".R...R..",
                               ".RRRRR..",
                               "........",
                           }));
}

// ---- Text ------------------------------------------------------------------

TEST(StrokeEngineText, LeftPress_AsksTheCallerAtThePoint_RightPressDoesNot)
{
    Harness h(8, 8);
    h.engine.SelectTool(TToolKind::Text);
    h.engine.Press(Qt::RightButton, {1, 1});
    h.engine.Release(Qt::RightButton, {1, 1});
    EXPECT_TRUE(h.textPresses.empty());
    h.engine.Press(Qt::LeftButton, {2, 3});
    ASSERT_EQ(h.textPresses.size(), 1u);
    EXPECT_EQ(h.textPresses[0], (TPoint{2, 3}));
    EXPECT_FALSE(h.engine.StrokeActive);
    h.engine.Release(Qt::LeftButton, {2, 3});
    EXPECT_EQ(h.snapshots.size(), 2u);
}

// ---- Fill ------------------------------------------------------------------

TEST(StrokeEngineFill, DoesNotLeakThroughADiagonalGap)
{
    Harness h(Picture({
        "..G#",
        ".G#.",
        "G#..",
        "#...",
    }));
    h.fg = Black;
    h.Drag(TToolKind::Fill, {{0, 0}});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "####",
                               "###.",
                               "##..",
                               "#...",
                           }));
}

TEST(StrokeEngineFill, OnThePixelsOwnColour_ChangesNoColour_ButEveryAlphaBecomesZero)
{
    Harness h(Picture({
        "RR..",
        "R.B.",
    }));
    const TBitmap32 before = h.cell;
    h.Drag(TToolKind::Fill, {{0, 0}});
    EXPECT_TRUE(SameRgb(h.cell, before));
    for (std::size_t i = 0; i < h.cell.PixelCount(); ++i)
        EXPECT_EQ(AlphaComponent(h.cell.Bits()[i]), 0);
    ASSERT_EQ(h.snapshots.size(), 2u);
    EXPECT_TRUE(SamePixels(h.snapshots[0], before));
    EXPECT_TRUE(SamePixels(h.snapshots[1], h.cell));
    EXPECT_FALSE(h.engine.StrokeActive);
}

TEST(StrokeEngineFill, WithNoPixelOfTheFillColour_ColoursTheWholeCell_RightButtonUsesBackground)
{
    Harness h(Picture({
        ".G#R.",
        "#RR#.",
        "G.#..",
    }));
    h.Drag(TToolKind::Fill, {{1, 1}}, Qt::RightButton);
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "BBBBB",
                               "BBBBB",
                               "BBBBB",
                           }));
}

TEST(StrokeEngineFill, OnTheClampedEdge_FillsNothing)
{
    Harness h(Pattern(5, 4));
    const TBitmap32 before = h.cell;
    h.Drag(TToolKind::Fill, {{5, 2}});
    h.Drag(TToolKind::Fill, {{2, 4}});
    EXPECT_TRUE(SameRgb(h.cell, before));
    EXPECT_EQ(AlphaComponent(h.cell.Pixel(0, 0)), 0);
    EXPECT_EQ(h.snapshots.size(), 4u);
}

// ---- Airbrush --------------------------------------------------------------

TEST(StrokeEngineAirbrush, BlackOnWhite_MixesTheDiscHalfway)
{
    Harness h(16, 16);
    h.fg = Black;
    h.engine.SelectTool(TToolKind::Airbrush);
    h.engine.Press(Qt::LeftButton, {8, 8});
    EXPECT_TRUE(h.engine.StrokeActive);
    const TColor32 grey = Color32(128, 128, 128, 0);
    int sprayed = 0;
    for (std::size_t i = 0; i < h.cell.PixelCount(); ++i) {
        ASSERT_TRUE(h.cell.Bits()[i] == White || h.cell.Bits()[i] == grey) << i;
        sprayed += h.cell.Bits()[i] == grey;
    }
    // The disc inscribed in columns and rows 1..15 covers most of the cell.
    EXPECT_GT(sprayed, 150);
    for (const TPoint p : {TPoint{8, 8}, TPoint{1, 8}, TPoint{15, 8}, TPoint{8, 1}, TPoint{8, 15}})
        EXPECT_EQ(h.cell.Pixel(p.x, p.y), grey) << p.x << "," << p.y;
    for (const TPoint p : {TPoint{0, 0}, TPoint{1, 1}, TPoint{15, 15}, TPoint{0, 8}})
        EXPECT_EQ(h.cell.Pixel(p.x, p.y), White) << p.x << "," << p.y;
    h.engine.Release(Qt::LeftButton, {8, 8});
    EXPECT_FALSE(h.engine.StrokeActive);
    EXPECT_EQ(h.snapshots.size(), 1u);
}

TEST(StrokeEngineAirbrush, WhiteSpray_ChangesNothing)
{
    Harness h(Pattern(16, 16));
    const TBitmap32 before = h.cell;
    h.fg = White;
    h.now = 5000;
    h.engine.SelectTool(TToolKind::Airbrush);
    h.engine.Press(Qt::LeftButton, {8, 8});
    h.now = 6000;
    h.engine.Move({9, 9});
    h.engine.Release(Qt::LeftButton, {9, 9});
    EXPECT_TRUE(SamePixels(h.cell, before));
}

TEST(StrokeEngineAirbrush, TimedSprays_NeedMoreThanTenMilliseconds)
{
    Harness h(16, 16);
    h.fg = Black;
    h.engine.SelectTool(TToolKind::Airbrush);
    auto centre = [&] { return RedComponent(h.cell.Pixel(8, 8)); };
    h.now = 1000;
    h.engine.Press(Qt::LeftButton, {8, 8});
    EXPECT_EQ(centre(), 128);
    // Holding still: no movement, no spray, however long.
    h.now = 3000;
    EXPECT_EQ(centre(), 128);
    // The press spray is not a timed one: the first movement sprays at once.
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 64);
    h.now = 3010;
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 64);
    h.now = 3011;
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 32);
    h.engine.Release(Qt::LeftButton, {8, 8});
    // The time of the last timed spray carries over to the next stroke.
    h.now = 3015;
    h.engine.Press(Qt::LeftButton, {8, 8});
    EXPECT_EQ(centre(), 16);
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 16);
    h.now = 3022;
    h.engine.Move({8, 8});
    EXPECT_EQ(centre(), 8);
}

// ---- Eyedropper ------------------------------------------------------------

TEST(StrokeEngineEyedropper, TakesAllThirtyTwoBits_ByButton)
{
    struct Case {
        Qt::MouseButton button;
        TPoint at;
        TColor32 fg;
        TColor32 bg;
    };
    const TColor32 picked = 0x12345678;
    const Case cases[] = {
        {Qt::LeftButton, {1, 1}, picked, Blue},
        {Qt::RightButton, {1, 1}, Red, picked},
        {Qt::MiddleButton, {1, 1}, Red, Blue},
        {Qt::RightButton, {3, 1}, Red, Blue}, // the clamped edge reads nothing
        {Qt::LeftButton, {1, 3}, Red, Blue},
    };
    for (const Case& c : cases) {
        Harness h(3, 3);
        h.cell.SetPixel(1, 1, picked);
        h.engine.DrawColor = {Green, Green};
        h.engine.SelectTool(TToolKind::Eyedropper);
        h.engine.Press(c.button, c.at);
        EXPECT_EQ(h.fg, c.fg);
        EXPECT_EQ(h.bg, c.bg);
        EXPECT_EQ(h.colorsChanged, 1);
        // DrawColor is (foreground, background) whatever the button.
        EXPECT_EQ(h.engine.DrawColor.Primary, c.fg);
        EXPECT_EQ(h.engine.DrawColor.Secondary, c.bg);
        EXPECT_FALSE(h.engine.StrokeActive);
        h.engine.Release(c.button, c.at);
        EXPECT_EQ(h.snapshots.size(), 1u);
        EXPECT_EQ(h.cell.Pixel(1, 1), picked);
    }
}

// ---- Colour replace --------------------------------------------------------

TEST(StrokeEngineColourReplace, PickThenPaint_ReplacesOnlyExactThirtyTwoBitMatches)
{
    Harness h(4, 1);
    const TColor32 opaque = 0xFF112233;
    const TColor32 halfClear = 0x80112233;
    h.cell.SetPixel(0, 0, opaque);
    h.cell.SetPixel(1, 0, halfClear);
    h.cell.SetPixel(2, 0, opaque);
    h.bg = 0x40ABCDEF;
    h.engine.SelectTool(TToolKind::ColorReplacePick);
    h.engine.Press(Qt::LeftButton, {0, 0});
    EXPECT_EQ(h.engine.PickedColor, opaque);
    EXPECT_EQ(h.engine.ToolKind, TToolKind::ColorReplacePaint);
    EXPECT_FALSE(h.engine.StrokeActive);
    h.engine.Release(Qt::LeftButton, {0, 0});

    h.engine.Press(Qt::LeftButton, {0, 0});
    h.engine.Move({1, 0});
    h.engine.Move({2, 0});
    h.engine.Release(Qt::LeftButton, {2, 0});
    // The press paints the foreground, the drag the background, alpha
    // included; the pixel with another alpha stays.
    EXPECT_EQ(h.cell.Pixel(0, 0), Red);
    EXPECT_EQ(h.cell.Pixel(1, 0), halfClear);
    EXPECT_EQ(h.cell.Pixel(2, 0), 0x40ABCDEFu);
    EXPECT_EQ(h.cell.Pixel(3, 0), White);
    // One snapshot for the pick's release; one before and one after the
    // painting stroke.
    ASSERT_EQ(h.snapshots.size(), 3u);
    EXPECT_EQ(h.snapshots[1].Pixel(0, 0), opaque);
    EXPECT_TRUE(SamePixels(h.snapshots[2], h.cell));
}

TEST(StrokeEngineColourReplace, RightPress_PaintsTheBackground)
{
    Harness h(2, 1);
    h.engine.PickedColor = White;
    h.Drag(TToolKind::ColorReplacePaint, {{0, 0}}, Qt::RightButton);
    EXPECT_EQ(h.cell.Pixel(0, 0), Blue);
    EXPECT_EQ(h.cell.Pixel(1, 0), White);
}

TEST(StrokeEngineColourReplace, ChoosingTheToolAgain_ReturnsToPicking)
{
    Harness h(3, 1);
    h.cell.SetPixel(1, 0, Green);
    h.Drag(TToolKind::ColorReplacePick, {{0, 0}});
    h.Drag(TToolKind::ColorReplacePaint, {{0, 0}});
    EXPECT_EQ(h.cell.Pixel(0, 0), Red);
    h.engine.SelectTool(TToolKind::ColorReplacePick);
    h.engine.Press(Qt::LeftButton, {1, 0});
    h.engine.Release(Qt::LeftButton, {1, 0});
    EXPECT_EQ(h.engine.PickedColor, Green);
    EXPECT_EQ(h.cell.Pixel(1, 0), Green);
    EXPECT_EQ(h.engine.ToolKind, TToolKind::ColorReplacePaint);
}

TEST(StrokeEngineColourReplace, OnTheClampedEdge_ReadsAndWritesNothing)
{
    Harness h(2, 2);
    h.engine.PickedColor = 0x01020304;
    h.Drag(TToolKind::ColorReplacePick, {{2, 0}});
    EXPECT_EQ(h.engine.PickedColor, 0x01020304u);
    EXPECT_EQ(h.engine.ToolKind, TToolKind::ColorReplacePaint);
    h.engine.PickedColor = White;
    h.Drag(TToolKind::ColorReplacePaint, {{0, 2}, {2, 1}});
    EXPECT_TRUE(SamePixels(h.cell, TBitmap32(2, 2, White)));
}

// ---- The empty cell ----------------------------------------------------------

TEST(StrokeEngineEmptyCell, EveryTool_IsSafe_AndEveryReleaseRecordsASnapshot)
{
    for (int kind = 0; kind <= 18; ++kind) {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            Harness h(0, 0);
            h.engine.FillShapes = kind % 2 == 0;
            h.Drag(TToolKind(kind), {{0, 0}, {0, 0}, {0, 0}}, button);
            // The fill and colour replace painting record one more snapshot
            // at their press.
            const std::size_t expected =
                (TToolKind(kind) == TToolKind::Fill || TToolKind(kind) == TToolKind::ColorReplacePaint) ? 2 : 1;
            EXPECT_EQ(h.snapshots.size(), expected) << "tool " << kind;
            EXPECT_TRUE(h.cell.Empty());
            EXPECT_FALSE(h.engine.StrokeActive) << "tool " << kind;
        }
    }
}
