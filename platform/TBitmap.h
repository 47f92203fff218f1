#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/TBitmap32.h"
#include "platform/TColor32.h"
#include "platform/uPageBuffer.h"

// Colour masks of a 16- or 32-bit picture.
struct TBitMasks {
    std::uint32_t Red = 0;
    std::uint32_t Green = 0;
    std::uint32_t Blue = 0;
    friend bool operator==(const TBitMasks&, const TBitMasks&) = default;
};

// The colour table of the indexed file a picture was read from (a PNG
// palette image): every entry with its opacity in the top byte (0xAARRGGBB,
// 255 for an entry the file gives no opacity), in the file's order, and the
// file's bits per pixel (1, 2, 4 or 8).
struct TSourcePalette {
    std::vector<TColor32> Entries;
    int BitDepth = 8;
    friend bool operator==(const TSourcePalette&, const TSourcePalette&) = default;
};

// The tileset picture: a Windows-style bitmap of 1, 4, 8, 16, 24 or 32 bits
// per pixel, with a colour table for 8 bits or fewer. Rows are kept top-down,
// each padded to a multiple of 4 bytes, in the picture's own pixel format, so
// a file's format survives a round trip.
//
// Copies share their pixels until one of them is written to (copying is
// cheap; the cell cutter and the display take copies freely).
class TBitmap {
public:
    // Pictures beyond this many pixels are refused before anything is
    // allocated (1 GiB at 32 bits per pixel).
    static constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;

    TBitmap();
    TBitmap(int width, int height, int bitsPerPixel = 32);

    int Width() const { return d_->width; }
    int Height() const { return d_->height; }
    bool Empty() const { return d_->width == 0 || d_->height == 0; }
    int BitsPerPixel() const { return d_->bpp; }
    int Stride() const { return d_->stride; }

    // Entries 0x00RRGGBB; 2^bpp entries at most.
    const std::vector<TColor32>& Palette() const { return d_->palette; }
    void SetPalette(std::vector<TColor32> palette);
    // 16 bits: 5-5-5 unless set; 32 bits: 8-8-8 with the alpha byte on top.
    const TBitMasks& Masks() const { return d_->masks; }
    // Masks other than the default ones leave no byte for an opacity: a
    // picture with alpha given them forgets it (DropAlpha).
    void SetMasks(const TBitMasks& masks);
    static TBitMasks DefaultMasks(int bitsPerPixel);

    const std::uint8_t* ScanLine(int y) const { return d_->bits.data() + std::size_t(y) * std::size_t(d_->stride); }
    std::uint8_t* ScanLine(int y);

    // The colour of a pixel, 0x00RRGGBB.
    TColor32 PixelRGB(int x, int y) const;
    // Writes a colour; a picture with a colour table takes the nearest entry,
    // a 32-bit picture gets an alpha byte of 0, or keeps the pixel's opacity
    // when it has alpha.
    void SetPixelRGB(int x, int y, TColor32 rgb);

    // Opacity. Only a 32-bit picture can keep an opacity for every pixel:
    // the fourth byte of each pixel, 0 fully transparent to 255 opaque, with
    // the colour masks the default ones (PixelRGB still gives 0x00RRGGBB).
    // A picture read from a file without transparency, and every picture
    // made by the constructor, has none, and every pixel counts as opaque.
    // This is the picture's own opacity; it has nothing to do with the alpha
    // byte of a TBitmap32, which means what painting makes it mean.
    bool HasAlpha() const { return d_->alpha; }
    // 255 for a picture without alpha.
    std::uint8_t Opacity(int x, int y) const;
    // Only for a picture with alpha (anything else is a programming error,
    // std::logic_error).
    void SetOpacity(int x, int y, std::uint8_t opacity);
    // A picture without alpha becomes a 32-bit picture with alpha, every
    // colour kept and every pixel opaque but those of a transparent entry
    // (TransparentIndex), which get 0; a picture with alpha stays as it is.
    void EnableAlpha();
    // Forgets the opacity: the picture shows its colours, every pixel opaque.
    // The bytes stay as they are (the fourth byte of a 32-bit pixel carries
    // nothing without alpha), so a picture read from a file whose opacity
    // turns out to be all 255 becomes exactly the picture read without it.
    void DropAlpha();
    // A 32-bit picture with alpha whose every pixel is transparent black.
    // Like any new picture it starts as untouched zero pages.
    static TBitmap Transparent(int width, int height);

    // An entry of the colour table that stands for "fully transparent", or
    // -1. Only a picture with a colour table has one (a colour reduction of
    // a picture with transparent pixels makes it). Writers that can say so
    // write its pixels transparent (PNG's tRNS chunk); for everything else
    // it is an entry like any other, and PixelRGB gives its colour.
    int TransparentIndex() const { return d_->transparentIndex; }
    // -1, or an index below 2^bpp of a picture with a colour table.
    void SetTransparentIndex(int index);

