#pragma once
#include <QByteArray>
#include <QImage>

class QMimeData;

#include "platform/TBitmap32.h"

// Conversions between the cell and the pictures the system clipboard carries.
// The clipboard itself is the main window's business.

// The cell as a W x H picture with the cell's colours (their alpha byte
// dropped): opaque for a cell without transparency, and for a cell with an
// opacity plane a picture with alpha, the opacity as its alpha. An empty cell
// gives a null image.
QImage CellToClipboardImage(const TBitmap32& cell);

// The cell takes the picture's size and colours, with alpha 255 in every
// pixel; the picture's alpha, where it has some below 255, becomes the
// cell's opacity, and otherwise the cell is opaque. A null image leaves the
// cell alone and returns false; a picture too large to edit throws ETessarel
// and leaves the cell alone too.
bool ClipboardImageToCell(const QImage& image, TBitmap32& cell);

// Loads picture bytes offered on the clipboard under a MIME type such as
// "image/png", "image/bmp" or "image/x-bmp". Returns a null image when they
// cannot be loaded.
QImage DecodeClipboardData(const QByteArray& data, const char* format);

// The picture the clipboard offers: Qt's own image first, then bitmap or PNG
// bytes that other programs put there. Failed is set when a picture is offered
// but cannot be loaded; no picture at all is no failure.
struct TClipboardPicture {
    QImage Image;
    bool Failed = false;
};
TClipboardPicture ReadClipboardPicture(const QMimeData* data);
