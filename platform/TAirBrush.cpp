/*
 * Spray mixes each pixel of a clipped disc toward the brush colour, one channel at a time through
 * MixChannel, then marks each touched row span opaque. TimedSpray decides whether to call Spray
 * from the time of its previous timed spray, kept in lastTimedSpray_.
 */
#include "platform/TAirBrush.h"

#include <algorithm>

namespace {

// (old * (100 - k) + c * k) / 100 in exact integers, halves to the even
// neighbour.
unsigned MixChannel(unsigned old, unsigned c, unsigned k)
{
    const unsigned num = old * (100 - k) + c * k;
    unsigned q = num / 100;
    const unsigned rem = num % 100;
    // Example: old 0, c 255, k 10 gives num 2550, so q is 25 with rem 50; q is odd, so it becomes
    // 26. With num 2450, q is 24 and stays 24.
    if (rem > 50 || (rem == 50 && (q & 1) != 0))
        ++q;
    return q;
}

} // namespace

void TAirBrush::Spray(TBitmap32& bitmap, int x, int y) const
{
    if ((Color & 0x00FFFFFFu) == 0x00FFFFFFu || bitmap.Empty() || Size <= 0)
        return;
    const unsigned k = unsigned(std::clamp(Intensity, 0, 100));
    const int left = x - Size / 2;
    const int top = y - Size / 2;
    const TColor32 c = Color32FromWin(Color);
    for (const TEllipseSpan& span : EllipseSpans(left, top, left + Size, top + Size)) {
        if (span.y < 0 || span.y >= bitmap.Height())
            continue;
        // Spans may reach past the picture, so they are clipped to its columns; a span wholly
        // outside leaves first above last, and the loop writes nothing.
        const int first = std::max(span.first, 0);
        const int last = std::min(span.last, bitmap.Width() - 1);
        TColor32* row = bitmap.ScanLine(span.y);
        for (int px = first; px <= last; ++px) {
            const TColor32 old = row[px];
            row[px] = Color32(int(MixChannel(RedComponent(old), RedComponent(c), k)),
                              int(MixChannel(GreenComponent(old), GreenComponent(c), k)),
                              int(MixChannel(BlueComponent(old), BlueComponent(c), k)), 0);
        }
        bitmap.MakeOpaque(first, span.y, last + 1, span.y + 1);
    }
}

bool TAirBrush::TimedSpray(TBitmap32& bitmap, int x, int y, std::int64_t nowMs)
{
    // A spray exactly Interval ms after the last one is refused: with Interval 1, sprays at times
    // 0 and 1 give one spray, and at 0 and 2 give two.
    if (lastTimedSpray_ && nowMs - *lastTimedSpray_ <= Interval)
        return false;
    Spray(bitmap, x, y);
    lastTimedSpray_ = nowMs;
    return true;
}
