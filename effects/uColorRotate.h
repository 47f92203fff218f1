#pragma once
#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "platform/TColor32.h"

// Colour rotation treats a pixel's colour as one 24-bit number in the window
// layout, c = red + green * 2^8 + blue * 2^16, and rotates it left: the bits
// of red move up into green, those of green into blue, and the top bits of
// blue come back as the low bits of red. An amount of 8 exchanges the
// channels and 24 brings every colour back.

// `rgb` (0x00RRGGBB, any alpha byte ignored) rotated left by `amount` bits,
// which is the same as by amount mod 24; an amount of 0 or less changes
// nothing. The result has no alpha byte.
TColor32 RotateColor(TColor32 rgb, int amount);

// Makes the picture a 24-bit one (any alpha is dropped) and rotates every
// pixel's colour by `amount`, in one pass over the pixels.
void RotateBitmapColors(TBitmap& picture, int amount);

// The rotated colours as a cell again: `colours` widened to 32 bits, each
// pixel with the alpha it has in `cell`. Both are the same size; a pixel
// `cell` does not have gets alpha 255.
TBitmap32 WithAlphaOf(const TBitmap& colours, const TBitmap32& cell);

// The cell as a 32-bit picture for the rotation, colours only.
TBitmap CellPicture(const TBitmap32& cell);
