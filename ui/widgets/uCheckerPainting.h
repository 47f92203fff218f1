#pragma once
#include <QImage>
#include <QRectF>

#include "platform/TBitmap32.h"

class QPainter;

// The pixels x..x+w-1, y..y+h-1 of the bitmap as a picture whose alpha is
// their opacity (not the alpha byte of TColor32, which is kept for painting).
QImage ImageWithOpacity(const TBitmap32& bitmap, int x, int y, int w, int h);

// Fills the target with the checkerboard, its squares fixed to the screen
// so they keep their size at every zoom.
void FillChecker(QPainter& painter, const QRectF& target);
// Draws the picture into the target with the checkerboard behind it.
void DrawOverChecker(QPainter& painter, const QRectF& target, const QImage& image);
