/*
 * Turns the tile data of one layer or chunk between its text in the map and a vector of 32-bit
 * tile numbers. LayerDataFormat maps the map's two words to a format. DecodeLayerData first bounds
 * the declared count. It then either parses CSV, or strips whitespace, decodes base64 and copies
 * or decompresses straight into a vector of exactly that many numbers. EncodeLayerData goes the
 * other way: CSV keeps the original text around the new numbers, and base64 packs the numbers
 * little-endian, compresses them and keeps the whitespace around the original.
 */
#include "tileset/uTileLayerData.h"

#include <libdeflate.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <QByteArray>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/EError.h"
#include "platform/uMessageText.h"

namespace {

std::string Quoted(std::string_view text)
{
    // Appended rather than added up: GCC 12 at -O3 warns falsely of an
    // overlapping copy for the sum.
    std::string quoted(1, '"');
    quoted += MessageExcerpt(text);
    quoted += '"';
    return quoted;
}

bool IsSpace(char c)
{
    // Only space, tab, line feed and carriage return count, so any other control character in CSV
    // or base64 text is refused rather than skipped.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string WrongCount(std::int64_t found, std::int64_t count)
{
    return "the data holds " + std::to_string(found) + " tiles, but the layer has " + std::to_string(count);
}

// Reads comma-separated decimal numbers with whitespace allowed around each and one comma allowed
// after the last, so "1, 2,\n3," and "1,2,3" both give three numbers, and an all-space text gives
// none. A doubled comma, a sign or any other character where a number belongs is refused, as is a
// count other than `count`.
std::vector<std::uint32_t> DecodeCsv(std::string_view text, std::int64_t count)
{
    std::vector<std::uint32_t> tiles;
    // count is at most MaxLayerTiles here, since DecodeLayerData checks it first, so this
    // reservation is bounded whatever the text holds.
    tiles.reserve(std::size_t(count));
    std::size_t at = 0;
    const std::size_t size = text.size();
    while (true) {
        while (at < size && IsSpace(text[at]))
            ++at;
        if (at == size)
            break;
        const std::size_t start = at;
        std::uint64_t value = 0;
        // The loop stops once the value passes 32 bits, so it cannot overflow 64: "4294967296"
        // reaches 4294967296 and is refused below. Leading zeros are read, so "007" gives 7.
        while (at < size && text[at] >= '0' && text[at] <= '9' && value <= 0xFFFFFFFFu)
            value = value * 10 + std::uint64_t(text[at++] - '0');
        if (at == start || value > 0xFFFFFFFFu)
            RaiseError("the CSV data holds " + Quoted(text.substr(start, 12)) + " where a tile number should be");
        // Checked before the push, so data with too many numbers is refused at the first extra one
        // and the vector never grows past `count`.
        if (std::int64_t(tiles.size()) == count)
            RaiseError(WrongCount(count + 1, count) + " (or more)");
        tiles.push_back(std::uint32_t(value));
        while (at < size && IsSpace(text[at]))
            ++at;
        // After a number only a comma or the end may follow: "1 2" is refused at "2".
        if (at < size && text[at] == ',')
            ++at;
        else if (at < size)
            RaiseError("the CSV data holds " + Quoted(text.substr(at, 12)) + " where a comma should be");
    }
    if (std::int64_t(tiles.size()) != count)
        RaiseError(WrongCount(std::int64_t(tiles.size()), count));
    return tiles;
}

struct TDecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct TCompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

const char* CompressionName(TLayerCompression compression)
{
    switch (compression) {
    case TLayerCompression::Zlib:
        return "zlib";
    case TLayerCompression::Gzip:
        return "gzip";
    case TLayerCompression::Zstd:
        return "zstd";
    case TLayerCompression::None:
        break;
    }
    return "uncompressed";
}

// Each tile takes four bytes, so bytes / 4 is the layer's tile count: 400 bytes give "100 tiles".
[[noreturn]] void RefuseTooLong(TLayerCompression compression, std::size_t bytes)
{
    RaiseError(std::string("the ") + CompressionName(compression) + " data decompresses to more than the " +
               std::to_string(bytes / 4) + " tiles the layer has");
}

// Decompresses into exactly `bytes` bytes at `out`; more is refused before
// it is made, so a small file cannot make a large allocation.
void Decompress(const QByteArray& packed, TLayerCompression compression, std::uint8_t* out, std::size_t bytes)
{
    std::size_t made = 0;
    if (compression == TLayerCompression::Zstd) {
        // A frame header that declares a size past the buffer is refused before any output is
        // made. A frame that declares no size goes on to decompression, which stops at the
        // buffer's end.
        const unsigned long long declared = ZSTD_getFrameContentSize(packed.constData(), std::size_t(packed.size()));
        if (declared == ZSTD_CONTENTSIZE_ERROR)
            RaiseError("the zstd data is damaged (it is no zstd frame)");
        if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared > bytes)
            RefuseTooLong(compression, bytes);
        // One call with the room the layer needs: zstd stops at its end.
        const std::size_t result = ZSTD_decompress(out, bytes, packed.constData(), std::size_t(packed.size()));
        if (ZSTD_isError(result)) {
            // Output that would run past `bytes` shows up as this error, and it is reported as too
            // long rather than as damaged.
            if (ZSTD_getErrorCode(result) == ZSTD_error_dstSize_tooSmall)
                RefuseTooLong(compression, bytes);
            RaiseError(std::string("the zstd data is damaged (") + ZSTD_getErrorName(result) + ")");
        }
        made = result;
    } else {
        const std::unique_ptr<libdeflate_decompressor, TDecompressorFree> d(libdeflate_alloc_decompressor());
        // A null decompressor means libdeflate could not allocate, so it is reported as
        // std::bad_alloc.
        if (!d)
            throw std::bad_alloc();
        // None never reaches here, since DecodeBase64 copies uncompressed data itself; any
        // compression other than zlib is taken as gzip.
        const auto decompress =
            compression == TLayerCompression::Zlib ? libdeflate_zlib_decompress : libdeflate_gzip_decompress;
        // Passing &made lets a stream that ends early succeed with fewer bytes. The check at the
        // end then reports it by tile count instead of as damage.
        const libdeflate_result result =
            decompress(d.get(), packed.constData(), std::size_t(packed.size()), out, bytes, &made);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
            RefuseTooLong(compression, bytes);
        if (result != LIBDEFLATE_SUCCESS)
            RaiseError(std::string("the ") + CompressionName(compression) + " data is damaged");
    }
    // Short output: 402 bytes of 800 give "holds 100 tiles and a part, but the layer has 200".
    if (made != bytes)
        RaiseError("the " + std::string(CompressionName(compression)) + " data holds " + std::to_string(made / 4) +
                   " tiles" + (made % 4 ? " and a part" : "") + ", but the layer has " + std::to_string(bytes / 4));
}

// The numbers as the file stores them, 32-bit little-endian, turned in
// place between that and this machine's order.
void SwapToLittleEndian(std::vector<std::uint32_t>& tiles)
{
    // On a little-endian machine this does nothing. The swap is its own inverse, so one call
    // serves both reading and writing: 0x11223344 becomes 0x44332211.
    if constexpr (std::endian::native == std::endian::big)
        for (std::uint32_t& t : tiles)
            t = (t >> 24) | ((t >> 8) & 0xFF00u) | ((t << 8) & 0xFF0000u) | (t << 24);
}

std::vector<std::uint32_t> DecodeBase64(std::string_view text, const TLayerDataFormat& format, std::int64_t count)
{
    // Base64 in a map is often wrapped and indented, and decoding aborts on any character outside
    // the alphabet, so the whitespace is taken out first.
    QByteArray compact;
    compact.reserve(qsizetype(text.size()));
    for (const char c : text)
        if (!IsSpace(c))
            compact.append(c);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        RaiseError("the data is not base64");
    // count is at most 2^26, so bytes is at most 256 MiB and the product cannot overflow.
    const std::size_t bytes = std::size_t(count) * 4;
    std::vector<std::uint32_t> tiles(static_cast<std::size_t>(count));
    // The numbers are written straight into the vector's storage, with no buffer in between.
    std::uint8_t* to = reinterpret_cast<std::uint8_t*>(tiles.data());
    if (format.Compression == TLayerCompression::None) {
        // Uncompressed data must hold exactly four bytes per tile: 3 tiles need 12.
        if (std::size_t(decoded.decoded.size()) != bytes)
            RaiseError("the data holds " + std::to_string(decoded.decoded.size()) + " bytes, but the layer's " +
                       std::to_string(count) + " tiles take " + std::to_string(bytes));
        std::memcpy(to, decoded.decoded.constData(), bytes);
    } else {
        Decompress(*decoded, format.Compression, to, bytes);
    }
    SwapToLittleEndian(tiles);
    return tiles;
}

// Rebuilds CSV by walking the original text and putting the next tile number in place of each run
// of digits, copying every other character. Spacing, line breaks and a trailing comma therefore
// survive: "1, 2,\n3" with {5, 0, 7} gives "5, 0,\n7". The tiles must be the ones decoded from
// `original`, one for each run of digits.
std::string EncodeCsv(const std::vector<std::uint32_t>& tiles, std::string_view original)
{
    std::string out;
    out.reserve(original.size() + tiles.size());
    std::size_t next = 0, at = 0;
    while (at < original.size()) {
        if (original[at] >= '0' && original[at] <= '9') {
            while (at < original.size() && original[at] >= '0' && original[at] <= '9')
                ++at;
            out += std::to_string(tiles[next++]);
        } else {
            out += original[at++];
        }
    }
    return out;
}

// The level of zlib and gzip data when the map names none: the fastest,
// since a large map's layers are rewritten whole. Its data is a few tenths
// larger than at the usual default of 6, which a map's compressionlevel
// asks for.
constexpr int DefaultDeflateLevel = 1;

// The compressed bytes and their count; the buffer is left uninitialised,
// so only what is written costs memory.
struct TPacked {
    std::unique_ptr<std::uint8_t[]> Bytes;
    std::size_t Size = 0;
};

TPacked Compress(const std::uint8_t* raw, std::size_t size, TLayerCompression compression, int level)
{
    TPacked out;
    if (compression == TLayerCompression::Zstd) {
        // The bound is zstd's worst case for this size, so compression never runs out of room.
        const std::size_t bound = ZSTD_compressBound(size);
        out.Bytes.reset(new std::uint8_t[bound]);
        // Levels above 0 go to zstd as given, and the map's level is clamped to at most 22; 0 and
        // -1 take zstd's default.
        out.Size = ZSTD_compress(out.Bytes.get(), bound, raw, size, level > 0 ? level : ZSTD_CLEVEL_DEFAULT);
        if (ZSTD_isError(out.Size))
            RaiseError(std::string("zstd could not compress the data (") + ZSTD_getErrorName(out.Size) + ")");
        return out;
    }
    const std::unique_ptr<libdeflate_compressor, TCompressorFree> c(
        libdeflate_alloc_compressor(level >= 0 && level <= 9 ? level : DefaultDeflateLevel));
    if (!c)
        throw std::bad_alloc();
    const bool zlib = compression == TLayerCompression::Zlib;
    const std::size_t bound =
        zlib ? libdeflate_zlib_compress_bound(c.get(), size) : libdeflate_gzip_compress_bound(c.get(), size);
    out.Bytes.reset(new std::uint8_t[bound]);
    out.Size = zlib ? libdeflate_zlib_compress(c.get(), raw, size, out.Bytes.get(), bound)
                    : libdeflate_gzip_compress(c.get(), raw, size, out.Bytes.get(), bound);
    if (out.Size == 0)
        RaiseError("the data could not be compressed");
    return out;
}

std::string EncodeBase64(const std::vector<std::uint32_t>& tiles, std::string_view original,
                         const TLayerDataFormat& format, int level)
{
    // Stored as they are on a little-endian machine, else turned in a copy.
    std::vector<std::uint32_t> turned;
    if constexpr (std::endian::native == std::endian::big) {
        turned = tiles;
        SwapToLittleEndian(turned);
    }
    // turned is empty on a little-endian machine, so raw then points into tiles with no copy.
    const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(turned.empty() ? tiles.data() : turned.data());
    std::size_t size = tiles.size() * 4;
    TPacked packed;
    if (format.Compression != TLayerCompression::None) {
        packed = Compress(raw, size, format.Compression, level);
        // packed lives to the end of the function, so the view made from raw below stays valid.
        raw = packed.Bytes.get();
        size = packed.Size;
    }
    // fromRawData makes no copy. toBase64 gives padded base64 on one line, so line breaks inside
    // the original base64 are not kept, only those around it.
    const QByteArray encoded =
        QByteArray::fromRawData(reinterpret_cast<const char*>(raw), qsizetype(size)).toBase64();
    // The spaces and line breaks around the base64, as the file had them.
    std::size_t lead = 0, trail = original.size();
    while (lead < trail && IsSpace(original[lead]))
        ++lead;
    while (trail > lead && IsSpace(original[trail - 1]))
        --trail;
    // With an original of "\n   AAAA\n  ", lead is 4 and trail is 8, so the output is "\n   ",
    // then the new base64, then "\n  ".
    std::string out(original.substr(0, lead));
    out.append(encoded.constData(), std::size_t(encoded.size()));
    out += original.substr(trail);
    return out;
}

} // namespace

