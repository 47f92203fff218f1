/*
 * Drives the Color Rotate and Color Reduce commands of the main window end to end, with each modal
 * dialog answered by a hook instead of a user. The fixture loads a 64 by 48 gradient and selects
 * its top-left cell before every test. RotateColours and ReduceColours install a dialogs.OnExec
 * handler that sets controls on the real dialog and returns the button pressed, then fire the menu
 * action by its object name. Rotate results are checked on the selected cell and its undo history.
 * Reduce results are read back from the file written to the name queued in dialogs.FileAnswers.
 * TDocumentState and ExpectUnchanged record the tileset, cell, undo position, file name, caption
 * and recent files before an export, then confirm afterwards that the export wrote only the file.
 */
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <vector>

#include "effects/uColorRotate.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/ui/Controls.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uFileFormats.h"
#include "ui/dialogs/uColorReduce.h"
#include "ui/dialogs/uEFFColorRotate.h"
#include "ui/widgets/TRadioGroup.h"
#include "ui/widgets/uColorPreview.h"

namespace {

// Builds a colour with alpha 0. The reduce tests compare it with PixelRGB results, and the rotate
// test compares it with a pixel painted at alpha 0, so the alpha byte must match in both cases.
TColor32 Rgb(int r, int g, int b)
{
    return Color32(r, g, b, 0);
}

class ColourDialogs : public MainWindowTest {
protected:
    // Every test starts with a cell taken from the tileset, so the effects have pixels to act on.
    // The assertion ends the test early if the click at (5, 5) selected nothing.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        UsePicture(Gradient(64, 48));
        ClickTileset(5, 5); // the cell at the top-left
        ASSERT_FALSE(Doc().CellBitmap().Empty());
    }

    // Fires the action found by its object name, so the command runs through the window's own
    // wiring rather than through a direct call.
    void Trigger(const char* action) { window->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }

    // Color Rotate with the dialog answered by `answer`.
    void RotateColours(const std::function<int(TfrmEFFColRot&)>& answer)
    {
        // The handler takes the place of running the dialog. It receives the real dialog, lets
        // answer set its controls and returns the result code. The reference dynamic_cast throws
        // std::bad_cast if a different dialog comes up.
        dialogs.OnExec = [answer](QDialog& d) { return answer(dynamic_cast<TfrmEFFColRot&>(d)); };
        Trigger("ColorRotate1");
    }

    // Color Reduce: picks the items (none: -1) the way a user would, waits
    // for the result, and answers OK or Cancel.
    void ReduceColours(int bits, int mode, int dither, int answer = QDialog::Accepted)
    {
        dialogs.OnExec = [=](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmEFFColorReduce&>(d);
            // Pairs each radio group with the item to click. An item of -1 skips the click and
            // leaves that group at the choice the dialog starts with.
            const std::pair<TRadioGroup*, int> picks[] = {
                {Child<TRadioGroup>(dialog, "rdoBits"), bits},
                {Child<TRadioGroup>(dialog, "rdoColoReduction"), mode},
                {Child<TRadioGroup>(dialog, "rdoDitherMode"), dither}};
            for (const auto& [group, item] : picks)
                if (item >= 0)
                    group->Button(item)->click();
            // Answering only once the result is ready makes the file hold the output of these
            // selections.
            dialog.WaitForResult();
            return answer;
        };
        Trigger("ColorReduce1");
    }