    // The file bytes the picture was read from, when it was read from a
    // run-length-encoded bitmap; dropped at the first change of the pixels.
    const std::shared_ptr<const std::vector<std::uint8_t>>& SourceEncoding() const { return d_->encoded; }
    void SetSourceEncoding(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

    // The colour table of the indexed file the picture was read from, or
    // none. Kept through changes of the pixels, copies and EnableAlpha, so
    // that a writer can write the picture indexed again as long as its
    // colours are still entries of that table.
    const std::shared_ptr<const TSourcePalette>& SourcePalette() const { return d_->sourcePalette; }
    void SetSourcePalette(std::shared_ptr<const TSourcePalette> palette);

    bool SharesPixelsWith(const TBitmap& other) const { return d_ == other.d_; }

private:
    // Pixel memory that starts zeroed without being written: the system
    // hands large blocks over as untouched zero pages, so the rows a short
    // file never fills cost no memory however large the declared picture.
    class TZeroedBytes {
    public:
        TZeroedBytes() = default;
        explicit TZeroedBytes(std::size_t size) : bytes_(size) {}
        TZeroedBytes(const TZeroedBytes& other);
        TZeroedBytes& operator=(const TZeroedBytes& other);
        TZeroedBytes(TZeroedBytes&& other) noexcept = default;
        TZeroedBytes& operator=(TZeroedBytes&& other) noexcept = default;
        ~TZeroedBytes() = default;
        std::uint8_t* data() const { return bytes_.data(); }

    private:
        TPageBuffer bytes_;
    };
    struct Data {
        int width = 0;
        int height = 0;
        int bpp = 32;
        int stride = 0;
        TZeroedBytes bits;
        std::vector<TColor32> palette;
        TBitMasks masks;
        std::shared_ptr<const std::vector<std::uint8_t>> encoded;
        std::shared_ptr<const TSourcePalette> sourcePalette;
        bool alpha = false;
        int transparentIndex = -1;
    };
    void Detach();
    std::shared_ptr<Data> d_;
};

// Refuses sizes that are negative or too large to hold, before allocating.
void CheckBitmapSize(std::int64_t width, std::int64_t height);

// Whether any pixel is less than opaque; never for a picture without alpha.
bool AnyTransparent(const TBitmap& picture);
// The pixels of opacity 0; none for a picture without alpha.
std::int64_t TransparentPixelCount(const TBitmap& picture);

// The bits of `mask` in `value`, widened to 8 bits (the low bits repeat the
// high ones, so a full field gives 255); 0 for an empty mask.
std::uint8_t MaskedChannel(std::uint32_t value, std::uint32_t mask);

// Converts rows of any format to 0xAARRGGBB. Alpha is 255 except for a
// 32-bit picture without masks, which keeps its alpha byte: the opacity of
// a picture with alpha.
void ReadPixels32(const TBitmap& source, int x, int y, int count, TColor32* out);
TBitmap32 BitmapToBitmap32(const TBitmap& source);

// Draws source into target with its top-left corner at (x, y), clipped to the
// target; colours are mapped into the target's format. A target with alpha
// takes the source's opacity (255 from a source without alpha); a target
// without alpha takes the colours alone and stays without.
void DrawBitmap(TBitmap& target, int x, int y, const TBitmap& source);
// The same for the colours of a 32-bit bitmap; its alpha is dropped (a
// target with alpha gets opaque pixels there).
void DrawBitmap32(TBitmap& target, int x, int y, const TBitmap32& source);
// Draws the pixels of source, 0xAARRGGBB with the alpha byte as the
// opacity, with its top-left corner at (x, y), clipped to the target, and
// writes only those the target does not already show: the same colour, and
// in a target with alpha the same opacity. A pixel left alone keeps its bytes
// (its index among equal colour-table entries, the spare byte of a 32-bit
// pixel), so writing back what was read changes nothing. A target without
// alpha takes the colours alone.
void DrawChangedPixels(TBitmap& target, int x, int y, const TBitmap32& source);

// Stretches the whole of source over the whole of target the way the window
// system stretches by default: pixels are repeated when enlarging; when
// shrinking, the rows and columns that fall together are merged by a bitwise
// AND of their colour values. Only colour is copied.
void StretchDrawDefault(TBitmap& target, const TBitmap32& source);

// Copies a rectangle of source (clipped) into a new 32-bit bitmap with alpha
// 255 in every pixel.
TBitmap32 CopyRectOpaque(const TBitmap& source, int x, int y, int width, int height);
