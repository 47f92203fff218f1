/*
 * Paints the program's cursor pictures in code and keeps them as QCursors in a map keyed by cursor
 * id. CursorPicture accepts only a name of C followed by a number from FirstCursorPicture to
 * LastCursorPicture. It passes that number to Draw, which paints a 32 x 32 transparent image and
 * sets its hot spot by the id that CursorIdOfPicture gives. RegisterCursors has to run before
 * CursorById can return anything but the arrow, since it fills the map that CursorById and
 * IsCursorRegistered consult.
 */
#include "resources/uCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <map>

namespace {

// Width and height of every cursor image.
constexpr int Size = 32;

// A black shape with a white rim, so the cursor shows on any picture.
void Stroke(QPainter& p, const QPainterPath& path, const QBrush& fill = Qt::NoBrush)
{
    // The path is drawn twice: first a 3-pixel white pen without fill, then the fill and a 1-pixel
    // black pen on top. Only a white rim shows outside the black line, and in the other order the
    // white would cover the black.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setBrush(fill);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(path);
}

// The small cross-hair whose centre is the hot spot.
void CrossHair(QPainter& p, QPoint c)
{
    QPainterPath path;
    // The horizontal arm runs from 3 left to 4 right of the centre, and the vertical arm from 2
    // above to 5 below. The half-pixel offsets put each line along the middle of a pixel row or
    // column.
    path.moveTo(c.x() - 3, c.y() + 0.5);
    path.lineTo(c.x() + 4, c.y() + 0.5);
    path.moveTo(c.x() + 0.5, c.y() - 2);
    path.lineTo(c.x() + 0.5, c.y() + 5);
    Stroke(p, path);
}

// A wave 18 units wide, moved by (dx, dy) and scaled by (sx, sy). Negative scales mirror it about
// the offset point: Scribble(29, 29, -1, -1) starts at (29, 19) and ends at (11, 23).
QPainterPath Scribble(double dx, double dy, double sx = 1, double sy = 1)
{
    QPainterPath path;
    path.moveTo(dx + sx * 0, dy + sy * 10);
    path.cubicTo(dx + sx * 4, dy + sy * 0, dx + sx * 8, dy + sy * 14, dx + sx * 12, dy + sy * 4);
    path.cubicTo(dx + sx * 14, dy + sy * 0, dx + sx * 16, dy + sy * 8, dx + sx * 18, dy + sy * 6);
    return path;
}

TCursorPicture Draw(int n)
{
    TCursorPicture c;
    // A new QImage's pixels are not initialised, so it is cleared to transparent before painting.
    c.Image = QImage(Size, Size, QImage::Format_ARGB32);
    c.Image.fill(Qt::transparent);
    // Cases that set no hot spot of their own keep (3, 2). Cases that move it do so before
    // CrossHair, so the cross is always drawn around the real hot spot.
    c.HotSpot = {3, 2};
    QPainter p(&c.Image);
    // With antialiasing off, every pixel is fully drawn or not at all, which keeps the cursor
    // sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (CursorIdOfPicture(n)) {
    case TCursorId::SprayCan: {
        c.HotSpot = {0, 0};
        QPainterPath can;
        can.addRect(14, 12, 9, 16);
        can.addRect(16, 8, 5, 4);
        Stroke(p, can, Qt::lightGray);
        p.setPen(Qt::black);
        // The spray dots sit at fixed points near the top-left corner, the first of them on the
        // hot spot (0, 0).
        for (const QPoint d : {QPoint(0, 0), QPoint(4, 2), QPoint(2, 5), QPoint(7, 1), QPoint(9, 5), QPoint(5, 8)})
            p.drawPoint(d);
        break;
    }
    case TCursorId::MarkerPen: { // tip at the bottom left
        // The hot spot is the path's first point, the pen's tip.
        c.HotSpot = {0, 31};
        QPainterPath pen;
        pen.moveTo(0, 31);
        pen.lineTo(4, 23);
        pen.lineTo(22, 5);
        pen.lineTo(26, 9);
        pen.lineTo(8, 27);
        pen.closeSubpath();
        Stroke(p, pen, QColor(40, 40, 200));
        break;
    }
    case TCursorId::ColourArrow: {
        CrossHair(p, c.HotSpot);
        p.fillRect(8, 14, 8, 8, Qt::red);
        p.fillRect(22, 14, 8, 8, Qt::blue);
        QPainterPath arrow;
        arrow.moveTo(12, 12);
        arrow.quadTo(19, 6, 26, 12);
        arrow.moveTo(23, 9);
        arrow.lineTo(26, 12);
        arrow.lineTo(22, 13);
        Stroke(p, arrow);
        break;
    }
    case TCursorId::Circle: {
        CrossHair(p, c.HotSpot);
        QPainterPath circle;
        circle.addEllipse(11, 11, 16, 16);
        Stroke(p, circle);
        break;
    }
    case TCursorId::Scribble:
        CrossHair(p, c.HotSpot);
        Stroke(p, Scribble(9, 12));
        break;
    case TCursorId::GreyRamp: {
        c.HotSpot = {2, 2};
        CrossHair(p, c.HotSpot);
        for (int i = 0; i < 16; ++i)
            p.fillRect(10 + i, 12, 1, 14, QColor(i * 16, i * 16, i * 16));
        p.setPen(Qt::black);
        p.drawRect(9, 11, 17, 15);
        break;
    }
    case TCursorId::DiagonalLine: {
        CrossHair(p, c.HotSpot);
        QPainterPath line;
        line.moveTo(10, 27);
        line.lineTo(27, 10);
        Stroke(p, line);
        break;
    }
    case TCursorId::MirroredScribble:
        // The only picture with neither a cross-hair nor a fill. Its hot spot is near the start of
        // the first wave at (2, 12)'s row above.
        c.HotSpot = {1, 1};
        Stroke(p, Scribble(2, 2));
        Stroke(p, Scribble(29, 29, -1, -1));
        break;
    case TCursorId::PaintBucket: {
        // The hot spot is where the drip path ends, at (1, 17).
        c.HotSpot = {1, 17};
        QPainterPath bucket;
        bucket.moveTo(8, 10);
        bucket.lineTo(20, 4);
        bucket.lineTo(28, 18);
        bucket.lineTo(16, 24);
        bucket.closeSubpath();
        Stroke(p, bucket, Qt::white);
        QPainterPath paint;
        paint.moveTo(8, 10);
        paint.quadTo(0, 12, 1, 17);
        Stroke(p, paint);
        break;
    }
    case TCursorId::RectangleOutline: {
        CrossHair(p, c.HotSpot);
        QPainterPath rect;
        rect.addRect(10.5, 12.5, 16, 12);
        Stroke(p, rect);
        break;
    }
    // Numbers that reach here still get a cursor, told apart by their printed number.
    default: { // a cross-hair with n's mark, for cursors the view does not show
        CrossHair(p, c.HotSpot);
        p.setPen(Qt::black);
        p.drawText(QRect(8, 10, 24, 20), Qt::AlignCenter, QString::number(n));
        break;
    }
    }
    return c;
}

