/*
 * A dialog that tries a 5 x 5 convolution kernel and a divider on a picture and keeps named
 * kernels in a presets file. The constructor lays out every widget at fixed positions, loads the
 * preset list, then takes in the cell and shows it unfiltered. Choosing a preset fills the 25
 * fields and the divider, then runs Execute. Execute filters a fresh copy of WorkBitmap into the
 * preview, and OK copies the preview's picture back into WorkBitmap. Each list entry carries the
 * line of its preset in the file as item data, which Delete keeps in step.
 */
#include "ui/dialogs/uConvolve5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "effects/uConvolvePresets.h"
#include "platform/EError.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TSpinEdit.h"
#include "ui/uDialogs.h"
#include "ui/uGuard.h"
#include "platform/uProgramFiles.h"

namespace {

// The divider never goes below 1, so Convolve5x5 is never handed 0.
constexpr int DividerMin = 1;
constexpr int DividerMax = 255;

// Read afresh at every use: another program may change it meanwhile. The
// user's own copy when the program is installed.
TConvolvePresets PresetsFile()
{
    // The path reaches the presets class as UTF-8, through toStdString.
    return TConvolvePresets(WritableProgramFile(QStringLiteral(".Conv5Pre")).toStdString());
}

// A plus or a minus drawn on a small transparent picture.
QIcon SignIcon(bool plus)
{
    // 16 by 16 to match the toolbar's icon size; filled transparent first so only the bars show.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QColor colour = plus ? QColor(0, 128, 0) : QColor(192, 0, 0);
    // A horizontal bar over rows 7 to 9; the plus adds a vertical one over columns 7 to 9,
    // crossing it in the middle.
    painter.fillRect(3, 7, 10, 3, colour);
    if (plus)
        painter.fillRect(7, 3, 3, 10, colour);
    return QIcon(picture);
}

QString Text(const std::string& bytes)
{
    // Preset names are written with toLocal8Bit in btnAddClick, so reading them back in the same
    // encoding gives the same text.
    return QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

TfrmEFFConv5::TfrmEFFConv5(QWidget* parent, const TBitmap32& cell) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEFFConv5"));
    setWindowTitle(QStringLiteral("Special Effects Engine"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(383, 403);

    // Presets: the list, then Add and Delete.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setGeometry(0, 0, 383, 24);
    bar->setIconSize(QSize(16, 16));
    cboPresets = new QComboBox(bar);
    cboPresets->setObjectName(QStringLiteral("cboPresets"));
    cboPresets->setEditable(false);
    cboPresets->setFixedWidth(211);
    bar->addWidget(cboPresets);
    auto* gap = new QWidget(bar);
    gap->setObjectName(QStringLiteral("ToolButton1"));
    gap->setFixedWidth(8);
    bar->addWidget(gap);
    auto toolButton = [this, bar](const char* name, const QString& hint, bool plus) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIcon(SignIcon(plus));
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    btnAdd = toolButton("btnAdd", QStringLiteral("Add Preset"), true);
    btnDelete = toolButton("btnDelete", QStringLiteral("Delete Preset"), false);

    // The preview on the left, the caption, Stretch To Fit and Execute on
    // the right.
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("Panel1"));
    band->setGeometry(0, 24, 383, 217);
    ScrollBox1 = new QScrollArea(band);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(0, 0, 251, 217);
    ScrollBox1->setWidgetResizable(false);
    imgSource = new TImage32;
    imgSource->setObjectName(QStringLiteral("imgSource"));
    ScrollBox1->setWidget(imgSource);
    lblCaption = new QLabel(QStringLiteral("5 x 5 Convolution Filter"), band);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(255, 4, 126, 82);
    lblCaption->setFrameStyle(QFrame::Box | QFrame::Sunken);
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setWordWrap(true);
    QFont captionFont = lblCaption->font();
    captionFont.setBold(true);
    captionFont.setUnderline(true);
    lblCaption->setFont(captionFont);
    chkShrikToFit = new QCheckBox(QStringLiteral("Stretch To Fit"), band);
    chkShrikToFit->setObjectName(QStringLiteral("chkShrikToFit"));
    chkShrikToFit->setGeometry(255, 92, 126, 20);
    btnExecute = new QPushButton(QStringLiteral("&Execute"), band);
    btnExecute->setObjectName(QStringLiteral("btnExecute"));
    btnExecute->setGeometry(255, 188, 125, 25);

    // The kernel, row by row, and the divider under it.
    auto* grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("Panel2"));
    grid->setGeometry(0, 241, 383, 138);
    // Field k goes to column k % 5 and row k / 5, so the kernel is read row by row: k = 7 is row
    // 1, column 2, at (169, 24).
    constexpr int Columns[5] = {77, 123, 169, 214, 260};
    constexpr int Rows[5] = {2, 24, 46, 68, 90};
    for (int k = 0; k < 25; ++k) {
        auto* edit = new TSpinEdit(grid);
        edit->setObjectName(QStringLiteral("SpinEdit%1").arg(k + 1));
        edit->setGeometry(Columns[k % 5], Rows[k / 5], 46, 22);
        SpinEdits[std::size_t(k)] = edit;
    }
    seDivider = new TSpinEdit(grid);
    seDivider->setObjectName(QStringLiteral("seDivider"));
    seDivider->setGeometry(0, 113, 382, 22);
    // Limits first, so the value 1 is taken within them.
    seDivider->SetLimits(DividerMin, DividerMax);
    seDivider->SetValue(DividerMin);
    // Tab moves along each row, then to the next row, and ends at the divider.
    for (std::size_t k = 1; k < SpinEdits.size(); ++k)
        setTabOrder(SpinEdits[k - 1], SpinEdits[k]);
    setTabOrder(SpinEdits.back(), seDivider);

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(4, 379, 75, 23);
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(304, 379, 75, 23);
    // Enter tries the kernel rather than closing the dialog.
    for (QPushButton* b : {btnExecute, Button1, Button2})
        b->setAutoDefault(false);
    btnExecute->setDefault(true);

    // Wraps a handler so that a failure it throws is caught and shown by the guard; Cancel needs
    // no wrapping.
    auto run = [this](void (TfrmEFFConv5::*handler)()) {
        return [this, handler] { Guarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(cboPresets, &QComboBox::activated, this, run(&TfrmEFFConv5::cboPresetsClick));
    connect(btnAdd, &QToolButton::clicked, this, run(&TfrmEFFConv5::btnAddClick));
    connect(btnDelete, &QToolButton::clicked, this, run(&TfrmEFFConv5::btnDeleteClick));
    connect(chkShrikToFit, &QCheckBox::toggled, this, run(&TfrmEFFConv5::chkShrikToFitClick));
    connect(btnExecute, &QPushButton::clicked, this, run(&TfrmEFFConv5::btnExecuteClick));
    connect(Button1, &QPushButton::clicked, this, run(&TfrmEFFConv5::Button1Click));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // A presets file that cannot be read is reported here, and the dialog still opens with an
    // empty list.
    Guarded(this, [this] { LoadPresets(); });
    if (cboPresets->count() > 0) {
        cboPresets->setCurrentIndex(0);
        // Only fills the kernel: the cell is not taken in yet, so nothing is
        // filtered. A preset that cannot be read leaves the fields as far as
        // they got, unreported.
        try {
            cboPresetsClick();
        } catch (const ETessarel&) {
        }
    }
    // Taken in only now, and ShowCell replaces whatever the preset call put in the preview with
    // the cell unfiltered.
    WorkBitmap = cell;
    ShowCell();
}

void TfrmEFFConv5::LoadPresets()
{
    // The item data is the entry's line in the file; Delete and Add keep it that way.
    for (const TPresetEntry& entry : PresetsFile().Entries())
        cboPresets->addItem(Text(entry.Name), entry.Line);
}

void TfrmEFFConv5::ShowCell()
{
    ShowPreview(WorkBitmap);
}

void TfrmEFFConv5::ShowPreview(TBitmap32 bitmap)
{
    imgSource->SetBitmap(std::move(bitmap));
    FitPreview();
}

void TfrmEFFConv5::FitPreview()
{
    // Stretched over a fixed area inside the scroll box; otherwise the widget takes the bitmap's
    // own size, so a larger picture scrolls.
    if (chkShrikToFit->isChecked()) {
        imgSource->SetScaleMode(TImage32::TScaleMode::smStretch);
        imgSource->resize(245, 209);
    } else {
        imgSource->SetScaleMode(TImage32::TScaleMode::smNormal);
        imgSource->resize(imgSource->Bitmap().Width(), imgSource->Bitmap().Height());
    }
}

TConvolutionKernel TfrmEFFConv5::Kernel() const
{
    // Zero-filled first; SpinEdit1 to SpinEdit25 fill it in row order.
    TConvolutionKernel k{};
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = SpinEdits[i]->Value();
    return k;
}

int TfrmEFFConv5::Divider() const
{
    // A value outside the limits is held to them: 0 gives 1, 300 gives 255.
    return std::clamp(seDivider->Value(), DividerMin, DividerMax);
}

void TfrmEFFConv5::cboPresetsClick()
{
    const int index = cboPresets->currentIndex();
    // Nothing is chosen after a delete, so there is nothing to read.
    if (index < 0)
        return;
    // The callback's first 25 indexes go to the kernel fields; any later index sets the divider.
    PresetsFile().ReadValues(cboPresets->itemData(index).toInt(), [this](int i, int value) {
        if (i < int(SpinEdits.size()))
            SpinEdits[std::size_t(i)]->SetValue(value);
        else
            seDivider->SetValue(value); // held to 1..255 by its limits
    });
    // A chosen preset is tried on the cell at once.
    btnExecuteClick();
}

void TfrmEFFConv5::btnExecuteClick()
{
    // A copy, so pressing Execute twice filters the cell once, not the result again.
    TBitmap32 filtered(WorkBitmap);
    // The divider is at most 255 here, so the cast keeps its value.
    Convolve5x5(Kernel(), std::uint16_t(Divider()), filtered);
    ShowPreview(std::move(filtered));
}

void TfrmEFFConv5::btnAddClick()
{
    bool ok = false;
    const QString name =
        Dialogs().AskText(this, QStringLiteral("Tavlin"), QStringLiteral("Please Enter Name"), QString(), &ok);
    // Cancel or an empty name adds nothing.
    if (!ok || name.isEmpty())
        return;
    const QByteArray bytes = name.toLocal8Bit();
    // Add returns the line the new preset got, kept as the entry's item data.
    const int line = PresetsFile().Add(std::string(bytes.constData(), std::size_t(bytes.size())), Kernel(), Divider());
    // Shown and chosen at once; its values are the ones in the fields.
    cboPresets->addItem(name, line);
    cboPresets->setCurrentIndex(cboPresets->count() - 1);
}

void TfrmEFFConv5::btnDeleteClick()
{
    const int index = cboPresets->currentIndex();
    // Read once, so the check and the delete work on the same object.
    const TConvolvePresets presets = PresetsFile();
    if (index < 0 || !presets.Exists())
        return;
    const int line = cboPresets->itemData(index).toInt();
    presets.Delete(line);
    cboPresets->removeItem(index);
    // The entries below stand for lines that moved up by one.
    for (int i = 0; i < cboPresets->count(); ++i)
        if (const int l = cboPresets->itemData(i).toInt(); l > line)
            cboPresets->setItemData(i, l - 1);
    // Nothing is chosen, so a second press cannot delete a preset the user
    // has not picked.
    cboPresets->setCurrentIndex(-1);
}

void TfrmEFFConv5::chkShrikToFitClick()
{
    FitPreview();
}

void TfrmEFFConv5::Button1Click()
{
    // The preview's picture is the filtered one only when Execute or a preset ran; otherwise it is
    // the cell as it came.
    WorkBitmap = imgSource->Bitmap();
    accept();
}