    // Everything the export must leave as it was.
    struct TDocumentState {
        // Kept as the image itself, so ExpectUnchanged can check that the window still shares its
        // pixels and was not just given equal colours.
        TBitmap Tileset;
        TBitmap32 Cell;
        // The undo position; an export that recorded a snapshot would move it.
        int UndoIndex;
        QString FileName;
        QString Caption;
        QStringList Recent;
    };
    // Reads each field from the document and the window at the moment of the call, in member
    // order.
    TDocumentState State() const
    {
        return {Doc().TilesetImage(),         Doc().CellBitmap(),    Doc().UndoHistory().UndoIndex(),
                Doc().CurrentFileName(),      window->windowTitle(), window->RecentFiles().Items()};
    }
    void ExpectUnchanged(const TDocumentState& before) const
    {
        EXPECT_TRUE(Doc().TilesetImage().SharesPixelsWith(before.Tileset)) << "the tileset was not written";
        // The width is asserted first so that the pixel comparison below, which walks PixelCount
        // entries of the old cell, never reads past a smaller cell.
        ASSERT_EQ(Doc().CellBitmap().Width(), before.Cell.Width());
        EXPECT_TRUE(std::equal(before.Cell.Bits(), before.Cell.Bits() + before.Cell.PixelCount(),
                               Doc().CellBitmap().Bits()));
        EXPECT_EQ(Doc().UndoHistory().UndoIndex(), before.UndoIndex);
        EXPECT_EQ(Doc().CurrentFileName(), before.FileName);
        EXPECT_EQ(window->windowTitle(), before.Caption);
        EXPECT_EQ(window->RecentFiles().Items(), before.Recent);
    }

    // Taken before an action and compared with the cell after it.
    TBitmap32 CellCopy() const { return Doc().CellBitmap(); }
};

// ---- Color Rotate

TEST_F(ColourDialogs, ColorRotate_OkReplacesTheCellKeepsItsAlphaAndRecordsOneSnapshot)
{
    Doc().CellForTesting().SetPixel(1, 1, 0x00102030u); // painted pixels carry alpha 0
    // Records the painted pixel as the baseline, so the undo at the end returns to it rather than
    // to the cell as first taken.
    Doc().RecordSnapshot();
    const TBitmap32 before = CellCopy();
    const int index = Doc().UndoHistory().UndoIndex();
    // A drawing tool is chosen so that the check below can show that running the effect switches
    // back to the cursor tool.
    window->StrokeEngine().SelectTool(TToolKind::Pen);
    int cellSignals = 0;
    // Counts CellChanged emissions; at least one must arrive for the view to show the rotated
    // cell.
    QObject::connect(&Doc(), &TTilesetDocument::CellChanged, [&] { ++cellSignals; });

    RotateColours([](TfrmEFFColRot& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color Rotation"));
        EXPECT_EQ(Child<QSlider>(dialog, "TrackBar1")->value(), 1) << "the bar starts at 1";
        // Moves the bar from 1 to 8 before OK; 8 is the amount passed to RotateColor in the check
        // below.
        Child<QSlider>(dialog, "TrackBar1")->setValue(8);
        return int(QDialog::Accepted);
    });

    // Stops collects error messages, and joining them makes a failure print the text that stopped
    // the command.
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(window->StrokeEngine().ToolKind, TToolKind::Cursor);
    const TBitmap32& cell = Doc().CellBitmap();
    ASSERT_EQ(cell.Width(), before.Width());
    for (int y = 0; y < cell.Height(); ++y)
        for (int x = 0; x < cell.Width(); ++x) {
            const TColor32 was = before.Pixel(x, y);
            // Each pixel must equal its old alpha byte combined with RotateColor of the whole old
            // pixel, so the rotation changes only the colour channels and the 0xFF000000 part
            // carries over.
            ASSERT_EQ(cell.Pixel(x, y), (was & 0xFF000000u) | RotateColor(was, 8)) << x << "," << y;
        }
    EXPECT_EQ(cell.Pixel(1, 1), Rgb(0x30, 0x10, 0x20)) << "(old blue, old red, old green), alpha still 0";
    // Exactly one snapshot is recorded for the whole effect.
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), index + 1);
    EXPECT_GE(cellSignals, 1) << "the view is told";

    Trigger("Undo1");
    EXPECT_EQ(Doc().CellBitmap().Pixel(1, 1), 0x00102030u) << "the snapshot before is the cell as it was";
}

TEST_F(ColourDialogs, ColorRotate_OkWithoutMovingTheBarKeepsTheColoursButStillRecords)
{
    const TBitmap32 before = CellCopy();
    const int index = Doc().UndoHistory().UndoIndex();
    // Answering OK at once leaves the bar at its starting value 1. The check below shows this
    // keeps every colour, yet the undo index still moves by one.
    RotateColours([](TfrmEFFColRot&) { return int(QDialog::Accepted); });
    EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + before.PixelCount(), Doc().CellBitmap().Bits()));
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), index + 1);
}

