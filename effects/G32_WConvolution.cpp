#include "effects/G32_WConvolution.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int Side = 5;

// One channel of a computed pixel: the sum divided with truncation toward
// zero, held to 0..255.
std::uint32_t ChannelValue(std::int64_t sum, std::int64_t divider)
{
    const std::int64_t q = sum / divider;
    return q <= 0 ? 0u : q >= 255 ? 255u : std::uint32_t(q);
}

// One pixel with any weights. 64-bit sums hold 25 products of a 32-bit
// weight and a byte with room to spare.
TColor32 ConvolvePixel(const TColor32* const rows[Side], int x, const TConvolutionKernel& k, std::int64_t divider)
{
    std::int64_t red = 0, green = 0, blue = 0;
    for (int j = 0; j < Side; ++j) {
        const TColor32* source = rows[j] + (x - 2);
        for (int i = 0; i < Side; ++i) {
            const std::int64_t w = k[std::size_t(Side * j + i)];
            const TColor32 p = source[i];
            red += w * std::int64_t((p >> 16) & 255);
            green += w * std::int64_t((p >> 8) & 255);
            blue += w * std::int64_t(p & 255);
        }
    }
    return 0xFF000000u | (ChannelValue(red, divider) << 16) | (ChannelValue(green, divider) << 8) |
           ChannelValue(blue, divider);
}

void ConvolveRowScalar(const TColor32* const rows[Side], TColor32* out, int from, int to,
                       const TConvolutionKernel& k, std::int64_t divider)
{
    for (int x = from; x < to; ++x)
        out[x] = ConvolvePixel(rows, x, k, divider);
}

#if defined(__SSE2__)

// Weights that fit 16 bits let the products be formed with pmaddwd, two
// rows at a time: the bytes of a pixel in row A and the pixel below it in
// row B are interleaved into 16-bit pairs (a, b) per channel, and one
// multiply-add gives wA * a + wB * b for all four channels. The 32-bit sums
// cannot overflow: 25 * 32768 * 255 < 2^31.
bool FitsSixteenBits(const TConvolutionKernel& k)
{
    return std::all_of(k.begin(), k.end(), [](std::int32_t w) { return w >= -32768 && w <= 32767; });
}

class TPairedRowsKernel {
public:
    TPairedRowsKernel(const TConvolutionKernel& k, std::uint16_t divider)
        : divider_(divider), inverse_(_mm_set1_ps(1.0f / float(divider))), divisor_(_mm_set1_ps(float(divider))),
          // Sums above this give 255 whatever the rounding; below it they
          // are exact in a float.
          largest_(_mm_set1_epi32(256 * std::int32_t(divider) - 1))
    {
        for (int pair = 0; pair < Pairs; ++pair)
            for (int i = 0; i < Side; ++i) {
                const int rowA = 2 * pair;
                const int rowB = rowA + 1;
                const std::uint32_t a = std::uint32_t(k[std::size_t(Side * rowA + i)]) & 0xFFFFu;
                const std::uint32_t b = rowB < Side ? std::uint32_t(k[std::size_t(Side * rowB + i)]) & 0xFFFFu : 0u;
                weights_[pair][i] = _mm_set1_epi32(std::int32_t(a | (b << 16)));
            }
    }

