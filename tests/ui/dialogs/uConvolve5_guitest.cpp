/*
 * Drives the 5 x 5 convolution dialog as the main window opens it, covering its preset list, the
 * preview, what OK and Cancel leave in the document, and its layout. Presets live in a text file
 * beside the executable, one CRLF-ended line per preset: a name, 25 weights and a divider. Each
 * test writes that file and opens the dialog through the OnExec hook with a drive function that
 * works the controls and returns the dialog's result. It then checks the cell, the file, the undo
 * history and the messages collected in Stops. Expected pixels come from Convolve5x5 applied to a
 * copy, so preview and cell are measured against the same filter.
 */
#include "ui/dialogs/uConvolve5.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor/uStrokeEngine.h"
#include "effects/G32_WConvolution.h"
#include "ui/widgets/TImage32.h"
#include "ui/widgets/TSpinEdit.h"
#include "platform/uProgramFiles.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/ui/Controls.h"

namespace {

// The dialog and its controls, found by their object names.
struct TEngine {
    explicit TEngine(TfrmEFFConv5& d)
        : dialog(d), cboPresets(Child<QComboBox>(d, "cboPresets")), btnAdd(Child<QToolButton>(d, "btnAdd")),
          btnDelete(Child<QToolButton>(d, "btnDelete")), ScrollBox1(Child<QScrollArea>(d, "ScrollBox1")),
          imgSource(Child<TImage32>(d, "imgSource")), lblCaption(Child<QLabel>(d, "lblCaption")),
          chkShrikToFit(Child<QCheckBox>(d, "chkShrikToFit")), btnExecute(Child<QPushButton>(d, "btnExecute")),
          seDivider(Child<TSpinEdit>(d, "seDivider")), Button1(Child<QPushButton>(d, "Button1")),
          Button2(Child<QPushButton>(d, "Button2"))
    {
        // Index k holds SpinEdit k + 1, in rows of five, so index 12 is the centre weight and
        // index 24 the last.
        for (std::size_t k = 0; k < SpinEdits.size(); ++k)
            SpinEdits[k] = Child<TSpinEdit>(d, QStringLiteral("SpinEdit%1").arg(k + 1).toLatin1().constData());
    }
    TfrmEFFConv5& dialog;
    QComboBox* cboPresets;
    QToolButton* btnAdd;
    QToolButton* btnDelete;
    QScrollArea* ScrollBox1;
    TImage32* imgSource;
    QLabel* lblCaption;
    QCheckBox* chkShrikToFit;
    QPushButton* btnExecute;
    std::array<TSpinEdit*, 25> SpinEdits{}; // SpinEdit1 .. SpinEdit25
    TSpinEdit* seDivider;
    QPushButton* Button1;
    QPushButton* Button2;
};

// A preset line: the name, the 25 weights and the divider.
std::string Line(const std::string& name, const TConvolutionKernel& k, int divider)
{
    // Gives "name,w0,...,w24,divider": for Identity with divider 1 that is the name, twelve 0s, a
    // 1, twelve 0s and a final 1, 27 fields in all.
    std::string line = name;
    for (int w : k)
        line += "," + std::to_string(w);
    return line + "," + std::to_string(divider);
}

TConvolutionKernel Identity()
{
    TConvolutionKernel k{};
    // Index 12 is row 2, column 2: the centre of the grid.
    k[12] = 1;
    return k;
}

TConvolutionKernel Box()
{
    TConvolutionKernel k;
    // All 25 weights are 1, so with divider 25 the weights sum to the divider.
    k.fill(1);
    return k;
}

TConvolutionKernel Edge()
{
    TConvolutionKernel k{};
    // 7, 11, 13 and 17 are the centre's neighbours above, left, right and below (12 - 5, 12 - 1,
    // 12 + 1, 12 + 5); with the centre at 4, the weights sum to 0.
    for (int i : {7, 11, 13, 17})
        k[std::size_t(i)] = -1;
    k[12] = 4;
    return k;
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b)
{
    // Compares sizes first, so Bits is only read across PixelCount pixels of equal-sized bitmaps.
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits());
}

TBitmap32 Filtered(TBitmap32 b, const TConvolutionKernel& k, int divider)
{
    // b is a copy, so the caller's bitmap is untouched; the divider is narrowed to the filter's
    // 16-bit type.
    Convolve5x5(k, std::uint16_t(divider), b);
    return b;
}

