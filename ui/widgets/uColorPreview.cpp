/*
 * Builds the preview band of the colour dialogs: two fixed scroll boxes holding TPreviewImage
 * controls, with a caption column between them. A preview either sizes itself to its bitmap,
 * letting its box scroll, or stays at FitWidth x FitHeight with stretched scaling; SetStretched
 * switches mode and size together.
 */
#include "ui/widgets/uColorPreview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TPreviewImage::TPreviewImage(QWidget* parent) : TImage32(parent)
{
    resize(FitWidth, FitHeight);
}

void TPreviewImage::SetPicture(TBitmap32 picture)
{
    SetBitmap(std::move(picture));
    // When stretched the size stays 132 x 110, so a new picture is scaled into it.
    if (!stretched_)
        resize(Bitmap().Width(), Bitmap().Height());
}

void TPreviewImage::SetStretched(bool stretched)
{
    stretched_ = stretched;
    SetScaleMode(stretched ? TScaleMode::smStretch : TScaleMode::smNormal);
    if (stretched)
        resize(FitWidth, FitHeight);
    else
        resize(Bitmap().Width(), Bitmap().Height());
}

namespace {

QScrollArea* PreviewBox(QWidget& parent, const QString& name, int height, TPreviewImage*& preview,
                        const QString& previewName)
{
    auto* box = new QScrollArea(&parent);
    box->setObjectName(name);
    box->setFixedSize(139, height);
    // The preview keeps its own size; the box scrolls over it.
    box->setWidgetResizable(false);
    // Created without a parent; setWidget makes the scroll area its parent and owner.
    preview = new TPreviewImage;
    preview->setObjectName(previewName);
    box->setWidget(preview);
    return box;
}

} // namespace

TPreviewBand MakePreviewBand(QWidget& form, const QString& title, const QString& fitCaption, int boxHeight)
{
    TPreviewBand band;
    band.Band = new QWidget(&form);
    // A boxHeight of 200 gives a 202-pixel band: the 1-pixel top and bottom margins leave exactly
    // the boxes' height.
    band.Band->setFixedHeight(boxHeight + 2);
    auto* row = new QHBoxLayout(band.Band);
    row->setContentsMargins(0, 1, 0, 1);
    band.ScrollBox1 =
        PreviewBox(*band.Band, QStringLiteral("ScrollBox1"), boxHeight, band.imgSource, QStringLiteral("imgSource"));
    band.ScrollBox2 =
        PreviewBox(*band.Band, QStringLiteral("ScrollBox2"), boxHeight, band.imgDest, QStringLiteral("imgDest"));

    auto* middle = new QVBoxLayout;
    band.lblCaption = new QLabel(title, band.Band);
    band.lblCaption->setObjectName(QStringLiteral("lblCaption"));
    band.lblCaption->setFixedSize(130, 82);
    band.lblCaption->setAlignment(Qt::AlignCenter);
    band.lblCaption->setWordWrap(true);
    band.lblCaption->setFrameShape(QFrame::Box);
    QFont font = band.lblCaption->font();
    font.setBold(true);
    font.setUnderline(true);
    band.lblCaption->setFont(font);
    band.chkShrikToFit = new QCheckBox(fitCaption, band.Band);
    band.chkShrikToFit->setObjectName(QStringLiteral("chkShrikToFit"));
    middle->addWidget(band.lblCaption, 0, Qt::AlignHCenter);
    middle->addWidget(band.chkShrikToFit, 0, Qt::AlignHCenter);
    middle->addStretch();

    row->addWidget(band.ScrollBox1);
    // Only the caption column has a stretch factor, so it alone takes width beyond the two
    // 139-pixel boxes; the stretch at its bottom keeps caption and check box at the top.
    row->addLayout(middle, 1);
    row->addWidget(band.ScrollBox2);
    return band;
}
