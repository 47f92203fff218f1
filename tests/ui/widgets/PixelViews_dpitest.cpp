// The pixel views stay crisp on a screen of twice the density: no pixel of
// the zoomed cell or of the tileset is smoothed into its neighbours.
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "ui/widgets/TFitLabel.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TImgView32.h"
#include "ui/widgets/TTilesetImage.h"

namespace {

constexpr TColor32 Dark = 0xFF102030u;
constexpr TColor32 Light = 0xFFF0E0D0u;

// A checkerboard of single pixels: the hardest case for a smoothing filter.
TColor32 Checker(int x, int y)
{
    return (x + y) % 2 ? Light : Dark;
}

QRgb Rgb(TColor32 c)
{
    return c | 0xFF000000u;
}

QImage Grabbed(QWidget& widget)
{
    const QPixmap picture = widget.grab();
    EXPECT_EQ(picture.devicePixelRatio(), 2.0) << "the test needs the doubled density";
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PixelViews, TheApplicationRunsAtTwiceTheDensity)
{
    QWidget widget;
    widget.resize(10, 10);
    EXPECT_EQ(widget.devicePixelRatio(), 2.0);
}

TEST(PixelViews, TheZoomedCellShowsEveryPixelAsASolidBlock)
{
    TBitmap32 cell(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            cell.SetPixel(x, y, Checker(x, y));
    TImgView32 view;
    view.resize(200, 200);
    view.SetBitmap(&cell);
    view.SetScale(10);
    view.show();
    const QImage shown = Grabbed(view);
    const QPoint viewport = view.viewport()->mapTo(&view, QPoint(0, 0));
    const QPoint origin = (viewport + view.PictureOrigin()) * 2;
    // Every device pixel of the picture holds the colour of its cell pixel.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(shown.pixel(origin.x() + x, origin.y() + y), Rgb(Checker(x / 20, y / 20)))
                << "device pixel " << x << ", " << y << " of the picture";
}

TEST(PixelViews, TheTilesetShowsEachPixelAsTwoByTwoWithItsGridLines)
{
    TBitmap picture(16, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.SetPixelRGB(x, y, Checker(x, y) & 0x00FFFFFFu);
    TTilesetGeometry grid;
    grid.CellWidth = grid.CellHeight = grid.CellSize = 8;
    grid.Cols = grid.Rows = 2;
    TTilesetImage image;
    image.SetPicture(picture, grid);
    image.show();
    const QImage shown = Grabbed(image);
    ASSERT_EQ(shown.size(), QSize(32, 32));
    const QSet<QRgb> allowed = {Rgb(Dark), Rgb(Light), Rgb(~Dark), Rgb(~Light)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_TRUE(allowed.contains(shown.pixel(x, y))) << "a blended colour at " << x << ", " << y;
            ASSERT_EQ(shown.pixel(x, y), shown.pixel(x & ~1, y & ~1)) << "device pixel " << x << ", " << y;
        }
    EXPECT_EQ(shown.pixel(2, 2), Rgb(Dark)) << "pixel (1, 1) is inside a cell, two pixels per side";
    EXPECT_EQ(shown.pixel(16, 2), Rgb(~Light)) << "pixel (8, 1) lies on a grid line, inverted";
}

TEST(PixelViews, TheStretchedAndTiledPicturesAreNotSmoothed)
{
    TBitmap32 bitmap(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.SetPixel(x, y, Checker(x, y));
    for (const TImage32::TScaleMode mode : {TImage32::TScaleMode::smStretch, TImage32::TScaleMode::smTile}) {
        TImage32 image;
        image.resize(24, 24);
        image.SetBitmap(bitmap);
        image.SetScaleMode(mode);
        image.show();
        const QImage shown = Grabbed(image);
        const int pixel = mode == TImage32::TScaleMode::smStretch ? 12 : 2; // device pixels per picture pixel
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ(shown.pixel(x, y), Rgb(Checker(x / pixel % 4, y / pixel % 4)))
                    << (mode == TImage32::TScaleMode::smStretch ? "stretched" : "tiled") << " at " << x << ", " << y;
    }
}

// The pixel read-out's labels keep their 41 x 13 box and show their whole
// text: the text as the label draws it at twice the density leaves no ink
// on the box's last column or row, and what it draws is the text drawn
// freely in the same font.
TEST(PixelViews, TheReadoutLabelsShowTheirWholeText)
{
    for (const char* text : {"R:255", "G:255", "B:255", "B:255 A:128"}) {
        SCOPED_TRACE(text);
        QWidget panel;
        panel.resize(129, 43);
        TFitLabel label(QString::fromLatin1(text), &panel);
        label.setGeometry(87, 14, 41, 13);
        panel.show();
        QImage shown = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(82, 26));
        const QRgb ground = shown.pixel(81, 0);
        int right = -1, bottom = -1, top = 26;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 82; ++x)
                if (shown.pixel(x, y) != ground) {
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "the text leaves ink";
        EXPECT_LT(right, 81) << "ink on the last column: cut off at the right";
        EXPECT_GT(top, 0) << "ink on the first row: cut off at the top";
        EXPECT_LT(bottom, 25) << "ink on the last row: cut off at the bottom";

        // The same text in the same font on a large label: the same ink.
        QWidget wide;
        QLabel free(QString::fromLatin1(text), &wide);
        free.setFont(label.ShownFont());
        free.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        free.setGeometry(0, 0, 200, 13);
        wide.resize(200, 13);
        wide.show();
        const QImage whole = free.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int wholeRight = -1;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (whole.pixel(x, y) != whole.pixel(whole.width() - 1, 0))
                    wholeRight = std::max(wholeRight, x);
        EXPECT_EQ(right, wholeRight) << "the label shows as much of the text as there is";
    }
}

} // namespace
