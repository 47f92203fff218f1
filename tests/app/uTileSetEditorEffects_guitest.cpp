/*
 * Checks each Effects menu command on the cell taken from a gradient picture: the pixels it
 * leaves, whether it records an undo snapshot, and that tool, colours and sheet stay as they were.
 * The Effects fixture takes the cell and notes the undo index. kCommands then describes every
 * pixel-mapping command as a source lookup, which the parameterised test checks pixel by pixel.
 * The remaining tests cover the Alt shortcuts, undo and redo around commands that record nothing,
 * non-square quarter turns and an empty cell.
 */
#include <QAction>
#include <QDialog>
#include <QPushButton>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "editor/uStrokeEngine.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TImgView32.h"

namespace {

constexpr TColor32 Red = 0xFFFF0000u;
// The background colour carries an alpha of its own: nudges fill with all
// 32 bits.
constexpr TColor32 Background = 0x4000FF00u;

// The Effects menu on the cell taken from a 64 x 64 picture whose pixel
// (x, y) has red x, green y and blue 100: the cell at (0, 0) is 16 x 16.
class Effects : public MainWindowTest {
protected:
    // Order matters: the picture must be in use before the click can take a cell, and start is
    // read last so that Snapshots counts only what the test itself adds.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        UsePicture(Gradient(64, 64));
        ClickTileset(5, 5);
        window->SetForegroundColor(Red);
        window->SetBackgroundColor(Background);
        start = Doc().UndoHistory().UndoIndex();
    }

    void Run(const char* item) { window->findChild<QAction*>(QString::fromLatin1(item))->trigger(); }
    TColor32 Pixel(int x, int y) const { return Doc().CellBitmap().Pixel(x, y); }
    // Pixel (x, y) of the taken cell equals the picture's pixel at (x, y), because the cell sits
    // at (0, 0); for example Taken(15, 0) has red 15, green 0 and blue 100.
    static TColor32 Taken(int x, int y) { return Color32(x, y, 100); }
    // Zero means the commands run since set-up recorded nothing in the undo history.
    int Snapshots() const { return Doc().UndoHistory().UndoIndex() - start; }

    int start = 0;
};

// One menu action per case; records says whether exactly one snapshot is expected after it.
struct CommandCase {
    const char* item;
    bool records;
    // Where the pixel shown at (x, y) of the 16 x 16 result came from, or
    // nothing for the background colour.
    std::function<std::optional<std::pair<int, int>>(int x, int y)> source;
    // Left null for the moves, turns and flips; it is never applied to background pixels.
    TColor32 (*transform)(TColor32) = nullptr; // applied to the source pixel
};

using TFrom = std::optional<std::pair<int, int>>;

// Traced examples: for Up1, result (4, 14) comes from (4, 15) and the whole row 15 becomes
// background; for N90Degrees1, result (15, 0) comes from (0, 15 - 15), that is (0, 0).
const CommandCase kCommands[] = {
    {"Invert1", true, [](int x, int y) { return TFrom({x, y}); }, [](TColor32 c) { return TColor32(~c); }},
    {"Up1", false, [](int x, int y) { return y == 15 ? TFrom() : TFrom({x, y + 1}); }},
    {"Down1", false, [](int x, int y) { return y == 0 ? TFrom() : TFrom({x, y - 1}); }},
    {"Left1", false, [](int x, int y) { return x == 15 ? TFrom() : TFrom({x + 1, y}); }},
    {"Right1", false, [](int x, int y) { return x == 0 ? TFrom() : TFrom({x - 1, y}); }},
    {"N90Degrees1", true, [](int x, int y) { return TFrom({y, 15 - x}); }},
    {"N1801", true, [](int x, int y) { return TFrom({15 - x, 15 - y}); }},
    {"N270Degrees1", true, [](int x, int y) { return TFrom({15 - y, x}); }},
    {"Horizontal1", false, [](int x, int y) { return TFrom({15 - x, y}); }},
    {"Vertical1", false, [](int x, int y) { return TFrom({x, 15 - y}); }},
};

class EffectCommand : public Effects, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(EffectCommand, ChangesTheCellAndRecordsASnapshotOnlyWhereItShould)
{
    const CommandCase& c = GetParam();
    // The Pen is selected first so the test can show afterwards that the command left the tool
    // alone.
    window->StrokeEngine().SelectTool(TToolKind::Pen);
    // Kept to show that effects change the taken cell and not the sheet it came from.
    const TBitmap before = Doc().TilesetImage();
    Run(c.item);
    ASSERT_EQ(Doc().CellBitmap().Width(), 16);
    ASSERT_EQ(Doc().CellBitmap().Height(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const TFrom from = c.source(x, y);
            // Background pixels skip the transform, so an inverted case only ever inverts pixels
            // that came from the cell.
            TColor32 expected = from ? Taken(from->first, from->second) : Background;
            if (from && c.transform)
                expected = c.transform(expected);
            ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(Snapshots(), c.records ? 1 : 0);
    if (c.records) {
        // After a recording command, the slot at the new undo index holds the cell as the effect
        // left it.
        EXPECT_EQ(Doc().UndoHistory().Slot(Doc().UndoHistory().UndoIndex()).Pixel(3, 4), Pixel(3, 4));
    }
    // Nothing else changes.
    EXPECT_EQ(window->StrokeEngine().ToolKind, TToolKind::Pen);
    EXPECT_EQ(window->ForegroundColor(), Red);
    EXPECT_EQ(window->BackgroundColor(), Background);
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(3, 4), before.PixelRGB(3, 4));
    EXPECT_TRUE(dialogs.Stops.isEmpty());
    // The view shows the result at once.
    EXPECT_EQ(Control<TImage32>("imgTile")->Bitmap().Pixel(3, 4), Pixel(3, 4));
}

// Each instance is named after its action, such as Invert1, so a failure names the command.
INSTANTIATE_TEST_SUITE_P(Effects, EffectCommand, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.item); });

