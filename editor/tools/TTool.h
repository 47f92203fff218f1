#pragma once
#include <Qt>

#include "platform/TBitmap32.h"

class TStrokeEngine;

// One tool's steps. The engine chooses DrawColor before Press and runs Move
// only while a stroke is active; at a release of an active stroke it ends
// the stroke, erases the rectangle band if the tool asks for it, prepares the
// surface (copy pen in the primary colour, brush in the secondary colour,
// solid only when shapes are filled) and then calls Commit. Tools keep no
// state of their own: it lives in the engine.
//
// The defaults are what a tool that drags a rectangle does: anchor at the
// press, follow with a rectangle band, erase the band at the release.
class TTool {
public:
    TTool() = default;
    TTool(const TTool&) = delete;
    TTool& operator=(const TTool&) = delete;
    virtual ~TTool() = default;

    virtual void Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const;
    virtual void Move(TStrokeEngine& engine, TPoint p) const;
    virtual bool ErasesRectangleBand() const { return true; }
    virtual void Commit(TStrokeEngine& engine, TPoint p) const;
};
