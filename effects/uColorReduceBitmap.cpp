#include "effects/uColorReduceBitmap.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "effects/uColorReduceOctree.h"
#include "effects/uColorReducePalettes.h"

namespace {

// Quantising spends this share of the progress on counting colours.
constexpr int CountingShare = 40;

// The progress of one part of the work, scaled into [from, to].
TReduceProgress Part(const TReduceProgress& progress, int from, int to)
{
    if (!progress)
        return {};
    return [&progress, from, to](int percent) { return progress(from + (to - from) * percent / 100); };
}

TBitmap Copy24(const TBitmap& source, const TReduceProgress& progress)
{
    const int width = source.Width();
    TBitmap out(width, source.Height(), 24);
    std::vector<TColor32> line(static_cast<std::size_t>(width));
    for (int y = 0; y < source.Height(); ++y) {
        if (progress && !progress(int(std::int64_t(y) * 100 / source.Height())))
            return TBitmap();
        ReadPixels32(source, 0, y, width, line.data());
        std::uint8_t* p = out.ScanLine(y);
        for (const TColor32 c : line) {
            p[0] = BlueComponent(c);
            p[1] = GreenComponent(c);
            p[2] = RedComponent(c);
            p += 3;
        }
    }
    return out;
}

// Fully transparent pixels take an entry of their own (MapToPalette) after
// the chosen colours: a table the chosen colours would fill (2^bits for
// Quantize, 256 for QuantizeWindows) leaves one for them, so that 4 bits
// stay 4 bits.
int ChosenColours(const TBitmap& source, int colours)
{
    return TransparentPixelCount(source) > 0 ? colours - 1 : colours;
}

std::vector<TColor32> QuantizeWindowsPalette(const TBitmap& source, const TReduceProgress& progress)
{
    const std::vector<TColor32>& statics = Windows20Palette();
    const std::vector<TColor32> chosen = QuantizePalette(source, ChosenColours(source, 236), progress);
    if (chosen.empty() && !source.Empty())
        return {};
    std::vector<TColor32> palette(statics.begin(), statics.begin() + 10);
    palette.insert(palette.end(), chosen.begin(), chosen.end());
    palette.insert(palette.end(), statics.begin() + 10, statics.end());
    return palette;
}

// The QuantizeWindows table in its places: the first ten static colours at
// 0 to 9, the chosen colours from 10, black up to 245, the last ten static
// colours at 246 to 255; a transparent entry takes the first free place
// after the chosen colours. `reduced` was matched against the table without
// the black (ten, the chosen colours, ten, and the transparent entry if any),
// so the black places are never matched and the dithering is the same.
TBitmap InWindowsPlaces(const TBitmap& reduced)
{
    const int transparent = reduced.TransparentIndex();
    const int entries = int(reduced.Palette().size()) - (transparent >= 0 ? 1 : 0);
    const int chosen = entries - 20;
    if (reduced.Empty() || chosen < 0 || chosen >= 236)
        return reduced;
    const int shift = 236 - chosen;
    std::vector<TColor32> table(256, 0);
    std::array<std::uint8_t, 256> moved{};
    for (int i = 0; i < entries; ++i) {
        const int place = i < 10 + chosen ? i : i + shift;
        table[std::size_t(place)] = reduced.Palette()[std::size_t(i)];
        moved[std::size_t(i)] = std::uint8_t(place);
    }
    if (transparent >= 0)
        moved[std::size_t(transparent)] = std::uint8_t(10 + chosen);
    TBitmap out(reduced.Width(), reduced.Height(), 8);
    out.SetPalette(std::move(table));
    if (transparent >= 0)
        out.SetTransparentIndex(10 + chosen);
    for (int y = 0; y < reduced.Height(); ++y) {
        const std::uint8_t* in = reduced.ScanLine(y);
        std::uint8_t* row = out.ScanLine(y);
        for (int x = 0; x < reduced.Width(); ++x)
            row[x] = moved[in[x]];
    }
    return out;
}

} // namespace

int QuantizeColours(int bits)
{
    return 1 << std::clamp(bits, 1, 8);
}

std::vector<TColor32> QuantizePalette(const TBitmap& source, int colours, const TReduceProgress& progress)
{
    TColorHistogram histogram(colours);
    const int width = source.Width();
    std::vector<TColor32> line(static_cast<std::size_t>(width));
    for (int y = 0; y < source.Height(); ++y) {
        if (progress && !progress(int(std::int64_t(y) * 100 / source.Height())))
            return {};
        ReadPixels32(source, 0, y, width, line.data());
        int counted = width;
        // The colours hidden under fully transparent pixels are never shown.
        if (source.HasAlpha())
            counted = int(std::remove_if(line.begin(), line.end(), [](TColor32 c) { return (c >> 24) == 0; }) -
                          line.begin());
        histogram.Add(line.data(), counted);
    }
    return OctreePalette(histogram, colours);
}

