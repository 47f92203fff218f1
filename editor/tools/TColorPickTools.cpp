/*
 * Eyedropper and the two states of colour replace, which share the engine's PickedColor: a pick
 * press stores the pixel under the point and switches ToolKind to the paint state, whose press
 * records a snapshot before replacing and whose moves keep replacing through ReplaceColorAt.
 */
#include "editor/tools/TColorPickTools.h"

#include "editor/uStrokeEngine.h"

void TEyedropperTool::Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const
{
    const TBitmap32& cell = engine.Cell();
    if (cell.Contains(p.x, p.y)) {
        if (button == Qt::LeftButton)
            engine.Context.ForegroundColor = cell.Pixel(p.x, p.y);
        else if (button == Qt::RightButton)
            engine.Context.BackgroundColor = cell.Pixel(p.x, p.y);
    }
    // Sent on every press, also when the point was outside the cell or another button left both
    // colours as they were.
    engine.NotifyColorsChanged();
    engine.DrawColor = {engine.Context.ForegroundColor, engine.Context.BackgroundColor};
}

void TColorReplacePickTool::Press(TStrokeEngine& engine, Qt::MouseButton, TPoint p) const
{
    const TBitmap32& cell = engine.Cell();
    // Outside the cell PickedColor keeps the value of an earlier pick.
    if (cell.Contains(p.x, p.y))
        engine.PickedColor = cell.Pixel(p.x, p.y);
    // The next press goes to the paint state with the colour just picked; this press itself paints
    // nothing.
    engine.ToolKind = TToolKind::ColorReplacePaint;
    engine.StrokeActive = false;
}

void TColorReplacePickTool::Move(TStrokeEngine&, TPoint) const {}

void TColorReplacePaintTool::Press(TStrokeEngine& engine, Qt::MouseButton button, TPoint p) const
{
    // The snapshot holds the picture before this stroke.
    engine.RecordSnapshot();
    // The press chooses the colour by button, left for the foreground and right for the
    // background; every later move passes true.
    ReplaceColorAt(engine, button == Qt::RightButton, p);
    engine.StrokeActive = true;
}

void TColorReplacePaintTool::Move(TStrokeEngine& engine, TPoint p) const
{
    ReplaceColorAt(engine, true, p);
}

void ReplaceColorAt(TStrokeEngine& engine, bool useBackground, TPoint p)
{
    TBitmap32& cell = engine.Cell();
    const TColor32 c = useBackground ? engine.Context.BackgroundColor : engine.Context.ForegroundColor;
    // The brush is the single pixel at p, cut to the cell.
    if (!cell.Contains(p.x, p.y) || cell.Pixel(p.x, p.y) != engine.PickedColor)
        return;
    cell.SetPixel(p.x, p.y, c);
    cell.SetOpacity(p.x, p.y, 255);
}
