#include "tileset/formats/uPngFormat.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/EError.h"
#include "platform/uMessageText.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uPngTruecolour.h"

// libpng reports failures by longjmp. The frames that call setjmp below hold
// nothing with a destructor, and no C++ exception ever passes through libpng:
// every allocation and every throw happens outside those frames.

namespace {

struct PngContext {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    std::vector<std::uint8_t>* out = nullptr;
    char message[256] = {};
};

void OnError(png_structp png, png_const_charp message)
{
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep target, std::size_t count)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (count > context->size - context->pos)
        png_error(png, "Stream read error");
    std::memcpy(target, context->data + context->pos, count);
    context->pos += count;
}

void OnWrite(png_structp png, png_bytep data, std::size_t count)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        context->out->insert(context->out->end(), data, data + count);
    } catch (...) {
        failed = true;
    }
    // Raised only once the exception is gone: longjmp must not leave a
    // handler.
    if (failed)
        png_error(png, "Out of memory");
}

void OnFlush(png_structp) {}

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;  // as stored in the file
    int colorType = 0;
    png_color palette[256] = {};
    int paletteSize = 0;
    // The palette's tRNS chunk: the opacity of its first entries.
    png_byte paletteOpacity[256] = {};
    int paletteOpacitySize = 0;
    // Rows come as 8-bit blue, green, red and opacity: the file has an
    // alpha channel or a colour key, and its opacity was asked for.
    bool withOpacity = false;
    std::size_t rowBytes = 0; // after the transformations
    int passes = 1;
};

// With `keepOpacity`, a grey or truecolour file with an alpha channel or a
// colour key is read with its opacity; a palette file keeps its indices
// either way (its tRNS entries are taken from the header).
bool ReadHeader(png_structp png, png_infop info, PngHeader* header, bool keepOpacity)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType, &interlace,
                 nullptr, nullptr);
    // Checked before libpng allocates its row buffers for that width.
    if (std::uint64_t(header->width) * header->height > std::uint64_t(TBitmap::MaxPixels))
        return true;
    png_colorp palette = nullptr;
    int count = 0;
    if (header->colorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &count) != 0) {
        header->paletteSize = std::clamp(count, 0, 256);
        std::memcpy(header->palette, palette, sizeof(png_color) * std::size_t(header->paletteSize));
    }
    const bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (header->colorType == PNG_COLOR_TYPE_PALETTE && transparencyChunk) {
        png_bytep opacity = nullptr;
        int entries = 0;
        if (png_get_tRNS(png, info, &opacity, &entries, nullptr) != 0 && opacity) {
            header->paletteOpacitySize = std::clamp(entries, 0, 256);
            std::memcpy(header->paletteOpacity, opacity, std::size_t(header->paletteOpacitySize));
        }
    }
    header->withOpacity = keepOpacity && header->colorType != PNG_COLOR_TYPE_PALETTE &&
                          ((header->colorType & PNG_COLOR_MASK_ALPHA) || transparencyChunk);
    if (header->withOpacity) {
        // Grey of fewer than 8 bits widened, a colour key made an alpha
        // channel (matched on the samples as stored, 16 bits too), grey made
        // colour: every such file comes as 8-bit BGRA.
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        if (header->bitDepth == 16)
            png_set_strip_16(png);
        png_set_bgr(png);
    } else {
        if (header->bitDepth == 16)
            png_set_strip_16(png);
        if (header->colorType & PNG_COLOR_MASK_ALPHA)
            png_set_strip_alpha(png);
        if (header->colorType & PNG_COLOR_MASK_COLOR)
            png_set_bgr(png);
    }
    header->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

// Row by row into the picture's own rows, pass after pass for an
// interlaced file: no table of row pointers, which for a picture one pixel
// wide would take eight bytes a pixel.
bool ReadRows(png_structp png, std::uint8_t* firstRow, std::size_t stride, png_uint_32 height, int passes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, firstRow + y * stride, nullptr);
    return true;
}

// Ancillary chunks kept in memory at once; none is kept, so this only
// stops a file of endless small chunks from piling them up.
constexpr png_uint_32 MaxAncillaryChunks = 64;
// The largest chunk libpng may take into memory: the largest picture the
// program holds, in bytes. Only the palette and transparency chunks are
// actually read, and their lengths are checked first.
constexpr png_alloc_size_t MaxChunkBytes = png_alloc_size_t(TBitmap::MaxPixels) * 4;

