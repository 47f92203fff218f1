/*
 * Tests the colour rotation dialog TfrmEFFColRot. It checks the layout and the initial state of
 * its controls. Giving it a cell must show the colours unrotated, although the bar stands at 1.
 * Each bar value must rotate the original cell again, not the previous result. The shrink-to-fit
 * box must switch both previews between a fixed stretched size and the picture's own size.
 */
#include "effects/uEFFColorRotate.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>

#include "effects/uColorPreview.h"
#include "effects/uColorRotation.h"

namespace {

// A 20 x 12 cell of assorted colours.
TBitmap32 Cell()
{
    // Red runs up to 228 and green up to 220, while blue varies as (x * y) % 256, so many pixels
    // differ.
    TBitmap32 cell(20, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            cell.SetPixel(x, y, Color32(x * 12, y * 20, (x * y) % 256));
    return cell;
}

TEST(ColorRotationDialog, ShowsItsControlsAsLaidOut)
{
    TfrmEFFColRot dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color Rotation"));
    EXPECT_EQ(dialog.size(), QSize(414, 293));
    EXPECT_EQ(dialog.lblCaption->text(), QStringLiteral("Color Rotation"));
    EXPECT_TRUE(dialog.lblCaption->font().bold());
    EXPECT_TRUE(dialog.lblCaption->font().underline());
    EXPECT_EQ(dialog.chkShrikToFit->text(), QStringLiteral("ShrikTo Fit"));
    EXPECT_FALSE(dialog.chkShrikToFit->isChecked());
    EXPECT_EQ(dialog.TrackBar1->orientation(), Qt::Horizontal);
    // The bar covers 1 to 100 and starts at 1.
    EXPECT_EQ(dialog.TrackBar1->minimum(), 1);
    EXPECT_EQ(dialog.TrackBar1->maximum(), 100);
    EXPECT_EQ(dialog.TrackBar1->value(), 1);
    EXPECT_EQ(dialog.TrackBar1->tickInterval(), 5);
    EXPECT_EQ(dialog.TrackBar1->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(dialog.tnControlsPanel->count(), 1);
    EXPECT_EQ(dialog.tnControlsPanel->tabText(0), QStringLiteral("Color Rotation"));
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.Button2->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(dialog.imgSource->size(), QSize(132, 110));
    EXPECT_EQ(dialog.imgDest->size(), QSize(132, 110));
    // These object names must be set, or findChild finds nothing.
    for (const char* name : {"ScrollBox1", "ScrollBox2", "imgSource", "imgDest", "lblCaption", "chkShrikToFit",
                             "tnControlsPanel", "TrackBar1", "Button1", "Button2"})
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(ColorRotationDialog, OpeningShowsTheCellUnchangedAlthoughTheBarStandsAtOne)
{
    TfrmEFFColRot dialog;
    const TBitmap32 cell = Cell();
    dialog.SetSourcePicture(cell);
    EXPECT_EQ(dialog.SourcePicture().BitsPerPixel(), 32);
    // Only the colour is compared here; the preview on the next line keeps the cell's full pixel.
    EXPECT_EQ(dialog.ResultPicture().PixelRGB(7, 3), cell.Pixel(7, 3) & 0x00FFFFFFu);
    EXPECT_EQ(dialog.imgDest->Bitmap().Pixel(7, 3), cell.Pixel(7, 3));
    EXPECT_EQ(dialog.imgSource->size(), QSize(20, 12)) << "previews size themselves to the picture";
}

TEST(ColorRotationDialog, EveryAmountStartsAgainFromTheCell)
{
    TfrmEFFColRot dialog;
    const TBitmap32 cell = Cell();
    dialog.SetSourcePicture(cell);
    // Going from 2 back to 1 and using 8 + 24 show that the amounts do not add up. If they did, 1
    // after 2 would come out as 3.
    for (const int amount : {2, 1, 8, 8 + 24, 100}) {
        dialog.TrackBar1->setValue(amount);
        ASSERT_EQ(dialog.ResultPicture().BitsPerPixel(), 24);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                ASSERT_EQ(dialog.ResultPicture().PixelRGB(x, y), RotateColor(cell.Pixel(x, y), amount))
                    << "amount " << amount;
                // Only the low 24 bits of the preview are compared.
                ASSERT_EQ(dialog.imgDest->Bitmap().Pixel(x, y) & 0x00FFFFFFu, RotateColor(cell.Pixel(x, y), amount));
            }
        EXPECT_EQ(dialog.imgSource->Bitmap().Pixel(4, 4), cell.Pixel(4, 4)) << "the picture before stays";
    }
    // The busy cursor set during each change must be removed every time.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor is gone again";
}

TEST(ColorRotationDialog, ShrinkToFitStretchesBothPreviewsAndBack)
{
    TfrmEFFColRot dialog;
    // Larger than the 132 x 110 preview frame.
    TBitmap32 big(300, 200, 0xFF336699u);
    dialog.SetSourcePicture(big);
    dialog.chkShrikToFit->click();
    for (TPreviewImage* preview : {dialog.imgSource, dialog.imgDest}) {
        EXPECT_EQ(preview->size(), QSize(132, 110));
        EXPECT_EQ(preview->ScaleMode(), TImage32::TScaleMode::smStretch);
    }
    dialog.TrackBar1->setValue(5);
    // A new result keeps the fitted size.
    EXPECT_EQ(dialog.imgDest->size(), QSize(132, 110)) << "a new result keeps the fitted size";
    dialog.chkShrikToFit->click();
    for (TPreviewImage* preview : {dialog.imgSource, dialog.imgDest}) {
        EXPECT_EQ(preview->size(), QSize(300, 200));
        EXPECT_EQ(preview->ScaleMode(), TImage32::TScaleMode::smNormal);
    }
}

} // namespace