TEST_F(Effects, NudgeShortCuts_MoveTheCell)
{
    // Alt+R moves the cell right: column 0 becomes background, and (1, 3) now holds what was at
    // (0, 3).
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(Pixel(0, 3), Background);
    EXPECT_EQ(Pixel(1, 3), Taken(0, 3));
    // After right then down, (1, 1) holds the original (0, 0), and row 0 is background.
    QTest::keyClick(window.get(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Pixel(1, 0), Background);
    EXPECT_EQ(Pixel(1, 1), Taken(0, 0));
    QTest::keyClick(window.get(), Qt::Key_L, Qt::AltModifier);
    QTest::keyClick(window.get(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(Pixel(0, 0), Taken(0, 0));
    // Left and up bring (0, 0) back, but column 15 and row 15 were pushed out earlier, so (15, 15)
    // stays background.
    EXPECT_EQ(Pixel(15, 15), Background);
}

TEST_F(Effects, UndoAfterANudge_GoesBackFromTheLastRecordedState)
{
    // Invert records a snapshot; the nudge after it records none.
    Run("Invert1");
    Run("Right1");
    Run("Undo1");
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), start);
    // Undo goes back past the invert to start, taking the unrecorded nudge with it.
    EXPECT_EQ(Pixel(0, 0), Taken(0, 0)) << "the nudge went with the invert";
    EXPECT_EQ(Pixel(15, 0), Taken(15, 0));
    Run("Redo1");
    // Redo restores the snapshot taken after the invert, which the nudge never reached.
    EXPECT_EQ(Pixel(0, 0), ~Taken(0, 0)) << "the inverted cell comes back without the nudge";
    EXPECT_EQ(Pixel(15, 0), ~Taken(15, 0));
}

TEST_F(Effects, UndoAfterAFlipAtTheStartOfTheHistory_RestoresTheCellAsTaken)
{
    // The flip records no snapshot, yet undo still has the cell as it was taken to go back to.
    Run("Horizontal1");
    EXPECT_EQ(Pixel(0, 0), Taken(15, 0));
    Run("Undo1");
    EXPECT_EQ(Pixel(0, 0), Taken(0, 0));
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), start);
}

TEST_F(Effects, HalfTurnOfAUniformCell_StillRecordsASnapshot)
{
    // A uniform cell looks the same after a half turn, so this shows recording does not depend on
    // the pixels changing.
    Doc().SetCellBitmap(TBitmap32(16, 16, 0xFF808080u));
    Run("N1801");
    EXPECT_EQ(Snapshots(), 1);
}

TEST_F(Effects, QuarterTurnOfANonSquareCell_ResizesTheCellAndTheView)
{
    TBitmap32 wide(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            wide.SetPixel(x, y, Taken(x, y));
    Doc().SetCellBitmap(wide);
    auto* view = Control<TImgView32>("imgView");
    // At scale 4 the 16-pixel-wide cell shows 64 pixels wide.
    view->SetScale(4.0f);
    EXPECT_EQ(view->DisplayedWidth(), 64);

    // The 16 x 8 cell becomes 8 x 16: result (x, y) comes from (y, 7 - x), so (7, 0) comes from
    // (0, 0); the view becomes 32 x 64.
    Run("N90Degrees1");
    ASSERT_EQ(Doc().CellBitmap().Width(), 8);
    ASSERT_EQ(Doc().CellBitmap().Height(), 16);
    EXPECT_EQ(Pixel(7, 0), Taken(0, 0));
    EXPECT_EQ(view->DisplayedWidth(), 32);
    EXPECT_EQ(view->DisplayedHeight(), 64);
    EXPECT_EQ(Control<TImage32>("imgTile")->Bitmap().Width(), 8);
    EXPECT_EQ(Doc().Geometry().CellWidth, 16) << "the grid stays as it was";

    Run("N270Degrees1");
    EXPECT_EQ(Doc().CellBitmap().Width(), 16);
    EXPECT_EQ(view->DisplayedWidth(), 64);
    EXPECT_EQ(Pixel(15, 7), Taken(15, 7));
    // Both turns record, so the two snapshots come from these two commands alone.
    EXPECT_EQ(Snapshots(), 2);
}

// No cell has been taken; the dialog that Convolve5x51 opens is answered by clicking Button1 and
// accepting.
TEST_F(MainWindowTest, EveryEffectLeavesAnEmptyCellAlone)
{
    ASSERT_TRUE(Doc().CellBitmap().Empty());
    dialogs.OnExec = [](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        return int(QDialog::Accepted);
    };
    for (const char* item : {"Invert1", "Up1", "Down1", "Left1", "Right1", "N90Degrees1", "N1801", "N270Degrees1",
                             "Horizontal1", "Vertical1", "Convolve5x51"}) {
        window->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        EXPECT_EQ(Doc().CellBitmap().Width(), 0) << item;
        EXPECT_EQ(Doc().CellBitmap().Height(), 0) << item;
    }
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

} // namespace