class PngReadStruct {
public:
    explicit PngReadStruct(PngContext* context)
    {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, context, OnError, OnWarning);
        if (png_)
            info_ = png_create_info_struct(png_);
        if (!png_ || !info_) {
            png_destroy_read_struct(png_ ? &png_ : nullptr, nullptr, nullptr);
            RaiseError("Out of memory");
        }
        png_set_read_fn(png_, context, OnRead);
        // The same size limit as every other picture (libpng's own default
        // is a million pixels a side), and no more memory for ancillary
        // chunks than they need: they carry nothing the picture keeps, so
        // libpng skips them unread, whatever length they declare, and keeps
        // only the few chunks it must.
        constexpr png_uint_32 MaxSide = png_uint_32(TBitmap::MaxPixels);
        png_set_user_limits(png_, MaxSide, MaxSide);
        png_set_chunk_cache_max(png_, MaxAncillaryChunks);
        png_set_chunk_malloc_max(png_, MaxChunkBytes);
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    }
    ~PngReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

struct PngWriteJob {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    const png_color* palette = nullptr;
    int paletteSize = 0;
    // The palette's tRNS chunk: the opacity of its first entries.
    const png_byte* paletteOpacity = nullptr;
    int paletteOpacitySize = 0;
    int level = 9;
    bool bgr = false;
    bool filler = false; // a fourth, unused byte after each pixel
    png_bytepp rows = nullptr;
};

bool WriteImage(png_structp png, png_infop info, const PngWriteJob* job)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, job->width, job->height, job->bitDepth, job->colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job->colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, job->palette, job->paletteSize);
    if (job->colorType == PNG_COLOR_TYPE_PALETTE && job->paletteOpacitySize > 0)
        png_set_tRNS(png, info, job->paletteOpacity, job->paletteOpacitySize, nullptr);
    png_set_compression_level(png, job->level);
    png_write_info(png, info);
    if (job->bgr)
        png_set_bgr(png);
    if (job->filler)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, job->rows);
    png_write_end(png, info);
    return true;
}

class PngWriteStruct {
public:
    explicit PngWriteStruct(PngContext* context)
    {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, OnError, OnWarning);
        if (png_)
            info_ = png_create_info_struct(png_);
        if (!png_ || !info_) {
            png_destroy_write_struct(png_ ? &png_ : nullptr, nullptr);
            RaiseError("Out of memory");
        }
        png_set_write_fn(png_, context, OnWrite, OnFlush);
    }
    ~PngWriteStruct() { png_destroy_write_struct(&png_, &info_); }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

std::vector<TColor32> GreyRamp(int bitDepth)
{
    const int levels = 1 << bitDepth;
    std::vector<TColor32> ramp(std::size_t(levels), 0);
    for (int i = 0; i < levels; ++i) {
        const int v = i * 255 / (levels - 1);
        ramp[std::size_t(i)] = Color32(v, v, v, 0);
    }
    return ramp;
}

// 2-bit samples, four to a byte, widened in place to 4-bit ones.
void WidenTwoBitRow(std::uint8_t* row, int width, std::vector<std::uint8_t>& scratch)
{
    std::copy(row, row + (width + 3) / 4, scratch.begin());
    for (int x = 0; x < width; ++x) {
        const unsigned v = (scratch[std::size_t(x >> 2)] >> (6 - 2 * (x & 3))) & 3;
        std::uint8_t& b = row[x >> 1];
        b = (x & 1) ? std::uint8_t((b & 0xF0) | v) : std::uint8_t((b & 0x0F) | (v << 4));
    }
}

// The index of pixel x of a row of packed indices of `bpp` bits (1, 2, 4 or
// 8), the leftmost pixel in the high bits.
unsigned IndexAt(const std::uint8_t* row, int bpp, int x)
{
    const std::size_t bit = std::size_t(x) * std::size_t(bpp);
    return (row[bit >> 3] >> (8 - bpp - int(bit & 7))) & ((1u << bpp) - 1);
}

// Whether a pixel of a palette picture of 1, 4 or 8 bits per pixel has an
// index of `entries` or more.
bool IndexBeyond(const TBitmap& picture, int entries)
{
    const int bpp = picture.BitsPerPixel();
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x)
            if (int(IndexAt(row, bpp, x)) >= entries)
                return true;
    }
    return false;
}

