/*
 * Runs a dialog that previews a tileset picture reduced to fewer colours and hands back the
 * reduced picture for export. SetSourcePicture fills both previews. Each change to the depth, mode
 * or dither group starts a reduction on a worker thread through QtConcurrent. The watcher passes
 * that thread's progress to the progress bar and its finish to TakeResult, which shows the
 * outcome. WaitForResult blocks until the newest reduction is taken, and ResultToExport turns a
 * failed or empty result into an error. The palette for the Palette File mode comes from the
 * button or from SetPaletteFile.
 */
#include "ui/dialogs/uColorReduce.h"

#include <QCheckBox>
#include <QDir>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "effects/uColorReduceBitmap.h"
#include "platform/EError.h"
#include "ui/dialogs/uPaletteFileDialogs.h"
#include "ui/uGuard.h"
#include "ui/widgets/TRadioGroup.h"
#include "ui/widgets/uColorPreview.h"

namespace {

// The "Color Depth" items and the depth each stands for.
constexpr int DepthBits[] = {1, 2, 4, 8, 15, 16, 24, 32};

// Messages ResultToExport raises for an empty result, chosen by the mode and by which palette is
// missing.
const char* const EmptyPaletteText =
    "The reduced picture is empty: the tileset has no colour table for the \"Palette\" mode to use. "
    "No file was written.";
const char* const EmptyPictureText = "The reduced picture is empty. No file was written.";
const char* const NoPaletteFileText =
    "The reduced picture is empty: no palette file is loaded for the \"Palette File\" mode. "
    "No file was written.";

QStringList Items(std::initializer_list<const char*> texts)
{
    QStringList items;
    for (const char* text : texts)
        items << QString::fromLatin1(text);
    return items;
}

// A picture as the previews show it: its colours, and the checkerboard
// behind pixels that are not opaque (a transparent entry's among them).
TBitmap32 PreviewOf(TBitmap picture)
{
    // The picture is taken by value, so turning alpha on here never changes the caller's copy; a
    // picture with a transparent index gets alpha so its opacity can be copied into the preview
    // below.
    if (picture.TransparentIndex() >= 0)
        picture.EnableAlpha();
    TBitmap32 shown = BitmapToBitmap32(picture);
    if (picture.HasAlpha())
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                shown.SetOpacity(x, y, picture.Opacity(x, y));
    return shown;
}

} // namespace

