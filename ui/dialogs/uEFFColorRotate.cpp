/*
 * A dialog that shows a cell before and after its colours are rotated by the amount on a slider
 * running from 1 to 100. SetSourcePicture keeps the cell for its alpha, its colours as a picture,
 * and a result equal to that picture. Each slider change rotates a fresh copy of that picture and
 * shows it as the result. Result puts the cell's alpha back onto the rotated colours.
 */
#include "ui/dialogs/uEFFColorRotate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/widgets/uColorPreview.h"
#include "effects/uColorRotate.h"
#include "platform/uBusyCursor.h"

// Both pictures start empty, 0 by 0 at 32 bits per pixel, until SetSourcePicture fills them.
TfrmEFFColRot::TfrmEFFColRot(QWidget* parent) : QDialog(parent), source_(0, 0, 32), result_(0, 0, 32)
{
    setObjectName(QStringLiteral("frmEFFColRot"));
    setWindowTitle(QStringLiteral("Color Rotation"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(414, 293);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 4);
    const TPreviewBand band =
        MakePreviewBand(*this, QStringLiteral("Color Rotation"), QStringLiteral("ShrikTo Fit"), 123);
    ScrollBox1 = band.ScrollBox1;
    imgSource = band.imgSource;
    ScrollBox2 = band.ScrollBox2;
    imgDest = band.imgDest;
    lblCaption = band.lblCaption;
    chkShrikToFit = band.chkShrikToFit;
    column->addWidget(band.Band);

    tnControlsPanel = new QTabWidget(this);
    tnControlsPanel->setObjectName(QStringLiteral("tnControlsPanel"));
    tnControlsPanel->setFixedHeight(142);
    auto* page = new QWidget(tnControlsPanel);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    TrackBar1 = new QSlider(Qt::Horizontal, page);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setFixedHeight(45);
    // The range is set before the handler is connected, so setting up the slider rotates nothing.
    TrackBar1->setRange(1, 100);
    TrackBar1->setValue(1);
    TrackBar1->setTickInterval(5);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    pageColumn->addWidget(TrackBar1);
    pageColumn->addStretch();
    tnControlsPanel->addTab(page, QStringLiteral("Color Rotation"));
    column->addWidget(tnControlsPanel);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    column->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(TrackBar1, &QSlider::valueChanged, this, &TfrmEFFColRot::TrackBar1Change);
    connect(chkShrikToFit, &QCheckBox::toggled, this, &TfrmEFFColRot::chkShrikToFitClick);
}

void TfrmEFFColRot::SetSourcePicture(const TBitmap32& cell)
{
    // The cell is kept because only it holds the alpha that Result restores.
    cell_ = cell;
    source_ = CellPicture(cell);
    result_ = source_;
    imgSource->SetPicture(cell);
    imgDest->SetPicture(cell);
}

TBitmap32 TfrmEFFColRot::Result() const
{
    return WithAlphaOf(result_, cell_);
}

void TfrmEFFColRot::TrackBar1Change()
{
    // The busy cursor shows while the rotation runs and goes when the handler returns.
    const TBusyCursor busy;
    // The amount is absolute: every change starts again from the cell.
    TBitmap result = source_;
    RotateBitmapColors(result, TrackBar1->value());
    imgDest->SetPicture(BitmapToBitmap32(result));
    // The new result is kept only once the rotation and the preview are done.
    result_ = std::move(result);
}

void TfrmEFFColRot::chkShrikToFitClick()
{
    // Both previews follow the one check box, so they always match in scale.
    imgSource->SetStretched(chkShrikToFit->isChecked());
    imgDest->SetStretched(chkShrikToFit->isChecked());
}