std::map<TCursorId, QCursor>& Registered()
{
    // Kept inside a function, so the map is built on first use.
    static std::map<TCursorId, QCursor> cursors;
    return cursors;
}

} // namespace

TCursorPicture CursorPicture(const QString& name)
{
    bool ok = false;
    // mid(1) drops the leading character. "C10" gives 10 with ok true, while "C" or "Cx" leave ok
    // false. A name failing any test returns a null image with hot spot (0, 0).
    const int n = name.mid(1).toInt(&ok);
    if (!name.startsWith(u'C') || !ok || n < FirstCursorPicture || n > LastCursorPicture)
        return {};
    return Draw(n);
}

void RegisterCursors()
{
    for (int n = FirstCursorPicture; n <= LastCursorPicture; ++n) {
        const TCursorPicture c = CursorPicture(QStringLiteral("C%1").arg(n));
        // operator[] replaces an existing entry, so calling this again rebuilds every cursor
        // instead of adding duplicates.
        Registered()[CursorIdOfPicture(n)] = QCursor(QPixmap::fromImage(c.Image), c.HotSpot.x(), c.HotSpot.y());
    }
}

bool IsCursorRegistered(TCursorId id)
{
    return Registered().count(id) != 0;
}

QCursor CursorById(TCursorId id)
{
    const auto it = Registered().find(id);
    // Any id not in the map, including before RegisterCursors has run, gets the standard arrow.
    return it != Registered().end() ? it->second : QCursor(Qt::ArrowCursor);
}
