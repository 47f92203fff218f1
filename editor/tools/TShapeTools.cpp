/*
 * Line, rectangle, ellipse and gradient tools work from the engine's StartPoint and LastPoint:
 * only the line previews during moves, and each Commit paints the finished shape from those two
 * points.
 */
#include "editor/tools/TShapeTools.h"

#include <algorithm>

#include "editor/uStrokeEngine.h"

void TLineTool::Move(TStrokeEngine& engine, TPoint p) const
{
    TBitmap32& cell = engine.Cell();
    // Drawing in inverting mode twice restores a pixel, so redrawing the previous line removes it
    // before the line to p is drawn.
    cell.Pen.Mode = TPenMode::pmNot;
    cell.Brush.Style = TBrushStyle::bsClear;
    cell.Line(engine.StartPoint.x, engine.StartPoint.y, engine.LastPoint.x, engine.LastPoint.y);
    engine.LastPoint = p;
    cell.Line(engine.StartPoint.x, engine.StartPoint.y, engine.LastPoint.x, engine.LastPoint.y);
}

void TLineTool::Commit(TStrokeEngine& engine, TPoint) const
{
    TBitmap32& cell = engine.Cell();
    cell.MoveTo(engine.StartPoint.x, engine.StartPoint.y);
    cell.LineTo(engine.LastPoint.x, engine.LastPoint.y);
}

void TRectangleTool::Commit(TStrokeEngine& engine, TPoint) const
{
    const TPoint a = engine.StartPoint;
    const TPoint b = engine.LastPoint;
    const int x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
    const int y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
    // A drag with no width or height draws nothing, e.g. from (3, 5) to (3, 9) gives x1 == x2 ==
    // 3.
    if (x1 == x2 || y1 == y2)
        return;
    if (engine.FillShapes)
        engine.Cell().FillRectS(x1, y1, x2, y2, engine.DrawColor.Secondary);
    else
        engine.Cell().FrameRectS(x1, y1, x2, y2, engine.DrawColor.Primary);
}

void TEllipseTool::Commit(TStrokeEngine& engine, TPoint) const
{
    engine.Cell().Ellipse(engine.StartPoint.x, engine.StartPoint.y, engine.LastPoint.x, engine.LastPoint.y);
}

void TGradientTool::Commit(TStrokeEngine& engine, TPoint) const
{
    TRect rect{engine.StartPoint.x, engine.StartPoint.y, engine.LastPoint.x, engine.LastPoint.y};
    // The drag's corners may come in either order, and they are passed with the cell's size to
    // NormalizeDragRect before drawing.
    NormalizeDragRect(rect, engine.Cell().Width(), engine.Cell().Height());
    TGradient::DrawGradient(engine.Cell(), rect, WinColor(engine.DrawColor.Primary),
                            WinColor(engine.DrawColor.Secondary), kind_);
}
