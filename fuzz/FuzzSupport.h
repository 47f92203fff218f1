#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <span>

#include "platform/EError.h"
#include "platform/TBitmap.h"

// What every fuzz target shares. A target hands the bytes to one reader the
// way the program does; refusing them with ETessarel (the message the user
// reads) is the one accepted way to fail. Anything else (a crash, a
// sanitizer report, a leak, a run past a second or 2 GiB) is a finding.
namespace fuzz {

using Bytes = std::span<const std::uint8_t>;

// Inputs declaring more pixels than this, or more rows, are skipped. The
// readers accept up to 2^28 pixels, and writing, reading back and comparing
// a picture that size takes seconds (for a tall, thin one the work per row
// is what counts), which would drown the search in slow runs. The table
// tests cover the large sizes.
constexpr std::int64_t MaxPixels = std::int64_t(1) << 21;
constexpr std::int64_t MaxRows = std::int64_t(1) << 16;

inline std::uint32_t U16(Bytes b, std::size_t at) { return std::uint32_t(b[at] | (b[at + 1] << 8)); }
inline std::uint32_t U32(Bytes b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
inline std::uint32_t BigU32(Bytes b, std::size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The pixels of a picture, counted as too many when it has too many rows.
inline std::int64_t Counted(std::int64_t width, std::int64_t height)
{
    return height > MaxRows ? MaxPixels + 1 : width * height;
}

// The pixel count a bitmap file's header declares; 0 when there is no
// header to read (the reader then refuses the file quickly anyway).
inline std::int64_t DeclaredBmpPixels(Bytes b)
{
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return 0;
    if (U32(b, 14) == 12)
        return Counted(U16(b, 18), U16(b, 20));
    const std::int64_t width = std::int32_t(U32(b, 18));
    const std::int64_t height = std::int32_t(U32(b, 22));
    return Counted(std::llabs(width), std::llabs(height));
}

// The pixel count of a PNG file's IHDR chunk. It should come first, but
// libpng steps over unknown chunks before it, so it is looked for.
inline std::int64_t DeclaredPngPixels(Bytes b)
{
    std::size_t at = 8;
    while (at + 16 <= b.size()) {
        if (std::memcmp(b.data() + at + 4, "IHDR", 4) == 0)
            return Counted(BigU32(b, at + 8), BigU32(b, at + 12));
        const std::uint64_t length = BigU32(b, at);
        if (length > b.size())
            return 0;
        at += 12 + std::size_t(length);
    }
    return 0;
}

inline bool TooLarge(std::int64_t pixels) { return pixels > MaxPixels; }

// A property of the program that must hold for every input the readers
// accept; a failure aborts, which libFuzzer reports with the input.
inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz property failed: %s\n", what);
        std::abort();
    }
}

// Same size, pixel format, masks, alpha, pixel bytes (the opacity with
// them) and colour table (a table written out is padded with black to its
// full length).
inline bool SamePicture(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitsPerPixel() != b.BitsPerPixel() ||
        a.Masks() != b.Masks() || a.HasAlpha() != b.HasAlpha())
        return false;
    // Rows lie one after another, so the pixels compare in one go.
    if (!a.Empty() && std::memcmp(a.ScanLine(0), b.ScanLine(0), std::size_t(a.Stride()) * std::size_t(a.Height())) != 0)
        return false;
    const auto& pa = a.Palette();
    const auto& pb = b.Palette();
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i)
        if ((i < pa.size() ? pa[i] : 0) != (i < pb.size() ? pb[i] : 0))
            return false;
    return true;
}

} // namespace fuzz
