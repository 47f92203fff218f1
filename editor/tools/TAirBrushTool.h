#pragma once
#include "editor/tools/TTool.h"

// Sprays once at the press, then on movement at most once per interval of
// the engine's clock; holding still sprays nothing more.
class TAirBrushTool : public TTool {
public:
    void Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const override;
    void Move(TStrokeEngine& engine, TPoint p) const override;
    bool ErasesRectangleBand() const override { return false; }
};
