/*
 * Tests Convolve5x5, which applies a 5 × 5 integer kernel and a divider to the RGB channels of a
 * picture in place, computing only pixels at least two from every edge and writing them with alpha
 * 255. Reference spells out the expected rule: each channel's weighted sum taken in 64 bits,
 * divided with truncation toward zero and clamped to 0 to 255. Fixed cases cover the border,
 * pictures too small to compute, kernel orientation, saturation, a zero divider taken as one and
 * exact truncation. Random kernels and every width from 5 to 21 compare each available path,
 * scalar, SSE2 or AVX2, against Reference.
 */
#include "effects/G32_WConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/editor/AsciiPicture.h"

namespace {

// The rule written out plainly, one pixel and one channel at a time, from a
// copy of the picture.
TBitmap32 Reference(const TConvolutionKernel& k, std::int64_t divider, const TBitmap32& picture)
{
    // Works on a copy so every sum reads original pixels and the two-pixel border keeps its
    // values; k[5 * j + i] weighs the pixel i − 2 across and j − 2 down from the one computed.
    TBitmap32 out = picture;
    for (int y = 2; y < picture.Height() - 2; ++y)
        for (int x = 2; x < picture.Width() - 2; ++x) {
            TColor32 result = 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                // Summed in 64 bits, where twenty-five 32-bit weights times 255 still fit.
                std::int64_t sum = 0;
                for (int j = 0; j < 5; ++j)
                    for (int i = 0; i < 5; ++i)
                        sum += std::int64_t(k[std::size_t(5 * j + i)]) *
                               std::int64_t((picture.Pixel(x + i - 2, y + j - 2) >> shift) & 255);
                // Integer division truncates toward zero, so -7 / 2 is -3; the clamp then holds
                // negatives at 0 and anything from 255 up at 255. Every caller here passes a
                // divider of at least 1.
                const std::int64_t q = sum / divider;
                result |= TColor32(q <= 0 ? 0 : q >= 255 ? 255 : q) << shift;
            }
            out.SetPixel(x, y, result);
        }
    return out;
}

TBitmap32 RandomPicture(std::mt19937& random, int w, int h)
{
    TBitmap32 b(w, h);
    // The default range is every 32-bit value, so alpha is random too and the tests see it
    // replaced by 255.
    std::uniform_int_distribution<std::uint32_t> any;
    for (std::size_t i = 0; i < b.PixelCount(); ++i)
        b.Bits()[i] = any(random);
    return b;
}

// The first pixel where two pictures differ, or "same".
std::string Difference(const TBitmap32& a, const TBitmap32& b)
{
    // Returns text rather than a bool so a failing check shows the first differing pixel and both
    // values.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return "sizes differ";
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): %08X, expected %08X", x, y, a.Pixel(x, y),
                              b.Pixel(x, y));
                return text;
            }
    return "same";
}

// Zero kernel with one weight set; index 12 is the centre, so Only(12, 1) is the identity.
TConvolutionKernel Only(int index, std::int32_t weight)
{
    TConvolutionKernel k{};
    k[std::size_t(index)] = weight;
    return k;
}

TConvolutionKernel All(std::int32_t weight)
{
    TConvolutionKernel k;
    k.fill(weight);
    return k;
}

// A pixel per character: digits are grey levels 0, 28, ... 252, opaque;
// 'h' a half-transparent blue, 't' a transparent red.
TColor32 Colour(char c)
{
    if (c == 'h')
        return 0x800000C8u;
    if (c == 't')
        return 0x00C80000u;
    const int v = (c - '0') * 28;
    return Color32(v, v, v, 255);
}

TBitmap32 Picture(const std::vector<std::string>& rows)
{
    return AsciiPicture(rows, Colour);
}

TBitmap32 Uniform(int w, int h, TColor32 c) { return TBitmap32(w, h, c); }

TEST(Convolve5x5, IdentityKernel_MakesTheInteriorOpaque_AndLeavesTheTwoPixelBorder)
{
    // A 6 × 6 picture leaves a 2 × 2 interior at x and y 2 to 3; the identity keeps each interior
    // colour but forces alpha to 255, so the 'h' at (2, 2) becomes opaque blue while the border,
    // 'h' and 't' included, keeps its pixels.
    const TBitmap32 before = Picture({"h1234h", "t5678t", "12h412", "34t634", "h1234h", "t5678t"});
    TBitmap32 b = before;
    Convolve5x5(Only(12, 1), 1, b);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 2 && x <= 3 && y >= 2 && y <= 3;
            EXPECT_EQ(b.Pixel(x, y), inside ? (before.Pixel(x, y) | 0xFF000000u) : before.Pixel(x, y))
                << x << "," << y;
        }
}

