#pragma once
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <vector>

// The application icon: a sheet of three by three tiles with its grid, the
// middle cell picked out as the one being edited. Drawn as 16 x 16 pixels and
// shown at whole multiples of that, so it stays sharp at every size.

constexpr int AppIconPixels = 16;
// The sizes installed in the icon theme: whole multiples of the drawing.
const std::vector<int>& AppIconSizes();

// The drawing at a whole multiple of its own size, every pixel a square of
// that many screen pixels; transparent around the rounded corners.
QImage AppIconImage(int size);
// The drawing as SVG: one square per run of pixels of one colour, in a 16 x
// 16 view box, with crisp edges.
QByteArray AppIconSvg();
// Every size of AppIconSizes, for the window and the dialogs.
QIcon AppIcon();