TEST_F(ColourDialogs, ColorRotate_CancelAfterMovingChangesNothing)
{
    const TBitmap32 before = CellCopy();
    const int index = Doc().UndoHistory().UndoIndex();
    // Cancelling after a move to 13 must leave every pixel as it was and record no snapshot.
    RotateColours([](TfrmEFFColRot& dialog) {
        Child<QSlider>(dialog, "TrackBar1")->setValue(13);
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + before.PixelCount(), Doc().CellBitmap().Bits()));
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), index);
}

TEST_F(ColourDialogs, ColorRotate_WithNoCellSelectedRunsOnAnEmptyPicture)
{
    // A fresh window with no selected cell, unlike the one the fixture set up.
    window = MakeWindow();
    ASSERT_TRUE(Doc().CellBitmap().Empty());
    RotateColours([](TfrmEFFColRot& dialog) {
        Child<QSlider>(dialog, "TrackBar1")->setValue(3);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(dialogs.Stops.isEmpty());
    EXPECT_TRUE(Doc().CellBitmap().Empty());
    // One snapshot is recorded even on the empty picture.
    EXPECT_EQ(Doc().UndoHistory().UndoIndex(), 1) << "recorded as with any cell";
}

// ---- Color Reduce

TEST_F(ColourDialogs, ColorReduce_WritesTheFormatItsNameSays_AndChangesNothingElse)
{
    // The Line tool is chosen so the test can see the export switch back to the cursor tool, as in
    // the rotate test.
    window->StrokeEngine().SelectTool(TToolKind::Line);
    // Captured once before the loop, so each of the three exports is compared with the original
    // state and none can hide a change made by the one before it.
    const TDocumentState before = State();
    // One run per extension: .png and .bmp must produce their formats' signatures, and .sets
    // neither of them but a tileset file carrying the grid.
    for (const char* name : {"netscape.png", "netscape.sets", "netscape.bmp"}) {
        SCOPED_TRACE(name);
        const QString path = TempPath(QString::fromLatin1(name));
        // Queues the name the save dialog will answer with.
        dialogs.FileAnswers << path;
        ReduceColours(-1, 6, 0); // Netscape, Nearest

        ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
        EXPECT_EQ(dialogs.FileDialogTitles.last(), QStringLiteral("Save Tile Set To File"));
        const std::vector<std::uint8_t> bytes = filetest::ReadAll(path.toStdString());
        ASSERT_GE(bytes.size(), 4u);
        // PNG files begin with byte 0x89 then 'P', and BMP files begin with 'B' then 'M'. A .sets
        // file must match neither.
        const bool png = bytes[0] == 0x89 && bytes[1] == 'P', bmp = bytes[0] == 'B' && bytes[1] == 'M';
        EXPECT_EQ(png, QFileInfo(path).suffix() == u"png") << "the bytes of the format named";
        EXPECT_EQ(bmp, QFileInfo(path).suffix() == u"bmp");
        const TTilesetPicture read = ReadTilesetPicture(path.toStdString());
        const TBitmap& written = read.Picture;
        ASSERT_EQ(written.Width(), 64);
        ASSERT_EQ(written.Height(), 48);
        // Only the .sets file carries a grid; the other two must come back at 8 bits per pixel.
        EXPECT_EQ(read.Grid.has_value(), QFileInfo(path).suffix() == u"sets");
        if (read.Grid) {
            EXPECT_EQ(*read.Grid, Doc().Geometry()) << "a tileset file keeps the current grid";
        } else {
            EXPECT_EQ(written.BitsPerPixel(), 8) << "the colour table kept";
        }
        // Pixel (x, y) of the tileset is (x, y, 100): each channel to its
        // (c + 3) div 51 level.
        EXPECT_EQ(written.PixelRGB(48, 0), Rgb(51, 0, 102));
        // At (47, 47), (47 + 3) div 51 is 0 for both red and green, one short of the next level,
        // while blue stays at 102.
        EXPECT_EQ(written.PixelRGB(47, 47), Rgb(0, 0, 102));
        EXPECT_EQ(window->StrokeEngine().ToolKind, TToolKind::Cursor);
        // After each export the tileset, cell, undo index, name, caption and recent files are as
        // they were before.
        ExpectUnchanged(before);
    }
}

TEST_F(ColourDialogs, ColorReduce_OffersANewNameAndAsksBeforeReplacingTheTilesetItself)
{
    const QString own = TempPath(QStringLiteral("castle.sets"));
    // Saves the tileset to a .sets file and then opens it, so the export below targets the
    // document's own file.
    WriteTilesetPicture(own.toStdString(), Doc().TilesetImage(), Doc().Geometry());
    dialogs.FileAnswers << own;
    window->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
    ASSERT_EQ(Doc().CurrentFileName(), own);
    // The bytes are kept to show that a cancelled replace leaves the file untouched.
    const std::vector<std::uint8_t> original = filetest::ReadAll(own.toStdString());

    // Cancel at "already exists": nothing written.
    dialogs.FileAnswers << own;
    dialogs.ConfirmAnswers = {false};
    ReduceColours(-1, 6, 0);
    // The save dialog is preset to the open file's name with -reduced before the extension; the
    // queued answer then picks the original name instead.
    EXPECT_EQ(Control<QFileDialog>("dlgSave")->selectedFiles().value(0),
              QFileInfo(TempPath(QStringLiteral("castle-reduced.sets"))).absoluteFilePath());
    // Choosing an existing file asks for confirmation once, and the false in ConfirmAnswers
    // answers no.
    ASSERT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_TRUE(dialogs.Confirms[0].contains(QStringLiteral("already exists")));
    EXPECT_EQ(filetest::ReadAll(own.toStdString()), original);
    // The document is not marked modified, because its file still holds what the window shows.
    EXPECT_FALSE(Doc().TilesetModified());

    // Replace: the file holds the export, the window keeps the tileset as it
    // was, and closing asks about it.
    const TBitmap kept = Doc().TilesetImage();
    dialogs.FileAnswers << own;
    dialogs.ConfirmAnswers = {true};
    // The same export, answered yes this time.
    ReduceColours(-1, 6, 0);
    EXPECT_NE(filetest::ReadAll(own.toStdString()), original);
    // The replaced file holds the reduced picture, with (48, 0) at levels 51, 0 and 102.
    EXPECT_EQ(ReadTilesetPicture(own.toStdString()).Picture.PixelRGB(48, 0), Rgb(51, 0, 102));
    EXPECT_EQ(Doc().TilesetImage().PixelRGB(48, 0), kept.PixelRGB(48, 0)) << "nothing reloaded";
    EXPECT_TRUE(Doc().TilesetModified()) << "the file no longer holds the tileset in the window";
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}

TEST_F(ColourDialogs, ColorReduce_RunsFromTheToolBarButtonToo)
{
    const QString path = TempPath(QStringLiteral("grey.bmp"));
    dialogs.FileAnswers << path;
    dialogs.OnExec = [](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEFFColorReduce&>(d);
        Child<TRadioGroup>(dialog, "rdoColoReduction")->Button(5)->click(); // GrayScale
        return int(QDialog::Accepted);               // OK while it may still be reducing
    };
    // ToolButton13 leads to the same command as the ColorReduce1 action.
    Control<QToolButton>("ToolButton13")->click();
    ASSERT_TRUE(QFile::exists(path));
    const TBitmap written = LoadBmpFile(path.toStdString());
    EXPECT_EQ(written.BitsPerPixel(), 8);
    // Pixel (0, 0) of the gradient is (0, 0, 100), so only blue adds to the grey value: 29 * 100 =
    // 2900, and 2900 div 256 = 11.
    EXPECT_EQ(written.PixelRGB(0, 0), Rgb(11, 11, 11)) << "(29 * 100) div 256: the selections shown, awaited";
}

TEST_F(ColourDialogs, ColorReduce_OkWithoutChangingASelectionWritesTheTilesetAsItIs)
{
    // An 8-bit tileset with a three-entry table. Only (7, 2) is set to entry 1, so it can be told
    // apart from (0, 0), which is checked as entry 0.
    TBitmap eightBit(10, 6, 8);
    eightBit.SetPalette({Rgb(1, 2, 3), Rgb(250, 20, 30), Rgb(0, 0, 0)});
    eightBit.ScanLine(2)[7] = 1;
    UsePicture(eightBit);
    const QString path = TempPath(QStringLiteral("same.bmp"));
    dialogs.FileAnswers << path;
    // No group is clicked, so the dialog's starting choices must write the tileset unchanged,
    // including its depth and table.
    ReduceColours(-1, -1, -1);

    const TBitmap written = LoadBmpFile(path.toStdString());
    EXPECT_EQ(written.BitsPerPixel(), 8) << "its own bits per pixel";
    EXPECT_EQ(written.PixelRGB(7, 2), Rgb(250, 20, 30));
    EXPECT_EQ(written.PixelRGB(0, 0), Rgb(1, 2, 3));
}

TEST_F(ColourDialogs, ColorReduce_NoneWritesTwentyFourBitsWithoutAColourTable)
{
    TBitmap eightBit(4, 4, 8);
    eightBit.SetPalette({Rgb(1, 2, 3)});
    UsePicture(eightBit);
    const QString path = TempPath(QStringLiteral("none.bmp"));
    dialogs.FileAnswers << path;
    ReduceColours(0, 1, 3); // 1 bit, Windows20, Sierra ...
    dialogs.FileAnswers << path;
    // Both runs share one window and the second file replaces the first, so no choice from the
    // 1-bit run may carry over into the result checked below.
    ReduceColours(7, 0, 7); // ... then 32 bits, None, Ordered in one session
    const TBitmap written = LoadBmpFile(path.toStdString());
    // None writes 24 bits with no table even though the source was 8-bit, and (3, 3) keeps the
    // colour of entry 0.
    EXPECT_EQ(written.BitsPerPixel(), 24);
    EXPECT_TRUE(written.Palette().empty());
    EXPECT_EQ(written.PixelRGB(3, 3), Rgb(1, 2, 3));
}

TEST_F(ColourDialogs, ColorReduce_TwoColoursAreWrittenWithOneBitPerPixel)
{
    // The answered name has no extension.
    const QString path = TempPath(QStringLiteral("mono"));
    dialogs.FileAnswers << path;
    ReduceColours(-1, 4, 1); // Monochrome, Floyd Steinberg
    const QString completed = path + QStringLiteral(".sets");
    ASSERT_TRUE(QFile::exists(completed)) << "a name without extension gets the save dialog's default";
    EXPECT_TRUE(ReadTilesetPicture(completed.toStdString()).Grid.has_value()) << "and is a tileset file";
    const QString bmp = TempPath(QStringLiteral("mono.bmp"));
    // A second export, to .bmp, checks the depth: black and white in that order at 1 bit per
    // pixel.
    dialogs.FileAnswers << bmp;
    ReduceColours(-1, 4, 1);
    const TBitmap written = LoadBmpFile(bmp.toStdString());
    EXPECT_EQ(written.BitsPerPixel(), 1);
    EXPECT_EQ(written.Palette(), (std::vector<TColor32>{Rgb(0, 0, 0), Rgb(255, 255, 255)}));
}

TEST_F(ColourDialogs, ColorReduce_QuantizeAtDepthOneWritesAtMostTwoColours)
{
    const QString path = TempPath(QStringLiteral("q1.bmp"));
    dialogs.FileAnswers << path;
    // Quantize is asked for 1 bit, so the table may hold one or two entries but never more.
    ReduceColours(0, 7, 2); // 1 bit, Quantize, Stucki
    const TBitmap written = LoadBmpFile(path.toStdString());
    EXPECT_EQ(written.BitsPerPixel(), 1);
    EXPECT_LE(written.Palette().size(), 2u);
}

TEST_F(ColourDialogs, ColorReduce_CancelOrNoFileNameWritesNothing)
{
    const TDocumentState before = State();
    const QString path = TempPath(QStringLiteral("never.bmp"));
    dialogs.FileAnswers << path;
    // The dialog is rejected, so the queued name stays unused and the save dialog never opens.
    ReduceColours(3, 7, 1, QDialog::Rejected);
    EXPECT_TRUE(dialogs.FileDialogTitles.isEmpty()) << "Cancel asks for no name";
    dialogs.FileAnswers.clear(); // the save dialog is cancelled
    ReduceColours(3, 7, 1);
    // This time the save dialog opened once and, with no answer queued, was cancelled.
    EXPECT_EQ(dialogs.FileDialogTitles.size(), 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(dialogs.Stops.isEmpty());
    ExpectUnchanged(before);
}

TEST_F(ColourDialogs, ColorReduce_PaletteWithoutAColourTableWritesNoFileAndSaysWhy)
{
    const TDocumentState before = State();
    dialogs.FileAnswers << TempPath(QStringLiteral("empty.bmp"));
    ReduceColours(-1, 9, 0); // Palette, on a 24-bit tileset
    // The stop comes before the save dialog, because the fixture's 24-bit picture has no colour
    // table to use.
    ASSERT_EQ(dialogs.Stops.size(), 1);
    EXPECT_TRUE(dialogs.Stops.first().contains(QStringLiteral("no colour table"))) << dialogs.Stops.first().toStdString();
    EXPECT_TRUE(dialogs.Stops.first().contains(QStringLiteral("No file was written")));
    EXPECT_TRUE(dialogs.FileDialogTitles.isEmpty()) << "no name is asked for";
    EXPECT_FALSE(QFile::exists(TempPath(QStringLiteral("empty.bmp"))));
    ExpectUnchanged(before);
}

TEST_F(ColourDialogs, ColorReduce_AFailedWriteIsReported)
{
    // The path runs through folders that do not exist, so creating the file fails.
    const QString path = TempPath(QStringLiteral("missing/folder/out.bmp"));
    dialogs.FileAnswers << path;
    ReduceColours(-1, 3, 0);
    ASSERT_EQ(dialogs.Stops.size(), 1);
    // The message is exactly this prefix followed by the full path.
    EXPECT_EQ(dialogs.Stops.first(), QStringLiteral("Cannot create file ") + path);
}

} // namespace

// A sheet with transparent sprites: the transparent pixels stay transparent
// in a PNG export (one entry of its table, as the preview shows them), and
// nothing else is transparent.
TEST_F(ColourDialogs, ColorReduce_KeepsFullyTransparentPixelsTransparentInAPng)
{
    TBitmap sheet = Gradient(64, 48);
    // Alpha is enabled on the gradient and then set in 8 by 8 squares.
    sheet.EnableAlpha();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            sheet.SetOpacity(x, y, (x / 8 + y / 8) % 2 == 0 ? 0 : x == 9 ? 100 : 255);
    UsePicture(sheet);
    const QString path = TempPath(QStringLiteral("sprites.png"));
    dialogs.FileAnswers << path;
    bool previewShowsIt = false;
    dialogs.OnExec = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEFFColorReduce&>(d);
        Child<TRadioGroup>(dialog, "rdoColoReduction")->Button(1)->click(); // Windows20
        Child<TRadioGroup>(dialog, "rdoDitherMode")->Button(1)->click();   // Floyd Steinberg
        dialog.WaitForResult();
        // Lets pending events run so the preview widget holds the finished result before it is
        // read.
        QCoreApplication::processEvents();
        // Pixel (0, 0) lies in a transparent square, so the preview must show opacity 0 there.
        previewShowsIt = Child<TPreviewImage>(dialog, "imgDest")->Bitmap().Opacity(0, 0) == 0;
        return int(QDialog::Accepted);
    };
    Trigger("ColorReduce1");

    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_TRUE(previewShowsIt);
    const std::vector<std::uint8_t> bytes = filetest::ReadAll(path.toStdString());
    ASSERT_GT(bytes.size(), 26u);
    // Byte 25 of a PNG is the colour type in its IHDR header, and 3 means indexed colour.
    EXPECT_EQ(bytes[25], 3) << "a palette image";
    const TBitmap written = ReadTilesetPicture(path.toStdString()).Picture;
    ASSERT_TRUE(written.HasAlpha());
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(written.Opacity(x, y), sheet.Opacity(x, y) == 0 ? 0 : 255) << x << "," << y;
}
