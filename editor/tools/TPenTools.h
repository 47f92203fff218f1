#pragma once
#include "editor/tools/TTool.h"

// Joins successive points with one-pixel segments, each leaving out its end
// point for the next segment to paint; the release adds no pixel, so a click
// paints nothing.
class TPenTool : public TTool {
public:
    void Move(TStrokeEngine& engine, TPoint p) const override;
    bool ErasesRectangleBand() const override { return false; }
    void Commit(TStrokeEngine& engine, TPoint p) const override;
};

// The pen's stroke over the same pixels, making them fully transparent
// instead of painting them; their colour stays as it was.
class TEraserTool : public TTool {
public:
    void Move(TStrokeEngine& engine, TPoint p) const override;
    bool ErasesRectangleBand() const override { return false; }
    void Commit(TStrokeEngine& engine, TPoint p) const override;
};

// Paints each segment and its half turn about the cell's centre. The turn is
// measured on pixel edges, (x, y) -> (W - x, H - y), so column 0 mirrors to
// column W, just outside the cell.
class TMirrorPenTool : public TTool {
public:
    void Move(TStrokeEngine& engine, TPoint p) const override;
    bool ErasesRectangleBand() const override { return false; }
};
