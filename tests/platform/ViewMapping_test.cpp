/*
 * Tests the zoom steps and the mapping between view pixels and cell pixels. Each zoom step scales
 * by 1.1 and is held by fixed limits and by a floor that keeps a picture at least one screen
 * pixel. Mapping back truncates toward zero, and displayed sizes round halves to even.
 */
#include <gtest/gtest.h>

#include "platform/ViewMapping.h"

TEST(Zoom, ZoomInFromTenStepsByTenPercentAndStopsAtFifty)
{
    // Each press multiplies by 1.1. From 10, sixteen presses stay below 50, and a seventeenth
    // would give 10 * 1.1^17 ≈ 50.54, so it is capped at 50.
    float s = 10.0f;
    const float expected[] = {11.0f, 12.1f, 13.31f, 14.641f};
    for (int i = 0; i < 4; ++i) {
        s = Zoom::In(s);
        EXPECT_NEAR(s, expected[i], 1e-4) << i;
    }
    for (int i = 4; i < 16; ++i)
        s = Zoom::In(s);
    EXPECT_GT(s, 45.0f);
    EXPECT_LT(s, 50.0f) << "16th press";
    EXPECT_EQ(Zoom::In(s), 50.0f) << "17th press gives 50, not 50.54";
    EXPECT_EQ(Zoom::In(50.0f), 50.0f);
}

TEST(Zoom, WheelLimitsReplaceOnlyValuesStrictlyBeyondThem)
{
    // WheelDown multiplies by 1.1, but a value above 20 is replaced by 20. WheelUp divides by 1.1,
    // and a value below 0.2 becomes 0.2.
    EXPECT_EQ(Zoom::WheelDown(30.0f), 20.0f) << "above 20 one step toward the user shrinks to 20";
    EXPECT_NEAR(Zoom::WheelDown(10.0f), 11.0f, 1e-5);
    EXPECT_EQ(Zoom::WheelUp(0.1f), 0.2f) << "below 0.2 one step away enlarges to 0.2";
    EXPECT_NEAR(Zoom::WheelUp(11.0f), 10.0f, 1e-5);
    // 0.22 / 1.1 stored in single precision lies a hair off 0.2, and only a
    // value strictly below 0.2 is replaced.
    const float s = Zoom::WheelUp(0.22f);
    EXPECT_NEAR(s, 0.2f, 1e-6);
}

TEST(Zoom, ZoomOutNeverShrinksAPictureBelowOneScreenPixel)
{
    // Out divides by 1.1. Repeated from 1 it stops where 16 * scale stays at least 0.5, so the
    // 16-pixel picture still shows as one pixel.
    EXPECT_NEAR(Zoom::Out(11.0f, 16, 16), 10.0f, 1e-5);
    float s = 1.0f;
    for (int i = 0; i < 200; ++i)
        s = Zoom::Out(s, 16, 16);
    EXPECT_GE(DisplayedExtent(16, s), 1);
    EXPECT_GE(s * 16.0f, 0.5f);
    EXPECT_EQ(Zoom::Out(s, 16, 16), s) << "the floor holds";
    // Even with a zero-sized picture the scale does not drop below MinScale.
    EXPECT_GE(Zoom::Out(0.0011f, 0, 0), Zoom::MinScale);
}

TEST(ViewMapping, FixedPointMappingTruncatesTowardZero)
{
    // 16 pixels shown 160 wide from x = 20: factor 0.1 in 16.16.
    EXPECT_EQ(ViewToCellAxis(20, 20, 16, 160), 0);
    EXPECT_EQ(ViewToCellAxis(29, 20, 16, 160), 0);
    EXPECT_EQ(ViewToCellAxis(30, 20, 16, 160), 1);
    EXPECT_EQ(ViewToCellAxis(179, 20, 16, 160), 15);
    EXPECT_EQ(ViewToCellAxis(180, 20, 16, 160), 16);
    // 19 lies one view pixel left of the origin, -1/10 of a cell, which truncates to 0. 10 lies a
    // full cell left and gives -1.
    EXPECT_EQ(ViewToCellAxis(19, 20, 16, 160), 0) << "less than one cell pixel left still maps to 0";
    EXPECT_EQ(ViewToCellAxis(10, 20, 16, 160), -1);
    EXPECT_EQ(ClampToCell(-1, 16), 0);
    EXPECT_EQ(ClampToCell(17, 16), 16) << "clamped to one past the last column";
}

TEST(ViewMapping, DisplayedExtentRoundsHalvesToEvenAndKeepsAtLeastOnePixel)
{
    // 5 * 0.5 = 2.5 rounds to 2 and 7 * 0.5 = 3.5 rounds to 4. 16 * 0.001 is raised to 1, and a
    // zero size stays 0.
    EXPECT_EQ(DisplayedExtent(16, 20.0f), 320);
    EXPECT_EQ(DisplayedExtent(5, 0.5f), 2);
    EXPECT_EQ(DisplayedExtent(7, 0.5f), 4);
    EXPECT_EQ(DisplayedExtent(16, 0.001f), 1);
    EXPECT_EQ(DisplayedExtent(0, 20.0f), 0);
}
