#include "editor/tools/uToolTable.h"

#include <array>

#include "editor/tools/TAirBrushTool.h"
#include "editor/tools/TBasicTools.h"
#include "editor/tools/TColorPickTools.h"
#include "editor/tools/TFillTool.h"
#include "editor/tools/TPenTools.h"
#include "editor/tools/TShapeTools.h"
#include "editor/uStrokeEngine.h"

namespace {

using TToolTable = std::array<const TTool*, 256>;

TToolTable BuildTable()
{
    static const TTool unassigned;
    static const TCursorTool cursor;
    static const TTextTool text;
    static const TLineTool line;
    static const TRectangleTool rectangle;
    static const TEllipseTool ellipse;
    static const TGradientTool horizontal(gkHorizontal);
    static const TGradientTool vertical(gkVertical);
    static const TGradientTool diagonal(gkDiagonal);
    static const TGradientTool square(gkRectangle);
    static const TGradientTool sunburst(gkEllipse);
    static const TPenTool pen;
    static const TMirrorPenTool mirrorPen;
    static const TFillTool fill;
    static const TEyedropperTool eyedropper;
    static const TAirBrushTool airbrush;
    static const TColorReplacePickTool replacePick;
    static const TColorReplacePaintTool replacePaint;

    TToolTable table;
    table.fill(&unassigned);
    table[tkCursor] = &cursor;
    table[tkText] = &text;
    table[tkLine] = &line;
    table[tkRectangle] = &rectangle;
    table[tkDiagonalGradient] = &diagonal;
    table[tkEllipse] = &ellipse;
    table[tkSunburstGradient] = &sunburst;
    table[tkSquareGradient] = &square;
    table[tkPen] = &pen;
    table[tkVerticalGradient] = &vertical;
    table[tkHorizontalGradient] = &horizontal;
    table[tkFill] = &fill;
    table[tkEyedropper] = &eyedropper;
    table[tkAirbrush] = &airbrush;
    table[tkMirrorPen] = &mirrorPen;
    table[tkColorReplacePick] = &replacePick;
    table[tkColorReplacePaint] = &replacePaint;
    return table;
}

} // namespace

const TTool& ToolForKind(std::uint8_t kind)
{
    static const TToolTable table = BuildTable();
    return *table[kind];
}
