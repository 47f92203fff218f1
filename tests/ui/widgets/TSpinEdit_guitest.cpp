/*
 * Checks that TSpinEdit's Value() reads the text set in its inner line edit, under several limit
 * settings, and that reading leaves that text unchanged. Each TextCase holds the limits, a text
 * and the value expected, and the suite runs one test per case, named after the case.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ui/widgets/TSpinEdit.h"

namespace {

// Both limits 0 are the cases without limits; value is what Value() must return for text.
struct TextCase {
    const char* name;
    int minValue;
    int maxValue;
    QString text;
    int value;
};

// Lets gtest show a failing case by its name instead of its raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SpinEditText : public ::testing::TestWithParam<TextCase> {};

// The value is the text read as it stands; only a text that is not a whole
// number falls back, to MinValue (0 when there are no limits).
TEST_P(SpinEditText, ReadsAsItsValue)
{
    const TextCase& c = GetParam();
    TSpinEdit edit;
    edit.SetLimits(c.minValue, c.maxValue);
    // The text is set on the child line edit directly, not through any TSpinEdit setter.
    auto* text = edit.findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    text->setText(c.text);
    EXPECT_EQ(edit.Value(), c.value);
    EXPECT_EQ(text->text(), c.text) << "reading changes nothing";
}

// "20000" under limits 0 to 10000 reads as 20000, so reading does not clamp; "2147483648"
// overflows int and falls back to 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinEditText,
    ::testing::Values(TextCase{"NoLimitsNumber", 0, 0, QStringLiteral("-17"), -17},
                      TextCase{"NoLimitsPlusSign", 0, 0, QStringLiteral("+8"), 8},
                      TextCase{"NoLimitsEmpty", 0, 0, QString(), 0},
                      TextCase{"NoLimitsLetters", 0, 0, QStringLiteral("abc"), 0},
                      TextCase{"NoLimitsFraction", 0, 0, QStringLiteral("1.5"), 0},
                      TextCase{"NoLimitsOverflow", 0, 0, QStringLiteral("2147483648"), 0},
                      TextCase{"GridLimitsLetters", 0, 10000, QStringLiteral("x"), 0},
                      TextCase{"GridLimitsTypedAbove", 0, 10000, QStringLiteral("20000"), 20000},
                      TextCase{"FontLimitsEmpty", 4, 150, QString(), 4},
                      TextCase{"FontLimitsSignAlone", 4, 150, QStringLiteral("-"), 4},
                      TextCase{"FontLimitsBelow", 4, 150, QStringLiteral("2"), 2},
                      TextCase{"NegativeLimitsLetters", -10, -2, QStringLiteral("?"), -10}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

} // namespace