namespace {

TBitmap ReduceOpaque(const TBitmap& source, TColorReduction mode, TDitherMode dither, int bits,
                     const std::vector<TColor32>& customPalette, const TReduceProgress& progress)
{
    const auto map = [&](const std::vector<TColor32>& palette, TColorMatch match, const TReduceProgress& part) {
        return MapToPalette(source, palette, match, dither, part);
    };
    switch (mode) {
    case TColorReduction::None:
        return Copy24(source, progress);
    case TColorReduction::Windows20:
        return map(Windows20Palette(), TColorMatch::NearestByCell, progress);
    case TColorReduction::Windows256:
        return map(Windows256Palette(), TColorMatch::NearestByCell, progress);
    case TColorReduction::WindowsGray:
        return map(WindowsGrayPalette(), TColorMatch::NearestByCell, progress);
    case TColorReduction::Monochrome:
        return map(MonochromePalette(), TColorMatch::Monochrome, progress);
    case TColorReduction::GrayScale:
        return map(GrayScalePalette(), TColorMatch::GrayScale, progress);
    case TColorReduction::Netscape:
        return map(NetscapePalette(), TColorMatch::Netscape, progress);
    case TColorReduction::Quantize:
    case TColorReduction::QuantizeWindows: {
        const TReduceProgress counting = Part(progress, 0, CountingShare);
        const int colours = QuantizeColours(bits);
        const std::vector<TColor32> palette = mode == TColorReduction::Quantize
                                                  ? QuantizePalette(source, ChosenColours(source, colours), counting)
                                                  : QuantizeWindowsPalette(source, counting);
        if (palette.empty())
            return TBitmap();
        TBitmap reduced = map(palette, TColorMatch::NearestByCell, Part(progress, CountingShare, 100));
        return mode == TColorReduction::Quantize ? reduced : InWindowsPlaces(reduced);
    }
    case TColorReduction::Palette:
        return map(customPalette, TColorMatch::NearestByCell, progress);
    case TColorReduction::PaletteFile:
        return map(customPalette, TColorMatch::NearestSquared, progress);
    }
    return TBitmap();
}

// A full table has no entry left for the transparent pixels: the result
// keeps them as a picture with alpha of the table's colours.
TBitmap KeepTransparentPixels(const TBitmap& source, TBitmap reduced)
{
    if (reduced.Empty() || reduced.TransparentIndex() >= 0 || TransparentPixelCount(source) == 0)
        return reduced;
    reduced.EnableAlpha();
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            if (source.Opacity(x, y) == 0)
                reduced.SetOpacity(x, y, 0);
    return reduced;
}

} // namespace

TBitmap ReduceBitmapColors(const TBitmap& source, TColorReduction mode, TDitherMode dither, int bits,
                           const std::vector<TColor32>& customPalette, const TReduceProgress& progress)
{
    if (mode == TColorReduction::None && AnyTransparent(source))
        return source;
    return KeepTransparentPixels(source, ReduceOpaque(source, mode, dither, bits, customPalette, progress));
}

TBitmap ReduceToPalette(const TBitmap& source, const std::vector<TColor32>& palette, TDitherMode dither,
                        TColorMetric metric, const TReduceProgress& progress)
{
    const TColorMatch match = metric == TColorMetric::OkLab ? TColorMatch::NearestOkLab : TColorMatch::NearestSquared;
    return KeepTransparentPixels(source, MapToPalette(source, palette, match, dither, progress));
}

TBitmap PackIndexedPicture(const TBitmap& picture)
{
    const std::size_t entries = picture.Palette().size();
    if (picture.BitsPerPixel() != 8 || entries == 0 || entries > 16)
        return picture;
    const int depth = entries <= 2 ? 1 : 4;
    const int perByte = 8 / depth;
    TBitmap packed(picture.Width(), picture.Height(), depth);
    packed.SetPalette(picture.Palette());
    packed.SetTransparentIndex(picture.TransparentIndex());
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* in = picture.ScanLine(y);
        std::uint8_t* out = packed.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            // The leftmost pixel of a byte takes its high bits.
            const int shift = (perByte - 1 - x % perByte) * depth;
            out[x / perByte] = std::uint8_t(out[x / perByte] | ((in[x] & ((1 << depth) - 1)) << shift));
        }
    }
    return packed;
}
