#pragma once
#include "editor/tools/TTool.h"

// No painting; a release still records a snapshot.
class TCursorTool : public TTool {
public:
    void Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const override;
    void Move(TStrokeEngine& engine, TPoint p) const override;
    bool ErasesRectangleBand() const override { return false; }
};

// A left press hands the point to the caller, which asks for the text and
// draws it; the tool starts no stroke.
class TTextTool : public TTool {
public:
    void Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const override;
};
