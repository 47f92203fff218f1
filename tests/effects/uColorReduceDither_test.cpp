/*
 * Checks MapToPalette's dithering against expectations the tests build themselves. For each
 * error-diffusion kernel table, DiffuseDirectly reruns diffusion from the table alone: it walks
 * rows in serpentine order, keeps a full grid of weighted error sums, and matches each pixel
 * either exactly or by 5-bit colour cell, and the index grid must agree pixel for pixel. Ordered
 * dithering is checked by counting white pixels per 8 x 8 block and by comparing repeated blocks.
 * A last test checks that the grey-scale rule ignores the palette passed in and that an empty
 * palette gives an empty bitmap.
 */
#include "effects/uColorReduceDither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "effects/uColorReducePalettes.h"

namespace {

// Alpha is always 0 here, so palette comparisons depend only on red, green and blue.
TColor32 Rgb(int r, int g, int b)
{
    return Color32(r, g, b, 0);
}

// A small picture of scattered colours, the same every run.
TBitmap Scattered(int w, int h)
{
    TBitmap b(w, h, 24);
    // The fixed seed makes the linear congruential sequence, and so the picture, identical each
    // run; only bits 8 to 31 of each step become the colour.
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            b.SetPixelRGB(x, y, (seed >> 8) & 0x00FFFFFFu);
        }
    return b;
}

// An error-diffusion kernel as the papers print it: row 0 is the current
// row, whose weights to the right of the Centre column go to the pixels
// ahead; each further row is one row down.
struct TPublishedKernel {
    const char* Name;
    TDitherMode Mode;
    int Divisor;
    int Centre;
    std::vector<std::vector<int>> Rows;
};

// Each table's weights must add up to its Divisor, which the parameterised test checks.
// Stevenson-Arce's row 0 holds 32 at column 5 with Centre 3, so that error skips one pixel and
// lands two ahead.
const TPublishedKernel Kernels[] = {
    {"FloydSteinberg", TDitherMode::FloydSteinberg, 16, 1, {{0, 0, 7}, {3, 5, 1}}},
    {"Stucki", TDitherMode::Stucki, 42, 2, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}},
    {"Sierra", TDitherMode::Sierra, 32, 2, {{0, 0, 0, 5, 3}, {2, 4, 5, 4, 2}, {0, 2, 3, 2, 0}}},
    {"JarvisJudiceNinke", TDitherMode::JaJuNI, 48, 2, {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}}},
    {"StevensonArce",
     TDitherMode::SteveArche,
     200,
     3,
     {{0, 0, 0, 0, 0, 32, 0}, {12, 0, 26, 0, 30, 0, 16}, {0, 12, 0, 26, 0, 12, 0}, {5, 0, 12, 0, 12, 0, 5}}},
    {"Burkes", TDitherMode::Burkes, 32, 2, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}}},
};

