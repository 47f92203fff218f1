/*
 * Draws a bitmap owned elsewhere in a scroll area at scale_ and converts between view positions
 * and bitmap pixels. PictureOrigin combines centring with the scroll bar values, and every
 * conversion, the painting and the pixel grid are anchored on it. UpdateScrollBars must run after
 * any change of scale, bitmap or size so that this origin stays right. Mouse, enter and wheel
 * input is handed on as signals in view coordinates; the view does not act on that input itself.
 */
#include "ui/widgets/TImgView32.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ViewMapping.h"
#include "platform/uSystemColors.h"
#include "ui/widgets/uCheckerPainting.h"

TImgView32::TImgView32(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    viewport()->setMouseTracking(true);
    // paintEvent fills every exposed pixel itself, so Qt's own background fill is switched off.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImgView32::SetBitmap(const TBitmap32* bitmap)
{
    bitmap_ = bitmap;
    BitmapChanged();
}

const TBitmap32& TImgView32::Bitmap() const
{
    // With no bitmap set, callers get an empty bitmap instead of a null reference.
    static const TBitmap32 none;
    return bitmap_ ? *bitmap_ : none;
}

void TImgView32::SetScale(float scale)
{
    // Changed is emitted even when the scale stays the same.
    scale_ = std::max(scale, Zoom::MinScale);
    UpdateScrollBars();
    viewport()->update();
    emit Changed();
}

void TImgView32::BitmapChanged()
{
    UpdateScrollBars();
    viewport()->update();
    emit Changed();
}

int TImgView32::DisplayedWidth() const { return DisplayedExtent(Bitmap().Width(), scale_); }
int TImgView32::DisplayedHeight() const { return DisplayedExtent(Bitmap().Height(), scale_); }

QPoint TImgView32::PictureOrigin() const
{
    const int vw = viewport()->width(), vh = viewport()->height();
    const int dw = DisplayedWidth(), dh = DisplayedHeight();
    // Example: a 200-pixel picture in a 300-pixel viewport starts at 50; a 500-pixel picture
    // scrolled to 120 starts at -120.
    const int x = dw <= vw ? (vw - dw) / 2 : -horizontalScrollBar()->value();
    const int y = dh <= vh ? (vh - dh) / 2 : -verticalScrollBar()->value();
    return {x, y};
}

QPoint TImgView32::ViewToBitmap(QPoint viewPos) const
{
    const QPoint o = PictureOrigin();
    return {ViewToCellAxis(viewPos.x(), o.x(), Bitmap().Width(), DisplayedWidth()),
            ViewToCellAxis(viewPos.y(), o.y(), Bitmap().Height(), DisplayedHeight())};
}

TPoint TImgView32::ViewToCellPoint(QPoint viewPos) const
{
    return ClampToCell(ViewToBitmap(viewPos));
}

TPoint TImgView32::ClampToCell(QPoint pixel) const
{
    // The scope operator calls the free ClampToCell, not this member.
    return {::ClampToCell(pixel.x(), Bitmap().Width()), ::ClampToCell(pixel.y(), Bitmap().Height())};
}

QPoint TImgView32::BitmapToView(QPoint pixel) const
{
    const QPoint o = PictureOrigin();
    return {int(std::floor(CellToViewAxis(pixel.x(), o.x(), Bitmap().Width(), DisplayedWidth()))),
            int(std::floor(CellToViewAxis(pixel.y(), o.y(), Bitmap().Height(), DisplayedHeight())))};
}

void TImgView32::UpdateScrollBars()
{
    const int dw = DisplayedWidth(), dh = DisplayedHeight();
    const QSize area = maximumViewportSize();
    // Work out which bars are needed, counting the room the other one takes.
    const int barW = verticalScrollBar()->sizeHint().width();
    const int barH = horizontalScrollBar()->sizeHint().height();
    // Example: with an area of 400x300, 16-pixel bars and a 390x310 picture, only the vertical bar
    // is needed at first. Its 16 pixels leave 384 for 390, so the horizontal bar is needed too,
    // and the ranges become 0..6 and 0..26.
    bool needH = dw > area.width();
    bool needV = dh > area.height();
    if (needH && !needV)
        needV = dh > area.height() - barH;
    if (needV && !needH)
        needH = dw > area.width() - barW;
    const int vw = area.width() - (needV ? barW : 0);
    const int vh = area.height() - (needH ? barH : 0);
    horizontalScrollBar()->setRange(0, std::max(0, dw - vw));
    horizontalScrollBar()->setPageStep(std::max(1, vw));
    // An arrow click moves one bitmap pixel's worth of screen pixels, and at least one.
    horizontalScrollBar()->setSingleStep(std::max(1, int(scale_)));
    verticalScrollBar()->setRange(0, std::max(0, dh - vh));
    verticalScrollBar()->setPageStep(std::max(1, vh));
    verticalScrollBar()->setSingleStep(std::max(1, int(scale_)));
}

void TImgView32::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TImgView32::scrollContentsBy(int, int)
{
    // The whole viewport is repainted instead of scrolled, since PictureOrigin reads the scroll
    // values afresh.
    viewport()->update();
}

void TImgView32::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), AppWorkspaceColor());
    const TBitmap32& bitmap = Bitmap();
    if (bitmap.Empty())
        return;
    const int w = bitmap.Width(), h = bitmap.Height();
    const int dw = DisplayedWidth(), dh = DisplayedHeight();
    const QPoint o = PictureOrigin();
    // Only the bitmap pixels under the exposed area are drawn.
    const QRect exposed = event->rect().intersected(QRect(o, QSize(dw, dh)));
    if (exposed.isEmpty())
        return;
    // The exposed screen area is mapped back to bitmap columns, widened outward and kept at least
    // one pixel wide. Example: a width of 10 shown 40 wide from origin 5, with 13..30 exposed,
    // gives sx1 = floor(8*10/40) = 2 and sx2 = ceil(26*10/40) = 7, so the target is 20 pixels
    // wide.
    const int sx1 = std::clamp(int(std::floor(double(exposed.left() - o.x()) * w / dw)), 0, w - 1);
    const int sy1 = std::clamp(int(std::floor(double(exposed.top() - o.y()) * h / dh)), 0, h - 1);
    const int sx2 = std::clamp(int(std::ceil(double(exposed.right() + 1 - o.x()) * w / dw)), sx1 + 1, w);
    const int sy2 = std::clamp(int(std::ceil(double(exposed.bottom() + 1 - o.y()) * h / dh)), sy1 + 1, h);
    const QRectF target(CellToViewAxis(sx1, o.x(), w, dw), CellToViewAxis(sy1, o.y(), h, dh),
                        double(sx2 - sx1) * dw / w, double(sy2 - sy1) * dh / h);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The target may reach past the exposed area; the clip keeps painting inside it.
    painter.setClipRect(exposed);
    if (bitmap.HasOpacity()) {
        // Only the exposed columns and rows are turned into an image.
        DrawOverChecker(painter, target, ImageWithOpacity(bitmap, sx1, sy1, sx2 - sx1, sy2 - sy1));
    } else {
        // RGB32 ignores the alpha byte: every pixel is shown opaque.
        const QImage image(reinterpret_cast<const uchar*>(bitmap.ScanLine(sy1) + sx1), sx2 - sx1, sy2 - sy1,
                           qsizetype(w) * 4, QImage::Format_RGB32);
        // The wrapped image starts at pixel (sx1, sy1) and steps w*4 bytes, a whole bitmap line,
        // per row, without copying.
        painter.drawImage(target, image);
    }
    if (ShowsPixelGrid())
        DrawPixelGrid(painter, sx1, sy1, sx2, sy2);
}