TEST(Convolve5x5, SmallPictures_OnlyThe5x5OneHasAComputedPixel)
{
    const TBitmap32 five = Uniform(5, 5, 0x80102030u);
    TBitmap32 b = five;
    // One interior pixel: doubling channels 0x10, 0x20, 0x30 gives 0x20, 0x40, 0x60 with alpha
    // 255.
    Convolve5x5(Only(12, 2), 1, b);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(b.Pixel(x, y), x == 2 && y == 2 ? 0xFF204060u : 0x80102030u);

    // Any side under 5 leaves no pixel two from every edge, so the picture must come back
    // unchanged, 0 × 0 included.
    for (auto [w, h] : {std::pair{4, 9}, std::pair{9, 4}, std::pair{4, 4}, std::pair{1, 1}, std::pair{0, 0}}) {
        TBitmap32 small = Uniform(w, h, 0x80102030u);
        Convolve5x5(All(1), 1, small);
        EXPECT_EQ(Difference(small, Uniform(w, h, 0x80102030u)), "same") << w << " x " << h;
    }
}

TEST(Convolve5x5, KernelIsAppliedAsWritten_AndReadsOnlyTheOriginalPixels)
{
    std::mt19937 random(5);
    const TBitmap32 before = RandomPicture(random, 12, 10);
    // K[0] weighs the neighbour two up and two left, K[24] the one two
    // down and two right. Reading a pixel already computed would chain the
    // shifts.
    for (const auto& [index, dx, dy] : {std::tuple{0, -2, -2}, std::tuple{24, 2, 2}, std::tuple{4, 2, -2},
                                        std::tuple{20, -2, 2}, std::tuple{7, 0, -1}, std::tuple{13, 1, 0}}) {
        TBitmap32 b = before;
        // Index 7 is row 1, column 2, so each result is the pixel one up; index 13 is row 2,
        // column 3, the pixel one to the right.
        Convolve5x5(Only(index, 1), 1, b);
        for (int y = 2; y < 8; ++y)
            for (int x = 2; x < 10; ++x)
                ASSERT_EQ(b.Pixel(x, y), before.Pixel(x + dx, y + dy) | 0xFF000000u) << "K[" << index << "]";
    }
}

struct UniformCase {
    const char* name;
    TConvolutionKernel kernel;
    std::uint16_t divider;
    TColor32 area;
    TColor32 interior;
};

// The centre 9 and the eight -1 weights around it sum to 1, so a uniform colour c gives 9c − 8c =
// c.
TConvolutionKernel Sharpen()
{
    TConvolutionKernel k{};
    for (int i : {6, 7, 8, 11, 13, 16, 17, 18})
        k[std::size_t(i)] = -1;
    k[12] = 9;
    return k;
}

// On a uniform picture: DoubledIdentity turns 0x90, 0xFF, 0x7F into 0x120, 0x1FE, 0xFE, clamped to
// 0xFF, 0xFF, 0xFE; BoxBlur sums 25 equal values and divides by 25; NegatedIdentity and the
// INT_MIN kernel give negative sums held at 0.
const UniformCase kUniformCases[] = {
    {"ZeroKernel_OpaqueBlack", TConvolutionKernel{}, 1, 0x80FF8040u, 0xFF000000u},
    {"NegatedIdentity_OpaqueBlack", Only(12, -1), 1, 0xFFFFFFFFu, 0xFF000000u},
    {"Sharpen_KeepsAUniformColour", Sharpen(), 1, 0x40C87D0Au, 0xFFC87D0Au},
    {"BoxBlur_KeepsAUniformColour", All(1), 25, 0x00FF0102u, 0xFFFF0102u},
    {"DoubledIdentity_SaturatesAt255", Only(12, 2), 1, 0xFF90FF7Fu, 0xFFFFFFFEu},
    {"DividerZero_CountsAsOne", Only(12, 1), 0, 0x00123456u, 0xFF123456u},
    // 32-bit sums would wrap: 3 * 2,000,000,000 and 25 * (2^31 - 1) * 255.
    {"HugeWeights_SaturateInsteadOfWrapping", Only(12, 2000000000), 65535, 0x00030201u, 0xFFFFFFFFu},
    {"LargestWeights_Saturate", All(INT_MAX), 65535, 0x00FFFFFFu, 0xFFFFFFFFu},
    {"SmallestWeights_GiveBlack", All(INT_MIN), 1, 0x00FFFFFFu, 0xFF000000u},
};

class ConvolveUniform : public ::testing::TestWithParam<UniformCase> {};

