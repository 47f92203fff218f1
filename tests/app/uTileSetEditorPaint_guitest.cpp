/*
 * Drives each painting tool of the main window with real mouse events on the image view, then
 * checks the 16 x 16 cell's pixels, the two colours and the undo history. The Painting fixture
 * loads a 64 x 64 gradient, selects the cell at (0, 0) and sets red and blue as the colours. It
 * then records the undo index, so each test can count the snapshots its own strokes added. Drag
 * turns a list of cell pixels into one press, one move per further point and a release, so every
 * stroke goes through the view's own mapping from view to bitmap.
 */
#include <QAction>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include "tests/app/MainWindowFixture.h"
#include "tests/ui/Controls.h"
#include "ui/dialogs/uAddText.h"
#include "ui/widgets/TImgView32.h"
#include "ui/widgets/TSpinEdit.h"

namespace {

// Opaque red and blue. Tools that store alpha 0 are compared with the top byte masked off, so Red
// & 0x00FFFFFFu is 0x00FF0000u.
constexpr TColor32 Red = 0xFFFF0000u;
constexpr TColor32 Blue = 0xFF0000FFu;

// One stroke per tool through the real view: presses, moves and releases
// at cell pixels, as a user's pointer would make them.
class Painting : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        UsePicture(Gradient(64, 64));
        ClickTileset(5, 5); // the cell at (0, 0), shown at scale 10
        window->SetForegroundColor(Red);
        window->SetBackgroundColor(Blue);
        // Taken after the cell is selected and the colours are set, so Snapshots counts only what
        // a test's own strokes and actions add.
        start = Doc().UndoHistory().UndoIndex();
    }

    // The view position at the middle of cell pixel (x, y); x = 16 lies just
    // right of the picture and clamps to its edge.
    QPoint At(int x, int y) const { return Control<TImgView32>("imgView")->BitmapToView({x, y}) + QPoint(5, 5); }
    // Mouse events go to the viewport, the scroll-area child that receives them, not to the view
    // widget itself.
    QWidget* View() const { return Control<TImgView32>("imgView")->viewport(); }
    TColor32 Pixel(int x, int y) const { return Doc().CellBitmap().Pixel(x, y); }
    // The colour Color32 gives for (x, y) at 100; unpainted cell pixels are expected to equal it.
    TColor32 Taken(int x, int y) const { return Color32(x, y, 100); }
    // Undo steps added since SetUp; for example a fill, which records before and after, gives 2.
    int Snapshots() const { return Doc().UndoHistory().UndoIndex() - start; }

    void Choose(const char* button) { QTest::mouseClick(window->findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton); }

    // Precondition: cells holds at least one point, because the first one is dereferenced without
    // a check. A single point gives a press and a release on the same pixel, which is how the
    // fill, eyedropper and spray tests click.
    void Drag(std::initializer_list<QPoint> cells, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint* p = cells.begin();
        QTest::mousePress(View(), button, Qt::NoModifier, At(p->x(), p->y()));
        for (++p; p != cells.end(); ++p)
            QTest::mouseMove(View(), At(p->x(), p->y()));
        const QPoint last = *(cells.end() - 1);
        QTest::mouseRelease(View(), button, Qt::NoModifier, At(last.x(), last.y()));
    }

    int start = 0;
};

} // namespace

TEST_F(Painting, PenJoinsPointsAndLeavesTheLastOneUnpainted)
{
    Choose("btnPen");
    // The stroke is the segments (2,2)-(8,2) and (8,2)-(8,8). Pixel (8, 5) lies on the second
    // segment, while the final point (8, 8) keeps its colour, and the whole stroke is one
    // snapshot.
    Drag({{2, 2}, {8, 2}, {8, 8}});
    EXPECT_EQ(Pixel(2, 2), Red & 0x00FFFFFFu) << "painted pixels have alpha 0";
    EXPECT_EQ(Pixel(8, 5), Red & 0x00FFFFFFu);
    EXPECT_EQ(Pixel(8, 8), Taken(8, 8));
    EXPECT_EQ(Snapshots(), 1);
}

