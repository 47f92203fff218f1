#pragma once
#include <cstdint>

#include "platform/TBitmap32.h"

// Zoom steps of the cell editor. Each product or quotient is formed in
// extended precision, stored in single precision, and only then compared
// with its limit.
namespace Zoom {
constexpr float MinScale = 0.001f;
constexpr float ButtonMax = 50.0f;
constexpr float WheelMax = 20.0f;
constexpr float WheelMin = 0.2f;
// The scale a cell takes when it is selected.
constexpr float SelectedCell = 10.0f;

float In(float scale);        // x 1.1, at most 50
float WheelDown(float scale); // x 1.1, at most 20
float WheelUp(float scale);   // / 1.1, at least 0.2
// / 1.1, but never so far that a W x H picture would be shown less than one
// screen pixel wide or high: then the scale stays.
float Out(float scale, int width, int height);
} // namespace Zoom

// Screen pixels a picture side of n pixels takes at a scale: rounded to the
// nearest (halves to even), and never 0 for a picture that has pixels.
int DisplayedExtent(int n, float scale);

// The 16.16 fixed-point mapping of a view position to a cell pixel:
// (v - origin) * round(n * 65536 / displayed) / 65536, truncated toward zero.
int ViewToCellAxis(int v, int origin, int n, int displayed);
// The position in the view of the left or top edge of cell pixel i.
double CellToViewAxis(double i, int origin, int n, int displayed);

inline int ClampToCell(int v, int n) { return v < 0 ? 0 : (v > n ? n : v); }
