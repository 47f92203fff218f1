// Palette files in the window: loaded into the palette picker through its
// list, picked from like the pictures, listed again after a restart, saved
// with File > Save Palette..., and reduced to in Color Reduce.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <vector>

#include "colours/uPaletteFiles.h"
#include "colours/uPalettePicker.h"
#include "colours/uPalettePictures.h"
#include "colours/uRecentPalettes.h"
#include "effects/uColorReduceBitmap.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/ui/Controls.h"
#include "ui/dialogs/uColorReduce.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TRadioGroup.h"

namespace {

// Four colours in two columns: in the 129 x 156 picker, swatches of 63
// pixels at a pitch of 64, the grid's outer line at (0, 13): swatch 0 covers
// x 1..63 and y 14..76, swatch 3 x 65..127 and y 78..140; x 64 and y 77 are
// the lines between them.
const char* const FourColours = "GIMP Palette\n"
                                "Name: Four\n"
                                "Columns: 2\n"
                                "#\n"
                                "255   0   0\tRed\n"
                                "  0 128   0\tGreen\n"
                                "  0   0 255\tBlue\n"
                                "255 255 255\tWhite\n";
// The four colours in file order, with no alpha byte; picking one sets the colour opaque, as
// 0xFFFF0000u for red below.
const std::vector<TColor32> Four = {0xFF0000u, 0x008000u, 0x0000FFu, 0xFFFFFFu};
// Picker points checked against the layout above: (30, 40) lies in swatch 0, (100, 40) in swatch
// 1, (100, 110) in swatch 3, x 64 on the line between the columns, and y 5 above the grid's outer
// line at 13.
const QPoint InSwatch0(30, 40);
const QPoint InSwatch1(100, 40);
const QPoint InSwatch3(100, 110);
const QPoint OnTheLine(64, 40);
const QPoint AboveTheGrid(30, 5);

class Palettes : public MainWindowTest {
protected:
    QComboBox* List() const { return Control<QComboBox>("cboPal"); }
    TImage32* Picker() const { return Control<TImage32>("imgGamma"); }
    void Trigger(const char* name) { window->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    // Writes the text as raw bytes into the test's temporary folder and returns the path, ready to
    // hand to the fake file dialog.
    QString WriteText(const QString& name, const std::string& text)
    {
        const QString path = TempPath(name);
        filetest::WriteAll(path.toStdString(), filetest::Bytes(text.begin(), text.end()));
        return path;
    }

    // Chooses a list item as the user does.
    void Choose(int item)
    {
        // setCurrentIndex alone does not emit activated, which QComboBox sends only for user
        // choices, so the signal is emitted here to run the window's handler.
        List()->setCurrentIndex(item);
        emit List()->activated(item);
    }

    // "Load Palette..." answered with `path` (empty: cancelled).
    void LoadThroughTheList(const QString& path)
    {
        // The answer is queued before the item is chosen, because choosing the load item opens the
        // file dialog, which takes the next queued answer.
        dialogs.FileAnswers << path;
        Choose(LoadPaletteItem);
    }

    void Click(QPoint at, Qt::MouseButton button)
    {
        // The button decides which colour is set: the tests expect left to set the foreground and
        // right the background.
        QTest::mousePress(Picker(), button, Qt::NoModifier, at);
        QTest::mouseRelease(Picker(), button, Qt::NoModifier, at);
    }

    QStringList ItemTexts() const
    {
        QStringList texts;
        for (int i = 0; i < List()->count(); ++i)
            texts << List()->itemText(i);
        return texts;
    }

    // The picker shows the picture of that index, as a fresh copy would.
    bool ShowsPicture(int index) const
    {
        // Sizes are compared first, so std::equal never reads past a smaller bitmap; then every
        // pixel is checked against the picture freshly converted from PalettePicture.
        const TBitmap32 expected = BitmapToBitmap32(PalettePicture(index));
        const TBitmap32& shown = Picker()->Bitmap();
        return shown.Width() == expected.Width() && shown.Height() == expected.Height() &&
               std::equal(shown.Bits(), shown.Bits() + shown.PixelCount(), expected.Bits());
    }
};

} // namespace

TEST_F(Palettes, TheListOffersLoadPaletteAfterTheEightPictures)
{
    QStringList expected;
    // The fixed pictures come first, named as PaletteNames gives them, then the load item; loaded
    // files follow from FirstRecentPaletteItem on.
    for (const char* name : PaletteNames())
        expected << QString::fromLatin1(name);
    expected << QStringLiteral("Load Palette...");
    EXPECT_EQ(ItemTexts(), expected);
    EXPECT_EQ(List()->currentIndex(), 0);
    EXPECT_TRUE(ShowsPicture(0)) << "the picker starts on Gamma";
    // Choosing a picture from the list redraws the picker with it.
    Choose(2);
    EXPECT_TRUE(ShowsPicture(2));
}

// What the feature is for, end to end.
TEST_F(Palettes, ALoadedPaletteIsPickedFromReducedToAndListedAfterARestart)
{
    const QString path = WriteText(QStringLiteral("four.gpl"), FourColours);
    UsePicture(Gradient(64, 48));
    // Loading adds the file as the first recent item, selects it and names it by file name, with
    // the full path as its tooltip. The picker then draws the palette 129 pixels wide.
    LoadThroughTheList(path);
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(dialogs.FileDialogTitles, QStringList{QStringLiteral("Load Palette")});
    EXPECT_EQ(List()->count(), FirstRecentPaletteItem + 1);
    EXPECT_EQ(List()->currentIndex(), FirstRecentPaletteItem);
    EXPECT_EQ(List()->currentText(), QStringLiteral("four.gpl"));
    EXPECT_EQ(List()->itemData(FirstRecentPaletteItem, Qt::ToolTipRole).toString(), path);
    EXPECT_EQ(Picker()->Bitmap().Width(), 129) << "drawn at the picker's size";
    EXPECT_EQ(Picker()->Bitmap().Pixel(InSwatch3.x(), InSwatch3.y()), 0xFFFFFFFFu);

    // Left button foreground, right button background, both opaque.
    Click(InSwatch0, Qt::LeftButton);
    Click(InSwatch3, Qt::RightButton);
    EXPECT_EQ(window->ForegroundColor(), 0xFFFF0000u);
    EXPECT_EQ(window->BackgroundColor(), 0xFFFFFFFFu);
    // Hovering over swatch 1 shows its green channel, 128, in the label, with no click needed.
    QTest::mouseMove(Picker(), InSwatch1);
    EXPECT_EQ(Control<QLabel>("lblGreen")->text(), QStringLiteral("G :128"));
    // Between swatches and around the grid nothing is picked.
    for (const QPoint at : {OnTheLine, AboveTheGrid}) {
        Click(at, Qt::LeftButton);
        EXPECT_EQ(window->ForegroundColor(), 0xFFFF0000u) << at.x() << ", " << at.y();
    }

    // Color Reduce's last mode reduces to it.
    TBitmap reduced;
    QString tip;
    // Runs inside the modal Color Reduce dialog. It picks the second dither button and the
    // palette-file reduction, keeps the result and the button's tooltip, then rejects.
    dialogs.OnExec = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEFFColorReduce&>(d);
        Child<TRadioGroup>(dialog, "rdoDitherMode")->Button(1)->click(); // Floyd Steinberg
        Child<TRadioGroup>(dialog, "rdoColoReduction")->Button(int(TColorReduction::PaletteFile))->click();
        reduced = dialog.WaitForResult();
        tip = Child<QPushButton>(dialog, "btnPaletteFile")->toolTip();
        return int(QDialog::Rejected);
    };
    Trigger("ColorReduce1");
    // The reduced bitmap's palette is exactly the four loaded colours, and the picture keeps its
    // width of 64.
    EXPECT_EQ(reduced.Palette(), Four);
    EXPECT_EQ(reduced.Width(), 64);
    EXPECT_TRUE(tip.contains(QStringLiteral("Four (4 colours)"))) << tip.toStdString();

