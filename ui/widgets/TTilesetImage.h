#pragma once
#include <QWidget>

#include "platform/TBitmap.h"
#include "tileset/uTilesetGrid.h"

// The displayed tileset: the picture enlarged by a whole zoom (1 at first)
// with its grid lines, one screen pixel wide, inverting the pixels under
// them, and a frame around the cell that is in the editor. Only the exposed
// part is rendered, so a grid redraw costs what is on screen, not the size
// of the picture.
class TTilesetImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int MinZoom = 1;
    static constexpr int MaxZoom = 8;

    explicit TTilesetImage(QWidget* parent = nullptr);

    // Takes a shared copy of the picture and the grid; repaints.
    void SetPicture(const TBitmap& picture, const TTilesetGeometry& grid);
    // Lets go of the shared copy without repainting, so that the owner can
    // write into the picture without copying it; SetPicture follows.
    void ReleasePicture() { picture_ = TBitmap(); }
    const TBitmap& Picture() const { return picture_; }
    const TTilesetGeometry& Grid() const { return grid_; }

    // Screen pixels per picture pixel, held to MinZoom..MaxZoom; the widget
    // takes the size of the enlarged picture.
    int Zoom() const { return zoom_; }
    void SetZoom(int zoom);

    // The picture rectangle framed as the cell in the editor; an empty one
    // frames nothing. The frame is a black line on the rectangle's outer
    // screen pixels with a white one inside it, so it shows on any picture.
    void SetOutline(const TRect& rect);
    const TRect& Outline() const { return outline_; }

signals:
    // The press in picture pixels: the same pixel whatever the zoom.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FitSize();
    QSize ShownSize() const;

    TBitmap picture_;
    TTilesetGeometry grid_;
    int zoom_ = 1;
    TRect outline_;
};
