#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "effects/G32_WConvolution.h"
#include "effects/uCellTransforms.h"

#ifdef TESSAREL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int Side = 4096;

const TBitmap32& Noise()
{
    static const TBitmap32 picture = [] {
        TBitmap32 b(Side, Side);
        std::mt19937 random(1);
        std::generate(b.Bits(), b.Bits() + b.PixelCount(), [&] { return TColor32(random()); });
        return b;
    }();
    return picture;
}

// A 5 x 5 Gaussian (the outer product of 1 4 6 4 1), divider 256: every
// weight non-zero, so nothing is skipped.
TConvolutionKernel Gaussian()
{
    const int row[5] = {1, 4, 6, 4, 1};
    TConvolutionKernel k{};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            k[std::size_t(5 * j + i)] = row[j] * row[i];
    return k;
}
constexpr std::uint16_t GaussianDivider = 256;

// Sharpen with divider 1: sums that leave 0..255 and must be clamped.
TConvolutionKernel Sharpen()
{
    TConvolutionKernel k{};
    for (int i : {6, 7, 8, 11, 13, 16, 17, 18})
        k[std::size_t(i)] = -1;
    k[12] = 9;
    return k;
}

void Pixels(benchmark::State& state)
{
    state.SetItemsProcessed(std::int64_t(state.iterations()) * Side * Side);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * Side * Side * 4);
}

// Each run filters the same picture: restoring it is not timed.
void RunConvolve(benchmark::State& state, const TConvolutionKernel& k, std::uint16_t divider)
{
    TBitmap32 b(Side, Side);
    for (auto _ : state) {
        state.PauseTiming();
        b.Assign(Noise());
        state.ResumeTiming();
        Convolve5x5(k, divider, b);
        benchmark::DoNotOptimize(b.Bits());
    }
    Pixels(state);
}

void BM_Convolve5x5_Gaussian_4096(benchmark::State& state) { RunConvolve(state, Gaussian(), GaussianDivider); }
void BM_Convolve5x5_Sharpen_4096(benchmark::State& state) { RunConvolve(state, Sharpen(), 1); }
// The 128-bit path, as on a processor without AVX2.
void BM_Convolve5x5_Gaussian_4096_Sse2(benchmark::State& state)
{
    TBitmap32 b(Side, Side);
    for (auto _ : state) {
        state.PauseTiming();
        b.Assign(Noise());
        state.ResumeTiming();
        ConvolutionDetail::Convolve5x5Using(ConvolutionDetail::TPath::Sse2, Gaussian(), GaussianDivider, b);
        benchmark::DoNotOptimize(b.Bits());
    }
    Pixels(state);
}
BENCHMARK(BM_Convolve5x5_Gaussian_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convolve5x5_Gaussian_4096_Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convolve5x5_Sharpen_4096)->Unit(benchmark::kMillisecond);

#ifdef TESSAREL_HAVE_OPENCV

// OpenCV's filter2D on the same pixels with the same kernel (scaled by the
// divider, as OpenCV has none), one thread, into a second picture. Its
// arithmetic is floating point with rounding, ours integer with truncation;
// the counter shows how far apart the two results are.
void RunFilter2D(benchmark::State& state, const TConvolutionKernel& k, std::uint16_t divider)
{
    cv::setNumThreads(1);
    cv::Mat kernel(5, 5, CV_32F);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            kernel.at<float>(j, i) = float(k[std::size_t(5 * j + i)]) / float(divider);
    const cv::Mat source(Side, Side, CV_8UC4, const_cast<TColor32*>(Noise().Bits()));
    cv::Mat target(Side, Side, CV_8UC4);
    for (auto _ : state) {
        cv::filter2D(source, target, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
        benchmark::DoNotOptimize(target.data);
    }
    Pixels(state);

    TBitmap32 ours = Noise();
    Convolve5x5(k, divider, ours);
    int largest = 0;
    for (int y = 2; y < Side - 2; ++y) {
        const auto* theirs = target.ptr<std::uint8_t>(y);
        const auto* mine = reinterpret_cast<const std::uint8_t*>(ours.ScanLine(y));
        for (int x = 2 * 4; x < (Side - 2) * 4; ++x)
            if (x % 4 != 3)
                largest = std::max(largest, std::abs(int(theirs[x]) - int(mine[x])));
    }
    state.counters["max_channel_difference"] = largest;
}

void BM_OpenCV_filter2D_Gaussian_4096(benchmark::State& state) { RunFilter2D(state, Gaussian(), GaussianDivider); }
void BM_OpenCV_filter2D_Sharpen_4096(benchmark::State& state) { RunFilter2D(state, Sharpen(), 1); }
BENCHMARK(BM_OpenCV_filter2D_Gaussian_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_filter2D_Sharpen_4096)->Unit(benchmark::kMillisecond);

#endif

// The whole-cell transforms on a 4096 x 4096 picture; each is one pass.
template <typename Transform>
void RunTransform(benchmark::State& state, Transform transform)
{
    TBitmap32 b = Noise();
    for (auto _ : state) {
        transform(b);
        benchmark::DoNotOptimize(b.Bits());
    }
    Pixels(state);
}

void BM_Turn90_4096(benchmark::State& state) { RunTransform(state, [](TBitmap32& b) { TurnCell(b, TTurn::Quarter); }); }
void BM_Turn180_4096(benchmark::State& state) { RunTransform(state, [](TBitmap32& b) { TurnCell(b, TTurn::Half); }); }
void BM_Turn270_4096(benchmark::State& state)
{
    RunTransform(state, [](TBitmap32& b) { TurnCell(b, TTurn::ThreeQuarters); });
}
void BM_NudgeDown_4096(benchmark::State& state)
{
    RunTransform(state, [](TBitmap32& b) { NudgeCell(b, TNudge::Down, 0xFF000000u); });
}
void BM_NudgeRight_4096(benchmark::State& state)
{
    RunTransform(state, [](TBitmap32& b) { NudgeCell(b, TNudge::Right, 0xFF000000u); });
}
void BM_FlipHorizontal_4096(benchmark::State& state)
{
    RunTransform(state, [](TBitmap32& b) { FlipCell(b, TFlip::Horizontal); });
}
// A picture that is not square turns into a new one.
void BM_Turn90_4096x2048(benchmark::State& state)
{
    TBitmap32 b(4096, 2048, 0xFF102030u);
    for (auto _ : state) {
        TurnCell(b, TTurn::Quarter);
        benchmark::DoNotOptimize(b.Bits());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 4096 * 2048);
}
BENCHMARK(BM_Turn90_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turn90_4096x2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turn180_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turn270_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NudgeDown_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NudgeRight_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipHorizontal_4096)->Unit(benchmark::kMillisecond);

} // namespace
