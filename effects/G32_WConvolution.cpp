#include "effects/G32_WConvolution.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#define TESSAREL_X86 1
#endif

namespace {

using ConvolutionDetail::TPath;

constexpr int Side = 5;
using TRows = const TColor32* const[Side];

// One channel of a computed pixel: the sum divided with truncation toward
// zero, held to 0..255.
std::uint32_t ChannelValue(std::int64_t sum, std::int64_t divider)
{
    const std::int64_t q = sum / divider;
    return q <= 0 ? 0u : q >= 255 ? 255u : std::uint32_t(q);
}

// Columns from .. to - 1 of one row, with any weights. 64-bit sums hold 25
// products of a 32-bit weight and a byte with room to spare.
void ConvolveScalar(TRows rows, TColor32* out, int from, int to, const TConvolutionKernel& k, std::int64_t divider)
{
    for (int x = from; x < to; ++x) {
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
        out[x] = 0xFF000000u | (ChannelValue(red, divider) << 16) | (ChannelValue(green, divider) << 8) |
                 ChannelValue(blue, divider);
    }
}

#if TESSAREL_X86

// Weights that fit 16 bits let the products be formed with pmaddwd, two
// kernel rows at a time: the bytes of a pixel in one row and of the pixel
// below it are interleaved into 16-bit pairs (a, b) per channel, and one
// multiply-add gives wA * a + wB * b for all four channels at once. The
// 32-bit sums cannot overflow: 25 * 32768 * 255 < 2^31. Row 4 is paired with
// a row of zeros.
struct TPairedKernel {
    static constexpr int Pairs = 3;
    explicit TPairedKernel(const TConvolutionKernel& k, std::uint16_t d) : divider(d)
    {
        for (int pair = 0; pair < Pairs; ++pair) {
            for (int i = 0; i < Side; ++i) {
                const int a = k[std::size_t(Side * 2 * pair + i)];
                const int b = 2 * pair + 1 < Side ? k[std::size_t(Side * (2 * pair + 1) + i)] : 0;
                weights[pair][i] = std::int32_t(std::uint32_t(a & 0xFFFF) | (std::uint32_t(b & 0xFFFF) << 16));
                // Zero weights are skipped: many kernels are mostly zeros.
                used[pair][i] = a != 0 || b != 0;
                rowUsed[pair] = rowUsed[pair] || used[pair][i];
            }
        }
    }
    static bool Fits(const TConvolutionKernel& k)
    {
        return std::all_of(k.begin(), k.end(), [](std::int32_t w) { return w >= -32768 && w <= 32767; });
    }

    std::int32_t weights[Pairs][Side];
    bool used[Pairs][Side];
    bool rowUsed[Pairs] = {false, false, false};
    std::uint16_t divider;
};

// Sums held to 0..256 * divider - 1 (anything above gives 255 whatever the
// rounding) are exact in a float; the float quotient is at most one off and
// is corrected with the exact remainder.
inline __m128i DivideSse2(__m128i s, __m128 inverse, __m128 divisor, __m128i largest)
{
    const __m128i zero = _mm_setzero_si128();
    s = _mm_and_si128(s, _mm_cmpgt_epi32(s, zero));
    const __m128i over = _mm_cmpgt_epi32(s, largest);
    s = _mm_or_si128(_mm_and_si128(over, largest), _mm_andnot_si128(over, s));
    const __m128 f = _mm_cvtepi32_ps(s);
    __m128i q = _mm_cvttps_epi32(_mm_mul_ps(f, inverse));
    const __m128 rest = _mm_sub_ps(f, _mm_mul_ps(_mm_cvtepi32_ps(q), divisor));
    q = _mm_sub_epi32(q, _mm_castps_si128(_mm_cmpge_ps(rest, divisor)));
    return _mm_add_epi32(q, _mm_castps_si128(_mm_cmplt_ps(rest, _mm_setzero_ps())));
}

// Four columns a step; gives the first column left for the caller (the
// source row would be read past its end).
int ConvolveSse2(TRows rows, TColor32* out, int from, int width, const TPairedKernel& k)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(std::int32_t(0xFF000000u));
    const __m128 inverse = _mm_set1_ps(1.0f / float(k.divider));
    const __m128 divisor = _mm_set1_ps(float(k.divider));
    const __m128i largest = _mm_set1_epi32(256 * std::int32_t(k.divider) - 1);
    __m128i weights[TPairedKernel::Pairs][Side];
    for (int pair = 0; pair < TPairedKernel::Pairs; ++pair)
        for (int i = 0; i < Side; ++i)
            weights[pair][i] = _mm_set1_epi32(k.weights[pair][i]);