    // The list keeps it across a restart; the picker starts on Gamma again.
    window->close();
    window = MakeWindow();
    EXPECT_EQ(List()->count(), FirstRecentPaletteItem + 1);
    EXPECT_EQ(List()->itemText(FirstRecentPaletteItem), QStringLiteral("four.gpl"));
    EXPECT_EQ(List()->currentIndex(), 0);
    EXPECT_TRUE(ShowsPicture(0));
    EXPECT_EQ(QSettings().value(QStringLiteral("Settings/RecentPalettes/Item_0")).toString(), path);
    // Choosing the restored item loads the palette again: a right click on swatch 1 gives opaque
    // green as the background.
    Choose(FirstRecentPaletteItem);
    Click(InSwatch1, Qt::RightButton);
    EXPECT_EQ(window->BackgroundColor(), 0xFF008000u);
}

TEST_F(Palettes, AFileThatCannotBeReadChangesNothing)
{
    const QString good = WriteText(QStringLiteral("four.gpl"), FourColours);
    LoadThroughTheList(good);
    Click(InSwatch0, Qt::LeftButton);
    const TBitmap32 shown = Picker()->Bitmap();
    const QStringList items = ItemTexts();

    const QString bad = WriteText(QStringLiteral("bad.hex"), "ff0000\n12345\n");
    LoadThroughTheList(bad);
    EXPECT_EQ(dialogs.Stops, QStringList{bad + QStringLiteral(", line 2: \"12345\" is not a colour (six "
                                                              "hexadecimal digits, RRGGBB)")});
    // The failed load leaves the items, the selected item and every picker pixel as they were, and
    // clicks still pick from the loaded palette.
    EXPECT_EQ(ItemTexts(), items);
    EXPECT_EQ(List()->currentIndex(), FirstRecentPaletteItem) << "the list names what the picker shows";
    EXPECT_TRUE(std::equal(shown.Bits(), shown.Bits() + shown.PixelCount(), Picker()->Bitmap().Bits()));
    Click(InSwatch1, Qt::LeftButton);
    EXPECT_EQ(window->ForegroundColor(), 0xFF008000u) << "still picking from the palette";

    dialogs.Stops.clear();
    // An empty answer stands for a cancelled dialog: no message and no change.
    LoadThroughTheList(QString()); // cancelled
    EXPECT_TRUE(dialogs.Stops.isEmpty());
    EXPECT_EQ(ItemTexts(), items);
    EXPECT_EQ(List()->currentIndex(), FirstRecentPaletteItem);
}

