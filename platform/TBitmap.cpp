/*
 * Implements a picture of 1 to 32 bits per pixel whose pixels live in a Data block shared between
 * copies. The methods that write copy the block first when it is shared. Reading turns every
 * format into 0xAARRGGBB words through ReadPixels32, using the colour table for 1, 4 and 8 bits
 * and the bit masks for 16 and 32. Writing maps a colour back through WritePixel, where
 * PaletteMapper picks the nearest table entry. DrawColours, DrawChangedPixels and
 * StretchDrawDefault build drawing on these two conversions.
 */
#include "platform/TBitmap.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/EError.h"

namespace {

int StrideFor(int width, int bpp)
{
    // Rows are padded to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
    // words, so the stride is 16 bytes.
    return int(((std::int64_t(width) * bpp + 31) / 32) * 4);
}

// A channel of `mask` widened to 8 bits (low bits repeat the high ones).
std::uint8_t Channel(std::uint32_t value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    std::uint32_t v = (value & mask) >> shift;
    // Channels of eight bits or more keep their top eight: a 10-bit value 0x3FF becomes 0xFF.
    if (bits >= 8)
        return std::uint8_t(v >> (bits - 8));
    std::uint32_t out = 0;
    int filled = 0;
    // Fewer bits are repeated until eight are filled: a 5-bit 0x1F gives 0x3FF after two copies
    // (filled 10), and the shift right by 2 gives 0xFF; 0x10 gives 0x210, then 0x84.
    while (filled < 8) {
        out = (out << bits) | v;
        filled += bits;
    }
    return std::uint8_t(out >> (filled - 8));
}

std::uint32_t Unchannel(std::uint8_t value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // The inverse keeps the top bits of the 8-bit value: 0xFF in a 5-bit mask becomes 0x1F before
    // it is shifted into place.
    const std::uint32_t v = bits >= 8 ? std::uint32_t(value) << (bits - 8) : std::uint32_t(value) >> (8 - bits);
    return (v << shift) & mask;
}

// Nearest colour-table entry by distance in RGB; ties take the lower index.
class PaletteMapper {
public:
    explicit PaletteMapper(const std::vector<TColor32>& palette) : palette_(palette) {}
    int Index(TColor32 rgb)
    {
        // The alpha byte is dropped so the cache is keyed on colour alone.
        rgb &= 0x00FFFFFFu;
        if (auto it = cache_.find(rgb); it != cache_.end())
            return it->second;
        int best = 0;
        long bestDistance = -1;
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            const long dr = long(RedComponent(palette_[i])) - RedComponent(rgb);
            const long dg = long(GreenComponent(palette_[i])) - GreenComponent(rgb);
            const long db = long(BlueComponent(palette_[i])) - BlueComponent(rgb);
            const long distance = dr * dr + dg * dg + db * db;
            // The strict less-than keeps the first of equally distant entries; an empty palette
            // returns 0.
            if (bestDistance < 0 || distance < bestDistance) {
                best = int(i);
                bestDistance = distance;
            }
        }
        cache_.emplace(rgb, best);
        return best;
    }

private:
    // Held by reference, so the mapper must not outlive the palette it was built from.
    const std::vector<TColor32>& palette_;
    std::unordered_map<TColor32, int> cache_;
};

TColor32 PaletteEntry(const std::vector<TColor32>& palette, unsigned index)
{
    // An index past the end of the table reads as black (0).
    return index < palette.size() ? palette[index] & 0x00FFFFFFu : 0;
}

// The colour-table index of pixel x of a row of 1, 4 or 8 bits per pixel.
unsigned PaletteIndexAt(const std::uint8_t* row, int bpp, int x)
{
    switch (bpp) {
    case 1:
        // Pixel 0 is the high bit of byte 0: x 9 reads bit 6 of byte 1.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        // Even x is the high nibble and odd x the low one.
        return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
    default:
        return row[x];
    }
}

