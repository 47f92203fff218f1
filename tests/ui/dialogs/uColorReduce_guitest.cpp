/*
 * Exercises the colour-reduce dialog: its captions, item lists and starting choices, and how a
 * click on a reduction mode, dither mode or depth starts a reduction of the unchanged source that
 * is still computing when the click returns, until WaitForResult waits it out. It also checks that
 * a newer choice replaces a running one and that destroying the dialog stops it. The Palette and
 * Palette File modes give an empty result, which export refuses with a message, when they have no
 * colours. TReduceControls finds the controls by object name, and Picture builds a repeatable
 * gradient so results can be compared byte by byte.
 */
#include "ui/dialogs/uColorReduce.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "ui/widgets/uColorPreview.h"
#include "effects/uColorReduceBitmap.h"
#include "effects/uColorReducePalettes.h"
#include "platform/EError.h"
#include "ui/widgets/TRadioGroup.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/ui/Controls.h"
#include "tests/ui/FakeDialogs.h"

namespace {

// The dialog's controls, found by their object names.
struct TReduceControls {
    // Each lookup depends on the exact object name the dialog gives the control, so renaming one
    // in the dialog means renaming it here.
    explicit TReduceControls(const TfrmEFFColorReduce& d)
        : imgSource(Child<TPreviewImage>(d, "imgSource")), imgDest(Child<TPreviewImage>(d, "imgDest")),
          lblCaption(Child<QLabel>(d, "lblCaption")), chkShrikToFit(Child<QCheckBox>(d, "chkShrikToFit")),
          lblEmptyResult(Child<QLabel>(d, "lblEmptyResult")),
          tnControlsPanel(Child<QTabWidget>(d, "tnControlsPanel")), rdoBits(Child<TRadioGroup>(d, "rdoBits")),
          rdoColoReduction(Child<TRadioGroup>(d, "rdoColoReduction")),
          rdoDitherMode(Child<TRadioGroup>(d, "rdoDitherMode")), prgReduce(Child<QProgressBar>(d, "prgReduce")),
          Button1(Child<QPushButton>(d, "Button1")), Button2(Child<QPushButton>(d, "Button2"))
    {
    }
    TPreviewImage* imgSource;
    TPreviewImage* imgDest;
    QLabel* lblCaption;
    QCheckBox* chkShrikToFit;
    QLabel* lblEmptyResult;
    QTabWidget* tnControlsPanel;
    TRadioGroup* rdoBits;
    TRadioGroup* rdoColoReduction;
    TRadioGroup* rdoDitherMode;
    QProgressBar* prgReduce;
    QPushButton* Button1;
    QPushButton* Button2;
};

// The fourth component is left 0, the form that PixelRGB values and palette entries take when
// these tests compare them, as in the check that pixel (3, 2) equals Rgb(255, 128, 0).
TColor32 Rgb(int r, int g, int b)
{
    return Color32(r, g, b, 0);
}

// Three bytes per pixel: byte 0 ramps with x and byte 1 with y from 0 to 255, and byte 2 is the
// low byte of x ^ y. For w = 40, x = 39 gives 39 * 255 / 39 = 255 and x = 20 gives 5100 / 39 =
// 130. max(w - 1, 1) keeps a one-pixel width from dividing by zero.
TBitmap Picture(int w, int h)
{
    TBitmap b(w, h, 24);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = std::uint8_t(x * 255 / std::max(w - 1, 1));
            p[1] = std::uint8_t(y * 255 / std::max(h - 1, 1));
            p[2] = std::uint8_t((x ^ y) & 255);
        }
    }
    return b;
}

// Collects the captions in button order, so a whole list compares in one check.
QStringList ItemTexts(const TRadioGroup& group)
{
    QStringList texts;
    for (int i = 0; i < group.Count(); ++i)
        texts << group.Button(i)->text();
    return texts;
}

