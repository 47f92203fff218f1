#pragma once
#include "platform/TBitmap32.h"

// Bitmap effects that take a source and a destination which may be missing,
// the form the effect routines are called in. A missing bitmap is an error
// with the text the user reads; nothing changes before it is reported.

// Gives Dst the size of Src (a bitmap already that size keeps its pixels, so
// Dst may be Src). A missing Src fails with "The source is nil", else a
// missing Dst with "Destination is nil".
void CheckEffectBitmaps(TBitmap32* Dst, const TBitmap32* Src);

// Dst := every pixel of Src complemented, all 32 bits: an opaque pixel
// becomes transparent and the reverse, by its alpha byte. The opacity plane
// is not inverted: Dst takes Src's opacity as it is. Dst may be Src.
void InvertBitmap(TBitmap32* Dst, const TBitmap32* Src);
