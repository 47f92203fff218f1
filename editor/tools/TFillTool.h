#pragma once
#include "editor/tools/TTool.h"
#include "platform/TColor32.h"

// Border fill: every pixel reachable from (x, y) by steps left, right, up or
// down through pixels other than `fill` takes `fill` and becomes opaque. Only
// pixels of exactly that value (transparent or not) and the bitmap's edges
// stop it, so the region may span many colours. Nothing happens when (x, y) is outside the bitmap or already has
// the fill value. A scanline fill without recursion: each pixel is read a
// bounded number of times (in its own run and from the rows next to it), and
// a run is never scanned again where the row it came from was filled.
void BorderFill(TBitmap32& bitmap, int x, int y, TColor32 fill);

// Fills at the press with the primary colour. The picture goes through a
// 24-bit copy first, so every pixel of the cell ends with alpha 0, also where
// the fill does not reach, and colours are compared without alpha. Opacity
// is not part of the comparison; only the filled pixels' opacity changes.
class TFillTool : public TTool {
public:
    void Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const override;
    void Move(TStrokeEngine& engine, TPoint p) const override;
};