// Both pictures start empty at 32 bits; the watcher is a child of the dialog, so Qt deletes it
// with the dialog.
TfrmEFFColorReduce::TfrmEFFColorReduce(QWidget* parent)
    : QDialog(parent), source_(0, 0, 32), result_(0, 0, 32), watcher_(new QFutureWatcher<TOutcome>(this))
{
    setObjectName(QStringLiteral("frmEFFColorReduce"));
    setWindowTitle(QStringLiteral("Color Reduce"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(414, 390);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 4);
    const TPreviewBand band =
        MakePreviewBand(*this, QStringLiteral("Color Reduce"), QStringLiteral("Stretch To Fit"), 142);
    ScrollBox1 = band.ScrollBox1;
    imgSource = band.imgSource;
    ScrollBox2 = band.ScrollBox2;
    imgDest = band.imgDest;
    lblCaption = band.lblCaption;
    chkShrikToFit = band.chkShrikToFit;
    column->addWidget(band.Band);

    // Overlays the result box with a message for a failed or empty result; it takes the box's
    // rectangle as it is at this point and stays hidden until ShowResult needs it.
    lblEmptyResult = new QLabel(ScrollBox2);
    lblEmptyResult->setObjectName(QStringLiteral("lblEmptyResult"));
    lblEmptyResult->setGeometry(ScrollBox2->rect());
    lblEmptyResult->setAlignment(Qt::AlignCenter);
    lblEmptyResult->setWordWrap(true);
    lblEmptyResult->setMargin(6);
    lblEmptyResult->setAutoFillBackground(true);
    lblEmptyResult->hide();

    tnControlsPanel = new QTabWidget(this);
    tnControlsPanel->setObjectName(QStringLiteral("tnControlsPanel"));
    tnControlsPanel->setFixedHeight(220);
    auto* page = new QWidget(tnControlsPanel);
    auto* groups = new QHBoxLayout(page);
    groups->setContentsMargins(2, 2, 2, 2);
    rdoBits = new TRadioGroup(QStringLiteral("Color Depth"), Items({"1", "2", "4", "8", "15", "16", "24", "32"}), page);
    rdoBits->setObjectName(QStringLiteral("rdoBits"));
    rdoBits->setFixedSize(113, 192);
    rdoBits->SetItemIndex(5);
    rdoColoReduction = new TRadioGroup(QStringLiteral("Color Reduction Mode"),
                                       Items({"None", "Windows20", "Windows256", "WindowsGray", "Monochrome",
                                              "GrayScale", "Netscape", "Quantize,", "QuantizeWindows", "Palette",
                                              ""}),
                                       page);
    rdoColoReduction->setObjectName(QStringLiteral("rdoColoReduction"));
    rdoColoReduction->setFixedSize(153, 192);
    rdoColoReduction->SetItemIndex(0);
    // The last mode's item is its button, which names it.
    btnPaletteFile = new QPushButton(QStringLiteral("Palette File..."), rdoColoReduction);
    btnPaletteFile->setObjectName(QStringLiteral("btnPaletteFile"));
    rdoColoReduction->SetItemWidget(int(TColorReduction::PaletteFile), btnPaletteFile);
    rdoColoReduction->Button(int(TColorReduction::PaletteFile))->setAccessibleName(QStringLiteral("Palette File"));
    // Called only once the button exists, because it sets the tooltip on it and on its radio
    // button.
    ShowPaletteFile();
    rdoDitherMode = new TRadioGroup(QStringLiteral("Dither Mode"),
                                    Items({"Nearest", "Floyd Steinberg", "Stucki", "Sierra", "JaJuNI", "Steve Arche",
                                           "Burkes", "Ordered"}),
                                    page);
    rdoDitherMode->setObjectName(QStringLiteral("rdoDitherMode"));
    rdoDitherMode->setFixedSize(136, 192);
    rdoDitherMode->SetItemIndex(0);
    groups->addWidget(rdoBits);
    groups->addWidget(rdoColoReduction);
    groups->addWidget(rdoDitherMode);
    groups->addStretch();
    tnControlsPanel->addTab(page, QStringLiteral("Reduce Colors"));
    column->addWidget(tnControlsPanel);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    prgReduce = new QProgressBar(this);
    prgReduce->setObjectName(QStringLiteral("prgReduce"));
    prgReduce->setRange(0, 100);
    prgReduce->setFixedHeight(16);
    prgReduce->hide();
    buttons->addWidget(Button1);
    buttons->addWidget(prgReduce, 1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    column->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkShrikToFit, &QCheckBox::toggled, this, &TfrmEFFColorReduce::chkShrikToFitClick);
    ConnectGuarded(btnPaletteFile, &QPushButton::clicked, this, [this] { btnPaletteFileClick(); });
    // All three groups start a new reduction; they are connected after their starting items are
    // set, so building the dialog starts none.
    for (TRadioGroup* group : {rdoBits, rdoColoReduction, rdoDitherMode})
        connect(group, &TRadioGroup::Changed, this, &TfrmEFFColorReduce::rdoColoReductionClick);
    connect(watcher_, &QFutureWatcher<TOutcome>::progressValueChanged, prgReduce, &QProgressBar::setValue);
    connect(watcher_, &QFutureWatcher<TOutcome>::finished, this, &TfrmEFFColorReduce::TakeResult);
}

TfrmEFFColorReduce::~TfrmEFFColorReduce()
{
    // Disconnected first so that a finish announced during destruction cannot call TakeResult; the
    // worker is then cancelled and awaited, so none is still running once the dialog is gone.
    watcher_->disconnect(this);
    running_.cancel();
    running_.waitForFinished();
}

void TfrmEFFColorReduce::SetSourcePicture(const TBitmap& tileset)
{
    // Until a reduction finishes, the result is the picture itself and reduced_ is false, so
    // ResultToExport hands it back unpacked.
    source_ = tileset;
    result_ = tileset;
    failure_ = nullptr;
    reduced_ = false;
    const TBitmap32 shown = PreviewOf(tileset);
    imgSource->SetPicture(shown);
    imgDest->SetPicture(shown);
    lblEmptyResult->hide();
}

void TfrmEFFColorReduce::rdoColoReductionClick()
{
    // Only the newest selection counts: an older computation stops at its
    // next row and its result is never shown.
    running_.cancel();
    const auto mode = TColorReduction(rdoColoReduction->ItemIndex());
    const auto dither = TDitherMode(rdoDitherMode->ItemIndex());
    const int bits = DepthBits[rdoBits->ItemIndex()];
    // busy_ is set up only when empty, so a chain of replaced computations keeps one until
    // TakeResult resets it.
    if (!busy_)
        busy_.emplace();
    waiting_ = true;
    prgReduce->setValue(0);
    prgReduce->show();
    // The thread works on its own copy of the tileset; copies share the
    // pixels, which nothing writes while they are shared.
    running_ = QtConcurrent::run(
        [source = source_, palette = palette_.Colours, mode, dither, bits](QPromise<TOutcome>& promise) {
            promise.setProgressRange(0, 100);
            TOutcome outcome;
            try {
                // The palette file's colours for its mode; else the tileset's
                // colour table, if any, is the custom palette.
                const std::vector<TColor32>& custom =
                    mode == TColorReduction::PaletteFile ? palette : source.Palette();
                outcome.Picture = ReduceBitmapColors(source, mode, dither, bits, custom, [&](int percent) {
                    promise.setProgressValue(percent);
                    return !promise.isCanceled();
                });
                outcome.Preview = PreviewOf(outcome.Picture);
            } catch (...) {
                outcome.Failure = std::current_exception();
            }
            if (!promise.isCanceled())
                promise.addResult(std::move(outcome));
        });
    watcher_->setFuture(running_);
}

void TfrmEFFColorReduce::TakeResult()
{
    // A finish announced after the result was taken, or by a computation a
    // newer one replaced, brings nothing.
    if (!waiting_ || !running_.isFinished())
        return;
    // A cancelled computation has no result, so the previews keep what they showed; ResultReady is
    // emitted either way.
    waiting_ = false;
    busy_.reset();
    prgReduce->hide();
    if (running_.resultCount() > 0)
        ShowResult(running_.result());
    emit ResultReady();
}

void TfrmEFFColorReduce::ShowResult(const TOutcome& outcome)
{
    failure_ = outcome.Failure;
    reduced_ = true;
    // On failure the result becomes an empty picture and the preview is cleared; failure_ tells
    // this apart from an empty result.
    result_ = failure_ ? TBitmap() : outcome.Picture;
    imgDest->SetPicture(failure_ ? TBitmap32() : outcome.Preview);
    if (failure_)
        lblEmptyResult->setText(QStringLiteral("The colours could not be reduced."));
    else if (result_.Empty())
        lblEmptyResult->setText(rdoColoReduction->ItemIndex() == int(TColorReduction::Palette)
                                    ? QStringLiteral("Empty result: the tileset has no colour table for the "
                                                     "Palette mode.")
                                : rdoColoReduction->ItemIndex() == int(TColorReduction::PaletteFile)
                                    ? QStringLiteral("Empty result: no palette file is loaded. Load one with "
                                                     "\"Palette File...\".")
                                    : QStringLiteral("Empty result."));
    // The message shows over the result box for a failure or an empty result, and raise keeps it
    // above the box's contents.
    lblEmptyResult->setVisible(failure_ || result_.Empty());
    lblEmptyResult->raise();
}

const TBitmap& TfrmEFFColorReduce::WaitForResult()
{
    // The finished signal comes through the event loop, so after blocking here TakeResult is
    // called directly; when that signal arrives later, waiting_ is false and it returns at once.
    if (waiting_) {
        const TBusyCursor busy;
        running_.waitForFinished();
        TakeResult();
    }
    return result_;
}

TBitmap TfrmEFFColorReduce::ResultToExport()
{
    WaitForResult();
    if (failure_)
        std::rethrow_exception(failure_);
    // For example, the Palette mode with a tileset that has no colour table gives
    // EmptyPaletteText; an empty result for any other reason gives EmptyPictureText.
    if (result_.Empty()) {
        const int mode = rdoColoReduction->ItemIndex();
        RaiseError(source_.Palette().empty() && mode == int(TColorReduction::Palette)       ? EmptyPaletteText
                   : palette_.Colours.empty() && mode == int(TColorReduction::PaletteFile) ? NoPaletteFileText
                                                                                           : EmptyPictureText);
    }
    // Only a picture produced by a reduction is packed; the unreduced source is returned as it is.
    return reduced_ ? PackIndexedPicture(result_) : result_;
}

void TfrmEFFColorReduce::SetPaletteFile(const QString& path, const TPaletteFile& palette)
{
    palettePath_ = path;
    palette_ = palette;
    // Marks the palette as given from outside rather than loaded by the button; unlike the button,
    // this starts no new reduction.
    paletteLoadedHere_ = false;
    ShowPaletteFile();
}

void TfrmEFFColorReduce::btnPaletteFileClick()
{
    const QString path = ChoosePaletteFileToOpen(this);
    // An empty path means no file was chosen; the palette is loaded before the path is stored, so
    // a load that throws leaves both as they were.
    if (path.isEmpty())
        return;
    palette_ = LoadPaletteFile(path.toStdString());
    palettePath_ = path;
    paletteLoadedHere_ = true;
    ShowPaletteFile();
    // A new palette for the mode already chosen reduces again as well.
    if (rdoColoReduction->ItemIndex() == int(TColorReduction::PaletteFile))
        rdoColoReductionClick();
    else
        rdoColoReduction->SetItemIndex(int(TColorReduction::PaletteFile));
}

// The mode's item tells which palette file it reduces to.
void TfrmEFFColorReduce::ShowPaletteFile()
{
    // For example, a palette named Overworld with 16 colours gives "Overworld (16 colours): "
    // followed by the path with the platform's separators.
    const QString tip =
        palettePath_.isEmpty()
            ? QStringLiteral("No palette file loaded")
            : QStringLiteral("%1 (%2 colours): %3")
                  .arg(QString::fromStdString(palette_.Name))
                  .arg(palette_.Colours.size())
                  .arg(QDir::toNativeSeparators(palettePath_));
    btnPaletteFile->setToolTip(tip);
    rdoColoReduction->Button(int(TColorReduction::PaletteFile))->setToolTip(tip);
}

void TfrmEFFColorReduce::chkShrikToFitClick()
{
    // Both previews follow the one check box, so the source and the result are fitted the same
    // way.
    imgSource->SetStretched(chkShrikToFit->isChecked());
    imgDest->SetStretched(chkShrikToFit->isChecked());
}
