/*
 * Drives the add-text dialog with real focus changes and key clicks, checking the font-size spin
 * edit, the text box's font and colour, and what Result returns. The fixture shows and activates
 * the dialog and finds the line edit inside the size box. A parameter table runs each entry
 * through the same steps: fill the box, check the size at once, leave the box, and check again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "ui/dialogs/uAddText.h"
#include "tests/ui/Controls.h"
#include "tests/ui/FakeDialogs.h"
#include "ui/widgets/TSpinEdit.h"

namespace {

class AddTextDialog : public ::testing::Test {
protected:
    // Focus moves and hasFocus checks work only in the active window, so every test waits for
    // activation first.
    void SetUp() override
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The visible text lives in the spin edit's own line edit.
        sizeText = seFontSize->findChild<QLineEdit*>();
        ASSERT_NE(sizeText, nullptr);
    }

    // The size box's text as the user sees it.
    QString SizeText() const { return sizeText->text(); }

    // Focus leaving the size box is what brings its value into range. processEvents delivers the
    // focus-out before the caller checks, and the assertion stops checks from running while the
    // box still has focus.
    void LeaveSizeBox()
    {
        txtEditor->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(seFontSize->hasFocus());
    }

    // Built before dialog and destroyed after it, since members follow declaration order; its
    // ColorAnswer is the colour that the colour button's pick comes back with.
    TFakeDialogs dialogs;
    TfrmAddText dialog;
    // Declared after dialog, so these lookups run once the dialog exists.
    TSpinEdit* const seFontSize = Child<TSpinEdit>(dialog, "seFontSize");
    QLineEdit* const txtEditor = Child<QLineEdit>(dialog, "txtEditor");
    QLineEdit* sizeText = nullptr;
};

TEST_F(AddTextDialog, SizeBoxShows12WhileTheFontIsStillTheDefault8Points)
{
    EXPECT_EQ(seFontSize->Value(), 12);
    EXPECT_EQ(SizeText(), QStringLiteral("12"));
    EXPECT_EQ(dialog.Result().Font.pointSize(), 8);
    EXPECT_EQ(txtEditor->font().pointSize(), 8);
}

struct SizeEntry {
    const char* name;
    QString entry;
    bool typed; // typed key by key; otherwise put into the box whole
    QString shown;
    int sizeAtOnce;
    // After leaving: for example, 200 typed shows 200 at once, then becomes 150 once focus moves
    // away.
    int sizeAfterLeaving;
    QString shownAfterLeaving;
};

// Prints a failing parameter by its name rather than as raw bytes.
void PrintTo(const SizeEntry& e, std::ostream* os) { *os << e.name; }

class FontSizeEntry : public AddTextDialog, public ::testing::WithParamInterface<SizeEntry> {};

TEST_P(FontSizeEntry, SetsTheFontAtOnceAndIsBroughtIntoRangeOnLeaving)
{
    const SizeEntry& e = GetParam();
    seFontSize->setFocus();
    ASSERT_TRUE(seFontSize->hasFocus());
    // Typed entries go through the box's key handling, after select-all and Backspace empty the
    // box so the keys replace the 12. setText puts the whole string in without that handling,
    // which is how text the keys would refuse gets in.
    if (e.typed) {
        seFontSize->selectAll();
        QTest::keyClick(seFontSize, Qt::Key_Backspace);
        QTest::keyClicks(seFontSize, e.entry);
    } else {
        sizeText->setText(e.entry);
    }
    EXPECT_EQ(SizeText(), e.shown);
    EXPECT_EQ(dialog.Result().Font.pointSize(), e.sizeAtOnce);
    EXPECT_EQ(txtEditor->font().pointSize(), e.sizeAtOnce) << "the text box shows the font";

    LeaveSizeBox();
    EXPECT_EQ(SizeText(), e.shownAfterLeaving);
    EXPECT_EQ(seFontSize->Value(), e.sizeAfterLeaving);
    EXPECT_EQ(dialog.Result().Font.pointSize(), e.sizeAfterLeaving);
    EXPECT_EQ(txtEditor->font().pointSize(), e.sizeAfterLeaving);
}

// The range is 4 to 150: 2 rises to 4 on leaving. An entry put in whole that does not parse keeps
// its text after leaving, while the font sits at 4. The last argument names each test after its
// entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, FontSizeEntry,
    ::testing::Values(
        SizeEntry{"InRange", QStringLiteral("37"), true, QStringLiteral("37"), 37, 37, QStringLiteral("37")},
        SizeEntry{"Limits", QStringLiteral("150"), true, QStringLiteral("150"), 150, 150, QStringLiteral("150")},
        // A third digit is taken as typed; leaving the box brings it down.
        SizeEntry{"AboveRange", QStringLiteral("200"), true, QStringLiteral("200"), 200, 150, QStringLiteral("150")},
        SizeEntry{"BelowRange", QStringLiteral("2"), true, QStringLiteral("2"), 2, 4, QStringLiteral("4")},
        // "-" alone is not a number; "-5" is, and a font cannot be -5 points.
        SizeEntry{"Negative", QStringLiteral("-5"), true, QStringLiteral("-5"), 4, 4, QStringLiteral("4")},
        // Letters are refused, and the emptied box is not a number.
        SizeEntry{"LettersTyped", QStringLiteral("abc"), true, QString(), 4, 4, QString()},
        SizeEntry{"NotANumberPut", QStringLiteral("abc"), false, QStringLiteral("abc"), 4, 4, QStringLiteral("abc")},
        SizeEntry{"TooLongForANumber", QStringLiteral("99999999999"), false, QStringLiteral("99999999999"), 4, 4,
                  QStringLiteral("99999999999")}),
    [](const ::testing::TestParamInfo<SizeEntry>& info) { return std::string(info.param.name); });

TEST_F(AddTextDialog, StepsStayWithinTheLimits)
{
    // 149 stepped by 5 stops at 150, not 154; SetValue(1) clamps to 4, and a step down from there
    // stays at 4.
    seFontSize->SetValue(149);
    seFontSize->stepBy(5);
    EXPECT_EQ(seFontSize->Value(), 150);
    EXPECT_EQ(dialog.Result().Font.pointSize(), 150);
    seFontSize->SetValue(1);
    EXPECT_EQ(seFontSize->Value(), 4) << "a value set by the program is clamped at once";
    seFontSize->stepBy(-1);
    EXPECT_EQ(seFontSize->Value(), 4);
    EXPECT_EQ(dialog.Result().Font.pointSize(), 4);
}

TEST_F(AddTextDialog, ResultIsTheTypedTextWithTheFontAndColourTheControlsChose)
{
    EXPECT_TRUE(dialog.Result().Text.isEmpty());
    EXPECT_EQ(dialog.Result().Color, QColor(Qt::black));

    QTest::keyClicks(txtEditor, QStringLiteral("Hello 42"));
    // These two buttons turn bold and underline on, as checked below; italic stays off.
    for (const char* style : {"ToolButton1", "ToolButton3"})
        QTest::mouseClick(Child<QToolButton>(dialog, style), Qt::LeftButton);
    seFontSize->SetValue(20);
    auto* names = Child<QFontComboBox>(dialog, "JvFontComboBox1");
    ASSERT_GT(names->count(), 1);
    names->setCurrentIndex(names->count() - 1);
    // Returned by the colour button's pick; its alpha of 128 lets the result check that the alpha
    // is dropped.
    dialogs.ColorAnswer = QColor(10, 20, 30, 128);
    QTest::mouseClick(Child<QToolButton>(dialog, "ToolButton5"), Qt::LeftButton);

    const TCellText result = dialog.Result();
    EXPECT_EQ(result.Text, QStringLiteral("Hello 42"));
    EXPECT_TRUE(result.Font.bold());
    EXPECT_FALSE(result.Font.italic());
    EXPECT_TRUE(result.Font.underline());
    EXPECT_EQ(result.Font.pointSize(), 20);
    EXPECT_EQ(result.Font.family(), names->currentFont().family());
    EXPECT_EQ(result.Color, QColor(10, 20, 30)) << "the colour is taken without its alpha";
    EXPECT_EQ(txtEditor->palette().color(QPalette::Text), result.Color) << "the text box shows the colour";
}

} // namespace