// A palette picture of 1, 4 or 8 bits per pixel with the opacity its tRNS
// entries give (255 beyond them), when a pixel uses an entry that is less
// than opaque; otherwise the picture as it is.
TBitmap WithPaletteOpacity(const TBitmap& indexed, const png_byte* opacity, int entries)
{
    const int bpp = indexed.BitsPerPixel();
    const auto opacityOf = [&](int index) { return index < entries ? opacity[index] : png_byte(255); };
    bool any = false;
    for (int y = 0; y < indexed.Height() && !any; ++y)
        for (int x = 0; x < indexed.Width() && !any; ++x)
            any = opacityOf(int(IndexAt(indexed.ScanLine(y), bpp, x))) != 255;
    if (!any)
        return indexed;
    const auto& palette = indexed.Palette();
    TBitmap result = TBitmap::Transparent(indexed.Width(), indexed.Height());
    for (int y = 0; y < indexed.Height(); ++y) {
        const std::uint8_t* row = indexed.ScanLine(y);
        std::uint8_t* out = result.ScanLine(y);
        for (int x = 0; x < indexed.Width(); ++x, out += 4) {
            const int index = int(IndexAt(row, bpp, x));
            const TColor32 c = std::size_t(index) < palette.size() ? palette[std::size_t(index)] : 0;
            out[0] = BlueComponent(c);
            out[1] = GreenComponent(c);
            out[2] = RedComponent(c);
            out[3] = opacityOf(index);
        }
    }
    return result;
}

// The palette image's table as the file gives it: each entry with its tRNS
// opacity, 255 beyond the chunk.
TSourcePalette FilePalette(const PngHeader& header)
{
    TSourcePalette palette;
    palette.BitDepth = header.bitDepth;
    for (int i = 0; i < header.paletteSize; ++i) {
        const png_byte opacity = i < header.paletteOpacitySize ? header.paletteOpacity[i] : png_byte(255);
        palette.Entries.push_back(
            Color32(header.palette[i].red, header.palette[i].green, header.palette[i].blue, opacity));
    }
    return palette;
}

// The colours of a BGRA picture as 24-bit rows: what a truecolour file
// gives read without its opacity (the same samples, cut to 8 bits the same
// way).
TBitmap Without4thByte(const TBitmap& picture)
{
    TBitmap result(picture.Width(), picture.Height(), 24);
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.ScanLine(y);
        std::uint8_t* out = result.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += 4, out += 3)
            std::memcpy(out, p, 3);
    }
    return result;
}

// Pictures of fewer bytes than this are written through libpng as they
// always were, byte for byte; larger truecolour ones go through
// EncodeTruecolourPng, which is many times faster and makes no larger a
// file.
constexpr std::size_t SmallPictureBytes = std::size_t(1) << 20;

// A 32-bit picture read with its opacity whose every pixel is opaque: the
// picture the file gives without its opacity, as if it had none.
TBitmap OpaqueAsColours(TBitmap picture)
{
    return AnyTransparent(picture) ? picture : Without4thByte(picture);
}

