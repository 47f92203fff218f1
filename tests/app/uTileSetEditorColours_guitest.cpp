/*
 * Tests editing commands of the main window through its actions and widgets: undo and redo of the
 * selected cell, copy and paste through the system clipboard, the foreground and background
 * colours, and the palette picker. The Editing fixture adds Trigger, which fires an action by
 * object name, Swatch, which reads the colour a frame paints, and ColourFile, which reads the
 * colours file written beside the test program. Most tests load a gradient and click the tileset
 * to choose a cell before acting on it.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>

#include "tests/app/MainWindowFixture.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TImgView32.h"

namespace {

class Editing : public MainWindowTest {
protected:
    void Trigger(const char* name) { window->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
    // The colour a swatch frame shows is its palette's Window role, which carries RGB only.
    QColor Swatch(const QFrame* f) const { return f->palette().color(QPalette::Window); }
    QByteArray ColourFile() const
    {
        QFile f(SiblingFile(QStringLiteral(".setPre")));
        // Returns empty when the file does not exist, so a contains or startsWith check on it then
        // fails.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(Editing, UndoAndRedoWalkTheHistoryOfTheSelectedCell)
{
    UsePicture(Gradient(64, 64));
    // With no cell chosen yet, Undo and Redo change nothing and the cell stays empty.
    Trigger("Undo1");
    Trigger("Redo1");
    EXPECT_TRUE(Doc().CellBitmap().Empty()) << "nothing to undo before a cell is chosen";

    ClickTileset(5, 5);
    const TColor32 taken = Doc().CellBitmap().Pixel(0, 0);
    Doc().CellForTesting().SetPixel(0, 0, 0xFF123456u);
    // The snapshot is taken after the edit, giving undo a step back to the pixel as taken.
    Doc().RecordSnapshot();
    Trigger("Undo1");
    EXPECT_EQ(Doc().CellBitmap().Pixel(0, 0), taken);
    EXPECT_EQ(Control<TImage32>("imgTile")->Bitmap().Pixel(0, 0), taken) << "the tiled preview follows";
    Trigger("Redo1");
    EXPECT_EQ(Doc().CellBitmap().Pixel(0, 0), 0xFF123456u);

    // Choosing another cell drops the previous cell's history, so Redo and Undo then leave its
    // pixel as taken.
    ClickTileset(40, 40);
    const TColor32 other = Doc().CellBitmap().Pixel(0, 0);
    Trigger("Redo1");
    EXPECT_EQ(Doc().CellBitmap().Pixel(0, 0), other) << "a new cell starts a new history";
    Trigger("Undo1");
    EXPECT_EQ(Doc().CellBitmap().Pixel(0, 0), other);
}

TEST_F(Editing, CopyThenPasteGivesBackTheColoursOpaque)
{
    UsePicture(Gradient(64, 64));
    ClickTileset(20, 20);
    // Alpha is 0 here; the paste must bring it back as 255.
    Doc().CellForTesting().SetPixel(3, 3, 0x00ABCDEFu);
    Trigger("Copy1");
    const TBitmap32 copied(Doc().CellBitmap());
    // Cleared so the pasted pixels cannot be the ones already there.
    Doc().CellForTesting().Clear(0);
    Trigger("Paste1");
    ASSERT_EQ(Doc().CellBitmap().Width(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Doc().CellBitmap().Pixel(x, y), copied.Pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), 1) << "paste records a snapshot";
}

TEST_F(Editing, PasteTakesThePicturesSizeAndIgnoresAnEmptyClipboard)
{
    UsePicture(Gradient(64, 64));
    ClickTileset(20, 20);
    // With an empty clipboard, Paste leaves the pixel and shows no message, yet a snapshot is
    // still taken.
    QGuiApplication::clipboard()->clear();
    const TColor32 before = Doc().CellBitmap().Pixel(1, 1);
    Trigger("Paste1");
    EXPECT_EQ(Doc().CellBitmap().Pixel(1, 1), before);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), 1) << "recorded although nothing was pasted";

    // A 32 by 8 picture with alpha 40: the cell takes that size and the alpha becomes 255.
    QImage wide(32, 8, QImage::Format_ARGB32);
    wide.fill(QColor(10, 20, 30, 40));
    QGuiApplication::clipboard()->setImage(wide);
    Trigger("Paste1");
    EXPECT_EQ(Doc().CellBitmap().Width(), 32);
    EXPECT_EQ(Doc().CellBitmap().Height(), 8);
    EXPECT_EQ(AlphaComponent(Doc().CellBitmap().Pixel(31, 7)), 255);
}

TEST_F(Editing, PasteOfAPictureThatCannotBeLoadedSaysError)
{
    UsePicture(Gradient(64, 64));
    ClickTileset(20, 20);
    auto* data = new QMimeData;
    // Bytes that start with the PNG signature but do not decode; the clipboard takes ownership of
    // the QMimeData.
    data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG broken", 11));
    QGuiApplication::clipboard()->setMimeData(data);
    const TColor32 before = Doc().CellBitmap().Pixel(2, 2);
    Trigger("Paste1");
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Error")});
    EXPECT_EQ(Doc().CellBitmap().Pixel(2, 2), before);
}

TEST_F(Editing, ColoursStartBlackSwapAndSurviveARestart)
{
    // With no colours file yet, both colours start at 0.
    EXPECT_EQ(window->ForegroundColor(), 0u);
    EXPECT_EQ(window->BackgroundColor(), 0u);
    EXPECT_EQ(Swatch(Control<QFrame>("pnlFore")), QColor(0, 0, 0));
    window->SetForegroundColor(0x00FF8000u);
    window->SetBackgroundColor(0xFF0000FFu);
    // Clicking Label2 swaps the two colours.
    QTest::mouseClick(Control<QLabel>("Label2"), Qt::LeftButton);
    EXPECT_EQ(window->ForegroundColor(), 0xFF0000FFu);
    EXPECT_EQ(window->BackgroundColor(), 0x00FF8000u) << "swapping keeps all 32 bits";
    EXPECT_EQ(Swatch(Control<QFrame>("pnlBack")), QColor(255, 128, 0)) << "the swatch shows no alpha";
    // Closing writes the colours to the .setPre file, in sections with CRLF line ends and one key
    // per channel.
    window->close();
    EXPECT_TRUE(ColourFile().contains("BackgroundColor_A=0\r\n"));
    EXPECT_TRUE(ColourFile().startsWith("[ColorsTS]\r\n"));

    // A new window reads the swapped colours back.
    window = MakeWindow();
    EXPECT_EQ(window->ForegroundColor(), 0xFF0000FFu);
    EXPECT_EQ(window->BackgroundColor(), 0x00FF8000u);
    const QByteArray written = ColourFile();
    window->close();
    // Closing again with nothing changed leaves the file the same byte for byte.
    EXPECT_EQ(ColourFile(), written) << "an unchanged file is left as it was";
}

TEST_F(Editing, PalettePickerPicksExactPixelsWithTheFixedPointMapping)
{
    ASSERT_EQ(Control<QComboBox>("cboPal")->count(), 9) << "the eight pictures and Load Palette...";
    EXPECT_EQ(Control<QComboBox>("cboPal")->itemText(0), QStringLiteral("Gamma"));
    EXPECT_EQ(Control<QComboBox>("cboPal")->itemText(7), QStringLiteral("OP Chart"));
    EXPECT_EQ(Control<QComboBox>("cboPal")->currentIndex(), 0);
    // The Gamma picture is 45 by 96 pixels, smaller than the widget area clicked below, so widget
    // points are mapped onto its pixels.
    const TBitmap32& gamma = Control<TImage32>("imgGamma")->Bitmap();
    ASSERT_EQ(gamma.Width(), 45);
    ASSERT_EQ(gamma.Height(), 96);

    // Widget point (43, 0) must map to column 14; pinning the exact column fixes how the mapping
    // rounds.
    QTest::mouseClick(Control<TImage32>("imgGamma"), Qt::LeftButton, Qt::NoModifier, QPoint(43, 0));
    EXPECT_EQ(window->ForegroundColor(), gamma.Pixel(14, 0)) << "column 14, not 15";
    EXPECT_EQ(AlphaComponent(window->ForegroundColor()), 255);
    // A right click at (128, 155) lands on the last pixel, (44, 95), so the far corner maps inside
    // the picture.
    QTest::mouseClick(Control<TImage32>("imgGamma"), Qt::RightButton, Qt::NoModifier, QPoint(128, 155));
    EXPECT_EQ(window->BackgroundColor(), gamma.Pixel(44, 95));
    const TColor32 fg = window->ForegroundColor(), bg = window->BackgroundColor();
    // A middle click picks neither colour.
    QTest::mouseClick(Control<TImage32>("imgGamma"), Qt::MiddleButton, Qt::NoModifier, QPoint(0, 0));
    EXPECT_EQ(window->ForegroundColor(), fg);
    EXPECT_EQ(window->BackgroundColor(), bg);

    // Hovering shows the channels of the pixel under the mouse in the labels.
    QTest::mouseMove(Control<TImage32>("imgGamma"), QPoint(1, 1));
    EXPECT_EQ(Control<QLabel>("lblRed")->text(), QStringLiteral("R :0"));
    EXPECT_EQ(Control<QLabel>("lblGreen")->text(), QStringLiteral("G :0"));
    EXPECT_EQ(window->ForegroundColor(), fg) << "moving never picks";

    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it to load picture 2.
    Control<QComboBox>("cboPal")->setCurrentIndex(2);
    emit Control<QComboBox>("cboPal")->activated(2);
    EXPECT_EQ(Control<TImage32>("imgGamma")->Bitmap().Width(), 177);
    EXPECT_EQ(Control<TImage32>("imgGamma")->Bitmap().Height(), 155);
    QTest::mouseClick(Control<TImage32>("imgGamma"), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(AlphaComponent(window->ForegroundColor()), 0) << "the web palette carries alpha 0";
}