void WritePixel(TBitmap& b, std::uint8_t* row, int x, TColor32 rgb, PaletteMapper* mapper)
{
    switch (b.BitsPerPixel()) {
    case 1: {
        const int i = mapper->Index(rgb) & 1;
        const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
        // Only the pixel's own bit changes; the neighbours sharing the byte are kept.
        row[x >> 3] = std::uint8_t(i ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        const int i = mapper->Index(rgb) & 15;
        std::uint8_t& p = row[x >> 1];
        p = (x & 1) ? std::uint8_t((p & 0xF0) | i) : std::uint8_t((p & 0x0F) | (i << 4));
        break;
    }
    case 8:
        row[x] = std::uint8_t(mapper->Index(rgb));
        break;
    case 16: {
        const TBitMasks& m = b.Masks();
        const std::uint32_t v = Unchannel(RedComponent(rgb), m.Red) | Unchannel(GreenComponent(rgb), m.Green) |
                                Unchannel(BlueComponent(rgb), m.Blue);
        // The word is stored low byte first, the order ReadPixels32 reads it back in.
        row[2 * x] = std::uint8_t(v);
        row[2 * x + 1] = std::uint8_t(v >> 8);
        break;
    }
    case 24:
        row[3 * x] = BlueComponent(rgb);
        row[3 * x + 1] = GreenComponent(rgb);
        row[3 * x + 2] = RedComponent(rgb);
        break;
    default: {
        const TBitMasks& m = b.Masks();
        const std::uint32_t v = Unchannel(RedComponent(rgb), m.Red) | Unchannel(GreenComponent(rgb), m.Green) |
                                Unchannel(BlueComponent(rgb), m.Blue);
        row[4 * x] = std::uint8_t(v);
        row[4 * x + 1] = std::uint8_t(v >> 8);
        row[4 * x + 2] = std::uint8_t(v >> 16);
        // With alpha the fourth byte is the opacity and is left alone here; DrawChangedPixels sets
        // it after the call.
        if (!b.HasAlpha())
            row[4 * x + 3] = std::uint8_t(v >> 24);
        break;
    }
    }
}

} // namespace

void CheckBitmapSize(std::int64_t width, std::int64_t height)
{
    if (width < 0 || height < 0 || width > TBitmap::MaxPixels || height > TBitmap::MaxPixels ||
        width * height > TBitmap::MaxPixels)
        RaiseError("Picture size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not supported (at most 268435456 pixels)");
}

TBitmap::TBitmap() : d_(std::make_shared<Data>())
{
    d_->masks = DefaultMasks(32);
}

TBitmap::TBitmap(int width, int height, int bitsPerPixel) : d_(std::make_shared<Data>())
{
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        RaiseError("Invalid pixel format");
    CheckBitmapSize(width, height);
    d_->width = width;
    d_->height = height;
    d_->bpp = bitsPerPixel;
    d_->stride = StrideFor(width, bitsPerPixel);
    d_->bits = TZeroedBytes(std::size_t(d_->stride) * std::size_t(height));
    d_->masks = DefaultMasks(bitsPerPixel);
}

TBitmap::TZeroedBytes::TZeroedBytes(const TZeroedBytes& other) : bytes_(other.bytes_.size())
{
    // memcpy is skipped for an empty buffer, whose data() may be null.
    if (bytes_.size() != 0)
        std::memcpy(bytes_.data(), other.bytes_.data(), bytes_.size());
}

TBitmap::TZeroedBytes& TBitmap::TZeroedBytes::operator=(const TZeroedBytes& other)
{
    // Builds a copy and assigns that temporary; the self check avoids copying a buffer onto
    // itself.
    if (this != &other)
        *this = TZeroedBytes(other);
    return *this;
}

TBitMasks TBitmap::DefaultMasks(int bitsPerPixel)
{
    // 16 bits default to 5-5-5 with the top bit unused; 1 to 8 bits get no masks, since they read
    // through the palette.
    if (bitsPerPixel == 16)
        return {0x7C00, 0x03E0, 0x001F};
    if (bitsPerPixel == 32 || bitsPerPixel == 24)
        return {0x00FF0000, 0x0000FF00, 0x000000FF};
    return {};
}

// A share may be let go of on another thread (the recovery store saves the
// picture on a thread of its own). The count is read without ordering, so
// when it says the pixels are ours alone the fence puts the writes that
// follow after that thread's last reads of them.
void TBitmap::Detach()
{
    // A use count above 1 means another TBitmap holds the block; copying Data gives this one its
    // own pixels, so the other copy keeps its view.
    if (d_.use_count() > 1)
        d_ = std::make_shared<Data>(*d_);
    else
        std::atomic_thread_fence(std::memory_order_acquire);
    // Any write makes the kept source bytes stale, so they are dropped whether or not the block
    // was copied.
    d_->encoded.reset();
}