// The signature, and a size the picture can have. A size too large to hold
// is refused in the same words as in every other format, also when it lies
// beyond libpng's own limits, which would otherwise answer first.
void CheckPngStart(std::span<const std::uint8_t> bytes)
{
    if (!IsPngData(bytes))
        RaiseError("Not a PNG file");
    const auto big32 = [&](std::size_t at) {
        return (std::int64_t(bytes[at]) << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0)
        CheckBitmapSize(big32(16), big32(20));
}

// Sets `readAgain` instead of returning a picture when a grey file read for
// its opacity turned out opaque: the caller reads it once more without.
TBitmap ReadPng(std::span<const std::uint8_t> bytes, bool keepOpacity, bool& readAgain)
{
    PngContext context;
    context.data = bytes.data();
    context.size = bytes.size();
    PngReadStruct reader(&context);
    PngHeader header;
    if (!ReadHeader(reader.Png(), reader.Info(), &header, keepOpacity))
        RaiseError(context.message);
    CheckBitmapSize(std::int64_t(header.width), std::int64_t(header.height));

    const int depth = std::min(header.bitDepth, 8);
    const bool colour = (header.colorType & PNG_COLOR_MASK_COLOR) && header.colorType != PNG_COLOR_TYPE_PALETTE;
    if (header.withOpacity) {
        TBitmap picture = TBitmap::Transparent(int(header.width), int(header.height));
        if (header.rowBytes != std::size_t(picture.Stride()))
            RaiseError("Bitmap image is not valid");
        if (!ReadRows(reader.Png(), picture.ScanLine(0), std::size_t(picture.Stride()), header.height,
                      header.passes))
            RaiseError(context.message);
        if (AnyTransparent(picture))
            return picture;
        // Every pixel opaque: the picture the file gives without its
        // opacity, as if it had none.
        if (colour)
            return Without4thByte(picture);
        readAgain = true;
        return TBitmap();
    }

    const int bpp = colour ? 24 : (depth == 2 ? 4 : depth);
    TBitmap picture(int(header.width), int(header.height), bpp);
    if (header.rowBytes > std::size_t(picture.Stride()))
        RaiseError("Bitmap image is not valid");
    if (header.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<TColor32> palette(std::size_t(std::min(header.paletteSize, 1 << depth)));
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = Color32(header.palette[i].red, header.palette[i].green, header.palette[i].blue, 0);
        picture.SetPalette(std::move(palette));
    } else if (!colour) {
        picture.SetPalette(GreyRamp(depth));
    }
    if (picture.Empty())
        return picture;

    if (!ReadRows(reader.Png(), picture.ScanLine(0), std::size_t(picture.Stride()), header.height, header.passes))
        RaiseError(context.message);
    if (depth == 2 && !colour) {
        std::vector<std::uint8_t> scratch(header.rowBytes);
        for (int y = 0; y < picture.Height(); ++y)
            WidenTwoBitRow(picture.ScanLine(y), picture.Width(), scratch);
    }
    // An index beyond the palette makes the file invalid; libpng would only
    // say so at the file's end, as a warning. A palette of every index the
    // bit depth allows needs no look.
    if (header.colorType == PNG_COLOR_TYPE_PALETTE && header.paletteSize < (1 << depth) &&
        IndexBeyond(picture, header.paletteSize))
        RaiseError("Bitmap image is not valid");
    if (header.colorType != PNG_COLOR_TYPE_PALETTE)
        return picture;
    TBitmap result = keepOpacity && header.paletteOpacitySize > 0
                         ? WithPaletteOpacity(picture, header.paletteOpacity, header.paletteOpacitySize)
                         : picture;
    result.SetSourcePalette(std::make_shared<const TSourcePalette>(FilePalette(header)));
    return result;
}

// The PNG file the job describes; `expectedSize` bytes are reserved for it.
std::vector<std::uint8_t> WritePng(const PngWriteJob& job, std::size_t expectedSize)
{
    std::vector<std::uint8_t> out;
    out.reserve(expectedSize);
    PngContext context;
    context.out = &out;
    PngWriteStruct writer(&context);
    if (!WriteImage(writer.Png(), writer.Info(), &job))
        RaiseError(context.message);
    return out;
}

// Writes index `index` for pixel x of a row of packed indices of `bitDepth`
// bits, the leftmost pixel in the high bits; the row starts zeroed.
void PutIndex(png_byte* row, std::size_t x, int bitDepth, unsigned index)
{
    const std::size_t bit = x * std::size_t(bitDepth);
    row[bit >> 3] = png_byte(row[bit >> 3] | index << (8 - bitDepth - int(bit & 7)));
}

// An indexed PNG of the given table (colours 0xAARRGGBB, AA the opacity)
// in `bitDepth` bits from rows of packed indices, `rowBytes` apart: a
// transparency chunk up to the last entry less than opaque.
std::vector<std::uint8_t> WritePackedIndexedPng(int width, int height, int bitDepth, const std::vector<TColor32>& table,
                                                std::vector<png_byte>& packed, std::size_t rowBytes,
                                                int compressionLevel)
{
    PngWriteJob job;
    job.width = png_uint_32(width);
    job.height = png_uint_32(height);
    job.level = std::clamp(compressionLevel, 0, 9);
    job.colorType = PNG_COLOR_TYPE_PALETTE;
    job.bitDepth = bitDepth;
    std::vector<png_color> palette;
    std::vector<png_byte> opacity;
    for (const TColor32 c : table) {
        palette.push_back({RedComponent(c), GreenComponent(c), BlueComponent(c)});
        opacity.push_back(AlphaComponent(c));
    }
    while (!opacity.empty() && opacity.back() == 255)
        opacity.pop_back();
    job.palette = palette.data();
    job.paletteSize = int(palette.size());
    job.paletteOpacity = opacity.data();
    job.paletteOpacitySize = int(opacity.size());
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = packed.data() + rowBytes * y;
    job.rows = rows.data();
    return WritePng(job, packed.size() / 4 + 1024);
}

// The same from one index a pixel, row by row.
std::vector<std::uint8_t> WriteIndexedPng(int width, int height, int bitDepth, const std::vector<TColor32>& table,
                                          const std::vector<std::uint8_t>& indices, int compressionLevel)
{
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    const std::size_t rowBytes = (w * std::size_t(bitDepth) + 7) / 8;
    std::vector<png_byte> packed(rowBytes * h, 0);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            PutIndex(packed.data() + rowBytes * y, x, bitDepth, indices[y * w + x]);
    return WritePackedIndexedPng(width, height, bitDepth, table, packed, rowBytes, compressionLevel);
}

// Packs the picture's own indices into the rows when it still holds the
// file's: a colour table that is the file's, entry for entry, and every
// pixel on an opaque entry (the picture shows no opacity). Entries of one
// colour then keep their pixels apart, as the file had them. False
// otherwise, the rows perhaps part written.
bool PackOwnIndices(const TBitmap& picture, const std::vector<TColor32>& entries, int bitDepth,
                    std::vector<png_byte>& packed, std::size_t rowBytes)
{
    const int bpp = picture.BitsPerPixel();
    const auto& table = picture.Palette();
    if (picture.HasAlpha() || (bpp != 1 && bpp != 4 && bpp != 8) || table.size() > entries.size())
        return false;
    for (std::size_t i = 0; i < table.size(); ++i)
        if ((table[i] & 0x00FFFFFFu) != (entries[i] & 0x00FFFFFFu))
            return false;
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* row = picture.ScanLine(y);
        png_byte* out = packed.data() + rowBytes * std::size_t(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const unsigned index = IndexAt(row, bpp, x);
            if (index >= table.size() || index >= (1u << bitDepth) || AlphaComponent(entries[index]) != 255)
                return false;
            PutIndex(out, std::size_t(x), bitDepth, index);
        }
    }
    return true;
}

