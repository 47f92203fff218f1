#pragma once
#include <Qt>
#include <cstdint>
#include <functional>

#include "editor/uCursorIds.h"
#include "editor/uToolKind.h"
#include "platform/TAirBrush.h"
#include "platform/TBitmap32.h"
#include "platform/TColor32.h"

// The colours of the current stroke, chosen by the mouse button.
struct TDrawColor {
    TColor32 Primary = 0;
    TColor32 Secondary = 0;
};

// Milliseconds of a monotonic clock.
std::int64_t SteadyClockMs();

// What the engine paints on and reports to; the picture and the two colours
// belong to the caller.
struct TStrokeContext {
    TBitmap32& CellBitmap;
    TColor32& ForegroundColor;
    TColor32& BackgroundColor;
    // Records a snapshot of the cell in the undo history.
    std::function<void(const TBitmap32&)> PushUndo;
    // The eyedropper changed ForegroundColor or BackgroundColor.
    std::function<void()> ColorsChanged;
    // The text tool's left press: ask for text and draw it at the point.
    std::function<void(TPoint)> TextPress;
    std::function<std::int64_t()> Clock = SteadyClockMs;
    // A press, a movement of an active stroke or a release has run: the
    // cell may have changed. Called once per step, however much it drew.
    std::function<void()> CellChanged;
};

// Orders the rectangle (Left <= Right, Top <= Bottom) and limits it to a
// width x height cell.
void NormalizeDragRect(TRect& rect, int width, int height);

// The cursor the cell editor shows for a tool.
TCursorId CursorIdForTool(TToolKind toolKind);

// The stroke engine: the view's press, movement and release, given as cell
// points already clamped to 0..W and 0..H, each run one step of the active
// tool. Every release records a snapshot, whatever the tool.
class TStrokeEngine {
public:
    explicit TStrokeEngine(TStrokeContext context);
    TStrokeEngine(const TStrokeEngine&) = delete;
    TStrokeEngine& operator=(const TStrokeEngine&) = delete;

    void Press(Qt::MouseButton button, TPoint p);
    void Move(TPoint p);
    void Release(Qt::MouseButton button, TPoint p);

    // Selecting a tool never ends a stroke in progress: the rest of the
    // stroke follows the new tool.
    void SelectTool(TToolKind kind) { ToolKind = kind; }
    // Gradient tags 0..4: horizontal, vertical, diagonal, square, sunburst.
    // Any other tag changes nothing.
    void SelectGradient(int tag);

    // Steps the tools share.
    TBitmap32& Cell() const { return Context.CellBitmap; }
    void ChooseDrawColor(Qt::MouseButton button);
    void AnchorStroke(TPoint p);
    // Draws the inverting rectangle band from StartPoint to LastPoint; the
    // second drawing of the same band removes it.
    void DrawRectangleBand();
    void RecordSnapshot();
    void NotifyColorsChanged();
    std::int64_t Now() const;

    TStrokeContext Context;
    TToolKind ToolKind = TToolKind::Cursor;
    bool StrokeActive = false;
    TPoint StartPoint;
    TPoint LastPoint;
    TPoint MirrorLastPoint;
    TDrawColor DrawColor;
    TColor32 PickedColor = 0;   // the colour the colour replace tool replaces
    bool FillShapes = false;    // rectangles and ellipses filled with the secondary colour
    TAirBrush AirBrush;

private:
    void PrepareSurface();
};
