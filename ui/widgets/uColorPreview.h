#pragma once
#include <QString>

#include "platform/TBitmap32.h"
#include "ui/widgets/TImage32.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QWidget;

// A preview of the colour dialogs: shown pixel for pixel with the control
// sized to its picture (its scroll box scrolls when the picture is larger),
// or stretched over 132 x 110 without keeping the picture's proportions.
class TPreviewImage : public TImage32 {
    Q_OBJECT
public:
    static constexpr int FitWidth = 132;
    static constexpr int FitHeight = 110;

    explicit TPreviewImage(QWidget* parent = nullptr);

    void SetPicture(TBitmap32 picture);
    void SetStretched(bool stretched);
    bool Stretched() const { return stretched_; }

private:
    bool stretched_ = false;
};

// The band both colour dialogs open with: the picture before at the left,
// the result at the right, and between them the dialog's title and the check
// box that stretches both previews.
struct TPreviewBand {
    QWidget* Band = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TPreviewImage* imgSource = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    TPreviewImage* imgDest = nullptr;
    QLabel* lblCaption = nullptr;
    QCheckBox* chkShrikToFit = nullptr;
};

// Scroll boxes of 139 x boxHeight; the band is two pixels higher.
TPreviewBand MakePreviewBand(QWidget& form, const QString& title, const QString& fitCaption, int boxHeight);