// The picture in the table of the indexed file it was read from, when
// every pixel's colour and opacity is an entry of it (a fully transparent
// pixel, whose colour does not show, may take the first fully transparent
// entry); otherwise nothing. The indices go straight into the rows the file
// is written from.
std::optional<std::vector<std::uint8_t>> EncodeInSourcePalette(const TBitmap& picture, const TSourcePalette& source,
                                                               int compressionLevel)
{
    const auto& entries = source.Entries;
    const int bitDepth = source.BitDepth;
    if (entries.empty() || (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8) ||
        entries.size() > (std::size_t(1) << bitDepth))
        return std::nullopt;
    std::unordered_map<TColor32, std::uint8_t> entryOf;
    int firstClear = -1;
    for (std::size_t i = entries.size(); i-- > 0;) {
        entryOf[entries[i]] = std::uint8_t(i);
        if (AlphaComponent(entries[i]) == 0)
            firstClear = int(i);
    }
    TBitmap shown = picture;
    if (picture.TransparentIndex() >= 0)
        shown.EnableAlpha();
    const std::size_t width = std::size_t(shown.Width()), height = std::size_t(shown.Height());
    const std::size_t rowBytes = (width * std::size_t(bitDepth) + 7) / 8;
    std::vector<png_byte> packed(rowBytes * height, 0);
    if (PackOwnIndices(shown, entries, bitDepth, packed, rowBytes))
        return WritePackedIndexedPng(int(width), int(height), bitDepth, entries, packed, rowBytes, compressionLevel);
    std::fill(packed.begin(), packed.end(), png_byte(0));
    std::vector<TColor32> line(width);
    // Neighbours mostly share a colour: the last one found is tried first.
    TColor32 lastKey = 0;
    unsigned lastIndex = 256;
    for (std::size_t y = 0; y < height; ++y) {
        ReadPixels32(shown, 0, int(y), int(width), line.data());
        png_byte* row = packed.data() + rowBytes * y;
        for (std::size_t x = 0; x < width; ++x) {
            // ReadPixels32 gives a picture with alpha its opacity on top.
            const TColor32 key = shown.HasAlpha() ? line[x] : line[x] | 0xFF000000u;
            if (lastIndex > 255 || key != lastKey) {
                const auto found = entryOf.find(key);
                if (found != entryOf.end())
                    lastIndex = found->second;
                else if (AlphaComponent(key) == 0 && firstClear >= 0)
                    lastIndex = unsigned(firstClear);
                else
                    return std::nullopt;
                lastKey = key;
            }
            PutIndex(row, x, bitDepth, lastIndex);
        }
    }
    return WritePackedIndexedPng(int(width), int(height), bitDepth, entries, packed, rowBytes, compressionLevel);
}

} // namespace

