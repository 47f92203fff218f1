/*
 * Tests for the colour rotation dialog. They check its fixed layout, then feed it a small picture
 * through SetSourcePicture and move the TrackBar1 slider to check three outputs against
 * RotateColor applied to the source pixels: ResultPicture, the destination preview and Result.
 * TRotationControls looks up the dialog's child widgets by object name, so the tests can drive and
 * read them. Each test builds a fresh dialog, so no state carries between them.
 */
#include "ui/dialogs/uEFFColorRotate.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>

#include "ui/widgets/uColorPreview.h"
#include "effects/uColorRotate.h"
#include "tests/ui/Controls.h"

namespace {

// The dialog's controls, found by their object names.
struct TRotationControls {
    // Each lookup goes through Child with the object name used in the dialog. The pointers belong
    // to the dialog and stay valid only while it lives.
    explicit TRotationControls(const TfrmEFFColRot& d)
        : imgSource(Child<TPreviewImage>(d, "imgSource")), imgDest(Child<TPreviewImage>(d, "imgDest")),
          lblCaption(Child<QLabel>(d, "lblCaption")), chkShrikToFit(Child<QCheckBox>(d, "chkShrikToFit")),
          tnControlsPanel(Child<QTabWidget>(d, "tnControlsPanel")), TrackBar1(Child<QSlider>(d, "TrackBar1")),
          Button1(Child<QPushButton>(d, "Button1")), Button2(Child<QPushButton>(d, "Button2"))
    {
    }
    TPreviewImage* imgSource;
    TPreviewImage* imgDest;
    QLabel* lblCaption;
    QCheckBox* chkShrikToFit;
    QTabWidget* tnControlsPanel;
    QSlider* TrackBar1;
    QPushButton* Button1;
    QPushButton* Button2;
};

// A 20 x 12 cell of assorted colours.
TBitmap32 Cell()
{
    // Channel values stay below 256 everywhere in the cell: x*12 reaches 228 at x=19, y*20 reaches
    // 220 at y=11, and x*y reaches 209. Each pixel is therefore distinct enough to expose a
    // rotation that touches the wrong channel.
    TBitmap32 cell(20, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            cell.SetPixel(x, y, Color32(x * 12, y * 20, (x * y) % 256));
    return cell;
}

TEST(ColorRotationDialog, ShowsItsControlsAsLaidOut)
{
    TfrmEFFColRot dialog;
    const TRotationControls c(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color Rotation"));
    EXPECT_EQ(dialog.size(), QSize(414, 293));
    EXPECT_EQ(c.lblCaption->text(), QStringLiteral("Color Rotation"));
    EXPECT_TRUE(c.lblCaption->font().bold());
    EXPECT_TRUE(c.lblCaption->font().underline());
    EXPECT_EQ(c.chkShrikToFit->text(), QStringLiteral("ShrikTo Fit"));
    EXPECT_FALSE(c.chkShrikToFit->isChecked());
    EXPECT_EQ(c.TrackBar1->orientation(), Qt::Horizontal);
    EXPECT_EQ(c.TrackBar1->minimum(), 1);
    EXPECT_EQ(c.TrackBar1->maximum(), 100);
    EXPECT_EQ(c.TrackBar1->value(), 1);
    EXPECT_EQ(c.TrackBar1->tickInterval(), 5);
    EXPECT_EQ(c.TrackBar1->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(c.tnControlsPanel->count(), 1);
    EXPECT_EQ(c.tnControlsPanel->tabText(0), QStringLiteral("Color Rotation"));
    EXPECT_EQ(c.Button1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(c.Button2->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(c.imgSource->size(), QSize(132, 110));
    EXPECT_EQ(c.imgDest->size(), QSize(132, 110));
    for (const char* name : {"ScrollBox1", "ScrollBox2", "imgSource", "imgDest", "lblCaption", "chkShrikToFit",
                             "tnControlsPanel", "TrackBar1", "Button1", "Button2"})
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(ColorRotationDialog, OpeningShowsTheCellUnchangedAlthoughTheBarStandsAtOne)
{
    TfrmEFFColRot dialog;
    const TRotationControls c(dialog);
    const TBitmap32 cell = Cell();
    dialog.SetSourcePicture(cell);
    EXPECT_EQ(dialog.SourcePicture().BitsPerPixel(), 32);
    // ResultPicture holds only RGB, so the source pixel is masked to its low 24 bits before
    // comparing. The destination preview below is compared whole, alpha included.
    EXPECT_EQ(dialog.ResultPicture().PixelRGB(7, 3), cell.Pixel(7, 3) & 0x00FFFFFFu);
    EXPECT_EQ(c.imgDest->Bitmap().Pixel(7, 3), cell.Pixel(7, 3));
    // The previews take the picture's 20 x 12 size instead of the 132 x 110 they have before any
    // picture is set.
    EXPECT_EQ(c.imgSource->size(), QSize(20, 12)) << "previews size themselves to the picture";
}

TEST(ColorRotationDialog, EveryAmountStartsAgainFromTheCell)
{
    TfrmEFFColRot dialog;
    const TRotationControls c(dialog);
    const TBitmap32 cell = Cell();
    dialog.SetSourcePicture(cell);
    // Going from 2 back to 1 shows each result is recomputed from the source cell. If it were
    // rotated from the previous result, amount 1 after 2 would not equal RotateColor(cell, 1).
    for (const int amount : {2, 1, 8, 8 + 24, 100}) {
        c.TrackBar1->setValue(amount);
        // The source is 32 bits per pixel, but a rotated result is 24.
        ASSERT_EQ(dialog.ResultPicture().BitsPerPixel(), 24);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                ASSERT_EQ(dialog.ResultPicture().PixelRGB(x, y), RotateColor(cell.Pixel(x, y), amount))
                    << "amount " << amount;
                ASSERT_EQ(c.imgDest->Bitmap().Pixel(x, y) & 0x00FFFFFFu, RotateColor(cell.Pixel(x, y), amount));
            }
        EXPECT_EQ(c.imgSource->Bitmap().Pixel(4, 4), cell.Pixel(4, 4)) << "the picture before stays";
    }
    // Each rotation may set a busy cursor while it runs; after every amount it must be restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor is gone again";
}

TEST(ColorRotationDialog, ShrinkToFitStretchesBothPreviewsAndBack)
{
    TfrmEFFColRot dialog;
    const TRotationControls c(dialog);
    // At 300 x 200 the picture is larger than the 132 x 110 preview area, so fitting must shrink
    // it.
    TBitmap32 big(300, 200, 0xFF336699u);
    dialog.SetSourcePicture(big);
    c.chkShrikToFit->click();
    for (TPreviewImage* preview : {c.imgSource, c.imgDest}) {
        EXPECT_EQ(preview->size(), QSize(132, 110));
        // When fitted, both previews keep the layout size and stretch the picture into it.
        EXPECT_EQ(preview->ScaleMode(), TImage32::TScaleMode::smStretch);
    }
    c.TrackBar1->setValue(5);
    // A new result from the slider must not resize the destination preview back to the picture's
    // size while fitting is on.
    EXPECT_EQ(c.imgDest->size(), QSize(132, 110)) << "a new result keeps the fitted size";
    c.chkShrikToFit->click();
    for (TPreviewImage* preview : {c.imgSource, c.imgDest}) {
        // Unchecking returns both previews to the picture's own size with normal scaling.
        EXPECT_EQ(preview->size(), QSize(300, 200));
        EXPECT_EQ(preview->ScaleMode(), TImage32::TScaleMode::smNormal);
    }
}

TEST(ColorRotationDialog, ResultIsTheRotatedColoursWithTheCellsOwnAlpha)
{
    TfrmEFFColRot dialog;
    const TRotationControls c(dialog);
    TBitmap32 cell = Cell();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            cell.SetPixel(x, y, (TColor32((x * 13 + y * 7) % 256) << 24) | (cell.Pixel(x, y) & 0x00FFFFFFu));
    const TBitmap32 given = cell;
    dialog.SetSourcePicture(cell);
    // Result is compared with the copy in given, so it must still match after the caller's bitmap
    // is wiped.
    cell.Clear(0u); // the dialog keeps its own copy

    const auto expectRotatedBy = [&](int amount) {
        const TBitmap32 result = dialog.Result();
        ASSERT_EQ(result.Width(), 20);
        ASSERT_EQ(result.Height(), 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                const TColor32 was = given.Pixel(x, y);
                // The expected pixel is the source alpha in the top byte joined with the rotated
                // RGB from RotateColor.
                ASSERT_EQ(result.Pixel(x, y), (was & 0xFF000000u) | RotateColor(was, amount))
                    << "amount " << amount << " at " << x << "," << y;
            }
    };
    // The slider stands at 1 at this point, yet Result must equal rotation by 0.
    expectRotatedBy(0); // nothing rotated until the bar moves
    c.TrackBar1->setValue(8);
    expectRotatedBy(8);
    c.TrackBar1->setValue(5);
    expectRotatedBy(5);
}

} // namespace
