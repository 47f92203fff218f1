/*
 * Pen, eraser and mirror pen draw through the cell's surface: each move draws a LineTo from the
 * current position, which the previous move or the release's MoveTo left there. The pen and the
 * mirror pen set copy mode with the primary colour on every move, and the eraser sets erase mode.
 */
#include "editor/tools/TPenTools.h"

#include "editor/uStrokeEngine.h"

namespace {

void UseCopyPen(TStrokeEngine& engine)
{
    engine.Cell().Pen.Mode = TPenMode::pmCopy;
    engine.Cell().Pen.Color = WinColor(engine.DrawColor.Primary);
}

} // namespace

void TPenTool::Move(TStrokeEngine& engine, TPoint p) const
{
    UseCopyPen(engine);
    engine.Cell().LineTo(p.x, p.y);
}

void TPenTool::Commit(TStrokeEngine& engine, TPoint p) const
{
    engine.Cell().MoveTo(p.x, p.y);
    engine.Cell().LineTo(p.x, p.y);
}

void TEraserTool::Move(TStrokeEngine& engine, TPoint p) const
{
    engine.Cell().Pen.Mode = TPenMode::pmErase;
    engine.Cell().LineTo(p.x, p.y);
}

void TEraserTool::Commit(TStrokeEngine& engine, TPoint p) const
{
    // As the pen's release: the point is where the last segment ended, and
    // a click erases nothing.
    engine.Cell().MoveTo(p.x, p.y);
}

void TMirrorPenTool::Move(TStrokeEngine& engine, TPoint p) const
{
    UseCopyPen(engine);
    TBitmap32& cell = engine.Cell();
    const int w = cell.Width(), h = cell.Height();
    const TPoint last = engine.MirrorLastPoint;
    // The mirrored segment is drawn first; MoveTo then puts the position back at the last point so
    // the unmirrored segment starts there.
    cell.MoveTo(w - last.x, h - last.y);
    cell.LineTo(w - p.x, h - p.y);
    cell.MoveTo(last.x, last.y);
    cell.LineTo(p.x, p.y);
    engine.MirrorLastPoint = p;
}