TEST(ColorReduceDialog, ShowsItsControlsAndStartSelections)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color Reduce"));
    EXPECT_EQ(dialog.size(), QSize(414, 390));
    EXPECT_EQ(c.lblCaption->text(), QStringLiteral("Color Reduce"));
    EXPECT_EQ(c.chkShrikToFit->text(), QStringLiteral("Stretch To Fit"));
    EXPECT_FALSE(c.chkShrikToFit->isChecked());
    EXPECT_EQ(c.tnControlsPanel->tabText(0), QStringLiteral("Reduce Colors"));
    EXPECT_EQ(c.rdoBits->title(), QStringLiteral("Color Depth"));
    EXPECT_EQ(ItemTexts(*c.rdoBits),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                           QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("24"), QStringLiteral("32")}));
    // Index 5 is the "16" item; the streamed text names it on failure.
    EXPECT_EQ(c.rdoBits->ItemIndex(), 5) << "16";
    EXPECT_EQ(c.rdoColoReduction->title(), QStringLiteral("Color Reduction Mode"));
    EXPECT_EQ(ItemTexts(*c.rdoColoReduction),
              QStringList({QStringLiteral("None"), QStringLiteral("Windows20"), QStringLiteral("Windows256"),
                           QStringLiteral("WindowsGray"), QStringLiteral("Monochrome"), QStringLiteral("GrayScale"),
                           QStringLiteral("Netscape"), QStringLiteral("Quantize,"), QStringLiteral("QuantizeWindows"),
                           QStringLiteral("Palette"), QString()}));
    EXPECT_EQ(c.rdoColoReduction->ItemIndex(), 0);
    // The last mode is named by the button on its row.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto* paletteFile = Child<QPushButton>(dialog, "btnPaletteFile");
    EXPECT_EQ(paletteFile->text(), QStringLiteral("Palette File..."));
    EXPECT_EQ(paletteFile->parentWidget(), c.rdoColoReduction);
    const QRadioButton* item = c.rdoColoReduction->Button(10);
    EXPECT_EQ(paletteFile->geometry().center().y(), item->geometry().center().y()) << "beside its item";
    EXPECT_GT(paletteFile->geometry().left(), item->geometry().left());
    EXPECT_LE(paletteFile->geometry().right(), c.rdoColoReduction->width());
    EXPECT_EQ(paletteFile->toolTip(), QStringLiteral("No palette file loaded"));
    EXPECT_EQ(c.rdoDitherMode->title(), QStringLiteral("Dither Mode"));
    EXPECT_EQ(ItemTexts(*c.rdoDitherMode),
              QStringList({QStringLiteral("Nearest"), QStringLiteral("Floyd Steinberg"), QStringLiteral("Stucki"),
                           QStringLiteral("Sierra"), QStringLiteral("JaJuNI"), QStringLiteral("Steve Arche"),
                           QStringLiteral("Burkes"), QStringLiteral("Ordered")}));
    EXPECT_EQ(c.rdoDitherMode->ItemIndex(), 0);
    EXPECT_EQ(c.Button1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(c.Button2->text(), QStringLiteral("&Cancel"));
    // Also covers holders that none of the checks above reach, such as the two scroll boxes.
    for (const char* name : {"ScrollBox1", "ScrollBox2", "imgSource", "imgDest", "lblCaption", "chkShrikToFit",
                             "tnControlsPanel", "rdoBits", "rdoColoReduction", "rdoDitherMode", "Button1", "Button2"})
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(ColorReduceDialog, OpeningReducesNothing)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    const TBitmap tileset = Picture(40, 30);
    // Setting the source starts nothing: the result and the export both share the source's pixels
    // until a selection is clicked.
    dialog.SetSourcePicture(tileset);
    EXPECT_FALSE(dialog.Computing());
    EXPECT_TRUE(dialog.ResultPicture().SharesPixelsWith(tileset));
    EXPECT_TRUE(dialog.ResultToExport().SharesPixelsWith(tileset)) << "exported with its own format";
    // The preview pixel is masked to its low 24 bits, since PixelRGB carries no fourth byte.
    EXPECT_EQ(c.imgDest->Bitmap().Pixel(3, 4) & 0x00FFFFFFu, tileset.PixelRGB(3, 4));
    EXPECT_EQ(c.imgDest->size(), QSize(40, 30));
}