    int x = from;
    // Columns x .. x + 3 read the source columns x - 2 .. x + 5.
    for (; x + 5 < width; x += 4) {
        __m128i sum[4] = {zero, zero, zero, zero};
        for (int pair = 0; pair < TPairedKernel::Pairs; ++pair) {
            if (!k.rowUsed[pair])
                continue;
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
            // column[c]: source column x - 2 + c.
            const __m128i column[8] = {
                _mm_unpacklo_epi8(p01, zero), _mm_unpackhi_epi8(p01, zero), _mm_unpacklo_epi8(p23, zero),
                _mm_unpackhi_epi8(p23, zero), _mm_unpacklo_epi8(p45, zero), _mm_unpackhi_epi8(p45, zero),
                _mm_unpacklo_epi8(p67, zero), _mm_unpackhi_epi8(p67, zero)};
            for (int i = 0; i < Side; ++i) {
                if (!k.used[pair][i])
                    continue;
                for (int o = 0; o < 4; ++o)
                    sum[o] = _mm_add_epi32(sum[o], _mm_madd_epi16(column[o + i], weights[pair][i]));
            }
        }
        if (k.divider != 1)
            for (__m128i& s : sum)
                s = DivideSse2(s, inverse, divisor, largest);
        // Signed then unsigned saturation holds each channel to 0..255.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum[0], sum[1]), _mm_packs_epi32(sum[2], sum[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(packed, opaque));
    }
    return x;
}

#define TESSAREL_AVX2 __attribute__((target("avx2")))

TESSAREL_AVX2 inline __m256i DivideAvx2(__m256i s, __m256 inverse, __m256 divisor, __m256i largest)
{
    s = _mm256_min_epi32(_mm256_max_epi32(s, _mm256_setzero_si256()), largest);
    const __m256 f = _mm256_cvtepi32_ps(s);
    __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(f, inverse));
    const __m256 rest = _mm256_sub_ps(f, _mm256_mul_ps(_mm256_cvtepi32_ps(q), divisor));
    q = _mm256_sub_epi32(q, _mm256_castps_si256(_mm256_cmp_ps(rest, divisor, _CMP_GE_OQ)));
    return _mm256_add_epi32(q, _mm256_castps_si256(_mm256_cmp_ps(rest, _mm256_setzero_ps(), _CMP_LT_OQ)));
}

