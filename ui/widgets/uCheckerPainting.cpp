/*
 * Shows pixels with partial opacity over a checkerboard: ImageWithOpacity turns a bitmap region
 * into an ARGB image, and DrawOverChecker paints the checker before it so transparent parts show
 * it.
 */
#include "ui/widgets/uCheckerPainting.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <cstdint>

#include "platform/uChecker.h"

QImage ImageWithOpacity(const TBitmap32& bitmap, int x, int y, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int row = 0; row < h; ++row) {
        const TColor32* pixels = bitmap.ScanLine(y + row) + x;
        // Without opacity data every pixel gets alpha 255; the region must lie inside the bitmap,
        // as rows are read without checks.
        const std::uint8_t* opacity = bitmap.HasOpacity() ? bitmap.OpacityLine(y + row) + x : nullptr;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int i = 0; i < w; ++i)
            line[i] = (QRgb(opacity ? opacity[i] : 255) << 24) | (pixels[i] & 0x00FFFFFFu);
    }
    return image;
}

void FillChecker(QPainter& painter, const QRectF& target)
{
    // Built once, on the first call; the tile holds two squares each way and repeats across the
    // target.
    static const QBrush checker = [] {
        QImage tile(2 * CheckerSquare, 2 * CheckerSquare, QImage::Format_RGB32);
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                tile.setPixel(x, y, 0xFF000000u | CheckerAt(x, y));
        return QBrush(QPixmap::fromImage(tile));
    }();
    painter.fillRect(target, checker);
}

void DrawOverChecker(QPainter& painter, const QRectF& target, const QImage& image)
{
    FillChecker(painter, target);
    painter.drawImage(target, image);
}
