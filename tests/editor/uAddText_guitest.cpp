/*
 * GUI tests of the add-text dialog's font-size spin box: the value it starts with against the
 * font, the font following each entry at once, the text being brought into the 4..150 range when
 * focus leaves, and steps and program-set values staying within those limits. The fixture shows
 * the dialog, makes it the active window and finds the line edit inside the spin box, so tests
 * read the text as the user sees it. Each case types or puts an entry, checks the text and both
 * fonts, then moves focus to the text box and checks again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "editor/uAddText.h"
#include "tests/app/FakeDialogs.h"

namespace {

class AddTextDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Key clicks and focus changes need the dialog to be the active window; a failure here
        // ends the test in SetUp.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The spin box's own text field, found as its child line edit.
        sizeText = dialog.seFontSize->findChild<QLineEdit*>();
        ASSERT_NE(sizeText, nullptr);
    }

    // The size box's text as the user sees it.
    QString SizeText() const { return sizeText->text(); }

    void LeaveSizeBox()
    {
        dialog.txtEditor->setFocus();
        // Processing events lets the spin box handle losing focus before the test looks at it.
        QApplication::processEvents();
        ASSERT_FALSE(dialog.seFontSize->hasFocus());
    }

    // Members are built in declaration order, so dialogs exists before dialog.
    TFakeDialogs dialogs;
    TfrmAddText dialog;
    QLineEdit* sizeText = nullptr;
};

TEST_F(AddTextDialog, SizeBoxShows12WhileTheFontIsStillTheDefault8Points)
{
    // The box and the font disagree at start: 12 is shown while both fonts are still 8 points.
    EXPECT_EQ(dialog.seFontSize->Value(), 12);
    EXPECT_EQ(SizeText(), QStringLiteral("12"));
    EXPECT_EQ(dialog.TextFont.pointSize(), 8);
    EXPECT_EQ(dialog.txtEditor->font().pointSize(), 8);
}

struct SizeEntry {
    const char* name;
    QString entry;
    bool typed; // typed key by key; otherwise put into the box whole
    QString shown;
    // Font size right after the entry, before the box loses focus.
    int sizeAtOnce;
    int sizeAfterLeaving;
    QString shownAfterLeaving;
};

// Lets the test framework print a case by its name.
void PrintTo(const SizeEntry& e, std::ostream* os) { *os << e.name; }

class FontSizeEntry : public AddTextDialog, public ::testing::WithParamInterface<SizeEntry> {};

TEST_P(FontSizeEntry, SetsTheFontAtOnceAndIsBroughtIntoRangeOnLeaving)
{
    const SizeEntry& e = GetParam();
    dialog.seFontSize->setFocus();
    ASSERT_TRUE(dialog.seFontSize->hasFocus());
    if (e.typed) {
        // Selecting all and pressing Backspace empties the box, so the typed keys replace its
        // text.
        dialog.seFontSize->selectAll();
        QTest::keyClick(dialog.seFontSize, Qt::Key_Backspace);
        QTest::keyClicks(dialog.seFontSize, e.entry);
    } else {
        // setText bypasses the key-by-key filtering, so text the keyboard would refuse can reach
        // the box.
        sizeText->setText(e.entry);
    }
    EXPECT_EQ(SizeText(), e.shown);
    EXPECT_EQ(dialog.TextFont.pointSize(), e.sizeAtOnce);
    EXPECT_EQ(dialog.txtEditor->font().pointSize(), e.sizeAtOnce) << "the text box shows the font";

    LeaveSizeBox();
    EXPECT_EQ(SizeText(), e.shownAfterLeaving);
    EXPECT_EQ(dialog.seFontSize->Value(), e.sizeAfterLeaving);
    EXPECT_EQ(dialog.TextFont.pointSize(), e.sizeAfterLeaving);
    EXPECT_EQ(dialog.txtEditor->font().pointSize(), e.sizeAfterLeaving);
}

// Limits checks that 150, the upper limit, is kept as typed; BelowRange shows 2 applied at once
// and raised to 4, the lower limit, on leaving.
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
    dialog.seFontSize->SetValue(149);
    // From 149, a step of 5 stops at 150 rather than 154.
    dialog.seFontSize->stepBy(5);
    EXPECT_EQ(dialog.seFontSize->Value(), 150);
    EXPECT_EQ(dialog.TextFont.pointSize(), 150);
    // Unlike typed entries, a value set by the program is clamped at once, 1 becoming 4.
    dialog.seFontSize->SetValue(1);
    EXPECT_EQ(dialog.seFontSize->Value(), 4) << "a value set by the program is clamped at once";
    // A step down from the lower limit leaves the value at 4.
    dialog.seFontSize->stepBy(-1);
    EXPECT_EQ(dialog.seFontSize->Value(), 4);
    EXPECT_EQ(dialog.TextFont.pointSize(), 4);
}

} // namespace
