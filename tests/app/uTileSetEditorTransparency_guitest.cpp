/*
 * Opens a 32 x 32 RGBA PNG through the main window and checks that transparency survives the cell
 * editor. Replace Cell without edits keeps every pixel's alpha and every opaque pixel's colour. A
 * pen stroke in a colour of alpha 0 paints opaque pixels and touches nothing else. The cell view
 * blends a half transparent pixel over a checkerboard, and the read-out adds the alpha. SetUp
 * builds and opens the sheet before each test, Saved runs Save As to a new file and reads it back,
 * and At turns a cell pixel into a point inside its screen block.
 */
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <cstdlib>

#include "platform/uChecker.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/widgets/TImgView32.h"

namespace {

// An RGBA sheet of 32 x 32 in 16 x 16 cells, as another program writes it:
// the left half transparent (its hidden colours vary), the top-right
// quarter opaque, the bottom-right quarter half transparent.
class Transparency : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        sheet = QImage(32, 32, QImage::Format_ARGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Worked: (4, 4) gets alpha 0, (20, 4) gets 255 and (20, 20) gets 128, so each 16
                // x 16 quarter has one alpha throughout.
                const int alpha = x < 16 ? 0 : (y < 16 ? 255 : 128);
                // Red and green follow x and y, so the colours hidden under alpha 0 differ from
                // pixel to pixel; 31 * 7 = 217 still fits in a byte.
                sheet.setPixel(x, y, qRgba(x * 7, y * 7, 100, alpha));
            }
        path = TempPath(QStringLiteral("sheet.png"));
        ASSERT_TRUE(sheet.save(path, "PNG"));
        // The answer is queued before Open1, so the file dialog that Open1 shows returns this
        // path.
        dialogs.FileAnswers << path;
        Trigger("Open1");
        ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
        // If alpha were lost on reading, every later comparison of alpha would be meaningless, so
        // the test stops here.
        ASSERT_TRUE(Doc().TilesetImage().HasAlpha());
        ASSERT_EQ(Doc().Geometry().CellWidth, 16) << "the quarters are the cells of the default grid";
    }

    void Trigger(const char* action) { window->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }

    QImage Saved(const QString& name)
    {
        const QString out = TempPath(name);
        dialogs.FileAnswers << out;
        Trigger("SaveAs1");
        EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
        // The conversion makes pixel() return straight ARGB values whatever format the PNG loads
        // in. EXPECT is used rather than ASSERT because gtest's ASSERT needs a function that
        // returns void.
        return QImage(out).convertToFormat(QImage::Format_ARGB32);
    }

    // BitmapToView gives the top-left screen pixel of a bitmap pixel's block; the offset of 5
    // stays inside that block only while the view's scale is above 5.
    QPoint At(int x, int y) const { return Control<TImgView32>("imgView")->BitmapToView({x, y}) + QPoint(5, 5); }

    QImage sheet;
    QString path;
};

} // namespace

TEST_F(Transparency, ReplaceCellWithoutEditsKeepsTheAlphaOfTheWholeSheet)
{
    // ClickTileset takes picture coordinates, so (4, 4) selects the top-left cell, the one whose
    // alpha is 0 throughout.
    ClickTileset(4, 4); // a transparent cell
    EXPECT_TRUE(Doc().CellBitmap().HasOpacity());
    Trigger("ReplaceCell1");
    ClickTileset(20, 20); // a half transparent one
    Trigger("ReplaceCell1");
    const QImage saved = Saved(QStringLiteral("same.png"));
    ASSERT_EQ(saved.size(), sheet.size());
    // Alpha must match everywhere, but colour is compared only where the sheet is opaque; the test
    // allows a different colour under partial or full transparency.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // ASSERT stops at the first mismatch instead of reporting all 1024 pixels.
            ASSERT_EQ(qAlpha(saved.pixel(x, y)), qAlpha(sheet.pixel(x, y))) << x << ", " << y;
            if (qAlpha(sheet.pixel(x, y)) == 255) {
                ASSERT_EQ(saved.pixel(x, y), sheet.pixel(x, y)) << x << ", " << y;
            }
        }
}

TEST_F(Transparency, AStrokeOverTransparentPixelsMakesThemOpaqueAndNothingElse)
{
    ClickTileset(4, 4);
    // The colour has alpha 0, yet the painted pixels are expected to come out with alpha 255.
    window->SetForegroundColor(Color32(255, 0, 0, 0));
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnPen")), Qt::LeftButton);
    QWidget* view = Control<TImgView32>("imgView")->viewport();
    // The press starts at (1, 2) and the release is at (5, 2); the test expects columns 1 through
    // 4 of row 2 painted, so the pixel under the release point stays as it was.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, At(1, 2));
    QTest::mouseMove(view, At(5, 2));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, At(5, 2));
    Trigger("ReplaceCell1");
    const QImage saved = Saved(QStringLiteral("stroke.png"));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool painted = y == 2 && x >= 1 && x < 5;
            if (painted) {
                EXPECT_EQ(saved.pixel(x, y), qRgba(255, 0, 0, 255)) << x << ", " << y;
            } else {
                ASSERT_EQ(qAlpha(saved.pixel(x, y)), qAlpha(sheet.pixel(x, y))) << x << ", " << y;
                // Colour is compared only where the sheet had some alpha; pixels of alpha 0 may
                // take other hidden colours.
                if (qAlpha(sheet.pixel(x, y)) != 0) {
                    ASSERT_EQ(saved.pixel(x, y), sheet.pixel(x, y)) << x << ", " << y;
                }
            }
        }
}

TEST_F(Transparency, TheCellViewShowsTheCheckerboardAndTheReadOutTheOpacity)
{
    ClickTileset(20, 20); // half transparent
    auto* view = Control<TImgView32>("imgView");
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = At(0, 0);
    const QRgb pixel = shown.pixel(at);
    const QRgb stored = sheet.pixel(16, 16);
    // Half the stored colour over a light or a dark square (within the
    // painter's rounding).
    const auto half = [](int front, int back) { return (front * 128 + back * 127 + 127) / 255; };
    // Only the low byte of each checker colour is taken, and that one value stands for the back in
    // all three channel comparisons.
    const int light = 0xFF & CheckerLight, dark = 0xFF & CheckerDark;
    // Which square lies under pixel (0, 0)'s block is not fixed, so the square whose blend lies
    // closer in red is chosen before all three channels are checked.
    const int back = std::abs(qRed(pixel) - half(qRed(stored), light)) <
                             std::abs(qRed(pixel) - half(qRed(stored), dark))
                         ? light
                         : dark;
    EXPECT_NEAR(qRed(pixel), half(qRed(stored), back), 1);
    EXPECT_NEAR(qGreen(pixel), half(qGreen(stored), back), 1);
    EXPECT_NEAR(qBlue(pixel), half(qBlue(stored), back), 1);

    QTest::mouseMove(view->viewport(), At(1, 1));
    // Blue is 100 in every pixel of the sheet; a pixel with alpha 128 adds its alpha to the
    // read-out.
    EXPECT_EQ(Control<QLabel>("lblBlue")->text(), QStringLiteral("B:100 A:128"));
    ClickTileset(20, 4); // opaque
    QTest::mouseMove(view->viewport(), At(2, 2));
    // (20, 4) lies in the opaque quarter, and there the read-out shows no alpha.
    EXPECT_EQ(Control<QLabel>("lblBlue")->text(), QStringLiteral("B:100"));
}
