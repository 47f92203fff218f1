#pragma once
#include "editor/tools/TTool.h"

// Takes the pixel, all 32 bits, as the foreground (left button) or the
// background (right button) colour; a point on the clamped edge reads
// nothing. DrawColor becomes (foreground, background) whatever the button.
class TEyedropperTool : public TTool {
public:
    void Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const override;
};

// Colour replace, first state: picks PickedColor and moves on to painting.
class TColorReplacePickTool : public TTool {
public:
    void Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const override;
    void Move(TStrokeEngine& engine, TPoint p) const override;
};

// Colour replace, second state: paints over pixels equal to PickedColor in
// all 32 bits. The press paints the foreground (background for the right
// button); the rest of the drag always paints the background.
class TColorReplacePaintTool : public TTool {
public:
    void Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const override;
    void Move(TStrokeEngine& engine, TPoint p) const override;
    bool ErasesRectangleBand() const override { return false; }
};

// Writes the foreground or background colour, alpha included, straight into
// the pixel at p when it equals PickedColor exactly, and makes it opaque; a
// transparent pixel is matched by its stored colour. Movement events are not
// joined: a fast drag leaves gaps.
void ReplaceColorAt(TStrokeEngine& engine, bool useBackground, TPoint p);
