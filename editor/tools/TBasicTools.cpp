/*
 * Cursor presses and moves do nothing; a left text press hands its point to the caller's
 * TextPress, when one is set, and leaves no stroke active.
 */
#include "editor/tools/TBasicTools.h"

#include "editor/uStrokeEngine.h"

void TCursorTool::Press(TStrokeEngine&, Qt::MouseButton, TPoint) const {}

void TCursorTool::Move(TStrokeEngine&, TPoint) const {}

void TTextTool::Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const
{
    if (button != Qt::LeftButton)
        return;
    if (engine.Context.TextPress)
        engine.Context.TextPress(p);
    engine.StrokeActive = false;
}