TEST(ColorReduceDialog, EachSelectionReducesTheUnchangedTilesetOffTheWindowsThread)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    const TBitmap tileset = Picture(64, 64);
    dialog.SetSourcePicture(tileset);
    // Counts ResultReady emissions; one reduction must emit it exactly once.
    QSignalSpy ready(&dialog, &TfrmEFFColorReduce::ResultReady);

    c.rdoColoReduction->Button(4)->click(); // Monochrome
    // Still computing after click returns, so the reduction runs apart from the click's own
    // handling.
    EXPECT_TRUE(dialog.Computing());
    const TBitmap mono = dialog.WaitForResult();
    EXPECT_FALSE(dialog.Computing());
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(mono.Palette(), MonochromePalette());
    // Once the result is in, the progress bar is hidden again.
    EXPECT_TRUE(c.prgReduce->isHidden());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor went with the computation";
    EXPECT_EQ(c.imgDest->Bitmap().Pixel(63, 63) & 0x00FFFFFFu, mono.PixelRGB(63, 63));

    c.rdoDitherMode->Button(1)->click(); // then Floyd Steinberg, still Monochrome
    const TBitmap diffused = dialog.WaitForResult();
    EXPECT_EQ(diffused.Palette(), MonochromePalette());
    // Compares the first 64 bytes of each row and stops at the first row that differs; one such
    // row is enough to show that the dither took effect with the mode.
    bool differs = false;
    for (int y = 0; y < 64 && !differs; ++y)
        differs = !std::equal(mono.ScanLine(y), mono.ScanLine(y) + 64, diffused.ScanLine(y));
    EXPECT_TRUE(differs) << "the three selections act together";

    c.rdoBits->Button(0)->click(); // the depth changes nothing outside Quantize
    const TBitmap again = dialog.WaitForResult();
    for (int y = 0; y < 64; ++y)
        ASSERT_TRUE(std::equal(again.ScanLine(y), again.ScanLine(y) + 64, diffused.ScanLine(y)));
    // None of the reductions touched the source, which still shares its pixels with the tileset
    // passed in.
    EXPECT_TRUE(dialog.SourcePicture().SharesPixelsWith(tileset));
}

TEST(ColorReduceDialog, ANewerSelectionReplacesAComputationStillRunning)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    dialog.SetSourcePicture(Picture(1024, 1024));
    c.rdoColoReduction->Button(7)->click(); // Quantize, a long job
    c.rdoDitherMode->Button(5)->click();    // Steve Arche
    c.rdoColoReduction->Button(6)->click(); // Netscape wins
    // Only the last of the three selections shows in the result: its Netscape palette, at the full
    // 1024 width.
    const TBitmap& result = dialog.WaitForResult();
    EXPECT_EQ(result.Palette(), NetscapePalette());
    EXPECT_EQ(result.Width(), 1024);
}

TEST(ColorReduceDialog, ClosingWhileReducingStopsTheComputation)
{
    auto dialog = std::make_unique<TfrmEFFColorReduce>();
    dialog->SetSourcePicture(Picture(1024, 768));
    Child<TRadioGroup>(*dialog, "rdoColoReduction")->Button(8)->click(); // QuantizeWindows
    // Destroying the dialog while QuantizeWindows is computing must end the computation and take
    // its busy cursor with it.
    dialog.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ColorReduceDialog, PaletteWithoutAColourTableShowsAnEmptyResult)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    dialog.SetSourcePicture(Picture(30, 20));
    // A 24-bit picture carries no colour table, so Palette mode yields an empty bitmap.
    c.rdoColoReduction->Button(9)->click(); // Palette
    EXPECT_TRUE(dialog.WaitForResult().Empty());
    EXPECT_FALSE(c.lblEmptyResult->isHidden());
    EXPECT_TRUE(c.lblEmptyResult->text().contains(QStringLiteral("no colour table")));
    EXPECT_TRUE(c.imgDest->Bitmap().Empty());
    // ResultToExport refuses an empty result by throwing ETessarel, with a message that says why
    // and that no file was written.
    try {
        dialog.ResultToExport();
        ADD_FAILURE() << "an empty result is not exported";
    } catch (const ETessarel& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The reduced picture is empty: the tileset has no colour table for the \"Palette\" mode to use. "
                  "No file was written.");
    }

    // Any mode that yields pixels hides the empty-result label again.
    c.rdoColoReduction->Button(3)->click(); // WindowsGray
    EXPECT_FALSE(dialog.WaitForResult().Empty());
    EXPECT_TRUE(c.lblEmptyResult->isHidden());
}