TEST_F(Palettes, APaletteThatHasGoneSaysSoAndLeavesTheList)
{
    const QString a = WriteText(QStringLiteral("a.gpl"), FourColours);
    const QString b = WriteText(QStringLiteral("b.hex"), "102030\n405060\n");
    LoadThroughTheList(a);
    // b is loaded last, so it heads the recent items and a comes second.
    LoadThroughTheList(b);
    EXPECT_EQ(ItemTexts().mid(FirstRecentPaletteItem), (QStringList{QStringLiteral("b.hex"), QStringLiteral("a.gpl")}))
        << "most recent first";

    // Gone while another is shown: the other stays.
    QFile::remove(a);
    const TBitmap32 shown = Picker()->Bitmap();
    // a's item, at FirstRecentPaletteItem + 1, now fails to open. It is dropped, the selection
    // returns to b's item and the picker keeps showing b.
    Choose(FirstRecentPaletteItem + 1);
    EXPECT_EQ(dialogs.Stops, QStringList{QStringLiteral("Cannot open file ") + a});
    EXPECT_EQ(ItemTexts().mid(FirstRecentPaletteItem), QStringList{QStringLiteral("b.hex")});
    EXPECT_EQ(List()->currentIndex(), FirstRecentPaletteItem);
    EXPECT_TRUE(std::equal(shown.Bits(), shown.Bits() + shown.PixelCount(), Picker()->Bitmap().Bits()));

    // Gone while shown: the picker goes back to the picture it showed before.
    Choose(3);
    Choose(FirstRecentPaletteItem);
    QFile::remove(b);
    dialogs.Stops.clear();
    // Choosing b's item again reloads it, finds the file gone and leaves only the fixed items.
    Choose(FirstRecentPaletteItem);
    EXPECT_EQ(dialogs.Stops, QStringList{QStringLiteral("Cannot open file ") + b});
    EXPECT_EQ(List()->count(), FirstRecentPaletteItem);
    EXPECT_EQ(List()->currentIndex(), 3);
    EXPECT_TRUE(ShowsPicture(3));
    Click(InSwatch0, Qt::LeftButton);
    // PickerColorAt, given the picker's size of 129 x 156, yields the colour the picture holds
    // under the click.
    EXPECT_EQ(window->ForegroundColor(), PickerColorAt(Picker()->Bitmap(), InSwatch0.x(), InSwatch0.y(), 129, 156))
        << "picked from the picture again";
}

TEST_F(Palettes, TheListKeepsTheLastEightLoaded)
{
    QStringList paths;
    // Nine files are loaded in order p0 to p8. The list keeps eight, newest first, so p8 heads it,
    // p1 ends it and p0 has dropped out.
    for (int i = 0; i < 9; ++i)
        paths << WriteText(QStringLiteral("p%1.hex").arg(i), "abcdef\n");
    for (const QString& path : paths)
        LoadThroughTheList(path);
    EXPECT_EQ(List()->count(), FirstRecentPaletteItem + 8);
    EXPECT_EQ(List()->itemText(FirstRecentPaletteItem), QStringLiteral("p8.hex"));
    EXPECT_EQ(List()->itemText(FirstRecentPaletteItem + 7), QStringLiteral("p1.hex"));
    // Choosing one from the list moves it to the top.
    Choose(FirstRecentPaletteItem + 7);
    EXPECT_EQ(List()->itemText(FirstRecentPaletteItem), QStringLiteral("p1.hex"));
    EXPECT_EQ(List()->currentIndex(), FirstRecentPaletteItem);
    EXPECT_EQ(window->RecentPalettes().Items().size(), 8);
}

