#pragma once
#include <QDialog>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class TPreviewImage;

// "Color Rotation": the cell before and after its colours are rotated by the
// amount on the track bar. Each change of the amount works from the cell as
// it was when the dialog opened; the window applies the result on OK.
class TfrmEFFColRot : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEFFColRot(QWidget* parent = nullptr);

    // The cell: the picture before and, until the amount is first changed,
    // the result too (the bar stands at 1 but nothing is rotated yet).
    void SetSourcePicture(const TBitmap32& cell);
    // 32 bits per pixel, the cell's colours.
    const TBitmap& SourcePicture() const { return source_; }
    // 24 bits per pixel once an amount has been applied.
    const TBitmap& ResultPicture() const { return result_; }
    // The cell with its colours as in ResultPicture and its own alpha.
    TBitmap32 Result() const;

    void TrackBar1Change();
    void chkShrikToFitClick();

private:
    QScrollArea* ScrollBox1 = nullptr;
    TPreviewImage* imgSource = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    TPreviewImage* imgDest = nullptr;
    QLabel* lblCaption = nullptr;
    QCheckBox* chkShrikToFit = nullptr;
    QTabWidget* tnControlsPanel = nullptr;
    QSlider* TrackBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    TBitmap32 cell_;
    TBitmap source_;
    TBitmap result_;
};