// The Special Effects Engine opened from the main window on the cell at
// (0, 0) of a 64 x 64 picture (pixel (x, y): red x, green y, blue 100), with
// the presets file beside the executable.
class ConvolveDialog : public MainWindowTest {
protected:
    // The base SetUp builds the window first, and stale presets go before the picture is loaded.
    // The cell bitmap and undo index are recorded here, so each test compares the cell and counts
    // snapshots from this point.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RemovePresets();
        UsePicture(Gradient(64, 64));
        ClickTileset(5, 5);
        cell = Doc().CellBitmap();
        start = Doc().UndoHistory().UndoIndex();
    }
    // Removes the presets again so the next test starts without a file.
    void TearDown() override { RemovePresets(); }

    void RemovePresets()
    {
        // Permissions come back first so a file left read-only can be removed; rmdir clears the
        // directory that one test puts in the file's place. Each step does nothing when its kind
        // of entry is absent.
        QFile::setPermissions(presetsPath, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(presetsPath);
        QDir().rmdir(presetsPath);
    }

    void WritePresets(const std::string& text)
    {
        QFile file(presetsPath);
        // Truncate makes the text the whole file; if the file cannot be opened, the assertion
        // leaves only this helper.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
    }

    std::string ReadPresets() const
    {
        QFile file(presetsPath);
        // "<missing>" lets a check tell a file never written from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }

    // Opens the dialog; drive fills it in and gives its result.
    void Open(const std::function<int(TEngine&)>& drive)
    {
        // Every exec of a dialog from here on runs this hook, and the cast to a reference throws
        // if a different dialog is executed. drive is captured by reference, so the hook is only
        // good while Open's argument is alive.
        dialogs.OnExec = [&drive](QDialog& dialog) {
            TEngine engine(dynamic_cast<TfrmEFFConv5&>(dialog));
            return drive(engine);
        };
        window->findChild<QAction*>(QStringLiteral("Convolve5x51"))->trigger();
    }

    // As a user picks an entry of the list.
    static void Choose(TEngine& d, int index)
    {
        // setCurrentIndex alone does not emit activated, which Qt sends only for user picks, so it
        // is emitted here to run the dialog's handler for a chosen entry.
        d.cboPresets->setCurrentIndex(index);
        emit d.cboPresets->activated(index);
    }

    static QStringList Names(const TEngine& d)
    {
        QStringList names;
        for (int i = 0; i < d.cboPresets->count(); ++i)
            names << d.cboPresets->itemText(i);
        return names;
    }

    static int Accept(TEngine& d)
    {
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        // The dialog's result code, passed back through the hook as exec's answer.
        return d.dialog.result();
    }

    int Snapshots() const { return Doc().UndoHistory().UndoIndex() - start; }

    const QString presetsPath = SiblingFile(QStringLiteral(".Conv5Pre"));
    TBitmap32 cell;
    int start = 0;
};

TEST_F(ConvolveDialog, ChooseExecuteAddDeleteAndOk)
{
    WritePresets(Line("identity", Identity(), 1) + "\r\n" + Line("box", Box(), 25) + "\r\n" +
                 Line("edge", Edge(), 1) + "\r\n");
    // A drawing tool is chosen so the check after OK can see it reset to Cursor.
    window->StrokeEngine().SelectTool(TToolKind::Pen);
    dialogs.TextAnswers << QStringLiteral("doubled box");
    Open([&](TEngine& d) {
        // The first preset is in the fields; the preview is the cell.
        EXPECT_EQ(Names(d), (QStringList{"identity", "box", "edge"}));
        EXPECT_EQ(d.cboPresets->currentIndex(), 0);
        EXPECT_EQ(d.SpinEdits[12]->Value(), 1);
        EXPECT_EQ(d.SpinEdits[0]->Value(), 0);
        EXPECT_TRUE(SamePixels(d.imgSource->Bitmap(), cell));

        // The key press moves to "box" and loads its weights and divider, plus a preview filtered
        // with them.
        QTest::keyClick(d.cboPresets, Qt::Key_Down); // box
        EXPECT_EQ(d.SpinEdits[0]->Value(), 1);
        EXPECT_EQ(d.seDivider->Value(), 25);
        const TBitmap32 boxed = Filtered(cell, Box(), 25);
        EXPECT_TRUE(SamePixels(d.imgSource->Bitmap(), boxed));
        // Executing twice still shows one box filter, so each Execute filters the untouched cell
        // rather than the last preview.
        QTest::mouseClick(d.btnExecute, Qt::LeftButton);
        QTest::mouseClick(d.btnExecute, Qt::LeftButton);
        EXPECT_TRUE(SamePixels(d.imgSource->Bitmap(), boxed)) << "effects do not pile up";

        // The divider stays at 25 from the box preset, so the new preset pairs weights of 2 with
        // it.
        for (TSpinEdit* e : d.SpinEdits)
            e->SetValue(2);
        QTest::mouseClick(d.btnAdd, Qt::LeftButton);
        EXPECT_EQ(Names(d), (QStringList{"identity", "box", "edge", "doubled box"}));
        EXPECT_EQ(d.cboPresets->currentIndex(), 3) << "the new preset is shown and chosen";

        Choose(d, 1); // box again
        // Deleting removes the chosen line from the file and the list, and leaves nothing chosen.
        QTest::mouseClick(d.btnDelete, Qt::LeftButton);
        EXPECT_EQ(Names(d), (QStringList{"identity", "edge", "doubled box"}));
        EXPECT_EQ(d.cboPresets->currentIndex(), -1);
        QTest::mouseClick(d.btnDelete, Qt::LeftButton); // nothing chosen: nothing deleted

        Choose(d, 2); // doubled box, now the file's third line
        EXPECT_EQ(d.SpinEdits[24]->Value(), 2);
        EXPECT_EQ(d.seDivider->Value(), 25);
        return Accept(d);
    });
    TConvolutionKernel doubled;
    doubled.fill(2);
    EXPECT_EQ(dialogs.TextPrompts, QStringList{"Tavlin: Please Enter Name"});
    // Add and Delete wrote the file at once, so it holds the list as left: box gone, the new
    // preset last.
    EXPECT_EQ(ReadPresets(), Line("identity", Identity(), 1) + "\r\n" + Line("edge", Edge(), 1) + "\r\n" +
                                 Line("doubled box", doubled, 25) + "\r\n");
    // OK applies the fields' filter to the cell, records one undo snapshot and puts the tool back
    // to Cursor.
    EXPECT_TRUE(SamePixels(Doc().CellBitmap(), Filtered(cell, doubled, 25)));
    EXPECT_EQ(Snapshots(), 1);
    EXPECT_EQ(window->StrokeEngine().ToolKind, TToolKind::Cursor);
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

TEST_F(ConvolveDialog, OkWithoutExecute_KeepsTheCellButRecords_CancelRecordsNothing)
{
    WritePresets(Line("box", Box(), 25) + "\r\n");
    window->StrokeEngine().SelectTool(TToolKind::Line);
    // OK without Execute still records a snapshot, though the cell keeps its pixels.
    Open([](TEngine& d) { return Accept(d); });
    EXPECT_TRUE(SamePixels(Doc().CellBitmap(), cell));
    EXPECT_EQ(Snapshots(), 1);
    EXPECT_EQ(window->StrokeEngine().ToolKind, TToolKind::Cursor);

    window->StrokeEngine().SelectTool(TToolKind::Line);
    Open([](TEngine& d) {
        QTest::mouseClick(d.btnExecute, Qt::LeftButton);
        // Cancel after Execute leaves the cell and the history as they were, yet the tool is still
        // reset.
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        return d.dialog.result();
    });
    EXPECT_TRUE(SamePixels(Doc().CellBitmap(), cell));
    EXPECT_EQ(Snapshots(), 1);
    EXPECT_EQ(window->StrokeEngine().ToolKind, TToolKind::Cursor);
}

TEST_F(ConvolveDialog, IdentityPreset_MakesTheInteriorOpaqueAndLeavesTheBorder)
{
    // An 8 x 7 cell with every pixel 0x40102030. The identity filter gives the pixels at x 2 to 5,
    // y 2 to 4 full alpha, 0xFF102030, while the two-pixel border keeps 0x40, so (1, 3), (6, 3)
    // and (3, 5) do not change.
    TBitmap32 seeThrough(8, 7, 0x40102030u);
    Doc().SetCellBitmap(seeThrough);
    // The identity preset is the second line, picked below with Choose.
    WritePresets("other," + std::string(50, '1') + "\r\n" + Line("identity", Identity(), 1) + "\r\n");
    Open([](TEngine& d) {
        Choose(d, 1);
        return Accept(d);
    });
    const TBitmap32& result = Doc().CellBitmap();
    EXPECT_EQ(result.Pixel(2, 2), 0xFF102030u);
    EXPECT_EQ(result.Pixel(5, 4), 0xFF102030u);
    EXPECT_EQ(result.Pixel(1, 3), 0x40102030u);
    EXPECT_EQ(result.Pixel(6, 3), 0x40102030u);
    EXPECT_EQ(result.Pixel(3, 5), 0x40102030u);
}

TEST_F(ConvolveDialog, NoPresetsFile_EmptyListZeroKernelDividerOne_AndAddStartsTheFile)
{
    dialogs.TextAnswers << QStringLiteral("") << QStringLiteral("first");
    Open([&](TEngine& d) {
        EXPECT_EQ(d.cboPresets->count(), 0);
        for (TSpinEdit* e : d.SpinEdits)
            EXPECT_EQ(e->Value(), 0);
        EXPECT_EQ(d.seDivider->Value(), 1);
        QTest::mouseClick(d.btnAdd, Qt::LeftButton); // an empty name adds nothing
        EXPECT_EQ(ReadPresets(), "<missing>");
        QTest::mouseClick(d.btnAdd, Qt::LeftButton);
        QTest::mouseClick(d.btnAdd, Qt::LeftButton); // cancelled: no answers left
        EXPECT_EQ(Names(d), QStringList{"first"});
        EXPECT_EQ(d.cboPresets->currentIndex(), 0);
        QTest::mouseClick(d.btnExecute, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    // Add wrote the file itself, so rejecting the dialog keeps "first" with the zero kernel and
    // divider 1; three prompts were shown in all.
    EXPECT_EQ(ReadPresets(), Line("first", TConvolutionKernel{}, 1) + "\r\n");
    EXPECT_EQ(dialogs.TextPrompts.size(), 3);
}

TEST_F(ConvolveDialog, NameWithAComma_IsRefusedAndNothingIsWritten)
{
    WritePresets(Line("box", Box(), 25) + "\r\n");
    dialogs.TextAnswers << QStringLiteral("soft,box");
    Open([&](TEngine& d) {
        QTest::mouseClick(d.btnAdd, Qt::LeftButton);
        EXPECT_EQ(Names(d), QStringList{"box"});
        return int(QDialog::Rejected);
    });
    // The refusal is reported, and neither the list nor the file changes.
    EXPECT_EQ(dialogs.Stops, QStringList{"A preset name cannot hold a comma or a line break"});
    EXPECT_EQ(ReadPresets(), Line("box", Box(), 25) + "\r\n");
}

TEST_F(ConvolveDialog, DividerOutsideItsRange_LoadsAsTheNearerBound)
{
    // Dividers 0 and 300 load as 1 and 255, the divider box's range, with no message.
    WritePresets(Line("zero", Box(), 0) + "\r\n" + Line("big", Box(), 300) + "\r\n");
    Open([](TEngine& d) {
        EXPECT_EQ(d.seDivider->Value(), 1);
        Choose(d, 1);
        EXPECT_EQ(d.seDivider->Value(), 255);
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}

TEST_F(ConvolveDialog, PresetThatIsNotANumber_IsReportedAndStopsWhereItFailed)
{
    std::string bad = Line("bad", Box(), 9);
    // Replaces the first ",1,1,1,1,1" (10 characters), so the first two weights read 5 and the
    // third is x.
    bad.replace(bad.find(",1,1,1,1,1"), 10, ",5,5,x,1,1");
    const std::string short25 = "short,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1";
    // No presets file exists yet, so the weights open at 0.
    Open([&](TEngine& d) {
        // Silently at creation: the first two weights were read.
        EXPECT_EQ(d.SpinEdits[0]->Value(), 0);
        return int(QDialog::Rejected);
    });
    WritePresets(bad + "\r\n" + short25 + "\r\n" + Line("box", Box(), 25) + "\r\n");
    Open([&](TEngine& d) {
        EXPECT_TRUE(dialogs.Stops.isEmpty()) << "a failure at creation is silent";
        EXPECT_EQ(d.SpinEdits[0]->Value(), 5);
        EXPECT_EQ(d.SpinEdits[1]->Value(), 5);
        EXPECT_EQ(d.SpinEdits[2]->Value(), 0);

        // Loading box first shows that a failed load changes only the fields before the bad one
        // and leaves box's preview in place.
        Choose(d, 2);
        const TBitmap32 boxed = d.imgSource->Bitmap();
        Choose(d, 0);
        EXPECT_EQ(d.SpinEdits[0]->Value(), 5);
        EXPECT_EQ(d.SpinEdits[2]->Value(), 1) << "the fields after the bad one keep their values";
        EXPECT_EQ(d.seDivider->Value(), 25);
        EXPECT_TRUE(SamePixels(d.imgSource->Bitmap(), boxed)) << "the preview is not recomputed";

        Choose(d, 1); // 25 fields: the last weight is missing
        EXPECT_EQ(d.SpinEdits[23]->Value(), 1);
        return int(QDialog::Rejected);
    });
    // Each failed pick is reported with the path and its line number, counted from 1.
    EXPECT_EQ(dialogs.Stops, (QStringList{presetsPath + QStringLiteral(", line 1: 'x' is not a valid integer value"),
                                          presetsPath + QStringLiteral(", line 2: '' is not a valid integer value")}));
}

TEST_F(ConvolveDialog, FileChangedMeanwhile_ReportsTheMissingLine)
{
    WritePresets(Line("a", Box(), 25) + "\r\n" + Line("b", Identity(), 1) + "\r\n");
    Open([&](TEngine& d) {
        // The file shrinks to one line while the list still shows two, so picking or deleting the
        // second entry reports the index and changes nothing.
        WritePresets(Line("a", Box(), 25) + "\r\n");
        Choose(d, 1);
        EXPECT_EQ(d.SpinEdits[12]->Value(), 1) << "still the box";
        QTest::mouseClick(d.btnDelete, Qt::LeftButton);
        EXPECT_EQ(Names(d), (QStringList{"a", "b"}));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(dialogs.Stops, (QStringList{"List index out of bounds (1)", "List index out of bounds (1)"}));
    EXPECT_EQ(ReadPresets(), Line("a", Box(), 25) + "\r\n");
}

TEST_F(ConvolveDialog, UnreadablePresetsFile_IsReportedAndTheDialogStillOpens)
{
    // A directory at the presets path makes the file unopenable; the dialog still opens, with an
    // empty list, and reports it once.
    ASSERT_TRUE(QDir().mkdir(presetsPath));
    const QString message = QStringLiteral("Cannot open file ") + presetsPath;
    dialogs.TextAnswers << QStringLiteral("x");
    Open([&](TEngine& d) {
        EXPECT_EQ(d.cboPresets->count(), 0);
        EXPECT_EQ(dialogs.Stops, QStringList{message});
        QTest::mouseClick(d.btnAdd, Qt::LeftButton);
        return Accept(d);
    });
    EXPECT_EQ(dialogs.Execs, 1);
    EXPECT_EQ(dialogs.Stops, (QStringList{message, message})) << "Add does not replace what it cannot read";
    EXPECT_TRUE(QFileInfo(presetsPath).isDir());
    // OK still records a snapshot although the presets could not be read.
    EXPECT_EQ(Snapshots(), 1);
}

TEST_F(ConvolveDialog, ReadOnlyPresetsFile_CannotBeChanged)
{
    const std::string text = Line("a", Box(), 25) + "\r\n";
    WritePresets(text);
    // Owner read only: reading works but writing fails, so Add and Delete each report that the
    // file cannot be created.
    ASSERT_TRUE(QFile::setPermissions(presetsPath, QFile::ReadOwner));
    dialogs.TextAnswers << QStringLiteral("x");
    Open([&](TEngine& d) {
        QTest::mouseClick(d.btnAdd, Qt::LeftButton);
        QTest::mouseClick(d.btnDelete, Qt::LeftButton);
        EXPECT_EQ(Names(d), QStringList{"a"});
        return int(QDialog::Rejected);
    });
    const QString message = QStringLiteral("Cannot create file ") + presetsPath;
    EXPECT_EQ(dialogs.Stops, (QStringList{message, message}));
    EXPECT_EQ(ReadPresets(), text);
}

TEST_F(ConvolveDialog, StretchToFit_ChangesOnlyTheDisplay)
{
    Open([&](TEngine& d) {
        // 16 x 16 unstretched, 245 x 209 stretched; Execute keeps whichever size is current.
        EXPECT_EQ(d.imgSource->size(), QSize(16, 16));
        d.chkShrikToFit->setChecked(true);
        EXPECT_EQ(d.imgSource->size(), QSize(245, 209));
        EXPECT_EQ(d.imgSource->ScaleMode(), TImage32::TScaleMode::smStretch);
        QTest::mouseClick(d.btnExecute, Qt::LeftButton);
        EXPECT_EQ(d.imgSource->size(), QSize(245, 209));
        d.chkShrikToFit->setChecked(false);
        EXPECT_EQ(d.imgSource->size(), QSize(16, 16));
        EXPECT_EQ(d.imgSource->ScaleMode(), TImage32::TScaleMode::smNormal);
        // No presets file, so Execute used the zero kernel with divider 1; unstretching changed
        // only the display, not that result.
        EXPECT_TRUE(SamePixels(d.imgSource->Bitmap(), Filtered(cell, TConvolutionKernel{}, 1)));
        return int(QDialog::Rejected);
    });
}

TEST(ConvolveDialogLayout, ControlsCaptionsSizesAndTabOrder)
{
    // Built directly, with no parent and an empty bitmap, to check the layout alone.
    TfrmEFFConv5 dialog(nullptr, TBitmap32());
    const TEngine d(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Special Effects Engine"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::Tool);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(dialog.size(), QSize(383, 403));
    EXPECT_EQ(d.cboPresets->width(), 211);
    EXPECT_FALSE(d.cboPresets->isEditable());
    EXPECT_EQ(d.lblCaption->text(), QStringLiteral("5 x 5 Convolution Filter"));
    EXPECT_TRUE(d.lblCaption->font().bold());
    EXPECT_TRUE(d.lblCaption->font().underline());
    EXPECT_EQ(d.lblCaption->size(), QSize(126, 82));
    EXPECT_EQ(d.chkShrikToFit->text(), QStringLiteral("Stretch To Fit"));
    EXPECT_FALSE(d.chkShrikToFit->isChecked());
    EXPECT_EQ(d.btnExecute->text(), QStringLiteral("&Execute"));
    EXPECT_EQ(d.btnExecute->size(), QSize(125, 25));
    EXPECT_EQ(d.Button1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(d.Button2->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(d.ScrollBox1->width(), 251);
    EXPECT_EQ(d.seDivider->size(), QSize(382, 22));
    EXPECT_EQ(d.seDivider->y(), 113);
    const int columns[5] = {77, 123, 169, 214, 260};
    const int rows[5] = {2, 24, 46, 68, 90};
    for (int k = 0; k < 25; ++k) {
        const TSpinEdit* e = d.SpinEdits[std::size_t(k)];
        EXPECT_EQ(e->objectName(), QStringLiteral("SpinEdit%1").arg(k + 1));
        // Row-major grid: k = 7 sits at column 7 % 5 = 2 (x 169) and row 7 / 5 = 1 (y 24).
        EXPECT_EQ(e->geometry(), QRect(columns[k % 5], rows[k / 5], 46, 22)) << k + 1;
        EXPECT_FALSE(e->HasLimits());
    }
    // The divider clamps to 1 through 255, while the weight boxes have no limits.
    d.seDivider->SetValue(0);
    EXPECT_EQ(d.seDivider->Value(), 1);
    d.seDivider->SetValue(256);
    EXPECT_EQ(d.seDivider->Value(), 255);
    for (const char* name : {"cboPresets", "btnAdd", "btnDelete", "imgSource", "lblCaption", "chkShrikToFit",
                             "btnExecute", "seDivider", "Button1", "Button2"})
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_FALSE(d.btnAdd->icon().isNull());
    EXPECT_FALSE(d.btnDelete->icon().isNull());

    // The focus chain, each spin edit counted once (its text box is inside it).
    QStringList order;
    QWidget* w = d.SpinEdits[0];
    // Walks the focus chain from SpinEdit1, at most 200 steps, until 26 names are seen. An inner
    // text box counts as its parent spin edit, and consecutive stops in the same spin edit give
    // one name.
    for (int step = 0; step < 200 && order.size() < 26; ++step, w = w->nextInFocusChain()) {
        QWidget* control = qobject_cast<TSpinEdit*>(w) ? w : w->parentWidget();
        if (qobject_cast<TSpinEdit*>(control) && (order.isEmpty() || order.last() != control->objectName()))
            order << control->objectName();
    }
    QStringList expected;
    for (int k = 1; k <= 25; ++k)
        expected << QStringLiteral("SpinEdit%1").arg(k);
    expected << QStringLiteral("seDivider");
    EXPECT_EQ(order, expected);
}

} // namespace
