/*
 * Tests BorderFill, which fills through four-connected neighbours from a start point over every
 * pixel not already the fill value, stopping at fill-value pixels and at the edges. It then tests
 * the fill tool that uses it through the engine harness. Pictures are written as text, with '#'
 * for the fill value. Table cases, a serpentine corridor and random pictures checked against a
 * plain breadth-first fill cover the function. The tool tests cover diagonal gaps, the colour for
 * each button, alpha, and presses on the clamped edge.
 */
#include "editor/tools/TFillTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "tests/editor/AsciiPicture.h"
#include "tests/editor/tools/StrokeTestHelpers.h"

using namespace StrokeTest;

namespace {

// '#' is the fill value; every other character is a colour of its own.
constexpr TColor32 Fill = 0x00000001;

// Fill has alpha zero, so it can never equal the opaque colour that any other character maps to.
TColor32 ColourOf(char c) { return c == '#' ? Fill : TColor32(0xFF000000u | unsigned(c)); }

TBitmap32 Picture(const std::vector<std::string>& rows)
{
    return AsciiPicture(rows, ColourOf);
}

// Reverses ColourOf: Fill prints '#', and anything else prints its low byte, so pictures made by
// Picture read back exactly as written.
std::vector<std::string> Text(const TBitmap32& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x)
            row += b.Pixel(x, y) == Fill ? '#' : char(b.Pixel(x, y) & 255);
        rows.push_back(row);
    }
    return rows;
}

// The name labels failures; the before picture is filled from the start point and must then match
// the after picture.
struct FillCase {
    const char* name;
    std::vector<std::string> before;
    TPoint at;
    std::vector<std::string> after;
};

} // namespace

TEST(BorderFill, FillsUpToTheFillColourAndTheEdges)
{
    // The cases cover four-connectivity, where a diagonal of '#' blocks the fill, and spans that
    // must climb back up a U's far arm. They also cover a start already on the fill value, and
    // starts to the right of and above the bitmap, all of which leave it untouched.
    const FillCase cases[] = {
        {"many colours, one region", {"ab#cd", "ef#gh", "ij#kl"}, {0, 0}, {"###cd", "###gh", "###kl"}},
        {"diagonal gap holds", {"..#", ".#.", "#.."}, {0, 0}, {"###", "##.", "#.."}},
        {"around an island", {".....", ".###.", ".#a#.", ".###.", "....."}, {0, 0},
         {"#####", "#####", "##a##", "#####", "#####"}},
        {"up the far arm of a U", {"#######", "#a.#.b#", "#..#..#", "#.....#", "#######", "..c...."}, {1, 1},
         {"#######", "#######", "#######", "#######", "#######", "..c...."}},
        {"already the fill colour", {"a#", "#b"}, {1, 0}, {"a#", "#b"}},
        {"start outside", {"ab", "cd"}, {2, 0}, {"ab", "cd"}},
        {"start above", {"ab", "cd"}, {0, -1}, {"ab", "cd"}},
    };
    for (const FillCase& c : cases) {
        TBitmap32 b = Picture(c.before);
        BorderFill(b, c.at.x, c.at.y, Fill);
        EXPECT_EQ(Text(b), c.after) << c.name;
    }
}

TEST(BorderFill, SerpentineCorridor_IsFilledEndToEnd)
{
    // Many short spans that turn back on each other stress the seed stack.
    std::vector<std::string> rows;
    const int w = 41, h = 41;
    for (int y = 0; y < h; ++y) {
        std::string row(std::size_t(w), '.');
        if (y % 2 == 1) {
            row.assign(std::size_t(w), '#');
            // Rows 1, 5, 9 and so on open at the right end, and rows 3, 7, 11 and so on at the
            // left, so the open rows join into one path zigzagging down.
            row[y % 4 == 1 ? std::size_t(w - 1) : 0] = '.';
        }
        rows.push_back(row);
    }
    TBitmap32 b = Picture(rows);
    BorderFill(b, 0, 0, Fill);
    for (std::size_t i = 0; i < b.PixelCount(); ++i)
        ASSERT_EQ(b.Bits()[i], Fill) << i;
}