TEST(ColorReduceDialog, PaletteUsesTheTilesetsOwnColourTable)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    // Eight bits per pixel with a two-entry table; the byte at row 2, column 3 holds index 1, so
    // pixel (3, 2) reads back as the second colour.
    TBitmap eightBit(8, 8, 8);
    eightBit.SetPalette({Rgb(0, 0, 0), Rgb(255, 128, 0)});
    eightBit.ScanLine(2)[3] = 1;
    dialog.SetSourcePicture(eightBit);
    c.rdoColoReduction->Button(9)->click();
    const TBitmap& result = dialog.WaitForResult();
    EXPECT_EQ(result.Palette(), eightBit.Palette());
    EXPECT_EQ(result.PixelRGB(3, 2), Rgb(255, 128, 0));
    EXPECT_EQ(dialog.ResultToExport().BitsPerPixel(), 1) << "two colours are written with one bit per pixel";
}

// Color Depth 4 with transparent pixels: 15 colours and the transparent
// entry, exported in 4 bits.
TEST(ColorReduceDialog, QuantizeAtFourBitsWithTransparentPixelsExportsFourBits)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    TBitmap tileset = Picture(64, 64);
    // Column 0 is made fully transparent, so the quantized result needs a transparent entry
    // besides its colours.
    tileset.EnableAlpha();
    for (int y = 0; y < 64; ++y)
        tileset.SetOpacity(0, y, 0);
    dialog.SetSourcePicture(tileset);
    // The depth matters here because Quantize uses it.
    c.rdoBits->Button(2)->click(); // "4"
    c.rdoColoReduction->Button(7)->click(); // Quantize
    const TBitmap exported = dialog.ResultToExport();
    EXPECT_EQ(exported.BitsPerPixel(), 4);
    EXPECT_EQ(exported.Palette().size(), 16u);
    EXPECT_EQ(exported.TransparentIndex(), 15);
}

// The parameter is a dither button index, 0 to 7.
class PaletteFileDitherTable : public ::testing::TestWithParam<int> {};

// Every dither mode reduces to the palette file's colours and no others.
TEST_P(PaletteFileDitherTable, ReducesToThePaletteFile)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    const std::vector<TColor32> palette = {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(200, 40, 40), Rgb(20, 90, 220)};
    // The palette is handed in directly with its colours. The dither is clicked before the mode,
    // so the reduction the mode click starts runs with it.
    dialog.SetPaletteFile(QStringLiteral("/palettes/four.hex"), TPaletteFile{"four", palette, 0});
    dialog.SetSourcePicture(Picture(48, 40));
    c.rdoDitherMode->Button(GetParam())->click();
    c.rdoColoReduction->Button(int(TColorReduction::PaletteFile))->click();
    const TBitmap& result = dialog.WaitForResult();
    ASSERT_EQ(result.Width(), 48);
    ASSERT_EQ(result.Height(), 40);
    EXPECT_EQ(result.Palette(), palette);
    std::vector<bool> used(palette.size(), false);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            // Each row is read as one byte per pixel holding a palette index, so every index must
            // fall below the four entries.
            const int index = result.ScanLine(y)[x];
            ASSERT_LT(index, int(palette.size()));
            used[std::size_t(index)] = true;
        }
    EXPECT_GE(std::count(used.begin(), used.end(), true), 2) << "the gradient takes more than one colour";
    EXPECT_TRUE(c.lblEmptyResult->isHidden());
    EXPECT_EQ(dialog.ResultToExport().BitsPerPixel(), 4) << "four colours take the four-bit depth";
}

// Test names in the same order as the dither buttons, indexed by the parameter.
const char* const DitherNames[] = {"Nearest", "FloydSteinberg", "Stucki", "Sierra",
                                   "JaJuNI",  "SteveArche",     "Burkes", "Ordered"};

// Range(0, 8) yields 0 through 7, one run per dither mode.
INSTANTIATE_TEST_SUITE_P(ColorReduceDialog, PaletteFileDitherTable, ::testing::Range(0, 8),
                         [](const auto& info) { return std::string(DitherNames[info.param]); });