TLayerDataFormat LayerDataFormat(std::string_view encoding, std::string_view compression)
{
    TLayerDataFormat format;
    if (encoding == "csv")
        format.Encoding = TLayerEncoding::Csv;
    else if (encoding == "base64")
        format.Encoding = TLayerEncoding::Base64;
    else
        RaiseError("the data's encoding " + Quoted(encoding) + " is not one Tessarel reads (csv or base64)");
    if (compression.empty())
        format.Compression = TLayerCompression::None;
    else if (compression == "zlib")
        format.Compression = TLayerCompression::Zlib;
    else if (compression == "gzip")
        format.Compression = TLayerCompression::Gzip;
    else if (compression == "zstd")
        format.Compression = TLayerCompression::Zstd;
    else
        RaiseError("the data's compression " + Quoted(compression) + " is not one Tessarel reads (zlib, gzip or zstd)");
    // A compression with CSV is refused even when both words are known.
    if (format.Encoding == TLayerEncoding::Csv && format.Compression != TLayerCompression::None)
        RaiseError("CSV data cannot be compressed; the data gives " + Quoted(compression));
    return format;
}

std::vector<std::uint32_t> DecodeLayerData(std::string_view text, const TLayerDataFormat& format, std::int64_t count)
{
    // The count is checked before any decoder reserves room for it.
    if (count < 0 || count > MaxLayerTiles)
        RaiseError("the layer declares " + std::to_string(count) + " tiles; Tessarel reads at most " +
                   std::to_string(MaxLayerTiles));
    return format.Encoding == TLayerEncoding::Csv ? DecodeCsv(text, count) : DecodeBase64(text, format, count);
}

std::string EncodeLayerData(const std::vector<std::uint32_t>& tiles, std::string_view original,
                            const TLayerDataFormat& format, int level)
{
    // `format` must be the one `original` was decoded with, since rebuilding CSV walks the
    // original's numbers.
    return format.Encoding == TLayerEncoding::Csv ? EncodeCsv(tiles, original)
                                                  : EncodeBase64(tiles, original, format, level);
}