TBitmap DecodePng(std::span<const std::uint8_t> bytes, TPngOpacity opacity)
{
    CheckPngStart(bytes);
    if (std::optional<TBitmap> fast = DecodeTruecolourPng(bytes, opacity == TPngOpacity::Keep))
        return fast->HasAlpha() ? OpaqueAsColours(std::move(*fast)) : std::move(*fast);
    return DecodePngWithLibpng(bytes, opacity);
}

TBitmap DecodePngWithLibpng(std::span<const std::uint8_t> bytes, TPngOpacity opacity)
{
    CheckPngStart(bytes);
    bool readAgain = false;
    TBitmap picture = ReadPng(bytes, opacity == TPngOpacity::Keep, readAgain);
    if (readAgain)
        picture = ReadPng(bytes, false, readAgain);
    return picture;
}

bool IsPngData(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t signatureSize = 8;
    return bytes.size() >= signatureSize && png_sig_cmp(bytes.data(), 0, signatureSize) == 0;
}

TBitmap LoadPngImage(const std::string& path, TPngOpacity opacity)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    try {
        return DecodePng(bytes, opacity);
    } catch (const ETessarel& e) {
        RaiseError(FileReadFailure(path, e.what()));
    }
}

std::vector<std::uint8_t> EncodePng(const TBitmap& picture, int compressionLevel)
{
    if (picture.Empty())
        RaiseError("Cannot save an empty picture as PNG");
    if (const auto& source = picture.SourcePalette())
        if (auto indexed = EncodeInSourcePalette(picture, *source, compressionLevel))
            return std::move(*indexed);
    PngWriteJob job;
    job.width = png_uint_32(picture.Width());
    job.height = png_uint_32(picture.Height());
    job.level = std::clamp(compressionLevel, 0, 9);

    const int bpp = picture.BitsPerPixel();
    std::vector<png_color> palette;
    std::vector<png_byte> paletteOpacity;
    // Pictures whose rows libpng cannot take as they are get converted to
    // 24-bit BGR rows first.
    TBitmap converted;
    const TBitmap* source = &picture;
    if (bpp < 16) {
        job.colorType = PNG_COLOR_TYPE_PALETTE;
        job.bitDepth = bpp;
        palette.resize(std::size_t(1) << bpp);
        const auto& entries = picture.Palette();
        for (std::size_t i = 0; i < palette.size() && i < entries.size(); ++i)
            palette[i] = {RedComponent(entries[i]), GreenComponent(entries[i]), BlueComponent(entries[i])};
        job.palette = palette.data();
        job.paletteSize = int(palette.size());
        // Entries up to the transparent one, all opaque but that one.
        if (const int transparent = picture.TransparentIndex(); transparent >= 0) {
            paletteOpacity.assign(std::size_t(transparent) + 1, 255);
            paletteOpacity.back() = 0;
            job.paletteOpacity = paletteOpacity.data();
            job.paletteOpacitySize = int(paletteOpacity.size());
        }
    } else if (bpp == 24) {
        job.bgr = true;
    } else if (bpp == 32 && picture.Masks() == TBitmap::DefaultMasks(32)) {
        job.bgr = true;
        // The rows as they lie: BGRA, or BGR and a byte that means nothing.
        if (AnyTransparent(picture))
            job.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        else
            job.filler = true;
    } else {
        converted = TBitmap(picture.Width(), picture.Height(), 24);
        std::vector<TColor32> line(std::size_t(picture.Width()));
        for (int y = 0; y < picture.Height(); ++y) {
            ReadPixels32(picture, 0, y, picture.Width(), line.data());
            std::uint8_t* p = converted.ScanLine(y);
            for (const TColor32 c : line) {
                *p++ = BlueComponent(c);
                *p++ = GreenComponent(c);
                *p++ = RedComponent(c);
            }
        }
        source = &converted;
        job.bgr = true;
    }

    if (job.colorType != PNG_COLOR_TYPE_PALETTE &&
        std::size_t(source->Stride()) * std::size_t(source->Height()) >= SmallPictureBytes) {
        const TTruecolourRows rows = job.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? TTruecolourRows::Bgra
                                     : source->BitsPerPixel() == 32           ? TTruecolourRows::Bgrx
                                                                              : TTruecolourRows::Bgr;
        if (auto fast = EncodeTruecolourPng(*source, rows, job.level))
            return std::move(*fast);
    }

    // libpng only reads the rows; it takes them as non-const pointers.
    std::vector<png_bytep> rows(std::size_t(source->Height()));
    for (int y = 0; y < source->Height(); ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(source->ScanLine(y));
    job.rows = rows.data();

    return WritePng(job, std::size_t(source->Stride()) * std::size_t(source->Height()) / 4 + 1024);
}

std::optional<std::vector<std::uint8_t>> EncodeIndexedPng(const TBitmap& picture, int compressionLevel)
{
    if (picture.Empty())
        RaiseError("Cannot save an empty picture as PNG");
    const bool withAlpha = picture.HasAlpha() || picture.TransparentIndex() >= 0;
    TBitmap shown = picture;
    if (picture.TransparentIndex() >= 0)
        shown.EnableAlpha();
    const std::size_t width = std::size_t(shown.Width()), height = std::size_t(shown.Height());
    // The distinct (colour, opacity) pairs in reading order, and for each
    // pixel the place of its pair among them: the rows are read once.
    std::unordered_map<std::uint32_t, std::uint8_t> seen;
    std::vector<std::uint32_t> entries;
    std::vector<std::uint8_t> firstSeen(width * height);
    std::vector<std::uint32_t> line(width);
    for (std::size_t y = 0; y < height; ++y) {
        ReadPixels32(shown, 0, int(y), int(width), line.data());
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t rgb = line[x] & 0x00FFFFFFu;
            const std::uint32_t k =
                withAlpha ? rgb | std::uint32_t(shown.Opacity(int(x), int(y))) << 24 : rgb | 0xFF000000u;
            auto found = seen.find(k);
            if (found == seen.end()) {
                if (entries.size() == 256)
                    return std::nullopt;
                found = seen.emplace(k, std::uint8_t(entries.size())).first;
                entries.push_back(k);
            }
            firstSeen[y * width + x] = found->second;
        }
    }
    // The entries less than opaque first, so that the transparency chunk
    // stays short; otherwise in reading order.
    std::vector<std::uint8_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = std::uint8_t(i);
    std::stable_partition(order.begin(), order.end(), [&](std::uint8_t i) { return (entries[i] >> 24) != 255; });
    std::array<std::uint8_t, 256> index{};
    for (std::size_t i = 0; i < order.size(); ++i)
        index[order[i]] = std::uint8_t(i);

    std::vector<TColor32> table;
    for (const std::uint8_t i : order)
        table.push_back(entries[i]);
    for (std::uint8_t& i : firstSeen)
        i = index[i];
    const int bitDepth = entries.size() <= 2 ? 1 : entries.size() <= 4 ? 2 : entries.size() <= 16 ? 4 : 8;
    return WriteIndexedPng(int(width), int(height), bitDepth, table, firstSeen, compressionLevel);
}

void SavePngImage(const std::string& path, const TBitmap& picture, int compressionLevel)
{
    SaveFileAtomically(path, EncodePng(picture, compressionLevel));
}

std::string_view TPngFormat::Name() const { return "Portable Network Graphic"; }

std::span<const std::string_view> TPngFormat::Extensions() const
{
    static constexpr std::array<std::string_view, 1> extensions = {".png"};
    return extensions;
}

TTilesetPicture TPngFormat::Read(std::span<const std::uint8_t> bytes) const
{
    return {DecodePng(bytes, TPngOpacity::Keep), std::nullopt};
}

std::vector<std::uint8_t> TPngFormat::Write(const TBitmap& picture, const TTilesetGeometry&) const
{
    return EncodePng(picture, CompressionLevel);
}

void TPngFormat::SaveAtLevel(const std::string& path, const TBitmap& picture, const TTilesetGeometry&,
                             int compressionLevel) const
{
    SavePngImage(path, picture, compressionLevel);
}