TEST_F(Palettes, SavePaletteWritesTheTilesetsColoursOrTheLoadedPalette)
{
    // Three distinct colours, in reading order.
    TBitmap small(4, 1, 24);
    // The pixels are red, green, red and blue: the repeated red is written once, giving three
    // colours in the order they are first seen.
    for (const auto& [x, c] : {std::pair{0, 0xFF0000u}, {1, 0x00FF00u}, {2, 0xFF0000u}, {3, 0x0000FFu}})
        small.SetPixelRGB(x, 0, c);
    UsePicture(small);
    const QString hex = TempPath(QStringLiteral("tileset.hex"));
    dialogs.FileAnswers << hex;
    Trigger("SavePalette1");
    ASSERT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
    EXPECT_EQ(dialogs.FileDialogTitles, QStringList{QStringLiteral("Save Palette")});
    EXPECT_EQ(LoadPaletteFile(hex.toStdString()).Colours, (std::vector<TColor32>{0xFF0000u, 0x00FF00u, 0x0000FFu}));

    // More than 256 colours: at most 256 chosen for them.
    UsePicture(Gradient(64, 48));
    const QString many = TempPath(QStringLiteral("many.act"));
    dialogs.FileAnswers << many;
    Trigger("SavePalette1");
    const std::vector<TColor32> chosen = LoadPaletteFile(many.toStdString()).Colours;
    EXPECT_LE(chosen.size(), 256u);
    // The file must hold exactly the colours ExtractPalette chooses from the tileset image.
    EXPECT_EQ(chosen, ExtractPalette(Doc().TilesetImage()));

    // The loaded palette, under its own name; a name without extension is a
    // GIMP palette.
    LoadThroughTheList(WriteText(QStringLiteral("four.gpl"), FourColours));
    // The answer copy has no extension, so the file is written as copy.gpl; its name comes from
    // the loaded palette's Name line.
    dialogs.FileAnswers << TempPath(QStringLiteral("copy"));
    Trigger("SavePalette1");
    const TPaletteFile copy = LoadPaletteFile(TempPath(QStringLiteral("copy.gpl")).toStdString());
    EXPECT_EQ(copy.Colours, Four);
    EXPECT_EQ(copy.Name, "Four");

    // An existing file is replaced only when the user says so.
    const std::vector<std::uint8_t> before = filetest::ReadAll(hex.toStdString());
    // Confirm is answered No: the one question is asked, and the bytes of the earlier tileset.hex
    // stay as they were.
    dialogs.ConfirmAnswers << false;
    dialogs.FileAnswers << hex;
    Trigger("SavePalette1");
    EXPECT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_EQ(filetest::ReadAll(hex.toStdString()), before);

    // An extension no palette is written as: the message, no file.
    dialogs.FileAnswers << TempPath(QStringLiteral("four.jpg"));
    Trigger("SavePalette1");
    ASSERT_EQ(dialogs.Stops.size(), 1);
    EXPECT_TRUE(dialogs.Stops[0].startsWith(QStringLiteral("Cannot write a palette as \".jpg\"")));
    EXPECT_FALSE(QFile::exists(TempPath(QStringLiteral("four.jpg"))));
}

TEST_F(Palettes, ColorReducesPaletteFileButtonLoadsThePaletteForThePickerToo)
{
    UsePicture(Gradient(32, 32));
    const QString path = WriteText(QStringLiteral("two.hex"), "000000\nffffff\n");
    TBitmap reduced;
    dialogs.OnExec = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEFFColorReduce&>(d);
        // Queued inside the dialog, just before the palette-file button opens the file dialog.
        // Clicking that button also selects the palette-file reduction.
        dialogs.FileAnswers << path;
        Child<QPushButton>(dialog, "btnPaletteFile")->click();
        EXPECT_EQ(Child<TRadioGroup>(dialog, "rdoColoReduction")->ItemIndex(), int(TColorReduction::PaletteFile));
        reduced = dialog.WaitForResult();
        return int(QDialog::Rejected);
    };
    Trigger("ColorReduce1");
    EXPECT_EQ(reduced.Palette(), (std::vector<TColor32>{0x000000u, 0xFFFFFFu}));
    // The file loaded from the dialog also joins the picker's list and is selected there, as if it
    // had been loaded from the list.
    EXPECT_EQ(List()->currentIndex(), FirstRecentPaletteItem);
    EXPECT_EQ(List()->currentText(), QStringLiteral("two.hex"));
    Click(QPoint(100, 80), Qt::LeftButton);
    // The point (100, 80) picks from the two-colour palette now in the picker.
    EXPECT_EQ(window->ForegroundColor(), 0xFFFFFFFFu) << "white is the lower swatch";
}
