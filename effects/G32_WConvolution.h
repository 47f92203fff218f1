#pragma once
#include <array>
#include <cstdint>

#include "platform/TBitmap32.h"

// A 5 x 5 kernel row by row from the top: K[5 * j + i] weighs the source
// pixel i - 2 columns to the right and j - 2 rows down of the pixel being
// computed. It is applied as written, not mirrored.
using TConvolutionKernel = std::array<std::int32_t, 25>;

// Filters the bitmap in place with Kernel and Divider. Every pixel at least
// two pixels from each edge gets, per colour channel, the weighted sum of its
// 5 x 5 neighbourhood as it was before the call, divided by Divider with
// truncation toward zero and held to 0..255, and alpha 255; the source alpha
// plays no part. The two-pixel border keeps its pixels, alpha included, and a
// bitmap narrower or lower than 5 pixels is left as it is. Sums are exact for
// any weights. A Divider of 0 counts as 1.
void Convolve5x5(const TConvolutionKernel& Kernel, std::uint16_t Divider, TBitmap32& Bitmap);

// The ways the sums can be formed; Convolve5x5 takes the fastest the
// processor and the weights allow. Tests run each against the plain rule.
namespace ConvolutionDetail {

enum class TPath {
    Scalar, // any weights, 64-bit sums
    Sse2,   // weights within 16 bits
    Avx2,   // weights within 16 bits, on processors that have AVX2
};

bool Available(TPath path);
// As Convolve5x5, through the path given; a path that is not available, or
// cannot take the weights, falls back to the scalar one.
void Convolve5x5Using(TPath path, const TConvolutionKernel& Kernel, std::uint16_t Divider, TBitmap32& Bitmap);

} // namespace ConvolutionDetail
