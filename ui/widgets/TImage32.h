#pragma once
#include <QWidget>

#include "platform/TBitmap32.h"

// A bitmap shown at the top-left at scale 1, stretched over the whole
// control, or repeated edge to edge from the top-left corner. Alpha is not
// shown.
class TImage32 : public QWidget {
    Q_OBJECT
public:
    enum class TScaleMode { smNormal, smStretch, smTile };

    explicit TImage32(QWidget* parent = nullptr);

    const TBitmap32& Bitmap() const { return bitmap_; }
    // Shows another bitmap.
    void SetBitmap(TBitmap32 bitmap);
    TScaleMode ScaleMode() const { return mode_; }
    void SetScaleMode(TScaleMode mode);

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint pos);
    void MouseMove(Qt::KeyboardModifiers keys, QPoint pos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TBitmap32 bitmap_;
    TScaleMode mode_ = TScaleMode::smNormal;
};
