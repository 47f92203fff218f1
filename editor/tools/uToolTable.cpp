#include "editor/tools/uToolTable.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "editor/tools/TAirBrushTool.h"
#include "editor/tools/TBasicTools.h"
#include "editor/tools/TColorPickTools.h"
#include "editor/tools/TFillTool.h"
#include "editor/tools/TPenTools.h"
#include "editor/tools/TShapeTools.h"
#include "editor/uStrokeEngine.h"

namespace {

// Every byte has an entry, so a kind without a tool cannot index past the end.
using TToolTable = std::array<const TTool*, 256>;

constexpr std::size_t Index(TToolKind kind)
{
    return static_cast<std::uint8_t>(kind);
}

TToolTable BuildTable()
{
    static const TTool unassigned;
    static const TCursorTool cursor;
    static const TTextTool text;
    static const TLineTool line;
    static const TRectangleTool rectangle;
    static const TEllipseTool ellipse;
    static const TGradientTool horizontal(TGradientKind::gkHorizontal);
    static const TGradientTool vertical(TGradientKind::gkVertical);
    static const TGradientTool diagonal(TGradientKind::gkDiagonal);
    static const TGradientTool square(TGradientKind::gkRectangle);
    static const TGradientTool sunburst(TGradientKind::gkEllipse);
    static const TPenTool pen;
    static const TMirrorPenTool mirrorPen;
    static const TFillTool fill;
    static const TEyedropperTool eyedropper;
    static const TAirBrushTool airbrush;
    static const TColorReplacePickTool replacePick;
    static const TColorReplacePaintTool replacePaint;

    TToolTable table;
    table.fill(&unassigned);
    table[Index(TToolKind::Cursor)] = &cursor;
    table[Index(TToolKind::Text)] = &text;
    table[Index(TToolKind::Line)] = &line;
    table[Index(TToolKind::Rectangle)] = &rectangle;
    table[Index(TToolKind::DiagonalGradient)] = &diagonal;
    table[Index(TToolKind::Ellipse)] = &ellipse;
    table[Index(TToolKind::SunburstGradient)] = &sunburst;
    table[Index(TToolKind::SquareGradient)] = &square;
    table[Index(TToolKind::Pen)] = &pen;
    table[Index(TToolKind::VerticalGradient)] = &vertical;
    table[Index(TToolKind::HorizontalGradient)] = &horizontal;
    table[Index(TToolKind::Fill)] = &fill;
    table[Index(TToolKind::Eyedropper)] = &eyedropper;
    table[Index(TToolKind::Airbrush)] = &airbrush;
    table[Index(TToolKind::MirrorPen)] = &mirrorPen;
    table[Index(TToolKind::ColorReplacePick)] = &replacePick;
    table[Index(TToolKind::ColorReplacePaint)] = &replacePaint;
    return table;
}

} // namespace

const TTool& ToolForKind(TToolKind kind)
{
    static const TToolTable table = BuildTable();
    return *table[Index(kind)];
}
