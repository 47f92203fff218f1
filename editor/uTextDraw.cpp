#include "editor/uTextDraw.h"

#include <QImage>
#include <QPainter>

void DrawCellText(TBitmap32& bitmap, int x, int y, const QString& text, const QFont& font, const QColor& color)
{
    if (bitmap.Empty() || text.isEmpty())
        return;
    // The glyphs are rendered into a coverage mask, then every covered pixel
    // takes the colour; edges are not blended, so no pixel is half painted.
    QImage mask(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QFont sharp(font);
        sharp.setStyleStrategy(QFont::NoAntialias);
        QPainter painter(&mask);
        painter.setFont(sharp);
        painter.setPen(Qt::black);
        painter.drawText(QRect(x, y, bitmap.Width() + std::abs(x) + 4096, bitmap.Height() + std::abs(y) + 4096),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    const TColor32 painted = Color32(color.red(), color.green(), color.blue(), 0);
    for (int row = 0; row < bitmap.Height(); ++row) {
        const auto* coverage = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
        TColor32* out = bitmap.ScanLine(row);
        for (int col = 0; col < bitmap.Width(); ++col)
            if (qAlpha(coverage[col]) != 0) {
                out[col] = painted;
                // Text is painted opaque, as every tool paints.
                bitmap.SetOpacity(col, row, 255);
            }
    }
}
