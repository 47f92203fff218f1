/*
 * Tests that the new tileset dialog's Settings() reads cell size, skip, column and row counts from
 * its spin edits and the background from its colour button. The colour is reduced to 24-bit RGB
 * with a zero alpha byte. The parameterised cases also check that the size label is rebuilt by
 * NewTilesetSizeText from the same values.
 */
#include "ui/dialogs/uNewTilesetDialog.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QLabel>

#include "tests/ui/Controls.h"
#include "ui/widgets/TColorButton.h"
#include "ui/widgets/TSpinEdit.h"

namespace {

TEST(NewTilesetDialog, SettingsStartAsTheControlsShowThem)
{
    TfrmNewTileSet dialog;
    const TNewTilesetSettings s = dialog.Settings();
    EXPECT_EQ(s.CellSize, Child<TSpinEdit>(dialog, "seCell")->Value());
    EXPECT_EQ(s.Skip, Child<TSpinEdit>(dialog, "Skip")->Value());
    EXPECT_EQ(s.Cols, Child<TSpinEdit>(dialog, "seCols")->Value());
    EXPECT_EQ(s.Rows, Child<TSpinEdit>(dialog, "seRows")->Value());
    EXPECT_EQ(s.CellSize, 16);
    EXPECT_EQ(s.Skip, 0);
    EXPECT_EQ(s.Cols, 10);
    EXPECT_EQ(s.Rows, 10);
    // The default background keeps red and blue at full and the alpha byte at zero.
    EXPECT_EQ(s.Background, 0x00FF00FFu) << "magenta without alpha";
}

// One parameter set: the values to put into the controls, the colour to pick, and the TColor32
// that Settings must report for it.
struct SettingsCase {
    const char* Name;
    int Cell, Skip, Cols, Rows;
    QColor Colour;
    TColor32 Background;
};

class NewTilesetSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(NewTilesetSettings, AreWhatTheSpinEditsAndTheColourButtonShow)
{
    const SettingsCase& c = GetParam();
    TfrmNewTileSet dialog;
    Child<TSpinEdit>(dialog, "seCell")->SetValue(c.Cell);
    Child<TSpinEdit>(dialog, "Skip")->SetValue(c.Skip);
    Child<TSpinEdit>(dialog, "seCols")->SetValue(c.Cols);
    Child<TSpinEdit>(dialog, "seRows")->SetValue(c.Rows);
    // Setting the colour on the button is expected to update both Settings and the size label
    // without any further step.
    Child<TColorButton>(dialog, "dfsColorButton1")->SetColor(c.Colour);

    const TNewTilesetSettings s = dialog.Settings();
    EXPECT_EQ(s.CellSize, c.Cell);
    EXPECT_EQ(s.Skip, c.Skip);
    EXPECT_EQ(s.Cols, c.Cols);
    EXPECT_EQ(s.Rows, c.Rows);
    EXPECT_EQ(s.Background, c.Background);
    EXPECT_EQ(Child<QLabel>(dialog, "lblSize")->text(), NewTilesetSizeText(c.Cell, c.Skip, c.Cols, c.Rows))
        << "the label tells the size of the same settings";
}

// Each case is named by its Name field, so failures report that name instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewTilesetSettings,
    ::testing::Values(SettingsCase{"EachValueInItsField", 32, 1, 8, 4, QColor(0x12, 0x34, 0x56), 0x00123456u},
                      SettingsCase{"ColourLosesItsAlpha", 8, 0, 3, 5, QColor(200, 100, 50, 77), 0x00C86432u},
                      SettingsCase{"White", 1, 2, 1, 1, QColor(255, 255, 255), 0x00FFFFFFu},
                      // The window refuses sizes that cannot be held; the
                      // dialog hands them on as they are.
                      SettingsCase{"NegativeCountsHandedOn", 16, 0, -5, -1, QColor(0, 0, 0), 0x00000000u}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.Name); });

} // namespace
