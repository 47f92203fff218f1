#include "editor/tools/TAirBrushTool.h"

#include "editor/uStrokeEngine.h"

void TAirBrushTool::Press(TStrokeEngine& engine, Qt::MouseButton, TPoint p) const
{
    engine.StrokeActive = true;
    TAirBrush& air = engine.AirBrush;
    air.Intensity = 50;
    air.Size = 15;
    air.Color = WinColor(engine.DrawColor.Primary);
    air.Interval = 10;
    // The press spray is not a timed one: it does not delay the next.
    air.Spray(engine.Cell(), p.x, p.y);
}

void TAirBrushTool::Move(TStrokeEngine& engine, TPoint p) const
{
    engine.AirBrush.TimedSpray(engine.Cell(), p.x, p.y, engine.Now());
}
