/*
 * Shows a picture enlarged by a whole zoom with its grid, rendering only the exposed rectangle
 * through RenderZoomedGridArea, and maps presses back to picture pixels. The widget's fixed size
 * is ShownSize, so SetPicture and SetZoom call FitSize when the size can change, and paintEvent
 * clips to that same size.
 */
#include "ui/widgets/TTilesetImage.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

TTilesetImage::TTilesetImage(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers every exposed pixel with an opaque image, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTilesetImage::SetPicture(const TBitmap& picture, const TTilesetGeometry& grid)
{
    const bool resized = picture.Width() != picture_.Width() || picture.Height() != picture_.Height();
    picture_ = picture;
    grid_ = grid;
    if (resized)
        FitSize();
    update();
}

void TTilesetImage::SetZoom(int zoom)
{
    // E.g. SetZoom(12) becomes 8; an unchanged zoom neither resizes nor repaints.
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    FitSize();
    update();
}

void TTilesetImage::SetOutline(const TRect& rect)
{
    if (rect == outline_)
        return;
    outline_ = rect;
    update();
}

void TTilesetImage::FitSize()
{
    setFixedSize(ShownSize());
}

// A widget is at most QWIDGETSIZE_MAX wide; a picture that large is shown
// cut off at that size.
QSize TTilesetImage::ShownSize() const
{
    // The product is taken in 64 bits: a 3,000,000-pixel side at zoom 8 gives 24,000,000, which is
    // capped at QWIDGETSIZE_MAX.
    const auto side = [this](int n) { return int(std::min<qint64>(qint64(n) * zoom_, QWIDGETSIZE_MAX)); };
    return {side(picture_.Width()), side(picture_.Height())};
}

void TTilesetImage::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect().intersected(QRect(QPoint(0, 0), ShownSize()));
    if (area.isEmpty())
        return;
    QImage image(area.size(), QImage::Format_RGB32);
    // The rectangle goes in with exclusive right and bottom edges, and the row stride is given in
    // pixels, RGB32 having four bytes each.
    RenderZoomedGridArea(picture_, grid_, zoom_, {area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                         reinterpret_cast<TColor32*>(image.bits()), int(image.bytesPerLine() / 4));
    QPainter painter(this);
    // On a high-density screen the picture is enlarged: its pixels and grid
    // lines stay sharp squares, never smoothed into their neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area.topLeft(), image);
    if (outline_.Width() <= 0 || outline_.Height() <= 0)
        return;
    // E.g. an outline at 2,3 of 4 x 4 at zoom 3 gives 6,9 of 12 x 12: black on columns 6 and 17,
    // white on 7 and 16; at zoom 1 on one pixel the white band is empty and skipped.
    const QRect frame(outline_.Left * zoom_, outline_.Top * zoom_, outline_.Width() * zoom_,
                      outline_.Height() * zoom_);
    painter.setClipRect(area);
    painter.setPen(Qt::NoPen);
    // Filled one-pixel bands, not pen strokes: exact pixels at any density.
    const auto band = [&painter](const QRect& r, const QColor& colour) {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
    };
    band(frame, Qt::black);
    band(frame.adjusted(1, 1, -1, -1), Qt::white);
}

void TTilesetImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Integer division: at zoom 3, screen x 7 is picture x 2.
    emit MouseDown(event->button(), event->modifiers(), QPoint(pos.x() / zoom_, pos.y() / zoom_));
}
