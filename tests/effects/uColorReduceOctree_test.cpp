/*
 * Checks OctreePalette against histograms built from runs of identical pixels. When a picture has
 * few colours, each distinct colour is kept once, in the order first met. When there is less room,
 * the node with the fewest pixels is merged into its pixel-weighted mean. A colourful picture
 * fills the allowed count without repeating an entry, and an empty histogram gives an empty
 * palette. Rgb, AddPixels and Holds only build the input and search the result.
 */
#include "effects/uColorReduceOctree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

TColor32 Rgb(int r, int g, int b)
{
    return Color32(r, g, b, 0);
}

// `count` pixels of one colour.
void AddPixels(TColorHistogram& histogram, TColor32 colour, int count)
{
    // Every pixel is made opaque here, yet the expectations use Rgb with alpha zero, so the
    // palette entries are expected to carry no alpha.
    const std::vector<TColor32> pixels(std::size_t(count), colour | 0xFF000000u);
    histogram.Add(pixels.data(), count);
}

bool Holds(const std::vector<TColor32>& palette, TColor32 colour)
{
    return std::find(palette.begin(), palette.end(), colour) != palette.end();
}

TEST(OctreePalette, KeepsNoMoreDistinctColoursThanAllowedExactlyInTheOrderMet)
{
    TColorHistogram histogram(4);
    AddPixels(histogram, Rgb(9, 8, 7), 3);
    AddPixels(histogram, Rgb(10, 8, 7), 1);
    // A colour met again adds only to its count, so (9, 8, 7) stays first and (10, 8, 7) second.
    AddPixels(histogram, Rgb(9, 8, 7), 5);
    AddPixels(histogram, Rgb(255, 0, 0), 2);
    // Three distinct colours against room for four.
    EXPECT_TRUE(histogram.FewColours());
    EXPECT_EQ(OctreePalette(histogram, 4), (std::vector<TColor32>{Rgb(9, 8, 7), Rgb(10, 8, 7), Rgb(255, 0, 0)}));
}

// Two heavy colours and two light ones, each pair under one node of the
// tree: with room for three, the light pair gives way.
TEST(OctreePalette, MergesTheNodeOfFewestPixelsFirst)
{
    TColorHistogram histogram(3);
    AddPixels(histogram, Rgb(0, 0, 0), 1000);
    AddPixels(histogram, Rgb(40, 40, 40), 1000);
    AddPixels(histogram, Rgb(255, 255, 255), 1);
    AddPixels(histogram, Rgb(215, 215, 215), 1);
    ASSERT_FALSE(histogram.FewColours());
    const std::vector<TColor32> palette = OctreePalette(histogram, 3);
    ASSERT_EQ(palette.size(), 3u);
    EXPECT_TRUE(Holds(palette, Rgb(0, 0, 0)));
    EXPECT_TRUE(Holds(palette, Rgb(40, 40, 40)));
    // The two light colours weigh one pixel each, so their mean is (255 + 215) / 2 = 235 in every
    // channel.
    EXPECT_TRUE(Holds(palette, Rgb(235, 235, 235))) << "the light pair's mean";
}

TEST(OctreePalette, OneColourIsTheMeanOfEveryPixel)
{
    TColorHistogram histogram(1);
    AddPixels(histogram, Rgb(0, 0, 0), 1);
    AddPixels(histogram, Rgb(3, 3, 3), 3);
    // A count of zero adds no pixels, so this colour must not pull the mean.
    AddPixels(histogram, Rgb(200, 100, 40), 0);
    // Weighted mean (0 * 1 + 3 * 3) / 4 = 2.25, expected as 2.
    EXPECT_EQ(OctreePalette(histogram, 1), (std::vector<TColor32>{Rgb(2, 2, 2)}));
}

TEST(OctreePalette, NeverMoreColoursThanAllowedAndNeverCollapsesBelowThem)
{
    TColorHistogram histogram(0);
    // 52 reds, 16 greens and 6 blues give 4992 distinct colours, each weighing 1 to 7 pixels.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51)
                AddPixels(histogram, Rgb(r, g, b), 1 + (r + g) % 7);
    for (const int colours : {1, 2, 3, 4, 7, 16, 100, 236, 256}) {
        const std::vector<TColor32> palette = OctreePalette(histogram, colours);
        EXPECT_EQ(int(palette.size()), colours) << "a picture this colourful fills the palette";
        // Merging must not leave two entries of the same colour.
        EXPECT_EQ(std::set<TColor32>(palette.begin(), palette.end()).size(), palette.size())
            << colours << ": no entry twice";
    }
}

TEST(OctreePalette, AnEmptyHistogramGivesNoColours)
{
    const TColorHistogram histogram(256);
    EXPECT_TRUE(OctreePalette(histogram, 256).empty());
}

} // namespace
