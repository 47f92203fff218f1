#pragma once
#include <QAbstractScrollArea>
#include <QPoint>

#include "platform/TBitmap32.h"

// The zoomable cell view: shows its bitmap scaled by a single-precision
// factor, each pixel as a solid block, alpha not shown, centred while it
// fits and scrolled otherwise. It owns the mapping between view positions
// and bitmap pixels.
class TImgView32 : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TImgView32(QWidget* parent = nullptr);
    ~TImgView32() override;

    TBitmap32& Bitmap() { return bitmap_; }
    const TBitmap32& Bitmap() const { return bitmap_; }

    float Scale() const { return scale_; }
    // Scales below 0.001 become 0.001.
    void SetScale(float scale);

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
    void BitmapChanged();
    void UpdateScrollBars();

    TBitmap32 bitmap_;
    float scale_ = 1.0f;
    int listener_ = 0;
    int wheelRemainder_ = 0;
};
