#pragma once
#include <cstdint>

#include "platform/TBitmap32.h"
#include "platform/TColor32.h"

// The kind numbers equal the tags of the gradient buttons and menu items.
enum class TGradientKind : std::uint8_t {
    gkHorizontal = 0,
    gkVertical = 1,
    gkDiagonal = 2,
    gkRectangle = 3,
    gkEllipse = 4,
};

// Paints two-colour gradients through the drawing surface of a bitmap. It
// expects a solid, one-pixel pen in copy mode; it sets the pen colour and the
// brush itself and leaves them as last set.
class TGradient {
public:
    // The colour at Pos on a gradient from Start to Stop. Each channel is cut
    // toward ColorFrom, so ColorTo is only reached at or beyond Stop.
    static TWinColor GradientColorAt(TWinColor ColorFrom, TWinColor ColorTo, long double Pos, long double Start,
                                     long double Stop);

    // Draws nothing for an empty or inverted rectangle, or a kind outside
    // gkHorizontal..gkEllipse. The far column (horizontal) or row (vertical)
    // just outside the rectangle takes ColorTo.
    static void DrawGradient(TBitmap32& Surface, TRect Rect, TWinColor ColorFrom, TWinColor ColorTo,
                             TGradientKind Kind);
};