void TBitmap::SetPalette(std::vector<TColor32> palette)
{
    Detach();
    for (auto& c : palette)
        c &= 0x00FFFFFFu;
    d_->palette = std::move(palette);
}

void TBitmap::SetMasks(const TBitMasks& masks)
{
    Detach();
    d_->masks = masks;
    // Alpha is kept only with the default 32-bit layout, whose fourth byte is free to hold it.
    if (masks != DefaultMasks(32))
        d_->alpha = false;
}

TBitmap TBitmap::Transparent(int width, int height)
{
    TBitmap picture(width, height, 32);
    picture.d_->alpha = true;
    return picture;
}

void TBitmap::SetTransparentIndex(int index)
{
    // Valid indices for b bits are 0 to 2^b - 1, so 4 bits allow 0 to 15; -1 clears the index, and
    // pictures over 8 bits have no table to index.
    if (index < -1 || (index >= 0 && (d_->bpp > 8 || index >= (1 << d_->bpp))))
        throw std::logic_error("SetTransparentIndex: no such entry");
    Detach();
    d_->transparentIndex = index;
}

std::uint8_t TBitmap::Opacity(int x, int y) const
{
    // Only pictures with alpha store opacity, in the fourth byte of each 4-byte pixel.
    return d_->alpha ? ScanLine(y)[4 * std::size_t(x) + 3] : 255;
}

void TBitmap::SetOpacity(int x, int y, std::uint8_t opacity)
{
    if (!d_->alpha)
        throw std::logic_error("SetOpacity on a picture without alpha");
    ScanLine(y)[4 * std::size_t(x) + 3] = opacity;
}

void TBitmap::EnableAlpha()
{
    if (d_->alpha)
        return;
    // Only the default 32-bit layout keeps its bytes; every other format is converted below into a
    // new picture that has alpha.
    if (d_->bpp == 32 && d_->masks == DefaultMasks(32)) {
        // The colours already lie where they will stay.
        for (int y = 0; y < d_->height; ++y) {
            std::uint8_t* p = ScanLine(y);
            for (int x = 0; x < d_->width; ++x)
                p[4 * x + 3] = 255;
        }
        d_->alpha = true;
        return;
    }
    // Only sourcePalette is carried into the new data; the old colour table and transparent index
    // are not kept.
    TBitmap result = Transparent(d_->width, d_->height);
    for (int y = 0; y < d_->height; ++y) {
        auto* out = reinterpret_cast<TColor32*>(result.ScanLine(y));
        ReadPixels32(*this, 0, y, d_->width, out);
        const std::uint8_t* row = ScanLine(y);
        for (int x = 0; x < d_->width; ++x) {
            // The transparent entry's pixels are told apart by their index,
            // not by their colour, which another entry may share.
            const bool transparent =
                d_->transparentIndex >= 0 && PaletteIndexAt(row, d_->bpp, x) == unsigned(d_->transparentIndex);
            out[x] = transparent ? out[x] & 0x00FFFFFFu : out[x] | 0xFF000000u; // little-endian: the fourth byte
        }
    }
    result.d_->sourcePalette = d_->sourcePalette;
    // Replacing d_ leaves any other copy that shares the old data untouched.
    d_ = std::move(result.d_);
}

void TBitmap::DropAlpha()
{
    if (!d_->alpha)
        return;
    Detach();
    d_->alpha = false;
}

std::uint8_t* TBitmap::ScanLine(int y)
{
    Detach();
    // Even a read through this non-const overload detaches; the const ScanLine keeps the pixels
    // shared.
    return d_->bits.data() + std::size_t(y) * std::size_t(d_->stride);
}

