#pragma once
#include <QAbstractScrollArea>
#include <QPoint>

class QPainter;

#include "platform/TBitmap32.h"

// The zoomable cell view: shows a bitmap it does not own scaled by a
// single-precision factor, each pixel as a solid block, alpha not shown,
// centred while it fits and scrolled otherwise. It owns the mapping between
// view positions and bitmap pixels. Whoever changes the bitmap tells the
// view with BitmapChanged.
class TImgView32 : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TImgView32(QWidget* parent = nullptr);

    // The bitmap shown; nullptr shows nothing. It must outlive the view or
    // be replaced first.
    void SetBitmap(const TBitmap32* bitmap);
    const TBitmap32& Bitmap() const;
    // The bitmap's pixels or size changed: repaints and raises Changed.
    void BitmapChanged();

    float Scale() const { return scale_; }
    // Scales below 0.001 become 0.001.
    void SetScale(float scale);

    // The pixel grid: lines one screen pixel wide between the pixels, drawn
    // at scales from PixelGridMinScale up. Each line flips the top bit of
    // red, green and blue of what it covers, so it shows on any colour; the
    // bitmap is not touched.
    static constexpr float PixelGridMinScale = 4.0f;
    bool PixelGrid() const { return pixelGrid_; }
    void SetPixelGrid(bool on);
    // Switched on and drawn at the present scale.
    bool ShowsPixelGrid() const;

    // Screen size of the picture and the view position of its top-left corner.
    int DisplayedWidth() const;
    int DisplayedHeight() const;
    QPoint PictureOrigin() const;

    // The bitmap pixel under a view position (16.16 fixed point), not clamped.
    QPoint ViewToBitmap(QPoint viewPos) const;
    // The same, clamped to 0..W and 0..H: the cell point the tools take.
    TPoint ViewToCellPoint(QPoint viewPos) const;
    // A bitmap pixel from ViewToBitmap clamped to 0..W and 0..H.
    TPoint ClampToCell(QPoint pixel) const;
    // The view position of the top-left corner of a bitmap pixel.
    QPoint BitmapToView(QPoint pixel) const;

signals:
    // Any change of the bitmap or the scale.
    void Changed();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint viewPos);
    void MouseMove(Qt::KeyboardModifiers keys, QPoint viewPos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint viewPos);
    void MouseEnter();
    void WheelDown();
    void WheelUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void UpdateScrollBars();
    void DrawPixelGrid(QPainter& painter, int sx1, int sy1, int sx2, int sy2) const;

    const TBitmap32* bitmap_ = nullptr;
    float scale_ = 1.0f;
    int wheelRemainder_ = 0;
    bool pixelGrid_ = false;
};