void TImgView32::SetPixelGrid(bool on)
{
    if (on == pixelGrid_)
        return;
    pixelGrid_ = on;
    viewport()->update();
}

bool TImgView32::ShowsPixelGrid() const
{
    // Below PixelGridMinScale a bitmap pixel covers fewer screen pixels than that, and the grid is
    // left out.
    return pixelGrid_ && scale_ >= PixelGridMinScale;
}

// The lines on the pixel boundaries inside the picture between bitmap
// columns sx1..sx2 and rows sy1..sy2, each on the first screen column or row
// of the pixel after it. A crossing is flipped once, like the lines.
void TImgView32::DrawPixelGrid(QPainter& painter, int sx1, int sy1, int sx2, int sy2) const
{
    const int w = Bitmap().Width(), h = Bitmap().Height();
    const int dw = DisplayedWidth(), dh = DisplayedHeight();
    const QPoint o = PictureOrigin();
    std::vector<int> xs, ys;
    // Boundaries 0 and w are the picture's edges and get no line; only the interior boundaries
    // within the painted columns do.
    for (int i = std::max(sx1, 1); i <= std::min(sx2, w - 1); ++i)
        xs.push_back(int(std::floor(CellToViewAxis(i, o.x(), w, dw))));
    for (int i = std::max(sy1, 1); i <= std::min(sy2, h - 1); ++i)
        ys.push_back(int(std::floor(CellToViewAxis(i, o.y(), h, dh))));
    const QColor flip(0x80, 0x80, 0x80);
    // XOR with this colour flips the top bit of each channel, and drawing it a second time undoes
    // the flip.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const int x : xs)
        painter.fillRect(QRect(x, o.y(), 1, dh), flip);
    for (const int y : ys)
        painter.fillRect(QRect(o.x(), y, dw, 1), flip);
    // Flipped twice by the two lines: once more.
    for (const int y : ys)
        for (const int x : xs)
            painter.fillRect(QRect(x, y, 1, 1), flip);
    // Restores normal painting for anything drawn later with this painter.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool TImgView32::viewportEvent(QEvent* event)
{
    // Enter reaches the viewport, not this widget, so it is caught here.
    if (event->type() == QEvent::Enter)
        emit MouseEnter();
    return QAbstractScrollArea::viewportEvent(event);
}

void TImgView32::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TImgView32::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(event->modifiers(), event->position().toPoint());
}

void TImgView32::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void TImgView32::wheelEvent(QWheelEvent* event)
{
    // One step per notch (120 units); rolling toward the user is wheel-down.
    wheelRemainder_ += event->angleDelta().y();
    // Example: deltas of -60 and -60 give one WheelDown on the second; a single -300 gives two and
    // keeps -60 for later.
    while (wheelRemainder_ <= -120) {
        wheelRemainder_ += 120;
        emit WheelDown();
    }
    while (wheelRemainder_ >= 120) {
        wheelRemainder_ -= 120;
        emit WheelUp();
    }
    // Accepting keeps the event from reaching the parent widget. The scroll bars do not move,
    // because the base handler is not called.
    event->accept();
}
