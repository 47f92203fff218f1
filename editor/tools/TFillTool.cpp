#include "editor/tools/TFillTool.h"

#include <algorithm>
#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editor/uStrokeEngine.h"

namespace {

// Row searches, four or eight pixels at a time where SSE2 is there.

// The first index in [from, to) whose pixel is (Equal ? equal : not equal) to
// value, or `to` when there is none.
template <bool Equal>
int FindInRow(const TColor32* row, int from, int to, TColor32 value)
{
    int i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(int(value));
    for (; i + 8 <= to; i += 8) {
        const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), wanted);
        const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 4)), wanted);
        unsigned mask = unsigned(_mm_movemask_ps(_mm_castsi128_ps(a))) |
                        (unsigned(_mm_movemask_ps(_mm_castsi128_ps(b))) << 4);
        if (!Equal)
            mask ^= 0xFFu;
        if (mask)
            return i + std::countr_zero(mask);
    }
#endif
    for (; i < to; ++i)
        if ((row[i] == value) == Equal)
            return i;
    return to;
}

// The start of the run of pixels other than value that ends just before
// `end`: the index after the nearest pixel equal to value left of `end`, or 0.
int RunStart(const TColor32* row, int end, TColor32 value)
{
    int i = end;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(int(value));
    for (; i >= 4; i -= 4) {
        const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i - 4)), wanted);
        const unsigned mask = unsigned(_mm_movemask_ps(_mm_castsi128_ps(a)));
        if (mask)
            return i - 4 + std::bit_width(mask);
    }
#endif
    for (; i > 0; --i)
        if (row[i - 1] == value)
            return i;
    return 0;
}

// A pixel to fill from, with the run of the row it was found from: that run
// is filled already, so the seed's own run need not look at it again.
struct TFillSeed {
    int x;
    int y;
    int parentY;
    int parentLeft;
    int parentEnd;
};

} // namespace

void BorderFill(TBitmap32& bitmap, int x, int y, TColor32 fill)
{
    if (!bitmap.Contains(x, y) || bitmap.Pixel(x, y) == fill)
        return;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    // Each seed starts a run of unfilled pixels; a seed whose pixel has been
    // filled since it was pushed is dropped.
    std::vector<TFillSeed> seeds{{x, y, -1, 0, 0}};
    // Pushes a seed for every run of unfilled pixels of row ny within
    // [from, to), found from the run [left, end) of row fromY.
    const auto seedRuns = [&](int ny, int from, int to, int fromY, int left, int end) {
        const TColor32* next = bitmap.ScanLine(ny);
        for (int i = FindInRow<false>(next, from, to, fill); i < to; i = FindInRow<false>(next, i, to, fill)) {
            seeds.push_back({i, ny, fromY, left, end});
            i = FindInRow<true>(next, i, to, fill);
        }
    };
    while (!seeds.empty()) {
        const TFillSeed seed = seeds.back();
        seeds.pop_back();
        TColor32* row = bitmap.ScanLine(seed.y);
        if (row[seed.x] == fill)
            continue;
        const int left = RunStart(row, seed.x, fill);
        const int end = FindInRow<true>(row, seed.x + 1, width, fill);
        std::fill(row + left, row + end, fill);
        bitmap.MakeOpaque(left, seed.y, end, seed.y + 1);
        for (const int ny : {seed.y - 1, seed.y + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            if (ny == seed.parentY) {
                // Only where this run reaches past the parent's.
                if (left < seed.parentLeft)
                    seedRuns(ny, left, seed.parentLeft, seed.y, left, end);
                if (end > seed.parentEnd)
                    seedRuns(ny, seed.parentEnd, end, seed.y, left, end);
            } else {
                seedRuns(ny, left, end, seed.y, left, end);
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
