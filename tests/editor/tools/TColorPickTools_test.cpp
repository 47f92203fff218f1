/*
 * Tests the eyedropper and the two-step colour replace tools through the engine harness. The
 * eyedropper copies a pixel's full 32 bits into the foreground on a left press or the background
 * on a right press. The middle button and points past the clamped edge leave both colours as they
 * were. Colour replace first picks a colour, and the engine then switches itself to the paint
 * tool. Painting rewrites only pixels whose 32 bits equal the picked colour.
 */
#include "editor/tools/TColorPickTools.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/editor/tools/StrokeTestHelpers.h"

using namespace StrokeTest;

// ---- Eyedropper ------------------------------------------------------------

TEST(TEyedropperTool, TakesAllThirtyTwoBits_ByButton)
{
    struct Case {
        Qt::MouseButton button;
        TPoint at;
        TColor32 fg;
        TColor32 bg;
    };
    // Its alpha is 0x12, not opaque, so a match shows that alpha is copied along with red, green
    // and blue.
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
        // Green in both slots shows that every press rewrites DrawColor from the foreground and
        // background, even when neither colour changed.
        h.engine.DrawColor = {Green, Green};
        h.engine.SelectTool(TToolKind::Eyedropper);
        h.engine.Press(c.button, c.at);
        EXPECT_EQ(h.fg, c.fg);
        EXPECT_EQ(h.bg, c.bg);
        // The callback fires once per press, even for the middle button and the edge case, where
        // no colour moves.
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

TEST(TColorReplaceTools, PickThenPaint_ReplacesOnlyExactThirtyTwoBitMatches)
{
    Harness h(4, 1);
    const TColor32 opaque = 0xFF112233;
    // Same colour as opaque but with alpha 0x80, so only an exact 32-bit comparison leaves it
    // unpainted.
    const TColor32 halfClear = 0x80112233;
    h.cell.SetPixel(0, 0, opaque);
    h.cell.SetPixel(1, 0, halfClear);
    h.cell.SetPixel(2, 0, opaque);
    // A background with alpha 0x40 checks that painting writes alpha as well as colour.
    h.bg = 0x40ABCDEF;
    h.engine.SelectTool(TToolKind::ColorReplacePick);
    // The pick press records the colour and switches the tool kind to painting on its own, with no
    // stroke.
    h.engine.Press(Qt::LeftButton, {0, 0});
    EXPECT_EQ(h.engine.PickedColor, opaque);
    EXPECT_EQ(h.engine.ToolKind, TToolKind::ColorReplacePaint);
    EXPECT_FALSE(h.engine.StrokeActive);
    h.engine.Release(Qt::LeftButton, {0, 0});

    // ToolKind is now ColorReplacePaint, so this press paints instead of picking.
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

TEST(TColorReplaceTools, RightPress_PaintsTheBackground)
{
    Harness h(2, 1);
    // Pixel 1 is white too, but only pixel 0 is pressed, so it must stay white.
    h.engine.PickedColor = White;
    h.Drag(TToolKind::ColorReplacePaint, {{0, 0}}, Qt::RightButton);
    EXPECT_EQ(h.cell.Pixel(0, 0), Blue);
    EXPECT_EQ(h.cell.Pixel(1, 0), White);
}

TEST(TColorReplaceTools, ChoosingTheToolAgain_ReturnsToPicking)
{
    Harness h(3, 1);
    h.cell.SetPixel(1, 0, Green);
    h.Drag(TToolKind::ColorReplacePick, {{0, 0}});
    h.Drag(TToolKind::ColorReplacePaint, {{0, 0}});
    EXPECT_EQ(h.cell.Pixel(0, 0), Red);
    // Selecting the pick kind after painting makes the next press read green rather than paint
    // over it.
    h.engine.SelectTool(TToolKind::ColorReplacePick);
    h.engine.Press(Qt::LeftButton, {1, 0});
    h.engine.Release(Qt::LeftButton, {1, 0});
    EXPECT_EQ(h.engine.PickedColor, Green);
    EXPECT_EQ(h.cell.Pixel(1, 0), Green);
    EXPECT_EQ(h.engine.ToolKind, TToolKind::ColorReplacePaint);
}

TEST(TColorReplaceTools, OnTheClampedEdge_ReadsAndWritesNothing)
{
    Harness h(2, 2);
    h.engine.PickedColor = 0x01020304;
    // x 2 is one past the width of 2, so the pick keeps the earlier colour but still switches to
    // painting.
    h.Drag(TToolKind::ColorReplacePick, {{2, 0}});
    EXPECT_EQ(h.engine.PickedColor, 0x01020304u);
    EXPECT_EQ(h.engine.ToolKind, TToolKind::ColorReplacePaint);
    h.engine.PickedColor = White;
    // Both points lie outside the 2 x 2 cell, and the cell must stay all white although white is
    // the picked colour.
    h.Drag(TToolKind::ColorReplacePaint, {{0, 2}, {2, 1}});
    EXPECT_TRUE(SamePixels(h.cell, TBitmap32(2, 2, White)));
}

TEST(TEyedropperTool, TransparentPixel_GivesItsStoredColour)
{
    // Opacity is set apart from the pixel value: at 0 and at 90 the eyedropper must return the
    // stored value, alpha 0x80 included.
    for (const std::uint8_t opacity : {std::uint8_t(0), std::uint8_t(90)}) {
        Harness h(3, 3);
        const TColor32 stored = 0x80123456;
        h.cell.SetPixel(2, 1, stored);
        h.cell.SetOpacity(2, 1, opacity);
        h.Drag(TToolKind::Eyedropper, {{2, 1}});
        EXPECT_EQ(h.fg, stored) << int(opacity);
        EXPECT_EQ(h.cell.Opacity(2, 1), opacity) << "picking changes nothing";
    }
}
