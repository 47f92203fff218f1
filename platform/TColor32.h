#pragma once
#include <cstdint>

// 0xAARRGGBB: alpha in the top byte, then red, green, blue.
using TColor32 = std::uint32_t;
// The windowing system's colour, 0x00BBGGRR: red in the low byte, no alpha.
using TWinColor = std::uint32_t;

constexpr std::uint8_t AlphaComponent(TColor32 c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t RedComponent(TColor32 c) { return static_cast<std::uint8_t>((c >> 16) & 255); }
constexpr std::uint8_t GreenComponent(TColor32 c) { return static_cast<std::uint8_t>((c >> 8) & 255); }
constexpr std::uint8_t BlueComponent(TColor32 c) { return static_cast<std::uint8_t>(c & 255); }

// Each component counts by its low 8 bits, so 256 gives 0 and -1 gives 255.
constexpr TColor32 Color32(int r, int g, int b, int a = 255)
{
    return (TColor32(a & 255) << 24) | (TColor32(r & 255) << 16) | (TColor32(g & 255) << 8) | TColor32(b & 255);
}

// Red and blue change places and alpha is dropped.
constexpr TWinColor WinColor(TColor32 c)
{
    return TWinColor(RedComponent(c)) | (TWinColor(GreenComponent(c)) << 8) | (TWinColor(BlueComponent(c)) << 16);
}

constexpr TColor32 Color32FromWin(TWinColor w)
{
    return Color32(int(w & 255), int((w >> 8) & 255), int((w >> 16) & 255), 255);
}

constexpr TColor32 InvertRGB(TColor32 c) { return (c & 0xFF000000u) | (~c & 0x00FFFFFFu); }
