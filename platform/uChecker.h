#pragma once
#include <cstdint>

#include "platform/TColor32.h"

// The checkerboard shown behind pixels that are not opaque: squares of
// CheckerSquare pixels, white and light grey, the top-left square white.
inline constexpr int CheckerSquare = 8;
inline constexpr TColor32 CheckerLight = 0x00FFFFFFu;
inline constexpr TColor32 CheckerDark = 0x00CCCCCCu;

constexpr TColor32 CheckerAt(int x, int y)
{
    return (((x / CheckerSquare) ^ (y / CheckerSquare)) & 1) ? CheckerDark : CheckerLight;
}

// A colour (0x00RRGGBB) of the given opacity over the checkerboard at
// (x, y): each channel blended by opacity / 255, rounded; an opaque pixel
// keeps its colour exactly. The result is 0x00RRGGBB.
constexpr TColor32 OverChecker(TColor32 rgb, std::uint8_t opacity, int x, int y)
{
    if (opacity == 255)
        return rgb & 0x00FFFFFFu;
    const TColor32 back = CheckerAt(x, y);
    TColor32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned front = (rgb >> shift) & 0xFFu, behind = (back >> shift) & 0xFFu;
        out |= TColor32((front * opacity + behind * (255u - opacity) + 127u) / 255u) << shift;
    }
    return out;
}