TEST(ColorReduceDialog, PaletteFileWithoutAPaletteShowsAnEmptyResultAndSaysWhy)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    dialog.SetSourcePicture(Picture(30, 20));
    // No palette file was set, so this mode has no colours and the result is empty.
    c.rdoColoReduction->Button(int(TColorReduction::PaletteFile))->click();
    EXPECT_TRUE(dialog.WaitForResult().Empty());
    EXPECT_FALSE(c.lblEmptyResult->isHidden());
    EXPECT_TRUE(c.lblEmptyResult->text().contains(QStringLiteral("no palette file is loaded")))
        << c.lblEmptyResult->text().toStdString();
    try {
        dialog.ResultToExport();
        ADD_FAILURE() << "an empty result is not exported";
    } catch (const ETessarel& e) {
        EXPECT_EQ(std::string(e.what()), "The reduced picture is empty: no palette file is loaded for the "
                                         "\"Palette File\" mode. No file was written.");
    }
}

TEST(ColorReduceDialog, PaletteFileButtonLoadsAPaletteAndReducesToIt)
{
    // The file dialog's answers are taken from FileAnswers in order, and the file dialog titles
    // and the messages shown are recorded for the checks.
    TFakeDialogs dialogs;
    QTemporaryDir dir;
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    dialog.SetSourcePicture(Picture(30, 20));
    auto* button = Child<QPushButton>(dialog, "btnPaletteFile");

    const QString path = dir.filePath(QStringLiteral("two.hex"));
    // Two lines of six hex digits, black then white; the second line has no line break after it.
    filetest::WriteAll(path.toStdString(), {'0', '0', '0', '0', '0', '0', '\n', 'f', 'f', 'f', 'f', 'f', 'f'});
    dialogs.FileAnswers << path;
    button->click();
    EXPECT_EQ(dialogs.FileDialogTitles, QStringList{QStringLiteral("Load Palette")});
    // Loading a palette also selects the Palette File mode, which starts the reduction.
    EXPECT_EQ(c.rdoColoReduction->ItemIndex(), int(TColorReduction::PaletteFile)) << "the mode is chosen";
    EXPECT_EQ(dialog.WaitForResult().Palette(), (std::vector<TColor32>{Rgb(0, 0, 0), Rgb(255, 255, 255)}));
    EXPECT_TRUE(dialog.PaletteFileLoadedHere());
    EXPECT_EQ(dialog.PaletteFilePath(), path);
    // The tooltip starts with the palette's name and its colour count.
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("two (2 colours)"))) << button->toolTip().toStdString();

    // Another palette with the mode already chosen reduces again; a file
    // that cannot be read says so and changes nothing.
    const QString bad = dir.filePath(QStringLiteral("bad.gpl"));
    filetest::WriteAll(bad.toStdString(), {'x'});
    dialogs.FileAnswers << bad;
    button->click();
    EXPECT_EQ(dialogs.Stops, QStringList{bad + QStringLiteral(", line 1: a GIMP palette starts with \"GIMP Palette\"")});
    EXPECT_EQ(dialog.PaletteFilePath(), path);
    EXPECT_EQ(dialog.WaitForResult().Palette().size(), 2u);

    const QString grey = dir.filePath(QStringLiteral("grey.hex"));
    // One line with no line break, giving a single grey entry.
    filetest::WriteAll(grey.toStdString(), {'8', '0', '8', '0', '8', '0'});
    dialogs.FileAnswers << grey;
    button->click();
    EXPECT_EQ(dialog.WaitForResult().Palette(), std::vector<TColor32>{Rgb(128, 128, 128)});
}

TEST(ColorReduceDialog, StretchToFitStretchesBothPreviewsAndBack)
{
    TfrmEFFColorReduce dialog;
    const TReduceControls c(dialog);
    dialog.SetSourcePicture(Picture(200, 150));
    // Both previews, source and result, take the stretched size and mode; unchecking gives both
    // back the picture's 200 x 150.
    c.chkShrikToFit->click();
    c.rdoColoReduction->Button(2)->click();
    dialog.WaitForResult();
    for (TPreviewImage* preview : {c.imgSource, c.imgDest}) {
        EXPECT_EQ(preview->size(), QSize(132, 110));
        EXPECT_EQ(preview->ScaleMode(), TImage32::TScaleMode::smStretch);
    }
    c.chkShrikToFit->click();
    for (TPreviewImage* preview : {c.imgSource, c.imgDest})
        EXPECT_EQ(preview->size(), QSize(200, 150));
}

} // namespace