void TBitmap::SetSourceEncoding(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
{
    // Copies when shared, as Detach does, but stores the new encoding instead of clearing it.
    if (d_.use_count() > 1)
        d_ = std::make_shared<Data>(*d_);
    else
        std::atomic_thread_fence(std::memory_order_acquire);
    d_->encoded = std::move(bytes);
}

void TBitmap::SetSourcePalette(std::shared_ptr<const TSourcePalette> palette)
{
    // Copies when shared and keeps any cached encoding in place.
    if (d_.use_count() > 1)
        d_ = std::make_shared<Data>(*d_);
    d_->sourcePalette = std::move(palette);
}

bool AnyTransparent(const TBitmap& picture)
{
    if (!picture.HasAlpha())
        return false;
    for (int y = 0; y < picture.Height(); ++y) {
        // The opacity is the fourth byte of each 4-byte pixel, so p starts at offset 3 and steps
        // by 4.
        const std::uint8_t* p = picture.ScanLine(y) + 3;
        for (int x = 0; x < picture.Width(); ++x, p += 4)
            if (*p != 255)
                return true;
    }
    return false;
}

std::int64_t TransparentPixelCount(const TBitmap& picture)
{
    if (!picture.HasAlpha())
        return 0;
    std::int64_t count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.ScanLine(y) + 3;
        for (int x = 0; x < picture.Width(); ++x, p += 4)
            count += *p == 0;
    }
    return count;
}

std::uint8_t MaskedChannel(std::uint32_t value, std::uint32_t mask)
{
    return Channel(value, mask);
}

TColor32 TBitmap::PixelRGB(int x, int y) const
{
    TColor32 c = 0;
    ReadPixels32(*this, x, y, 1, &c);
    // The alpha byte is stripped so colours compare equal across formats.
    return c & 0x00FFFFFFu;
}

void TBitmap::SetPixelRGB(int x, int y, TColor32 rgb)
{
    // A fresh mapper for each call, so its cache lives only for this one pixel.
    PaletteMapper mapper(d_->palette);
    WritePixel(*this, ScanLine(y), x, rgb, &mapper);
}

void ReadPixels32(const TBitmap& source, int x, int y, int count, TColor32* out)
{
    const std::uint8_t* row = source.ScanLine(y);
    const auto& palette = source.Palette();
    const TBitMasks& m = source.Masks();
    switch (source.BitsPerPixel()) {
    case 1:
        for (int i = 0; i < count; ++i)
            out[i] = 0xFF000000u | PaletteEntry(palette, PaletteIndexAt(row, 1, x + i));
        break;
    case 4:
        for (int i = 0; i < count; ++i)
            out[i] = 0xFF000000u | PaletteEntry(palette, PaletteIndexAt(row, 4, x + i));
        break;
    case 8:
        for (int i = 0; i < count; ++i)
            out[i] = 0xFF000000u | PaletteEntry(palette, row[x + i]);
        break;
    case 16:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t v = std::uint32_t(row[2 * (x + i)]) | (std::uint32_t(row[2 * (x + i) + 1]) << 8);
            out[i] = Color32(Channel(v, m.Red), Channel(v, m.Green), Channel(v, m.Blue));
        }
        break;
    case 24:
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = row + 3 * (x + i);
            out[i] = 0xFF000000u | (TColor32(p[2]) << 16) | (TColor32(p[1]) << 8) | p[0];
        }
        break;
    default:
        // Default masks read the bytes straight as a word, fourth byte included, so pictures with
        // alpha report their opacity and pictures without report whatever that byte holds.
        if (m == TBitmap::DefaultMasks(32)) {
            // Little-endian BGRA is the 0xAARRGGBB word itself.
            const std::uint8_t* p = row + 4 * x;
            for (int i = 0; i < count; ++i, p += 4)
                out[i] = TColor32(p[0]) | (TColor32(p[1]) << 8) | (TColor32(p[2]) << 16) | (TColor32(p[3]) << 24);
        } else {
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* p = row + 4 * (x + i);
                const std::uint32_t v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                        (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
                out[i] = Color32(Channel(v, m.Red), Channel(v, m.Green), Channel(v, m.Blue));
            }
        }
        break;
    }
}