TEST_P(ConvolveUniform, InteriorTakesTheExpectedColour_BorderKeepsItsPixels)
{
    const UniformCase& c = GetParam();
    // A 9 × 7 picture has interior x 2 to 6 and y 2 to 4; every other pixel must keep the area
    // colour, alpha included.
    TBitmap32 b = Uniform(9, 7, c.area);
    Convolve5x5(c.kernel, c.divider, b);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool inside = x >= 2 && x <= 6 && y >= 2 && y <= 4;
            ASSERT_EQ(b.Pixel(x, y), inside ? c.interior : c.area) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Convolve5x5, ConvolveUniform, ::testing::ValuesIn(kUniformCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 5 x 5 picture whose red channel sums to redSum (the other channels 0)
// and whose single computed pixel is returned.
TColor32 CentreOfRedSum(int redSum, const TConvolutionKernel& k, std::uint16_t divider)
{
    // With All(1) the centre's window is the whole picture, so its red sum is exactly redSum: 3190
    // fills twelve pixels with 255 and a thirteenth with 130. redSum cannot go above 25 × 255 =
    // 6375.
    TBitmap32 b = Uniform(5, 5, 0xFF000000u);
    for (int i = 0; i < 25 && redSum > 0; ++i) {
        const int v = std::min(redSum, 255);
        b.Bits()[i] = Color32(v, 0, 0);
        redSum -= v;
    }
    Convolve5x5(k, divider, b);
    return b.Pixel(2, 2);
}

TEST(Convolve5x5, DivisionTruncatesAndTheLimitIsExact)
{
    struct Case {
        int redSum;
        std::uint16_t divider;
        int red;
    };
    const Case cases[] = {
        {3190, 25, 127},  // 127.6 truncated
        {2550, 10, 255},  // exactly 255 * divider
        {2549, 10, 254},  // one less
        {6375, 25, 255},  // the largest box sum
        {6374, 25, 254},
        {24, 25, 0},      // below one
        {254, 255, 0},
        {255, 255, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentreOfRedSum(c.redSum, All(1), c.divider), Color32(c.red, 0, 0))
            << c.redSum << " / " << c.divider;
}

TEST(Convolve5x5, NegativeSumsTruncateTowardZero)
{
    // -7 / 2 is -3 (toward zero), held to 0; with the weights the other way
    // round 7 / 2 gives 3.
    TBitmap32 b = Uniform(5, 5, 0xFF000000u);
    b.SetPixel(2, 2, Color32(7, 0, 0));
    TBitmap32 negative = b;
    Convolve5x5(Only(12, -1), 2, negative);
    EXPECT_EQ(negative.Pixel(2, 2), 0xFF000000u);
    Convolve5x5(Only(12, 1), 2, b);
    EXPECT_EQ(b.Pixel(2, 2), Color32(3, 0, 0));
}

using ConvolutionDetail::TPath;

// Every way of forming the sums this processor has.
const std::vector<TPath> kPaths = [] {
    // Only paths Available on the running processor are listed, so a machine without AVX2 still
    // tests the others.
    std::vector<TPath> paths;
    for (TPath p : {TPath::Scalar, TPath::Sse2, TPath::Avx2})
        if (ConvolutionDetail::Available(p))
            paths.push_back(p);
    return paths;
}();

// A kernel and a picture whose pixel (2, 2) has the red sum given, with
// weights within 16 bits. The picture is wide enough for the wide paths.
std::pair<TConvolutionKernel, TBitmap32> RedSum(std::int64_t sum)
{
    // Spends the sum 32767 at a time on pixels of red up to 255, each weighted 32767, then puts
    // the remainder, below 32767, on k[24] over the red-1 pixel at (4, 4), which the loop never
    // reaches. For 13155959: 255 × 32767 and 146 × 32767 use 13139567, leaving weight 16392.
    TConvolutionKernel k{};
    TBitmap32 b(20, 5, 0xFF000000u);
    for (int i = 0; i < 24 && sum >= 32767; ++i) {
        const std::int64_t v = std::min<std::int64_t>(255, sum / 32767);
        k[std::size_t(i)] = 32767;
        b.SetPixel(i % 5, i / 5, Color32(int(v), 0, 0));
        sum -= v * 32767;
    }
    k[24] = std::int32_t(sum);
    b.SetPixel(4, 4, Color32(1, 0, 0));
    return {k, b};
}

TEST(Convolve5x5, QuotientsNextToAWholeNumber_AreExactOnEveryPath)
{
    // Sums where a quotient taken through a float reciprocal lands on the
    // wrong side of a whole number.
    struct Case {
        std::int64_t sum;
        std::uint16_t divider;
        int red;
    };
    // For 13155959 / 51592 the exact quotient lies just under 255, since 51592 × 255 = 13155960,
    // so truncation must give 254.
    const Case cases[] = {
        {41, 41, 1},     {82, 41, 2},           {287, 41, 7},           {13155959, 51592, 254},
        {13207551, 51592, 255}, {13132543, 51299, 255}, {13003703, 51602, 251}, {13132542, 51299, 255},
    };
    for (const Case& c : cases) {
        const auto [k, picture] = RedSum(c.sum);
        // Checks each case against Reference first, so a wrong table entry is not taken for a path
        // disagreeing.
        ASSERT_EQ(Reference(k, c.divider, picture).Pixel(2, 2), Color32(c.red, 0, 0)) << c.sum;
        for (const TPath path : kPaths) {
            TBitmap32 b = picture;
            ConvolutionDetail::Convolve5x5Using(path, k, c.divider, b);
            EXPECT_EQ(b.Pixel(2, 2), Color32(c.red, 0, 0)) << "path " << int(path) << ", " << c.sum << " / " << c.divider;
        }
    }
}

// Weights are drawn as 64-bit so INT_MIN to INT_MAX is a valid range; dividerHigh is the largest
// divider drawn.
struct RandomCase {
    const char* name;
    std::int64_t weightLow;
    std::int64_t weightHigh;
    int dividerHigh;
    // Most weights zero, whole kernel rows too: zero weights are skipped.
    bool sparse = false;
};

const RandomCase kRandomCases[] = {
    {"SmallWeights", -9, 9, 30},
    {"SmallSparseWeights", -9, 9, 30, true},
    {"SixteenBitWeights", -32768, 32767, 255},
    {"SixteenBitWeightsLargeDividers", -32768, 32767, 65535},
    {"WeightsJustPastSixteenBits", -40000, 40000, 65535},
    {"AnyWeights", INT_MIN, INT_MAX, 65535},
    {"AnySparseWeights", INT_MIN, INT_MAX, 65535, true},
};

class ConvolveRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(ConvolveRandom, MatchesTheDirectRule)
{
    const RandomCase& c = GetParam();
    // A fixed seed makes every round reproducible from its round number.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::int64_t> weight(c.weightLow, c.weightHigh);
    std::uniform_int_distribution<int> divider(1, c.dividerHigh);
    std::uniform_int_distribution<int> size(5, 23);
    for (int round = 0; round < 60; ++round) {
        // On rounds with round % 3 == 1 each negative weight w becomes -(w + 1), mapping INT_MIN
        // to INT_MAX without overflow, so the whole kernel is non-negative.
        TConvolutionKernel k;
        for (std::int32_t& w : k)
            w = std::int32_t(weight(random));
        if (c.sparse) {
            for (std::int32_t& w : k)
                if (random() % 3 != 0)
                    w = 0;
            // A whole kernel row is zeroed as well, so the paths meet a row with no weight in it.
            const int row = int(random() % 5);
            for (int i = 0; i < 5; ++i)
                k[std::size_t(5 * row + i)] = 0;
        }
        // Sums near zero and near the limit are where rounding goes wrong;
        // a kernel of one sign reaches both often.
        if (round % 3 == 1)
            for (std::int32_t& w : k)
                w = w < 0 ? -(w + 1) : w;
        // Every fourth round divides by 1; the others draw from 1 to dividerHigh, at most 65535,
        // which fits std::uint16_t.
        const int d = round % 4 == 0 ? 1 : divider(random);
        // Width and height each from 5 to 23, so there is always at least one computed pixel.
        const TBitmap32 before = RandomPicture(random, size(random), size(random));
        const TBitmap32 expected = Reference(k, d, before);
        for (const TPath path : kPaths) {
            TBitmap32 b = before;
            ConvolutionDetail::Convolve5x5Using(path, k, std::uint16_t(d), b);
            ASSERT_EQ(Difference(b, expected), "same") << "path " << int(path) << ", round " << round << ", "
                                                       << before.Width() << " x " << before.Height() << ", divider " << d;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Convolve5x5, ConvolveRandom, ::testing::ValuesIn(kRandomCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Convolve5x5, EveryWidthFrom5To21_MatchesTheDirectRule)
{
    // The columns are computed in groups; each width leaves a different
    // remainder at the right edge.
    std::mt19937 random(77);
    TConvolutionKernel k;
    // Weights cycle through -3 to 3 by position; every path divides by 3.
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = std::int32_t(i % 7) - 3;
    // Widths 5 to 21 give 1 to 17 computed columns, each a different count for the grouped paths
    // to finish at the right edge.
    for (int w = 5; w <= 21; ++w) {
        const TBitmap32 before = RandomPicture(random, w, 6);
        for (const TPath path : kPaths) {
            TBitmap32 b = before;
            ConvolutionDetail::Convolve5x5Using(path, k, 3, b);
            EXPECT_EQ(Difference(b, Reference(k, 3, before)), "same") << "path " << int(path) << ", width " << w;
        }
    }
}

} // namespace
