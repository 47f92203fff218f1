/*
 * Drives the cell editor's drawing tools from mouse events. Press picks the draw colours from the
 * button and hands the point to the tool of the current kind. Move goes to the tool only while a
 * stroke is active. Release ends the stroke: it erases any band, sets pen and brush, lets the tool
 * commit and then records an undo snapshot. Each step tells the view once, when it ends, through a
 * scope guard, and the context supplies colours, callbacks and an optional clock.
 */
#include "editor/uStrokeEngine.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

#include "editor/tools/uToolTable.h"

namespace {

// Whoever shows the cell hears of a step once, when it ends, also when it
// ends by a failure halfway: what was drawn by then stays drawn.
class TStepScope {
public:
    explicit TStepScope(const std::function<void()>& changed) : changed_(changed) {}
    // The callback runs on every way out of the step, a throw by the tool included, so the view
    // shows what was drawn before the failure.
    ~TStepScope()
    {
        if (!changed_)
            return;
        try {
            changed_();
        } catch (...) {
            // A view that cannot repaint is no reason to lose the step.
        }
    }
    TStepScope(const TStepScope&) = delete;
    TStepScope& operator=(const TStepScope&) = delete;

private:
    // A reference to the context's callback, so the guard must not outlive the engine whose
    // Context holds it.
    const std::function<void()>& changed_;
};

} // namespace

std::int64_t SteadyClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Orders the corners, then clips them to 0..width and 0..height; e.g. Left 30, Right -5, width 20
// swaps to -5 and 30, then clips to 0 and 20.
void NormalizeDragRect(TRect& rect, int width, int height)
{
    if (rect.Bottom < rect.Top)
        std::swap(rect.Bottom, rect.Top);
    if (rect.Right < rect.Left)
        std::swap(rect.Right, rect.Left);
    rect.Left = std::max(rect.Left, 0);
    rect.Top = std::max(rect.Top, 0);
    rect.Right = std::min(rect.Right, width);
    rect.Bottom = std::min(rect.Bottom, height);
}

TCursorId CursorIdForTool(TToolKind toolKind)
{
    const TToolRow* row = FindToolRow(toolKind);
    return row ? row->Cursor : TCursorId::Default;
}

TStrokeEngine::TStrokeEngine(TStrokeContext context) : Context(std::move(context)) {}

// Tags 0 to 4 pick horizontal, vertical, diagonal, square and sunburst in that order; any other
// tag leaves the tool as it is.
void TStrokeEngine::SelectGradient(int tag)
{
    static constexpr TToolKind kinds[] = {TToolKind::HorizontalGradient, TToolKind::VerticalGradient,
                                          TToolKind::DiagonalGradient, TToolKind::SquareGradient,
                                          TToolKind::SunburstGradient};
    if (tag >= 0 && tag < int(std::size(kinds)))
        ToolKind = kinds[tag];
}

void TStrokeEngine::Press(Qt::MouseButton button, TPoint p)
{
    const TStepScope step(Context.CellChanged);
    ChooseDrawColor(button);
    ToolForKind(ToolKind).Press(*this, button, p);
}

void TStrokeEngine::Move(TPoint p)
{
    if (!StrokeActive)
        return;
    const TStepScope step(Context.CellChanged);
    ToolForKind(ToolKind).Move(*this, p);
}

void TStrokeEngine::Release(Qt::MouseButton button, TPoint p)
{
    const TStepScope step(Context.CellChanged);
    ChooseDrawColor(button);
    // The stroke ends at every release, also with the cursor tool chosen
    // during a drag, so no later movement paints without a button held.
    if (StrokeActive) {
        StrokeActive = false;
        const TTool& tool = ToolForKind(ToolKind);
        if (tool.ErasesRectangleBand())
            DrawRectangleBand();
        PrepareSurface();
        tool.Commit(*this, p);
    }
    RecordSnapshot();
}

// Left draws foreground over background and right swaps them; any other button keeps the last
// colours.
void TStrokeEngine::ChooseDrawColor(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        DrawColor = {Context.ForegroundColor, Context.BackgroundColor};
    else if (button == Qt::RightButton)
        DrawColor = {Context.BackgroundColor, Context.ForegroundColor};
}

// Moves the cell's pen to p and sets the start, last and mirror points all to p.
void TStrokeEngine::AnchorStroke(TPoint p)
{
    Cell().MoveTo(p.x, p.y);
    StartPoint = p;
    LastPoint = p;
    MirrorLastPoint = p;
    StrokeActive = true;
}

// In pmNot mode pixels are inverted, so drawing the same rectangle again restores them; Release
// relies on this to erase the band.
void TStrokeEngine::DrawRectangleBand()
{
    TBitmap32& cell = Cell();
    cell.Pen.Mode = TPenMode::pmNot;
    cell.Brush.Style = TBrushStyle::bsClear;
    cell.Rectangle(StartPoint.x, StartPoint.y, LastPoint.x, LastPoint.y);
}

// Release calls this after the band was erased, because that left the pen in pmNot mode.
void TStrokeEngine::PrepareSurface()
{
    TBitmap32& cell = Cell();
    cell.Pen.Mode = TPenMode::pmCopy;
    cell.Pen.Color = WinColor(DrawColor.Primary);
    cell.Brush.Style = FillShapes ? TBrushStyle::bsSolid : TBrushStyle::bsClear;
    cell.Brush.Color = WinColor(DrawColor.Secondary);
}

void TStrokeEngine::RecordSnapshot()
{
    if (Context.PushUndo)
        Context.PushUndo(Cell());
}

void TStrokeEngine::NotifyColorsChanged()
{
    if (Context.ColorsChanged)
        Context.ColorsChanged();
}

// Uses the context's Clock when one is given, otherwise the steady clock in milliseconds.
std::int64_t TStrokeEngine::Now() const
{
    return Context.Clock ? Context.Clock() : SteadyClockMs();
}
