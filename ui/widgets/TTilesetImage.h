#pragma once
#include <QWidget>

#include "platform/TBitmap.h"
#include "tileset/uTilesetGrid.h"

// The displayed tileset: the picture at 1:1 with its grid lines inverting
// the pixels under them. Only the exposed part is rendered, so a grid
// redraw costs what is on screen, not the size of the picture.
class TTilesetImage : public QWidget {
    Q_OBJECT
public:
    explicit TTilesetImage(QWidget* parent = nullptr);

    // Takes a shared copy of the picture and the grid; repaints.
    void SetPicture(const TBitmap& picture, const TTilesetGeometry& grid);
    // Lets go of the shared copy without repainting, so that the owner can
    // write into the picture without copying it; SetPicture follows.
    void ReleasePicture() { picture_ = TBitmap(); }
    const TBitmap& Picture() const { return picture_; }
    const TTilesetGeometry& Grid() const { return grid_; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TBitmap picture_;
    TTilesetGeometry grid_;
};
