/*
 * Shows a TBitmap32 at natural size, stretched or tiled, and passes raw mouse events on as signals
 * in widget coordinates. A bitmap with opacity is drawn over a checkerboard; any other bitmap is
 * drawn as opaque RGB32.
 */
#include "ui/widgets/TImage32.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/uCheckerPainting.h"

TImage32::TImage32(QWidget* parent) : QWidget(parent)
{
    // Tracking makes MouseMove fire even when no button is held.
    setMouseTracking(true);
}

void TImage32::SetBitmap(TBitmap32 bitmap)
{
    bitmap_ = std::move(bitmap);
    update();
}

void TImage32::SetScaleMode(TScaleMode mode)
{
    mode_ = mode;
    update();
}

void TImage32::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (bitmap_.Empty())
        return;
    // Without smoothing, a stretched pixel stays a sharp block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (bitmap_.HasOpacity()) {
        // The checkerboard shows through pixels that are not opaque.
        const QImage image = ImageWithOpacity(bitmap_, 0, 0, bitmap_.Width(), bitmap_.Height());
        switch (mode_) {
        case TScaleMode::smNormal:
            DrawOverChecker(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), image);
            break;
        case TScaleMode::smStretch:
            DrawOverChecker(painter, QRectF(rect()), image);
            break;
        case TScaleMode::smTile:
            // The tiles cover the whole control, so the checkerboard is laid under all of it
            // first.
            FillChecker(painter, QRectF(rect()));
            painter.drawTiledPixmap(rect(), QPixmap::fromImage(image));
            break;
        }
        return;
    }
    // The image wraps the bitmap's pixels without copying, so it must not outlive this call. Rows
    // are taken as Width()*4 bytes apart, and RGB32 ignores the alpha byte.
    const QImage image(reinterpret_cast<const uchar*>(bitmap_.Bits()), bitmap_.Width(), bitmap_.Height(),
                       qsizetype(bitmap_.Width()) * 4, QImage::Format_RGB32);
    switch (mode_) {
    case TScaleMode::smNormal:
        painter.drawImage(QPoint(0, 0), image);
        break;
    case TScaleMode::smStretch:
        painter.drawImage(QRect(QPoint(0, 0), size()), image);
        break;
    case TScaleMode::smTile:
        // fromImage copies the pixels into the pixmap that is tiled.
        painter.drawTiledPixmap(rect(), QPixmap::fromImage(image));
        break;
    }
}

void TImage32::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TImage32::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(event->modifiers(), event->position().toPoint());
}

void TImage32::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(event->button(), event->modifiers(), event->position().toPoint());
}
