#pragma once
#include <QDialog>
#include <QFuture>
#include <exception>
#include <optional>

#include "colours/uPaletteFiles.h"
#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "platform/uBusyCursor.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
template <typename T>
class QFutureWatcher;
class TPreviewImage;
class TRadioGroup;

// "Color Reduce": the tileset before and after a colour reduction chosen by
// colour depth, reduction mode and dither mode. Every change of a selection
// reduces the unchanged tileset again, off the user-interface thread: the
// dialog stays responsive, shows progress and the busy cursor, and a newer
// selection stops the computation of an older one. The window exports the
// result on OK.
class TfrmEFFColorReduce : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEFFColorReduce(QWidget* parent = nullptr);
    // Stops a computation still running and waits for its thread to let go.
    ~TfrmEFFColorReduce() override;

    // The tileset: the picture before and, until a selection changes, the
    // result, with its own bits per pixel.
    void SetSourcePicture(const TBitmap& tileset);
    const TBitmap& SourcePicture() const { return source_; }
    // The result last finished; while a computation runs, the one before.
    const TBitmap& ResultPicture() const { return result_; }
    bool Computing() const { return waiting_; }
    // Blocks until the result for the selections shown is there.
    const TBitmap& WaitForResult();
    // The result to write, once it is there: the tileset as it is until a
    // selection changes; a reduced picture in the fewest bits per pixel
    // that hold its colour table. Fails with the reason when there is
    // nothing to write: the reduction failed, or its result is empty.
    TBitmap ResultToExport();

    // The palette of the mode "Palette File" (the last of the modes): a
    // palette file the window has loaded, or one loaded here.
    void SetPaletteFile(const QString& path, const TPaletteFile& palette);
    // Empty while there is none.
    const QString& PaletteFilePath() const { return palettePath_; }
    const TPaletteFile& PaletteFile() const { return palette_; }
    // "Palette File..." loaded the palette file the dialog holds.
    bool PaletteFileLoadedHere() const { return paletteLoadedHere_; }

    // A selection of any of the three groups changed.
    void rdoColoReductionClick();
    // "Palette File...": loads a palette file and reduces to it; a file that
    // cannot be read changes nothing.
    void btnPaletteFileClick();
    void chkShrikToFitClick();

signals:
    // A result for the selections shown is there, and shown.
    void ResultReady();

private:
    QScrollArea* ScrollBox1 = nullptr;
    TPreviewImage* imgSource = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    TPreviewImage* imgDest = nullptr;
    QLabel* lblCaption = nullptr;
    QCheckBox* chkShrikToFit = nullptr;
    // Over the result preview when there is no result to show.
    QLabel* lblEmptyResult = nullptr;
    QTabWidget* tnControlsPanel = nullptr;
    TRadioGroup* rdoBits = nullptr;
    TRadioGroup* rdoColoReduction = nullptr;
    TRadioGroup* rdoDitherMode = nullptr;
    QPushButton* btnPaletteFile = nullptr;
    QProgressBar* prgReduce = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    struct TOutcome {
        TBitmap Picture;
        TBitmap32 Preview;
        std::exception_ptr Failure;
    };
    void TakeResult();
    void ShowPaletteFile();
    void ShowResult(const TOutcome& outcome);

    TBitmap source_;
    TBitmap result_;
    std::exception_ptr failure_;
    QFuture<TOutcome> running_;
    QFutureWatcher<TOutcome>* watcher_ = nullptr;
    // A computation was started whose result has not been taken yet.
    bool waiting_ = false;
    // The result is a reduction, not the tileset as it came.
    bool reduced_ = false;
    std::optional<TBusyCursor> busy_;
    QString palettePath_;
    TPaletteFile palette_;
    bool paletteLoadedHere_ = false;
};