TEST_F(Painting, LineLeavesOutItsEndPointAndTheBandLeavesNoTrace)
{
    Choose("btnLine");
    // Only the last move, to (10, 3), fixes the line; the earlier moves to (12, 9) and (6, 12)
    // draw only the rubber band. The line from (2, 3) covers x 2 to 9 and leaves out x 10.
    Drag({{2, 3}, {12, 9}, {6, 12}, {10, 3}});
    for (int x = 2; x < 10; ++x)
        EXPECT_EQ(Pixel(x, 3), Red & 0x00FFFFFFu) << x;
    EXPECT_EQ(Pixel(10, 3), Taken(10, 3));
    // Only the colour bits are compared at (12, 9), where the band passed earlier in the drag.
    EXPECT_EQ(Pixel(12, 9) & 0x00FFFFFFu, Taken(12, 9) & 0x00FFFFFFu) << "rubber band erased";
    EXPECT_EQ(Snapshots(), 1);
}

TEST_F(Painting, RectangleFrameAndFilledRectangleWithTheRightButton)
{
    Choose("btnRectangle");
    // Dragging up and left from (6, 5) to (2, 2) gives a frame over x 2..5 and y 2..4. The pressed
    // corner (6, 5) is left out and the inside (3, 3) is untouched. Unlike the pen, the frame
    // keeps full alpha.
    Drag({{6, 5}, {2, 2}});
    EXPECT_EQ(Pixel(2, 2), Red);
    EXPECT_EQ(Pixel(5, 4), Red);
    EXPECT_EQ(Pixel(3, 3), Taken(3, 3));
    EXPECT_EQ(Pixel(6, 5), Taken(6, 5));

    Control<QCheckBox>("chkFill")->setChecked(true);
    // The end point (16, 16) lies past the cell; one rectangle per drag, so two drags give two
    // snapshots.
    Drag({{8, 8}, {16, 16}}, Qt::RightButton);
    EXPECT_EQ(Pixel(8, 8), Red) << "filled with the secondary colour, which the right button makes red";
    EXPECT_EQ(Pixel(15, 15), Red) << "a drag beyond the edge reaches the last pixel";
    EXPECT_EQ(Snapshots(), 2);
}

TEST_F(Painting, FilledEllipseKeepsAnOutlineInThePrimaryColour)
{
    // Chosen through its menu action, not a tool button. A drag over the whole cell gives blue
    // fill at the middle (8, 8) and red outline at the edge point (0, 8), both with alpha 0.
    window->findChild<QAction*>(QStringLiteral("Ellipsde1"))->trigger();
    Control<QCheckBox>("chkFill")->setChecked(true);
    Drag({{0, 0}, {16, 16}});
    EXPECT_EQ(Pixel(8, 8), Blue & 0x00FFFFFFu);
    EXPECT_EQ(Pixel(0, 8), Red & 0x00FFFFFFu);
    EXPECT_EQ(Pixel(0, 0) & 0x00FFFFFFu, Taken(0, 0) & 0x00FFFFFFu) << "the corner keeps its colour";
}

TEST_F(Painting, FillRecordsBeforeAndAfterAndColoursTheRegion)
{
    Choose("btnFill");
    // A click at (5, 5) recolours pixels up to both corners. Of the two snapshots, the first is
    // the state before the fill, which one Undo returns to.
    Drag({{5, 5}});
    EXPECT_EQ(Pixel(0, 0), Red & 0x00FFFFFFu);
    EXPECT_EQ(Pixel(15, 15), Red & 0x00FFFFFFu);
    EXPECT_EQ(Snapshots(), 2);
    window->findChild<QAction*>(QStringLiteral("Undo1"))->trigger();
    EXPECT_EQ(Pixel(0, 0), Taken(0, 0)) << "one Undo shows the picture before the fill";
}

TEST_F(Painting, EyedropperTakesAll32BitsIntoTheBackground)
{
    // Every byte of 0x12345678 differs, so a dropped or swapped byte would show. The right button
    // sends the pick to the background; the panel shows only its RGB part, 0x34, 0x56, 0x78, and
    // the foreground stays red.
    Doc().CellForTesting().SetPixel(3, 4, 0x12345678u);
    Choose("btnEyeDropper");
    Drag({{3, 4}}, Qt::RightButton);
    EXPECT_EQ(window->BackgroundColor(), 0x12345678u);
    EXPECT_EQ(Control<QFrame>("pnlBack")->palette().color(QPalette::Window), QColor(0x34, 0x56, 0x78));
    EXPECT_EQ(window->ForegroundColor(), Red);
}

