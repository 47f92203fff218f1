#pragma once
#include "platform/TBitmap32.h"
#include "platform/TColor32.h"

// The whole-cell transforms of the Effects menu. Each is one pass over the
// pixels, in place (only a quarter turn of a picture that is not square goes
// through a second one), moves pixels unchanged, alpha included, with their
// opacity, and leaves an empty bitmap (width or height 0) exactly as it is.

enum class TNudge { Up, Down, Left, Right };
enum class TTurn { Quarter, Half, ThreeQuarters }; // clockwise
enum class TFlip { Horizontal, Vertical };

// Moves the content one pixel; the row or column left without a source
// takes Fill, all 32 bits, opaque, and nothing wraps round. A bitmap one pixel
// across in the direction of the move becomes Fill entirely.
void NudgeCell(TBitmap32& cell, TNudge direction, TColor32 fill);

// A quarter turn gives a W x H bitmap the size H x W: clockwise, the top row
// becomes the rightmost column; three quarters, the leftmost column read from
// the bottom.
void TurnCell(TBitmap32& cell, TTurn turn);

// Horizontal mirrors left to right, Vertical top to bottom.
void FlipCell(TBitmap32& cell, TFlip flip);
