/*
 * Checks the About dialog's layout on screen: the fixture shows the dialog, waits until it is
 * exposed and finds the picture and its panel by object name, and each test then compares the real
 * geometry of the controls.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ui/dialogs/uAbout.h"

namespace {

class About : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.show();
        // Sizes are only final once the window is exposed; a failed ASSERT here ends the test
        // before a null control is used.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        picture = dialog.findChild<QLabel*>(QStringLiteral("Image1"));
        panel = dialog.findChild<QFrame*>(QStringLiteral("Panel1"));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(panel, nullptr);
    }

    TfrmAbout dialog;
    QLabel* picture = nullptr;
    QFrame* panel = nullptr;
};

TEST_F(About, PictureIsShownAtFullSizeCentredInThePanel)
{
    EXPECT_EQ(dialog.size(), QSize(298, 287));
    EXPECT_EQ(picture->parentWidget(), panel);
    EXPECT_EQ(picture->size(), QSize(277, 121));
    EXPECT_TRUE(picture->hasScaledContents()) << "stretched to the control";

    const int leftGap = picture->x();
    const int rightGap = panel->width() - (picture->x() + picture->width());
    // One pixel of slack lets an odd total gap split unevenly, e.g. 21 as 10 and 11.
    EXPECT_LE(std::abs(leftGap - rightGap), 1) << "left " << leftGap << ", right " << rightGap;
    EXPECT_TRUE(panel->contentsRect().contains(picture->geometry())) << "not over the bevels";
}

TEST_F(About, TextsLieBelowThePictureInsideThePanelAndTheButtonBelowIt)
{
    // Starting at the picture, each label must begin below the one before it, so the list order is
    // the stacking order.
    int top = picture->geometry().bottom();
    for (const char* name : {"ProductName", "lblVersion", "Copyright", "Comments"}) {
        const auto* label = panel->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_GT(label->y(), top) << name << " overlaps what is above it";
        // heightForWidth is the height the wrapped text needs at this width; less means lines are
        // clipped.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name << " is cut";
        EXPECT_TRUE(panel->contentsRect().contains(label->geometry())) << name;
        top = label->geometry().bottom();
    }
    const auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_GT(ok->y(), panel->geometry().bottom());
    // bottom() is the last pixel row, so height - 1 is the lowest row inside the dialog.
    EXPECT_LE(ok->geometry().bottom(), dialog.height() - 1);
    EXPECT_TRUE(ok->isDefault());
}

} // namespace
