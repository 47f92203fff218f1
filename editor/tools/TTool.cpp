/*
 * Default steps for a tool that drags a rectangle: anchor at the press, redraw the band at each
 * move, commit nothing.
 */
#include "editor/tools/TTool.h"

#include "editor/uStrokeEngine.h"

void TTool::Press(TStrokeEngine& engine, Qt::MouseButton, TPoint p) const
{
    engine.AnchorStroke(p);
}

void TTool::Move(TStrokeEngine& engine, TPoint p) const
{
    engine.DrawRectangleBand();
    engine.LastPoint = p;
    engine.DrawRectangleBand();
}

void TTool::Commit(TStrokeEngine&, TPoint) const {}
