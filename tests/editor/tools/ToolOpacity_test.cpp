// Every tool on a cell with see-through pixels: what a tool paints becomes
// opaque, every other pixel keeps its opacity, and the colours come out as
// they do on an opaque cell.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/editor/tools/StrokeTestHelpers.h"

using namespace StrokeTest;

namespace {

// A see-through level for every pixel, all below 255.
std::uint8_t SeeThrough(int x, int y)
{
    // Levels lie in 0..199, so any painted pixel at 255 stands apart; for example (1,0) gives 31
    // and (0,0) gives 0.
    return std::uint8_t((x * 31 + y * 17) % 200);
}

// White with a black column at x = 10, which stops the fill.
TBitmap32 Walled()
{
    // The fill started at (3,4) stays left of the black column, so some pixels are always left
    // unpainted.
    TBitmap32 b(16, 12, White);
    for (int y = 0; y < 12; ++y)
        b.SetPixel(10, y, Black);
    return b;
}

TBitmap32 SeeThroughWalled()
{
    // Same colours as Walled, so the two harnesses differ only in opacity.
    TBitmap32 b = Walled();
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetOpacity(x, y, SeeThrough(x, y));
    return b;
}

struct ToolCase {
    std::string name;
    std::function<void(Harness&)> use;
    // Whether the tool is expected to change any pixel's colour on the walled cell.
    bool paints;
};

std::function<void(Harness&)> Dragging(TToolKind tool, std::vector<TPoint> points,
                                       Qt::MouseButton button = Qt::LeftButton)
{
    // Captures the tool, points and button by value, so the lambda outlives the call that built
    // it.
    return [=](Harness& h) { h.Drag(tool, points, button); };
}

std::function<void(Harness&)> Filled(TToolKind tool, std::vector<TPoint> points)
{
    return [=](Harness& h) {
        h.engine.FillShapes = true;
        h.Drag(tool, points);
    };
}

// Stroke ends at (16,5), one past the 16-wide cell; Box ends at (13,10).
const std::vector<TPoint> Stroke{{1, 1}, {6, 3}, {12, 9}, {16, 5}};
const std::vector<TPoint> Box{{2, 2}, {9, 6}, {13, 10}};

std::vector<ToolCase> ToolCases()
{
    return {
        {"Pen", Dragging(TToolKind::Pen, Stroke), true},
        {"PenRightButton", Dragging(TToolKind::Pen, Stroke, Qt::RightButton), true},
        {"MirrorPen", Dragging(TToolKind::MirrorPen, Stroke), true},
        {"Line", Dragging(TToolKind::Line, Stroke), true},
        {"RectangleOutline", Dragging(TToolKind::Rectangle, Box), true},
        {"RectangleFilled", Filled(TToolKind::Rectangle, Box), true},
        {"EllipseOutline", Dragging(TToolKind::Ellipse, Box), true},
        {"EllipseFilled", Filled(TToolKind::Ellipse, Box), true},
        {"HorizontalGradient", Dragging(TToolKind::HorizontalGradient, Box), true},
        {"VerticalGradient", Dragging(TToolKind::VerticalGradient, Box), true},
        {"DiagonalGradient", Dragging(TToolKind::DiagonalGradient, Box), true},
        {"SquareGradient", Dragging(TToolKind::SquareGradient, Box), true},
        {"SunburstGradient", Dragging(TToolKind::SunburstGradient, Box), true},
        {"Fill", Dragging(TToolKind::Fill, {{3, 4}}), true},
        {"Airbrush", Dragging(TToolKind::Airbrush, {{4, 5}, {12, 6}}), true},
        {"ColorReplace",
         [](Harness& h) {
             // The first drag picks the colour at (0,0); the second paints with the replace tool
             // along a stroke that crosses the black column at x = 10.
             h.Drag(TToolKind::ColorReplacePick, {{0, 0}});
             h.Drag(TToolKind::ColorReplacePaint, {{2, 2}, {3, 2}, {10, 2}, {11, 3}});
         },
         true},
        {"Eyedropper", Dragging(TToolKind::Eyedropper, {{3, 3}}), false},
        {"Cursor", Dragging(TToolKind::Cursor, Stroke), false},
        {"Text", Dragging(TToolKind::Text, {{3, 3}}), false},
    };
}

class ToolOpacity : public ::testing::TestWithParam<ToolCase> {};

} // namespace

TEST_P(ToolOpacity, PaintedPixelsBecomeOpaque_OthersKeepTheirOpacity)
{
    // Both harnesses receive the same tool use; the opaque one shows which pixels were painted and
    // what colours they must have.
    Harness opaque(Walled());
    Harness seeThrough(SeeThroughWalled());
    GetParam().use(opaque);
    GetParam().use(seeThrough);

    // A cell with no see-through pixels must come through any tool without gaining an opacity
    // plane.
    EXPECT_FALSE(opaque.cell.HasOpacity()) << "a cell without transparency gets no plane";
    int painted = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // Painted means the colour bits differ from the untouched cell; the top byte is
            // ignored.
            const bool paintedHere = ((opaque.cell.Pixel(x, y) ^ Walled().Pixel(x, y)) & 0x00FFFFFFu) != 0;
            painted += paintedHere;
            // The full pixel word must match the opaque run, so transparency never changes how a
            // tool paints.
            ASSERT_EQ(seeThrough.cell.Pixel(x, y), opaque.cell.Pixel(x, y)) << x << "," << y;
            EXPECT_EQ(seeThrough.cell.Opacity(x, y), paintedHere ? 255 : SeeThrough(x, y)) << x << "," << y;
        }
    // Guards against a case that silently paints nothing, or a non-painting tool that paints.
    EXPECT_EQ(painted > 0, GetParam().paints);
    // The release's snapshot holds the opacity as drawn.
    ASSERT_FALSE(seeThrough.snapshots.empty());
    const TBitmap32& last = seeThrough.snapshots.back();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(last.Opacity(x, y), seeThrough.cell.Opacity(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(EveryTool, ToolOpacity, ::testing::ValuesIn(ToolCases()),
                         [](const auto& info) { return info.param.name; });
