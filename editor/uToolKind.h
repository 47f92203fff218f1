#pragma once
#include <cstdint>

// The active tool. The numbers are the stored byte: 0 (cursor) at start, and
// 15 belongs to no tool.
enum class TToolKind : std::uint8_t {
    Cursor = 0,
    Text = 1,
    Line = 2,
    Rectangle = 3,
    DiagonalGradient = 4,
    Ellipse = 5,
    SunburstGradient = 6,
    SquareGradient = 7,
    Pen = 8,
    VerticalGradient = 9,
    HorizontalGradient = 10,
    Fill = 11,
    Eyedropper = 12,
    Airbrush = 13,
    MirrorPen = 14,
    ColorReplacePick = 16,
    ColorReplacePaint = 17,
    Eraser = 18,
};
