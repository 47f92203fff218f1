/*
 * Checks that the text tool passes a left press's point to the caller's text prompt, ignores right
 * presses, and starts no stroke.
 */
#include "editor/tools/TBasicTools.h"

#include <gtest/gtest.h>

#include "tests/editor/tools/StrokeTestHelpers.h"

using namespace StrokeTest;

// ---- Text ------------------------------------------------------------------

TEST(TTextTool, LeftPress_AsksTheCallerAtThePoint_RightPressDoesNot)
{
    Harness h(8, 8);
    h.engine.SelectTool(TToolKind::Text);
    h.engine.Press(Qt::RightButton, {1, 1});
    h.engine.Release(Qt::RightButton, {1, 1});
    EXPECT_TRUE(h.textPresses.empty());
    h.engine.Press(Qt::LeftButton, {2, 3});
    ASSERT_EQ(h.textPresses.size(), 1u);
    EXPECT_EQ(h.textPresses[0], (TPoint{2, 3}));
    EXPECT_FALSE(h.engine.StrokeActive);
    h.engine.Release(Qt::LeftButton, {2, 3});
    // The two press-release pairs leave two snapshots in all, though the left press started no
    // stroke.
    EXPECT_EQ(h.snapshots.size(), 2u);
}
