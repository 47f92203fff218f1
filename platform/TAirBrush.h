#pragma once
#include <cstdint>
#include <optional>

#include "platform/TBitmap32.h"
#include "platform/TColor32.h"

// A round airbrush: each spray mixes a disc of the bitmap toward the colour.
class TAirBrush {
public:
    int Size = 40;       // side of the square the disc is inscribed in
    int Intensity = 10;  // percent of the colour mixed into each pixel
    TWinColor Color = 0;
    int Interval = 1;    // milliseconds a timed spray waits for

    // Sprays the disc inscribed in the Size x Size square whose top-left
    // corner is (x - Size div 2, y - Size div 2). Each channel becomes
    // (1 - k) * old + k * colour, k = Intensity / 100, rounded half to even;
    // the pixels are written through the surface, so they take alpha 0 and
    // become opaque (the mix is of the stored colour, transparent or not).
    // White is the empty part of the brush and paints nothing.
    void Spray(TBitmap32& bitmap, int x, int y) const;

    // Sprays only when more than Interval milliseconds have passed since the
    // last timed spray (the first one always may), and then notes the time.
    bool TimedSpray(TBitmap32& bitmap, int x, int y, std::int64_t nowMs);

private:
    std::optional<std::int64_t> lastTimedSpray_;
};
