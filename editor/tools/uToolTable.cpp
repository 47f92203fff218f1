/*
 * Holds one constant instance of each tool class and one row per tool that ties it to its cursor,
 * palette button and Tools menu item. ToolRows hands out the whole table as a span, FindToolRow
 * scans it by kind, and ToolForKind turns a kind into its tool. A kind without a row falls back to
 * a plain TTool with the rectangle-dragging defaults. The tool objects are namespace-scope
 * constants defined before Rows, so the rows can hold references to them for the life of the
 * program.
 */
#include "editor/tools/uToolTable.h"

#include "editor/tools/TAirBrushTool.h"
#include "editor/tools/TBasicTools.h"
#include "editor/tools/TColorPickTools.h"
#include "editor/tools/TFillTool.h"
#include "editor/tools/TPenTools.h"
#include "editor/tools/TShapeTools.h"

namespace {

using TKind = TToolKind;
using TGroup = TToolMenuGroup;
using TCursor = TCursorId;

// One shared const instance per tool serves every stroke, since tools keep no state of their own;
// each must be defined above Rows, whose rows bind references to it.
const TCursorTool cursorTool;
const TTextTool textTool;
const TLineTool lineTool;
const TRectangleTool rectangleTool;
const TEllipseTool ellipseTool;
// The five gradient tools share one class and differ only in the kind passed at construction;
// their rows also share button and menu handlers and are told apart by Tag 0 to 4.
const TGradientTool horizontalGradient(TGradientKind::gkHorizontal);
const TGradientTool verticalGradient(TGradientKind::gkVertical);
const TGradientTool diagonalGradient(TGradientKind::gkDiagonal);
const TGradientTool squareGradient(TGradientKind::gkRectangle);
const TGradientTool sunburstGradient(TGradientKind::gkEllipse);
const TPenTool penTool;
const TMirrorPenTool mirrorPenTool;
const TFillTool fillTool;
const TEyedropperTool eyedropperTool;
const TAirBrushTool airbrushTool;
// The colour replacer is two tools: the pick step has the button and menu item, while the paint
// step's row has neither and, through ShownAs, keeps the pick button pressed.
const TColorReplacePickTool replacePickTool;
const TColorReplacePaintTool replacePaintTool;
const TEraserTool eraserTool;

// clang-format off
const TToolRow Rows[] = {
    // kind, class, cursor,
    //   button, hint, page, slot,
    //   menu group, item, caption, short-cut,
    //   button's command, item's command, tag, icon, shown as
    {TKind::Cursor, cursorTool, TCursor::Default,
        "btnCursor", "Cursor Tool", 0, 0,
        TGroup::Drawing, "Cursor1", "Cursor", "Ctrl+1",
        "btnCursorClick", "btnCursorClick", 0, "cursor", TKind::Cursor},
    {TKind::Pen, penTool, TCursor::Scribble,
        "btnPen", "Freehand Tool", 0, 1,
        TGroup::Drawing, "Pen1", "Pen", "Ctrl+2",
        "btnPenClick", "btnPenClick", 0, "pen", TKind::Pen},
    {TKind::Line, lineTool, TCursor::DiagonalLine,
        "btnLine", "Line Tool", 0, 2,
        TGroup::Drawing, "Line1", "Line", "Ctrl+3",
        "btnLineClick", "btnLineClick", 0, "line", TKind::Line},
    {TKind::Rectangle, rectangleTool, TCursor::RectangleOutline,
        "btnRectangle", "Rectangle Tool", 0, 3,
        TGroup::Drawing, "Rectangle1", "Rectangle", "Ctrl+4",
        "btnRectangleClick", "btnRectangleClick", 0, "rectangle", TKind::Rectangle},
    {TKind::Fill, fillTool, TCursor::PaintBucket,
        "btnFill", "Fill Tool", 0, 5,
        TGroup::Drawing, "Fill1", "Fill", "Ctrl+5",
        "btnFillClick", "btnFillClick", 0, "fill", TKind::Fill},
    {TKind::Airbrush, airbrushTool, TCursor::SprayCan,
        "btnSpray", "Airbrush Tool", 0, 4,
        TGroup::Drawing, "Spray1", "Spray", "Ctrl+6",
        "btnSprayClick", "btnSprayClick", 0, "spray", TKind::Airbrush},
    {TKind::Ellipse, ellipseTool, TCursor::Circle,
        "btnEllipse", "Ellipse Tool", 0, 6,
        TGroup::Drawing, "Ellipsde1", "Ellipse", "Ctrl+7",
        "btnEllipseClick", "btnEllipseClick", 0, "ellipse", TKind::Ellipse},

    {TKind::HorizontalGradient, horizontalGradient, TCursor::Default,
        "ToolButton17", "Horizontal Gradient", 1, 3,
        TGroup::Gradients, "Gradient1", "&Horizontal", "Alt+1",
        "ToolButton17Click", "Gradient1Click", 0, "gradient-horizontal", TKind::HorizontalGradient},
    {TKind::VerticalGradient, verticalGradient, TCursor::GreyRamp,
        "ToolButton18", "Vertical Gradient", 1, 4,
        TGroup::Gradients, "GradientVertical1", "&Vertical", "Alt+2",
        "ToolButton17Click", "Gradient1Click", 1, "gradient-vertical", TKind::VerticalGradient},
    {TKind::DiagonalGradient, diagonalGradient, TCursor::Default,
        "ToolButton19", "Diagonal Gradient", 1, 5,
        TGroup::Gradients, "GradientDiagonal1", "&Diagonal", "Alt+3",
        "ToolButton17Click", "Gradient1Click", 2, "gradient-diagonal", TKind::DiagonalGradient},
    {TKind::SquareGradient, squareGradient, TCursor::Default,
        "ToolButton20", "Square Gradient", 1, 6,
        TGroup::Gradients, "Rectangle2", "&Rectangle", "Alt+4",
        "ToolButton17Click", "Gradient1Click", 3, "gradient-square", TKind::SquareGradient},
    {TKind::SunburstGradient, sunburstGradient, TCursor::Default,
        "ToolButton22", "Sunburst Gradient", 1, 7,
        TGroup::Gradients, "Ellipse1", "&Ellipse", "Alt+5",
        "ToolButton17Click", "Gradient1Click", 4, "gradient-sunburst", TKind::SunburstGradient},

    {TKind::MirrorPen, mirrorPenTool, TCursor::MirroredScribble,
        "btnMirrorPen", "Mirror Line Tool", 1, 1,
        TGroup::Other, "MirrorPen1", "Mirror Pen", "Shift+1",
        "btnMirrorPenClick", "btnMirrorPenClick", 0, "mirror-pen", TKind::MirrorPen},
    {TKind::Eyedropper, eyedropperTool, TCursor::Default,
        "btnEyeDropper", "Eyedropper Tool", 0, 7,
        TGroup::Other, "EyeDropper1", "Eye Dropper", "Shift+2",
        "btnEyeDropperClick", "btnEyeDropperClick", 0, "eyedropper", TKind::Eyedropper},
    {TKind::ColorReplacePick, replacePickTool, TCursor::ColourArrow,
        "btnColorReplace", "Color Replacer Tool", 1, 2,
        TGroup::Other, "Other1", "Color Replace", "Shift+3",
        "btnColorReplaceClick", "btnColorReplaceClick", 0, "color-replace", TKind::ColorReplacePick},
    {TKind::Eraser, eraserTool, TCursor::Default,
        "btnEraser", "Eraser Tool", 1, 8,
        TGroup::Other, "Eraser1", "Eraser", "Shift+4",
        "btnEraserClick", "btnEraserClick", 0, "eraser", TKind::Eraser},

    // Text has a button only: the Tools menu's Text item is a command of
    // its own that is never enabled.
    {TKind::Text, textTool, TCursor::Default,
        "ToolButton15", "Draw Text", 1, 0,
        TGroup::None, "", "", "",
        "ToolButton15Click", "", 0, "text", TKind::Text},
    // The colour replacer's second step, after the colour is picked.
    {TKind::ColorReplacePaint, replacePaintTool, TCursor::MarkerPen,
        "", "", 0, 0,
        TGroup::None, "", "", "",
        "", "", 0, "", TKind::ColorReplacePick},
};
// clang-format on

} // namespace

// Row order is menu order within each group, independent of palette place: Fill (slot 5) comes
// before Airbrush (slot 4). Rows is a namespace-scope array, so the span stays valid for the
// program's life.
std::span<const TToolRow> ToolRows()
{
    return Rows;
}

// Linear scan over the rows; the first row with the kind wins, and a kind with no row gives
// nullptr.
const TToolRow* FindToolRow(TToolKind kind)
{
    for (const TToolRow& row : Rows)
        if (row.Kind == kind)
            return &row;
    return nullptr;
}

const TTool& ToolForKind(TToolKind kind)
{
    // A function-local static is built on first use and lives for the whole program, so the
    // reference returned for a missing kind stays valid; its steps are TTool's defaults.
    static const TTool unassigned;
    const TToolRow* row = FindToolRow(kind);
    // For example, TKind::Pen gives penTool, while a kind that no row names gives the unassigned
    // default tool.
    return row ? row->Tool : unassigned;
}