    // Computes columns from .. to - 1 of one row, four at a time; returns
    // the first column it left for the caller (fewer than four remain, or
    // the source row would be read past its end).
    int Row(const TColor32* const rows[Side], TColor32* out, int from, int width) const
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i opaque = _mm_set1_epi32(std::int32_t(0xFF000000u));
        int x = from;
        // Four outputs read the source columns x - 2 .. x + 5.
        for (; x + 5 < width; x += 4) {
            __m128i sum[4] = {zero, zero, zero, zero};
            for (int pair = 0; pair < Pairs; ++pair) {
                const TColor32* a = rows[2 * pair] + (x - 2);
                const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
                const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4));
                __m128i b0 = zero, b1 = zero;
                if (2 * pair + 1 < Side) {
                    const TColor32* b = rows[2 * pair + 1] + (x - 2);
                    b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
                    b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4));
                }
                const __m128i p01 = _mm_unpacklo_epi8(a0, b0);
                const __m128i p23 = _mm_unpackhi_epi8(a0, b0);
                const __m128i p45 = _mm_unpacklo_epi8(a1, b1);
                const __m128i p67 = _mm_unpackhi_epi8(a1, b1);
                const __m128i column[8] = {
                    _mm_unpacklo_epi8(p01, zero), _mm_unpackhi_epi8(p01, zero), _mm_unpacklo_epi8(p23, zero),
                    _mm_unpackhi_epi8(p23, zero), _mm_unpacklo_epi8(p45, zero), _mm_unpackhi_epi8(p45, zero),
                    _mm_unpacklo_epi8(p67, zero), _mm_unpackhi_epi8(p67, zero)};
                for (int i = 0; i < Side; ++i) {
                    const __m128i w = weights_[pair][i];
                    for (int o = 0; o < 4; ++o)
                        sum[o] = _mm_add_epi32(sum[o], _mm_madd_epi16(column[o + i], w));
                }
            }
            if (divider_ != 1)
                for (__m128i& s : sum)
                    s = Divide(s);
            // Signed then unsigned saturation holds each channel to 0..255.
            const __m128i packed =
                _mm_packus_epi16(_mm_packs_epi32(sum[0], sum[1]), _mm_packs_epi32(sum[2], sum[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(packed, opaque));
        }
        return x;
    }

private:
    static constexpr int Pairs = 3; // rows 0-1, 2-3, and 4 with a row of zeros

    // Truncating division of sums held to 0..256 * divider - 1: a float
    // quotient is at most one off and is corrected with the exact
    // remainder (every value involved is an integer below 2^24).
    __m128i Divide(__m128i s) const
    {
        const __m128i zero = _mm_setzero_si128();
        s = _mm_and_si128(s, _mm_cmpgt_epi32(s, zero));
        const __m128i over = _mm_cmpgt_epi32(s, largest_);
        s = _mm_or_si128(_mm_and_si128(over, largest_), _mm_andnot_si128(over, s));
        const __m128 f = _mm_cvtepi32_ps(s);
        __m128i q = _mm_cvttps_epi32(_mm_mul_ps(f, inverse_));
        const __m128 rest = _mm_sub_ps(f, _mm_mul_ps(_mm_cvtepi32_ps(q), divisor_));
        q = _mm_sub_epi32(q, _mm_castps_si128(_mm_cmpge_ps(rest, divisor_)));
        q = _mm_add_epi32(q, _mm_castps_si128(_mm_cmplt_ps(rest, _mm_setzero_ps())));
        return q;
    }

    __m128i weights_[Pairs][Side];
    std::uint16_t divider_;
    __m128 inverse_;
    __m128 divisor_;
    __m128i largest_;
};

#endif

} // namespace

void Convolve5x5(const TConvolutionKernel& Kernel, std::uint16_t Divider, TBitmap32& Bitmap)
{
    const TConvolutionKernel k = Kernel;
    const std::uint16_t divider = Divider == 0 ? 1 : Divider;
    const int width = Bitmap.Width();
    const int height = Bitmap.Height();
    if (width < Side || height < Side)
        return;

    // Every read comes from this copy, so a computed pixel never feeds a
    // later one.
    const TBitmap32 source(Bitmap);
#if defined(__SSE2__)
    const bool paired = FitsSixteenBits(k);
    const TPairedRowsKernel fast(k, divider);
#endif
    for (int y = 2; y < height - 2; ++y) {
        const TColor32* const rows[Side] = {source.ScanLine(y - 2), source.ScanLine(y - 1), source.ScanLine(y),
                                            source.ScanLine(y + 1), source.ScanLine(y + 2)};
        TColor32* out = Bitmap.ScanLine(y);
        int x = 2;
#if defined(__SSE2__)
        if (paired)
            x = fast.Row(rows, out, x, width);
#endif
        ConvolveRowScalar(rows, out, x, width - 2, k, divider);
    }
}
