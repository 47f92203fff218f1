#include "ui/widgets/TTilesetImage.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TTilesetImage::TTilesetImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTilesetImage::SetPicture(const TBitmap& picture, const TTilesetGeometry& grid)
{
    const bool resized = picture.Width() != picture_.Width() || picture.Height() != picture_.Height();
    picture_ = picture;
    grid_ = grid;
    if (resized)
        setFixedSize(picture_.Width(), picture_.Height());
    update();
}

void TTilesetImage::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect().intersected(QRect(0, 0, picture_.Width(), picture_.Height()));
    if (area.isEmpty())
        return;
    QImage image(area.size(), QImage::Format_RGB32);
    RenderGridArea(picture_, grid_, {area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                   reinterpret_cast<TColor32*>(image.bits()), int(image.bytesPerLine() / 4));
    QPainter painter(this);
    // On a high-density screen the picture is enlarged: its pixels and grid
    // lines stay sharp squares, never smoothed into their neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area.topLeft(), image);
}

void TTilesetImage::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}
