#pragma once
#include <array>
#include <optional>

#include <QString>

#include "platform/TBitmap32.h"

// The palette list, in list order; index 0 ("Gamma") is where every start
// begins.
constexpr int PaletteCount = 8;
const std::array<const char*, PaletteCount>& PaletteNames();

// The 16.16 fixed-point reciprocal scale of a picture side of n pixels shown
// over `displayed` pixels: n * 65536 / displayed, rounded half away from zero.
int PickerScale(int n, int displayed);

// The picture pixel under position (X, Y) of a CW x CH picker showing a W x H
// picture stretched over its whole area: (X * rx) / 65536 truncated toward
// zero, so a position a little left of or above the area still gives 0. The
// result may lie outside the picture; a picker of no area maps everything to
// (-1, -1).
TPoint PickerPixel(int X, int Y, int W, int H, int CW, int CH);

// The picture's pixel under (X, Y), all 32 bits as held, or nothing when the
// position maps outside the picture.
std::optional<TColor32> PickerColorAt(const TBitmap32& picture, int X, int Y, int CW, int CH);

// The readout label texts for a colour: "R :", "G :", "B :" and the number.
struct TPickerReadout {
    QString Red;
    QString Green;
    QString Blue;
};
TPickerReadout PickerReadout(TColor32 color);
