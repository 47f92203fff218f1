#include "editor/tools/TFillTool.h"

#include <algorithm>
#include <vector>

#include "editor/uStrokeEngine.h"

void BorderFill(TBitmap32& bitmap, int x, int y, TColor32 fill)
{
    if (!bitmap.Contains(x, y) || bitmap.Pixel(x, y) == fill)
        return;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    // Each seed starts a run of unfilled pixels; a seed whose pixel has been
    // filled since it was pushed is dropped.
    std::vector<TPoint> seeds{{x, y}};
    while (!seeds.empty()) {
        const TPoint seed = seeds.back();
        seeds.pop_back();
        TColor32* row = bitmap.ScanLine(seed.y);
        if (row[seed.x] == fill)
            continue;
        int left = seed.x;
        int right = seed.x;
        while (left > 0 && row[left - 1] != fill)
            --left;
        while (right < width - 1 && row[right + 1] != fill)
            ++right;
        std::fill(row + left, row + right + 1, fill);
        for (const int ny : {seed.y - 1, seed.y + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            const TColor32* next = bitmap.ScanLine(ny);
            for (int i = left; i <= right;) {
                if (next[i] == fill) {
                    ++i;
                    continue;
                }
                seeds.push_back({i, ny});
                while (i <= right && next[i] != fill)
                    ++i;
            }
        }
    }
}

void TFillTool::Press(TStrokeEngine& engine, Qt::MouseButton, TPoint p) const
{
    // The snapshot holds the picture before the fill.
    engine.RecordSnapshot();
    TBitmap32& cell = engine.Cell();
    TColor32* bits = cell.Bits();
    std::transform(bits, bits + cell.PixelCount(), bits, [](TColor32 c) { return c & 0x00FFFFFFu; });
    BorderFill(cell, p.x, p.y, engine.DrawColor.Primary & 0x00FFFFFFu);
    engine.StrokeActive = false;
}

void TFillTool::Move(TStrokeEngine&, TPoint) const {}