TEST_F(Painting, AirbrushMixesHalfwayInOneSpray)
{
    // White cell, black foreground: one spray at the centre mixes each channel halfway, to 0x80,
    // with alpha 0, while (0, 0) lies outside the sprayed disc and stays opaque white.
    Doc().CellForTesting().Clear(0xFFFFFFFFu);
    window->SetForegroundColor(0xFF000000u);
    Choose("btnSpray");
    Drag({{8, 8}});
    EXPECT_EQ(Pixel(8, 8), 0x00808080u);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu) << "outside the disc";
}

TEST_F(Painting, MirrorPenPaintsTheHalfTurnedStroke)
{
    // In these asserts the half turn sends (x, y) to (16 - x, 16 - y). The stroke from (3, 4) to
    // (5, 4) paints (3, 4) and (4, 4), whose images are (13, 12) and (12, 12).
    window->findChild<QAction*>(QStringLiteral("MirrorPen1"))->trigger();
    Drag({{3, 4}, {5, 4}});
    EXPECT_EQ(Pixel(3, 4), Red & 0x00FFFFFFu);
    EXPECT_EQ(Pixel(13, 12), Red & 0x00FFFFFFu);
    EXPECT_EQ(Pixel(12, 12), Red & 0x00FFFFFFu);
}

TEST_F(Painting, ColourReplacePicksThenPaintsExactMatches)
{
    Doc().CellForTesting().SetPixel(1, 1, 0xFF010203u);
    Doc().CellForTesting().SetPixel(2, 1, 0xFF010203u);
    Doc().CellForTesting().SetPixel(3, 1, 0x7F010203u);
    Choose("btnColorReplace");
    // The first click only picks the colour to replace, taken from (1, 1), and the tool kind
    // changes; choosing the button again brings back the earlier kind.
    Drag({{1, 1}});
    EXPECT_EQ(int(window->StrokeEngine().ToolKind), 17);
    // Matches are exact on all 32 bits: (3, 1) shares RGB with the picked 0xFF010203 but has alpha
    // 0x7F, so it stays as it was.
    Drag({{1, 1}, {2, 1}, {3, 1}});
    EXPECT_EQ(Pixel(1, 1), Red) << "the press paints the foreground";
    EXPECT_EQ(Pixel(2, 1), Blue) << "the drag paints the background";
    EXPECT_EQ(Pixel(3, 1), 0x7F010203u) << "another alpha is not a match";
    Choose("btnColorReplace");
    EXPECT_EQ(int(window->StrokeEngine().ToolKind), 16);
}

TEST_F(Painting, GradientToolsRunFromTheMenuAndThePalette)
{
    // The menu action selects a tool kind just as a palette button does. The left-to-right drag
    // runs from red at x 0 to mostly blue at x 15, and choosing tools adds no snapshot, so the
    // drag is the single step.
    window->findChild<QAction*>(QStringLiteral("Gradient1"))->trigger();
    EXPECT_EQ(int(window->StrokeEngine().ToolKind), 10);
    Drag({{0, 0}, {16, 16}});
    EXPECT_EQ(Pixel(0, 5), Red & 0x00FFFFFFu);
    EXPECT_GT(BlueComponent(Pixel(15, 5)), 200);
    Choose("ToolButton19");
    EXPECT_EQ(int(window->StrokeEngine().ToolKind), 4);
    Choose("ToolButton22");
    EXPECT_EQ(int(window->StrokeEngine().ToolKind), 6);
    EXPECT_EQ(Snapshots(), 1);
}