int NearestIndex(const std::vector<TColor32>& palette, int r, int g, int b)
{
    // The distance is the sum of absolute channel differences, and the strict less-than means a
    // tie keeps the lowest index.
    int best = 0, bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int d = std::abs(r - RedComponent(palette[i])) + std::abs(g - GreenComponent(palette[i])) +
                      std::abs(b - BlueComponent(palette[i]));
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// Error diffusion done the plain way: a whole picture of weighted error
// sums, each pixel taking its sum divided and rounded half away from zero.
std::vector<std::vector<int>> DiffuseDirectly(const TBitmap& source, const std::vector<TColor32>& palette,
                                              const TPublishedKernel& k, bool byCell)
{
    const int w = source.Width(), h = source.Height();
    // owed keeps the raw sums of error times weight per channel and divides only once, when the
    // pixel is reached. For example, with divisor 16 a sum of 24 rounds from 1.5 to 2, and -24
    // rounds to -2.
    auto owed = std::vector(std::size_t(h), std::vector<std::array<long, 3>>(std::size_t(w)));
    auto indices = std::vector(std::size_t(h), std::vector<int>(std::size_t(w)));
    std::map<int, int> cells;
    for (int y = 0; y < h; ++y) {
        const bool leftToRight = y % 2 == 0;
        for (int i = 0; i < w; ++i) {
            const int x = leftToRight ? i : w - 1 - i;
            const TColor32 c = source.PixelRGB(x, y);
            const int in[3] = {RedComponent(c), GreenComponent(c), BlueComponent(c)};
            int v[3];
            for (int ch = 0; ch < 3; ++ch)
                v[ch] = std::clamp(in[ch] + int(std::lround(double(owed[std::size_t(y)][std::size_t(x)][std::size_t(ch)]) /
                                                            k.Divisor)),
                                   0, 255);
            int index = NearestIndex(palette, v[0], v[1], v[2]);
            if (byCell) {
                // The key takes the top 5 bits of each channel, so (200, 30, 30) gives 25<<10 |
                // 3<<5 | 3 = 25699. try_emplace keeps the first index stored for a cell, so later
                // pixels in that cell reuse it even when another colour is nearer.
                const int cell = ((v[0] >> 3) << 10) | ((v[1] >> 3) << 5) | (v[2] >> 3);
                index = cells.try_emplace(cell, index).first->second;
            }
            indices[std::size_t(y)][std::size_t(x)] = index;
            const TColor32 e = palette[std::size_t(index)];
            // The error is measured from the clamped value, not from the source colour.
            const int err[3] = {v[0] - RedComponent(e), v[1] - GreenComponent(e), v[2] - BlueComponent(e)};
            for (std::size_t dy = 0; dy < k.Rows.size(); ++dy)
                for (std::size_t col = 0; col < k.Rows[dy].size(); ++col) {
                    const int weight = k.Rows[dy][col];
                    const int ahead = int(col) - k.Centre;
                    // Row-0 entries at or left of Centre would go to pixels already mapped.
                    if (weight == 0 || (dy == 0 && ahead <= 0))
                        continue;
                    const int tx = x + (leftToRight ? ahead : -ahead), ty = y + int(dy);
                    // Error that falls past the left, right or bottom edge is dropped rather than
                    // passed on.
                    if (tx < 0 || tx >= w || ty >= h)
                        continue;
                    for (int ch = 0; ch < 3; ++ch)
                        owed[std::size_t(ty)][std::size_t(tx)][std::size_t(ch)] += long(err[ch]) * weight;
                }
        }
    }
    return indices;
}

struct TKernelCase {
    const TPublishedKernel* Kernel;
    bool ByCell;
};

class ErrorDiffusion : public ::testing::TestWithParam<TKernelCase> {};

TEST_P(ErrorDiffusion, MatchesTheKernelAppliedDirectly)
{
    const TPublishedKernel& k = *GetParam().Kernel;
    int sum = 0;
    for (const auto& row : k.Rows)
        for (const int weight : row)
            sum += weight;
    // This guards the kernel table itself, so a failure here is not blamed on MapToPalette.
    ASSERT_EQ(sum, k.Divisor) << "the test's own kernel adds up";

    const TBitmap source = Scattered(11, 7);
    const std::vector<TColor32> palette = {Rgb(0, 0, 0),   Rgb(255, 255, 255), Rgb(200, 30, 30),
                                           Rgb(30, 200, 30), Rgb(30, 30, 200),  Rgb(128, 128, 128)};
    const bool byCell = GetParam().ByCell;
    const TBitmap result =
        MapToPalette(source, palette, byCell ? TColorMatch::NearestByCell : TColorMatch::NearestExact, k.Mode);
    const auto expected = DiffuseDirectly(source, palette, k, byCell);

    ASSERT_EQ(result.BitsPerPixel(), 8);
    EXPECT_EQ(result.Palette(), palette);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            EXPECT_EQ(result.ScanLine(y)[x], expected[std::size_t(y)][std::size_t(x)]) << x << "," << y;
}

std::vector<TKernelCase> KernelCases()
{
    std::vector<TKernelCase> cases;
    // Each of the 6 kernels runs twice, once with exact matching and once by cell, giving 12
    // cases.
    for (const TPublishedKernel& k : Kernels)
        for (const bool byCell : {false, true})
            cases.push_back({&k, byCell});
    return cases;
}

// Names come out as, for example, FloydSteinberg_Exact.
INSTANTIATE_TEST_SUITE_P(Kernels, ErrorDiffusion, ::testing::ValuesIn(KernelCases()), [](const auto& info) {
    return std::string(info.param.Kernel->Name) + (info.param.ByCell ? "_ByCell" : "_Exact");
});

// Away from the edges, where error runs off the picture, a flat grey keeps
// its level as the share of white pixels.
TEST(ErrorDiffusion, FlatGreyKeepsItsLevelInBlackAndWhite)
{
    TBitmap grey(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            grey.SetPixelRGB(x, y, Rgb(64, 64, 64));
    for (const TPublishedKernel& k : Kernels) {
        const TBitmap result = MapToPalette(grey, MonochromePalette(), TColorMatch::Monochrome, k.Mode);
        int whites = 0;
        // An 8-pixel margin keeps out the edges, where error is lost.
        for (int y = 8; y < 56; ++y)
            for (int x = 8; x < 56; ++x)
                whites += result.ScanLine(y)[x];
        // Grey 64 is about a quarter of 255. The 48 x 48 window holds 2304 pixels, so about 576
        // should be white, with a tolerance of 2304 / 40 = 57 in integer arithmetic.
        EXPECT_NEAR(whites, 48 * 48 / 4, 48 * 48 / 40) << k.Name << ": a quarter of the pixels white";
    }
}

struct TOrderedCase {
    int Grey;
    int WhitesPerBlock;
};

class OrderedDither : public ::testing::TestWithParam<TOrderedCase> {};

// Against black and white the 8 x 8 threshold matrix lights as many of each
// block's 64 pixels as the grey level asks for.
TEST_P(OrderedDither, LightsTheBayerShareOfEachBlock)
{
    const TOrderedCase& c = GetParam();
    TBitmap grey(16, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            grey.SetPixelRGB(x, y, Rgb(c.Grey, c.Grey, c.Grey));
    const TBitmap result = MapToPalette(grey, MonochromePalette(), TColorMatch::Monochrome, TDitherMode::Ordered);
    // The 16 x 16 picture splits into four 8 x 8 blocks, each counted on its own.
    for (int by = 0; by < 16; by += 8)
        for (int bx = 0; bx < 16; bx += 8) {
            int whites = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x)
                    whites += result.ScanLine(y)[x];
            EXPECT_EQ(whites, c.WhitesPerBlock) << "block " << bx << "," << by;
        }
    // The matrix repeats: every block is the same.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(result.ScanLine(y)[x], result.ScanLine(y + 8)[x + 8]);
}

// The expected count is Grey / 4 of the 64 pixels: 64 gives 16, 192 gives 48, and 255 lights all
// 64.
INSTANTIATE_TEST_SUITE_P(Greys, OrderedDither,
                         ::testing::Values(TOrderedCase{0, 0}, TOrderedCase{64, 16}, TOrderedCase{128, 32},
                                           TOrderedCase{192, 48}, TOrderedCase{255, 64}),
                         [](const auto& info) { return "Grey" + std::to_string(info.param.Grey); });

TEST(OrderedDither, KeepsToThePalette)
{
    const TBitmap source = Scattered(20, 20);
    const std::vector<TColor32> palette = {Rgb(0, 0, 0), Rgb(250, 10, 10), Rgb(10, 10, 250)};
    // With no grey in the palette, this only checks that every index stays within the three
    // entries given.
    const TBitmap result = MapToPalette(source, palette, TColorMatch::NearestByCell, TDitherMode::Ordered);
    EXPECT_EQ(result.Palette(), palette);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_LT(result.ScanLine(y)[x], 3);
}

TEST(MapToPalette, DirectRulesUseTheirOwnPalettes)
{
    const TBitmap source = Scattered(6, 4);
    // The GrayScale rule brings its own palette, so the one-colour palette passed in is ignored.
    const TBitmap result =
        MapToPalette(source, {Rgb(1, 2, 3)}, TColorMatch::GrayScale, TDitherMode::FloydSteinberg);
    EXPECT_EQ(result.Palette(), GrayScalePalette());
    // An empty palette with exact matching has nothing to map to, and the result is expected to be
    // empty.
    EXPECT_TRUE(MapToPalette(source, {}, TColorMatch::NearestExact, TDitherMode::Nearest).Empty());
}

} // namespace
