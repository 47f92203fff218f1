#pragma once
#include "effects/GradientFX.h"
#include "editor/tools/TTool.h"

// Previewed by an inverting line; the committed line paints over exactly the
// band's pixels, so the band is never erased.
class TLineTool : public TTool {
public:
    void Move(TStrokeEngine& engine, TPoint p) const override;
    bool ErasesRectangleBand() const override { return false; }
    void Commit(TStrokeEngine& engine, TPoint p) const override;
};

// Written straight into the pixels, not through the surface: the frame is
// blended by the primary colour's alpha, the filled area takes all 32 bits
// of the secondary colour.
class TRectangleTool : public TTool {
public:
    void Commit(TStrokeEngine& engine, TPoint p) const override;
};

class TEllipseTool : public TTool {
public:
    void Commit(TStrokeEngine& engine, TPoint p) const override;
};

// The five gradient tools differ only in the kind they draw.
class TGradientTool : public TTool {
public:
    explicit TGradientTool(TGradientKind kind) : kind_(kind) {}
    void Commit(TStrokeEngine& engine, TPoint p) const override;

private:
    TGradientKind kind_;
};
