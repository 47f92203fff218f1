#pragma once
#include <QColor>
#include <QFont>
#include <QString>

#include "platform/TBitmap32.h"

// One line of text and how to draw it.
struct TCellText {
    QString Text;
    QFont Font;
    QColor Color;
};

// Draws one line of text with its top-left corner at (x, y): the glyphs in
// the colour, nothing painted behind them, cut at the edges of the bitmap.
// Painted pixels take the colour with alpha 0, as everything the drawing
// surface paints, and become opaque. Needs the application's font system (a QGuiApplication).
void DrawCellText(TBitmap32& bitmap, int x, int y, const QString& text, const QFont& font, const QColor& color);
