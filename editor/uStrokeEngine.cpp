#include "editor/uStrokeEngine.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

#include "editor/tools/uToolTable.h"

namespace {

// Change listeners hear of one step once, not of every line it draws.
class TUpdateScope {
public:
    explicit TUpdateScope(TBitmap32& bitmap) : bitmap_(bitmap) { bitmap_.BeginUpdate(); }
    ~TUpdateScope() { bitmap_.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TBitmap32& bitmap_;
};

} // namespace

std::int64_t SteadyClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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

int CursorIdForTool(std::uint8_t toolKind)
{
    switch (toolKind) {
    case tkLine:
        return 117;
    case tkRectangle:
        return 120;
    case tkEllipse:
        return 113;
    case tkPen:
        return 115;
    case tkVerticalGradient:
        return 116;
    case tkFill:
        return 119;
    case tkAirbrush:
        return 110;
    case tkMirrorPen:
        return 118;
    case tkColorReplacePick:
        return 112;
    case tkColorReplacePaint:
        return 111;
    default:
        return 0;
    }
}

TStrokeEngine::TStrokeEngine(TStrokeContext context) : Context(std::move(context)) {}

void TStrokeEngine::SelectGradient(int tag)
{
    static constexpr std::uint8_t kinds[] = {tkHorizontalGradient, tkVerticalGradient, tkDiagonalGradient,
                                             tkSquareGradient, tkSunburstGradient};
    if (tag >= 0 && tag < int(std::size(kinds)))
        ToolKind = kinds[tag];
}

void TStrokeEngine::Press(Qt::MouseButton button, TPoint p)
{
    const TUpdateScope update(Cell());
    ChooseDrawColor(button);
    ToolForKind(ToolKind).Press(*this, button, p);
}

void TStrokeEngine::Move(TPoint p)
{
    if (!StrokeActive)
        return;
    const TUpdateScope update(Cell());
    ToolForKind(ToolKind).Move(*this, p);
}

void TStrokeEngine::Release(Qt::MouseButton button, TPoint p)
{
    const TUpdateScope update(Cell());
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

void TStrokeEngine::ChooseDrawColor(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        DrawColor = {Context.ForegroundColor, Context.BackgroundColor};
    else if (button == Qt::RightButton)
        DrawColor = {Context.BackgroundColor, Context.ForegroundColor};
}

void TStrokeEngine::AnchorStroke(TPoint p)
{
    Cell().MoveTo(p.x, p.y);
    StartPoint = p;
    LastPoint = p;
    MirrorLastPoint = p;
    StrokeActive = true;
}

void TStrokeEngine::DrawRectangleBand()
{
    TBitmap32& cell = Cell();
    cell.Pen.Mode = TPenMode::pmNot;
    cell.Brush.Style = TBrushStyle::bsClear;
    cell.Rectangle(StartPoint.x, StartPoint.y, LastPoint.x, LastPoint.y);
}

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

std::int64_t TStrokeEngine::Now() const
{
    return Context.Clock ? Context.Clock() : SteadyClockMs();
}