// Random walls on pictures of many widths, against a plain breadth-first
// fill: the row searches go several pixels at a time, and runs skip the part
// of the row they came from, so widths around those steps and rows that turn
// back on themselves are where a fault would show.
TEST(BorderFill, RandomWalls_FillExactlyWhatABreadthFirstFillReaches)
{
    // A fixed seed keeps every round reproducible; widths run from 1 to 37 and heights from 1 to
    // 23.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + int(random() % 37);
        const int h = 1 + int(random() % 23);
        // walls is the chance, in percent, that a pixel is the fill value. The other pixels get
        // one of three opaque colours, which differ from each other but never stop the fill.
        const unsigned walls = random() % 60;
        TBitmap32 picture(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.SetPixel(x, y, random() % 100 < walls ? Fill : 0xFF000000u | (random() % 3));
        const TPoint at{int(random() % unsigned(w)), int(random() % unsigned(h))};

        TBitmap32 expected = picture;
        // A start already on the fill value fills nothing, so the expected picture stays as it is.
        if (expected.Pixel(at.x, at.y) != Fill) {
            std::deque<TPoint> queue{at};
            // Marking a pixel when it is queued keeps each one in the queue at most once.
            expected.SetPixel(at.x, at.y, Fill);
            while (!queue.empty()) {
                const TPoint p = queue.front();
                queue.pop_front();
                for (const TPoint n : {TPoint{p.x - 1, p.y}, TPoint{p.x + 1, p.y}, TPoint{p.x, p.y - 1},
                                       TPoint{p.x, p.y + 1}}) {
                    if (expected.Contains(n.x, n.y) && expected.Pixel(n.x, n.y) != Fill) {
                        expected.SetPixel(n.x, n.y, Fill);
                        queue.push_back(n);
                    }
                }
            }
        }
        BorderFill(picture, at.x, at.y, Fill);
        ASSERT_TRUE(std::equal(picture.Bits(), picture.Bits() + picture.PixelCount(), expected.Bits()))
            << "round " << round << ", " << w << " x " << h;
    }
}

TEST(BorderFill, EmptyBitmap_IsLeftAlone)
{
    // With no pixels, even 0,0 is outside, so the call must return without touching the bitmap.
    TBitmap32 b;
    BorderFill(b, 0, 0, Fill);
    EXPECT_TRUE(b.Empty());
}

// ---- The tool --------------------------------------------------------------

TEST(TFillTool, DoesNotLeakThroughADiagonalGap)
{
    // The fill stops only at pixels already of the fill colour, black here. The green diagonal
    // gets painted over, while the black one, touching only at corners, keeps the fill out of the
    // bottom right.
    Harness h(RgbPicture({
        "..G#",
        ".G#.",
        "G#..",
        "#...",
    }));
    h.fg = Black;
    h.Drag(TToolKind::Fill, {{0, 0}});
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "####",
                               "###.",
                               "##..",
                               "#...",
                           }));
}

TEST(TFillTool, OnThePixelsOwnColour_ChangesNoColour_ButEveryAlphaBecomesZero)
{
    Harness h(RgbPicture({
        "RR..",
        "R.B.",
    }));
    const TBitmap32 before = h.cell;
    h.Drag(TToolKind::Fill, {{0, 0}});
    EXPECT_TRUE(SameRgb(h.cell, before));
    for (std::size_t i = 0; i < h.cell.PixelCount(); ++i)
        EXPECT_EQ(AlphaComponent(h.cell.Bits()[i]), 0);
    // The second snapshot is taken after the release and already holds the zero alphas.
    ASSERT_EQ(h.snapshots.size(), 2u);
    EXPECT_TRUE(SamePixels(h.snapshots[0], before));
    EXPECT_TRUE(SamePixels(h.snapshots[1], h.cell));
    EXPECT_FALSE(h.engine.StrokeActive);
}

TEST(TFillTool, WithNoPixelOfTheFillColour_ColoursTheWholeCell_RightButtonUsesBackground)
{
    Harness h(RgbPicture({
        ".G#R.",
        "#RR#.",
        "G.#..",
    }));
    // A right press fills with blue, and no pixel is blue, so the region from 1,1 has no border
    // and reaches every pixel.
    h.Drag(TToolKind::Fill, {{1, 1}}, Qt::RightButton);
    EXPECT_EQ(Rgb(h.cell), (std::vector<std::string>{
                               "BBBBB",
                               "BBBBB",
                               "BBBBB",
                           }));
}

TEST(TFillTool, OnTheClampedEdge_FillsNothing)
{
    Harness h(Pattern(5, 4));
    const TBitmap32 before = h.cell;
    // x 5 is one past the width and y 4 one past the height; neither press changes any colour.
    h.Drag(TToolKind::Fill, {{5, 2}});
    h.Drag(TToolKind::Fill, {{2, 4}});
    EXPECT_TRUE(SameRgb(h.cell, before));
    // Alpha still drops to zero although nothing was filled.
    EXPECT_EQ(AlphaComponent(h.cell.Pixel(0, 0)), 0);
    // Each of the two drags adds two snapshots, as a fill that does change pixels would.
    EXPECT_EQ(h.snapshots.size(), 4u);
}