// The same with eight columns a step. The 256-bit unpacks work on each
// 128-bit half, so a vector holds source columns s (low half) and s + 4
// (high half), and sum[o] the outputs x + o and x + 4 + o; packing puts
// them back in order.
TESSAREL_AVX2 int ConvolveAvx2(TRows rows, TColor32* out, int from, int width, const TPairedKernel& k)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(std::int32_t(0xFF000000u));
    const __m256 inverse = _mm256_set1_ps(1.0f / float(k.divider));
    const __m256 divisor = _mm256_set1_ps(float(k.divider));
    const __m256i largest = _mm256_set1_epi32(256 * std::int32_t(k.divider) - 1);
    __m256i weights[TPairedKernel::Pairs][Side];
    for (int pair = 0; pair < TPairedKernel::Pairs; ++pair)
        for (int i = 0; i < Side; ++i)
            weights[pair][i] = _mm256_set1_epi32(k.weights[pair][i]);

    int x = from;
    // Columns x .. x + 7 read the source columns x - 2 .. x + 9.
    for (; x + 9 < width; x += 8) {
        __m256i sum[4] = {zero, zero, zero, zero};
        for (int pair = 0; pair < TPairedKernel::Pairs; ++pair) {
            if (!k.rowUsed[pair])
                continue;
            const TColor32* a = rows[2 * pair] + (x - 2);
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
            const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4));
            __m256i b0 = zero, b1 = zero;
            if (2 * pair + 1 < Side) {
                const TColor32* b = rows[2 * pair + 1] + (x - 2);
                b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
                b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4));
            }
            const __m256i p0 = _mm256_unpacklo_epi8(a0, b0);
            const __m256i p1 = _mm256_unpackhi_epi8(a0, b0);
            const __m256i p2 = _mm256_unpacklo_epi8(a1, b1);
            const __m256i p3 = _mm256_unpackhi_epi8(a1, b1);
            // column[c]: source columns x - 2 + c and x + 2 + c.
            const __m256i column[8] = {
                _mm256_unpacklo_epi8(p0, zero), _mm256_unpackhi_epi8(p0, zero), _mm256_unpacklo_epi8(p1, zero),
                _mm256_unpackhi_epi8(p1, zero), _mm256_unpacklo_epi8(p2, zero), _mm256_unpackhi_epi8(p2, zero),
                _mm256_unpacklo_epi8(p3, zero), _mm256_unpackhi_epi8(p3, zero)};
            for (int i = 0; i < Side; ++i) {
                if (!k.used[pair][i])
                    continue;
                for (int o = 0; o < 4; ++o)
                    sum[o] = _mm256_add_epi32(sum[o], _mm256_madd_epi16(column[o + i], weights[pair][i]));
            }
        }
        if (k.divider != 1)
            for (__m256i& s : sum)
                s = DivideAvx2(s, inverse, divisor, largest);
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packs_epi32(sum[0], sum[1]), _mm256_packs_epi32(sum[2], sum[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(packed, opaque));
    }
    return x;
}

#endif

} // namespace

namespace ConvolutionDetail {

bool Available(TPath path)
{
#if TESSAREL_X86
    if (path == TPath::Avx2) {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
    }
    return true;
#else
    return path == TPath::Scalar;
#endif
}

void Convolve5x5Using(TPath path, const TConvolutionKernel& Kernel, std::uint16_t Divider, TBitmap32& Bitmap)
{
    const TConvolutionKernel k = Kernel;
    const std::uint16_t divider = Divider == 0 ? 1 : Divider;
    const int width = Bitmap.Width();
    const int height = Bitmap.Height();
    if (width < Side || height < Side)
        return;
#if TESSAREL_X86
    if (!Available(path) || !TPairedKernel::Fits(k))
        path = TPath::Scalar;
    const TPairedKernel paired(k, divider);
#else
    path = TPath::Scalar;
#endif

    // Every read comes from this working copy of the source rows still
    // needed, row r in slot r % 5, each taken before its row is overwritten,
    // so a computed pixel never feeds a later one. Five rows rather than the
    // whole picture: it stays in the cache and costs no fresh memory.
    TBitmap32 source(width, Side);
    auto take = [&](int r) { std::copy_n(Bitmap.ScanLine(r), width, source.ScanLine(r % Side)); };
    for (int r = 0; r < Side - 1; ++r)
        take(r);
    for (int y = 2; y < height - 2; ++y) {
        take(y + 2);
        const TColor32* const rows[Side] = {source.ScanLine((y - 2) % Side), source.ScanLine((y - 1) % Side),
                                            source.ScanLine(y % Side), source.ScanLine((y + 1) % Side),
                                            source.ScanLine((y + 2) % Side)};
        TColor32* out = Bitmap.ScanLine(y);
        int x = 2;
#if TESSAREL_X86
        if (path == TPath::Avx2)
            x = ConvolveAvx2(rows, out, x, width, paired);
        if (path != TPath::Scalar)
            x = ConvolveSse2(rows, out, x, width, paired);
#endif
        ConvolveScalar(rows, out, x, width - 2, k, divider);
    }
}

} // namespace ConvolutionDetail

void Convolve5x5(const TConvolutionKernel& Kernel, std::uint16_t Divider, TBitmap32& Bitmap)
{
    using namespace ConvolutionDetail;
    Convolve5x5Using(Available(TPath::Avx2) ? TPath::Avx2 : TPath::Sse2, Kernel, Divider, Bitmap);
}