TEST_F(Painting, TextToolDrawsAtThePressedPointWithTheDefaultFont)
{
    Choose("ToolButton15");
    int asked = 0;
    // Stands in for the modal dialog: it checks the dialog's starting state, types the text and
    // accepts.
    dialogs.OnExec = [&](QDialog& d) {
        ++asked;
        auto& dialog = dynamic_cast<TfrmAddText&>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Text"));
        EXPECT_EQ(dialog.Result().Font.pointSize(), 8) << "still the default font";
        EXPECT_EQ(Child<TSpinEdit>(dialog, "seFontSize")->Value(), 12) << "although the size box shows 12";
        EXPECT_EQ(Child<QFontComboBox>(dialog, "JvFontComboBox1")->currentText(), QStringLiteral("MS Sans Serif"));
        Child<QLineEdit>(dialog, "txtEditor")->setText(QStringLiteral("HH"));
        return int(QDialog::Accepted);
    };
    Doc().CellForTesting().Clear(0xFFFFFFFFu);
    QTest::mousePress(View(), Qt::RightButton, Qt::NoModifier, At(2, 3));
    EXPECT_EQ(asked, 0) << "the right button does not ask";
    QTest::mouseRelease(View(), Qt::RightButton, Qt::NoModifier, At(2, 3));
    // Taken after the right click, so the check below covers only the left press.
    const int before = Doc().UndoHistory().UndoIndex();
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(2, 3));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), before) << "the text records no snapshot of its own";
    int painted = 0;
    // Every pixel that changed in the white cell must lie at or right of and below the pressed
    // point (2, 3) and be black with alpha 0. More than four such pixels show that glyphs were
    // drawn.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (Pixel(x, y) != 0xFFFFFFFFu) {
                ++painted;
                EXPECT_GE(x, 2);
                EXPECT_GE(y, 3);
                EXPECT_EQ(Pixel(x, y), 0x00000000u) << "black glyphs with alpha 0";
            }
    EXPECT_GT(painted, 4);

    dialogs.OnExec = [](QDialog&) { return int(QDialog::Rejected); };
    const TBitmap32 drawn(Doc().CellBitmap());
    // With the dialog rejected, all 256 pixels of the 16 x 16 cell must equal the copy taken
    // before the press.
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(8, 8));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Doc().CellBitmap().Bits()[i], drawn.Bits()[i]) << "Cancel draws nothing";
}

TEST_F(Painting, AddTextStylesToggleAndACancelledColourKeepsThePreviousOne)
{
    // Built on its own, outside the window; the fixture's fake colour dialog still answers its
    // colour requests.
    TfrmAddText dialog;
    dialog.ToolButton1Click();
    EXPECT_TRUE(dialog.Result().Font.bold());
    dialog.ToolButton1Click();
    EXPECT_FALSE(dialog.Result().Font.bold());
    EXPECT_EQ(dialog.size(), QSize(439, 132));
    // A new value in the size box changes both the result font and the editor's font.
    Child<TSpinEdit>(dialog, "seFontSize")->SetValue(20);
    EXPECT_EQ(dialog.Result().Font.pointSize(), 20);
    EXPECT_EQ(Child<QLineEdit>(dialog, "txtEditor")->font().pointSize(), 20);
    dialogs.ColorAnswer = QColor(1, 2, 3);
    dialog.ToolButton5Click(); // the colour the dialog holds: (1, 2, 3)
    ASSERT_EQ(dialog.Result().Color, QColor(1, 2, 3));
    // An invalid QColor is how the fake dialog reports a cancel.
    dialogs.ColorAnswer = QColor();
    dialog.ToolButton5Click(); // the fake colour dialog is cancelled
    EXPECT_EQ(dialog.Result().Color, QColor(1, 2, 3));
}

TEST_F(Painting, EveryToolIsSafeOnAnEmptyCell)
{
    // A fresh window without a picture has an empty cell. Every tool kind from 0 to 17 then gets a
    // press, a move and a release, with any dialog rejected.
    window.reset();
    window = MakeWindow();
    ASSERT_TRUE(Doc().CellBitmap().Empty());
    dialogs.OnExec = [](QDialog&) { return int(QDialog::Rejected); };
    for (int kind = 0; kind <= 17; ++kind) {
        window->StrokeEngine().ToolKind = TToolKind(kind);
        const int before = Doc().UndoHistory().UndoIndex();
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        QTest::mouseMove(View(), QPoint(60, 40));
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
        EXPECT_TRUE(Doc().CellBitmap().Empty()) << kind;
        // Each stroke must add an undo step until the index reaches 25: with before at 24 or at
        // 25, the bound is 25 either way.
        EXPECT_GE(Doc().UndoHistory().UndoIndex(), std::min(before + 1, 25)) << kind;
    }
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}

TEST_F(Painting, TextMenuItemStaysDisabled)
{
    QAction* text = window->findChild<QAction*>(QStringLiteral("Text1"));
    // Triggering the disabled action must show no message.
    EXPECT_FALSE(text->isEnabled());
    text->trigger();
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}