TBitmap32 BitmapToBitmap32(const TBitmap& source)
{
    TBitmap32 result(source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        ReadPixels32(source, 0, y, source.Width(), result.ScanLine(y));
    return result;
}

TBitmap32 CopyRectOpaque(const TBitmap& source, int x, int y, int width, int height)
{
    // The part of the requested rectangle that lies inside the source is copied; the rest stays
    // opaque black, 0xFF000000.
    const int x1 = std::max(x, 0), y1 = std::max(y, 0);
    const int x2 = std::min(x + width, source.Width()), y2 = std::min(y + height, source.Height());
    // Negative sizes give an empty result instead of failing.
    TBitmap32 result(std::max(width, 0), std::max(height, 0), 0xFF000000u);
    if (x1 >= x2 || y1 >= y2)
        return result;
    for (int sy = y1; sy < y2; ++sy) {
        // Offsets outside the picture shift the write: x -3 puts source column 0 at result column
        // 3.
        TColor32* out = result.ScanLine(sy - y) + (x1 - x);
        ReadPixels32(source, x1, sy, x2 - x1, out);
        for (int i = 0; i < x2 - x1; ++i)
            out[i] |= 0xFF000000u;
    }
    return result;
}

namespace {

// Draws a width x height block of colours, read a row at a time by
// `rowAt(sourceX, sourceY, count, out)`, into target with its top-left corner
// at (x, y), clipped, each colour mapped into the target's format. A target
// with alpha takes the top byte of each colour as its opacity when
// `withOpacity`, else makes the pixels opaque.
template <typename RowReader>
void DrawColours(TBitmap& target, int x, int y, int width, int height, bool withOpacity, RowReader rowAt)
{
    const int x1 = std::max(x, 0), y1 = std::max(y, 0);
    // The end is summed in 64 bits so that x + width cannot overflow int.
    const int x2 = int(std::min<std::int64_t>(std::int64_t(x) + width, target.Width()));
    const int y2 = int(std::min<std::int64_t>(std::int64_t(y) + height, target.Height()));
    if (x1 >= x2 || y1 >= y2)
        return;
    std::vector<TColor32> line(static_cast<std::size_t>(x2 - x1));
    PaletteMapper mapper(target.Palette());
    // Worked out once per call instead of once per pixel.
    const bool plain32 = target.BitsPerPixel() == 32 && target.Masks() == TBitmap::DefaultMasks(32);
    for (int ty = y1; ty < y2; ++ty) {
        // The reader is given source coordinates: target column x1 is source column x1 - x.
        rowAt(x1 - x, ty - y, x2 - x1, line.data());
        std::uint8_t* row = target.ScanLine(ty);
        if (target.HasAlpha()) {
            std::uint8_t* p = row + 4 * x1;
            for (TColor32 c : line) {
                p[0] = BlueComponent(c);
                p[1] = GreenComponent(c);
                p[2] = RedComponent(c);
                p[3] = withOpacity ? AlphaComponent(c) : 255;
                p += 4;
            }
            continue;
        }
        if (plain32) {
            // The window system leaves the alpha byte 0 where it draws.
            std::uint8_t* p = row + 4 * x1;
            for (TColor32 c : line) {
                p[0] = BlueComponent(c);
                p[1] = GreenComponent(c);
                p[2] = RedComponent(c);
                p[3] = 0;
                p += 4;
            }
            continue;
        }
        // Other formats go pixel by pixel through the mapper, whose cache serves repeated colours
        // on palette targets.
        for (int tx = x1; tx < x2; ++tx)
            WritePixel(target, row, tx, line[std::size_t(tx - x1)], &mapper);
    }
}

} // namespace

void DrawBitmap(TBitmap& target, int x, int y, const TBitmap& source)
{
    DrawColours(target, x, y, source.Width(), source.Height(), source.HasAlpha(),
                [&source](int sx, int sy, int count, TColor32* out) { ReadPixels32(source, sx, sy, count, out); });
}

void DrawBitmap32(TBitmap& target, int x, int y, const TBitmap32& source)
{
    // The reader copies straight from the 32-bit rows; withOpacity false makes the pixels of an
    // alpha target opaque.
    DrawColours(target, x, y, source.Width(), source.Height(), false,
                [&source](int sx, int sy, int count, TColor32* out) {
                    std::copy_n(source.ScanLine(sy) + sx, count, out);
                });
}

void DrawChangedPixels(TBitmap& target, int x, int y, const TBitmap32& source)
{
    const int x1 = std::max(x, 0), y1 = std::max(y, 0);
    const int x2 = int(std::min<std::int64_t>(std::int64_t(x) + source.Width(), target.Width()));
    const int y2 = int(std::min<std::int64_t>(std::int64_t(y) + source.Height(), target.Height()));
    if (x1 >= x2 || y1 >= y2)
        return;
    const bool alpha = target.HasAlpha();
    // ReadPixels32 gives the opacity as the top byte only where there is one.
    const TColor32 shownBits = alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    std::vector<TColor32> shown(static_cast<std::size_t>(x2 - x1));
    PaletteMapper mapper(target.Palette());
    for (int ty = y1; ty < y2; ++ty) {
        ReadPixels32(target, x1, ty, x2 - x1, shown.data());
        const TColor32* wanted = source.ScanLine(ty - y) + (x1 - x);
        std::uint8_t* row = nullptr;
        for (int i = 0; i < x2 - x1; ++i) {
            // Pixels already showing the wanted colour (and opacity, where the target keeps it)
            // are skipped, so unchanged areas write nothing.
            if (((wanted[i] ^ shown[std::size_t(i)]) & shownBits) == 0)
                continue;
            // Taken only for a row that changes: a picture shared with
            // another copy stays shared while nothing is written.
            if (row == nullptr)
                row = target.ScanLine(ty);
            // The opacity is masked off for WritePixel, then written into the fourth byte only
            // where the target has alpha.
            WritePixel(target, row, x1 + i, wanted[i] & 0x00FFFFFFu, &mapper);
            if (alpha)
                row[4 * (x1 + i) + 3] = AlphaComponent(wanted[i]);
        }
    }
}

namespace {

// For one axis: the source index range [first, last] that lands on each
// target index.
struct AxisMap {
    std::vector<int> first;
    std::vector<int> last;
};

AxisMap MapAxis(int sourceSize, int targetSize)
{
    AxisMap map;
    map.first.resize(std::size_t(targetSize));
    map.last.resize(std::size_t(targetSize));
    // Enlarging: each target index takes a single source index, j * source / target; from 2 to 5,
    // targets 0 to 4 take 0, 0, 0, 1, 1.
    if (targetSize >= sourceSize) {
        for (int j = 0; j < targetSize; ++j)
            map.first[std::size_t(j)] = map.last[std::size_t(j)] =
                int(std::int64_t(j) * sourceSize / targetSize);
    } else {
        // Shrinking: each source index falls into one target bucket, i * target / source. From 5
        // to 2, sources 0 to 2 go to 0 and 3 to 4 go to 1, giving the ranges [0,2] and [3,4].
        // Because target is smaller than source, every bucket gets at least one index, so no first
        // stays -1.
        std::fill(map.first.begin(), map.first.end(), -1);
        for (int i = 0; i < sourceSize; ++i) {
            const auto j = std::size_t(std::int64_t(i) * targetSize / sourceSize);
            if (map.first[j] < 0)
                map.first[j] = i;
            map.last[j] = i;
        }
    }
    return map;
}

} // namespace

void StretchDrawDefault(TBitmap& target, const TBitmap32& source)
{
    const int tw = target.Width(), th = target.Height();
    if (tw == 0 || th == 0 || source.Empty())
        return;
    const AxisMap mx = MapAxis(source.Width(), tw);
    const AxisMap my = MapAxis(source.Height(), th);
    TBitmap32 result(tw, th);
    std::vector<TColor32> rowAnd(static_cast<std::size_t>(tw));
    for (int ty = 0; ty < th; ++ty) {
        // Starts with all colour bits set and no alpha; the source pixels are ANDed into it.
        std::fill(rowAnd.begin(), rowAnd.end(), 0x00FFFFFFu);
        for (int sy = my.first[std::size_t(ty)]; sy <= my.last[std::size_t(ty)]; ++sy) {
            const TColor32* src = source.ScanLine(sy);
            for (int tx = 0; tx < tw; ++tx) {
                TColor32 v = 0x00FFFFFFu;
                for (int sx = mx.first[std::size_t(tx)]; sx <= mx.last[std::size_t(tx)]; ++sx)
                    v &= src[sx];
                rowAnd[std::size_t(tx)] &= v;
            }
        }
        std::copy(rowAnd.begin(), rowAnd.end(), result.ScanLine(ty));
    }
    // Written into the target through DrawColours, which converts it to the target's format.
    DrawBitmap32(target, 0, 0, result);
}
