/*
 * Writes and reads 8-bit RGB and RGBA PNG files with libdeflate, and uses zlib only to combine
 * Adler-32 sums. EncodeTruecolourPng cuts the rows into pieces. Worker threads take piece indices
 * from one atomic counter, then filter and raw-deflate each piece into its own slot. The pieces
 * are joined into one zlib stream by turning each non-last piece's final block into an ordinary
 * one followed by an empty stored block, and the stream is wrapped in IHDR, IDAT and IEND chunks.
 * DecodeTruecolourPng accepts only a narrow layout (IHDR first, bit depth 8, colour type 2 or 6,
 * no interlace, no tRNS or critical chunk before consecutive IDATs), inflates all image data in
 * one call and unfilters it straight into the picture's rows; both functions return an empty
 * optional for input they do not handle.
 */
#include "tileset/formats/uPngTruecolour.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

#include "platform/EError.h"
#include "platform/uPageBuffer.h"

namespace {

// The eight bytes every PNG file starts with, written first when encoding and compared before any
// chunk is read when decoding.
constexpr std::array<std::uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Each IDAT chunk carries at most 1 MiB of the zlib stream: a 2.5 MiB stream becomes chunks of 1,
// 1 and 0.5 MiB.
constexpr std::size_t MaxIdatBytes = std::size_t(1) << 20;
// The rows are deflated in pieces of about this many filtered bytes: small
// enough that both cores stay busy to the end, large enough that starting
// each piece without the previous one's 32 KiB window costs nothing that
// shows (well under a thousandth of the file).
constexpr std::size_t PieceBytes = std::size_t(4) << 20;

// PNG keeps chunk lengths, CRCs and image sizes big-endian: the bytes 00 00 01 0D read as 269.
std::uint32_t Big32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// A PNG chunk is the data length, the four type letters, the data, then a CRC-32 over type and
// data only, which is why the CRC starts at `start` and not at the length; `type` must point at
// four characters.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, std::span<const std::uint8_t> data)
{
    PutBig32(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, std::uint32_t(libdeflate_crc32(0, out.data() + start, out.size() - start)));
}

// Owns one libdeflate compressor for one worker; a null result from the allocator becomes
// std::bad_alloc, which the worker loop catches and rethrows on the calling thread. Copying is
// deleted so the compressor is freed exactly once.
struct TCompressor {
    explicit TCompressor(int level) : c(libdeflate_alloc_compressor(level))
    {
        if (!c)
            throw std::bad_alloc();
    }
    ~TCompressor() { libdeflate_free_compressor(c); }
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;
    libdeflate_compressor* c;
};

// Owns the decompressor for one DecodeTruecolourPng call, with the same null-to-bad_alloc rule and
// single ownership as TCompressor.
struct TDecompressor {
    TDecompressor() : d(libdeflate_alloc_decompressor())
    {
        if (!d)
            throw std::bad_alloc();
    }
    ~TDecompressor() { libdeflate_free_decompressor(d); }
    TDecompressor(const TDecompressor&) = delete;
    TDecompressor& operator=(const TDecompressor&) = delete;
    libdeflate_decompressor* d;
};

// ---- Joining deflate streams ----------------------------------------------
// libdeflate ends every stream with a final block. To join the pieces into
// one stream, each piece but the last has the final mark of its last block
// cleared and an empty stored block appended, which brings the next piece to
// a byte boundary (as a zlib sync flush does). Finding the last block means
// walking the piece's blocks, decoding their symbols without producing any
// output.

class TBitReader {
public:
    // Reads a deflate stream least significant bit first, the order deflate packs its bits;
    // reading never fails, so callers check Overrun afterwards.
    explicit TBitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // The next n bits (n at most 24), zeros past the end.
    std::uint32_t Peek(int n) const
    {
        // Loads four bytes, little-endian, starting at the byte that holds the current bit, then
        // shifts away the bit offset: at position 10 it loads from byte 1 and drops 2 bits. At
        // most 7 bits are dropped, so 24 wanted bits still lie within the 32 loaded.
        const std::size_t at = pos_ >> 3;
        std::uint32_t v = 0;
        if (at + 4 <= bytes_.size()) {
            v = std::uint32_t(bytes_[at]) | std::uint32_t(bytes_[at + 1]) << 8 | std::uint32_t(bytes_[at + 2]) << 16 |
                std::uint32_t(bytes_[at + 3]) << 24;
        } else {
            // Near the end only the bytes that exist are loaded, so bits past the end read as
            // zero.
            for (std::size_t k = 0; k < 4 && at + k < bytes_.size(); ++k)
                v |= std::uint32_t(bytes_[at + k]) << (8 * k);
        }
        return (v >> (pos_ & 7)) & ((std::uint32_t(1) << n) - 1);
    }
    std::uint32_t Take(int n)
    {
        const std::uint32_t v = Peek(n);
        pos_ += std::size_t(n);
        return v;
    }
    void Skip(std::size_t bits) { pos_ += bits; }
    // Rounds up to a multiple of 8: position 13 becomes 16, and 16 stays 16.
    void AlignToByte() { pos_ = (pos_ + 7) & ~std::size_t(7); }
    std::size_t Position() const { return pos_; }
    // True once the position has passed the last bit; ending exactly on the last bit is not an
    // overrun.
    bool Overrun() const { return pos_ > bytes_.size() * 8; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// A canonical Huffman code as a table indexed by the next bits.
class THuffman {
public:
    // Assigns canonical codes as deflate defines them: codes of one length are consecutive in
    // symbol order and follow all shorter codes. Over-subscribed lengths give false; an incomplete
    // set is accepted, and its unused entries decode as -1. Every length must be below 16.
    bool Build(const std::uint8_t* lengths, int count)
    {
        std::array<int, 16> perLength{};
        bits_ = 0;
        for (int i = 0; i < count; ++i) {
            ++perLength[lengths[i]];
            bits_ = std::max(bits_, int(lengths[i]));
        }
        // Symbols of length 0 have no code and must not use up code space from length 1.
        perLength[0] = 0;
        std::array<std::uint32_t, 16> next{};
        std::uint32_t code = 0;
        for (int len = 1; len < 16; ++len) {
            // The first code of each length: for lengths {2, 1, 3, 3} the length-1 code is 0,
            // length 2 starts at 10 and length 3 at 110.
            code = (code + std::uint32_t(perLength[len - 1])) << 1;
            next[len] = code;
            if (next[len] + std::uint32_t(perLength[len]) > (std::uint32_t(1) << len))
                return false; // over-subscribed
        }
        // Each entry holds symbol << 4 | length, and 0 means no code. When every length is 0,
        // bits_ stays 0 and the single zero entry makes every Decode fail.
        table_.assign(std::size_t(1) << bits_, 0);
        for (int symbol = 0; symbol < count; ++symbol) {
            const int len = lengths[symbol];
            if (len == 0)
                continue;
            const std::uint32_t c = next[len]++;
            std::uint32_t reversed = 0;
            // Deflate sends a code's first bit where the reader sees the lowest bit, so the code
            // is reversed and then written to every entry whose low len bits match: with bits_ =
            // 3, the 2-bit code 01 fills entries 2 and 6.
            for (int i = 0; i < len; ++i)
                reversed |= ((c >> i) & 1) << (len - 1 - i);
            for (std::uint32_t r = reversed; r < table_.size(); r += std::uint32_t(1) << len)
                table_[r] = std::uint16_t(symbol << 4 | len);
        }
        return true;
    }
    // The next symbol, or -1 for bits that are no code.
    int Decode(TBitReader& in) const
    {
        // Peeks as many bits as the longest code; the entry says how many of them the symbol
        // really used, and only those are consumed.
        const std::uint16_t entry = table_[in.Peek(bits_)];
        if ((entry & 15) == 0)
            return -1;
        in.Skip(entry & 15);
        return entry >> 4;
    }

private:
    std::vector<std::uint16_t> table_;
    int bits_ = 0;
};

struct TStreamEnd {
    std::size_t lastBlock = 0; // bit where the final block's header starts
    std::size_t end = 0;       // bit after the final block
};

// The symbols of one compressed block up to its end-of-block code.
bool SkipSymbols(TBitReader& in, const THuffman& lengths, const THuffman& distances)
{
    for (;;) {
        const int symbol = lengths.Decode(in);
        // Symbols 286 and 287 exist in the fixed code but are never valid; an overrun means the
        // block ran past the data.
        if (symbol < 0 || symbol > 285 || in.Overrun())
            return false;
        if (symbol == 256)
            return true;
        if (symbol < 256)
            continue;
        // Length codes 265 to 284 carry (symbol - 261) / 4 extra bits: 265 takes 1, 269 takes 2
        // and 284 takes 5; codes 257 to 264 and 285 take none.
        in.Skip(std::size_t(symbol < 265 || symbol == 285 ? 0 : (symbol - 261) / 4));
        const int distance = distances.Decode(in);
        // A dynamic block may declare up to 32 distance codes, but codes 30 and 31 are never
        // valid.
        if (distance < 0 || distance > 29)
            return false;
        // Distance codes 0 to 3 carry no extra bits and the rest carry (code - 2) / 2: code 4
        // takes 1 and code 29 takes 13.
        in.Skip(std::size_t(distance < 4 ? 0 : (distance - 2) / 2));
    }
}

// Reads a dynamic block's header after its type bits: the code counts, then the code-length code
// in deflate's fixed permuted order, then both length lists, run-length coded with that code.
// Returns false for an invalid code or for data that run out.
bool ReadDynamicCodes(TBitReader& in, THuffman& lengths, THuffman& distances)
{
    static constexpr std::array<int, 19> order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literalCount = int(in.Take(5)) + 257;
    const int distanceCount = int(in.Take(5)) + 1;
    const int codeLengthCount = int(in.Take(4)) + 4;
    std::array<std::uint8_t, 19> codeLengths{};
    for (int i = 0; i < codeLengthCount; ++i)
        codeLengths[std::size_t(order[std::size_t(i)])] = std::uint8_t(in.Take(3));
    THuffman codeLengthCode;
    if (!codeLengthCode.Build(codeLengths.data(), 19))
        return false;
    // Holds both lists end to end: at most 257 + 31 literal/length lengths and 1 + 31 distance
    // lengths, 320 in all.
    std::array<std::uint8_t, 320> all{};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        const int symbol = codeLengthCode.Decode(in);
        int repeat = 1;
        std::uint8_t value = 0;
        if (symbol < 0 || in.Overrun())
            return false;
        if (symbol < 16) {
            value = std::uint8_t(symbol);
        } else if (symbol == 16) {
            // Code 16 repeats the previous length 3 to 6 times, so it cannot come first; a run may
            // cross from the literal lengths into the distance lengths.
            if (i == 0)
                return false;
            value = all[std::size_t(i - 1)];
            repeat = 3 + int(in.Take(2));
        } else {
            // Code 17 writes 3 to 10 zeros and code 18 writes 11 to 138; value stays 0 for both.
            repeat = symbol == 17 ? 3 + int(in.Take(3)) : 11 + int(in.Take(7));
        }
        // A run that goes past the declared count makes the header invalid.
        if (i + repeat > total)
            return false;
        std::fill_n(all.begin() + i, repeat, value);
        i += repeat;
    }
    return lengths.Build(all.data(), literalCount) && distances.Build(all.data() + literalCount, distanceCount);
}

// Walks each block of one raw deflate stream, decoding without output. Returns nothing for a
// reserved block type, a bad stored length, an invalid code or data that end too soon. Bytes after
// the final block are not looked at.
std::optional<TStreamEnd> FindStreamEnd(std::span<const std::uint8_t> stream)
{
    TBitReader in(stream);
    THuffman fixedLengths, fixedDistances;
    {
        // The fixed code's lengths: literals 0-143 take 8 bits, 144-255 take 9, 256-279 take 7 and
        // 280-287 take 8; all 30 distance codes take 5. Neither set is over-subscribed, so the
        // unchecked Build calls succeed.
        std::array<std::uint8_t, 288> l{};
        std::fill(l.begin(), l.begin() + 144, 8);
        std::fill(l.begin() + 144, l.begin() + 256, 9);
        std::fill(l.begin() + 256, l.begin() + 280, 7);
        std::fill(l.begin() + 280, l.end(), 8);
        std::array<std::uint8_t, 30> d{};
        d.fill(5);
        fixedLengths.Build(l.data(), 288);
        fixedDistances.Build(d.data(), 30);
    }
    THuffman lengths, distances;
    for (;;) {
        // Kept for every block, so the block found to be final reports where its own header
        // starts.
        const std::size_t start = in.Position();
        const bool final = in.Take(1) != 0;
        const std::uint32_t type = in.Take(2);
        if (type == 0) {
            // A stored block's length pair starts at the next byte, NLEN must be the one's
            // complement of LEN, and the payload is skipped whole.
            in.AlignToByte();
            const std::uint32_t length = in.Take(16);
            if ((in.Take(16) ^ 0xFFFF) != length)
                return std::nullopt;
            in.Skip(std::size_t(length) * 8);
        } else if (type == 1) {
            if (!SkipSymbols(in, fixedLengths, fixedDistances))
                return std::nullopt;
        } else if (type == 2) {
            // A dynamic block's tables replace those of the previous dynamic block.
            if (!ReadDynamicCodes(in, lengths, distances) || !SkipSymbols(in, lengths, distances))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (in.Overrun())
            return std::nullopt;
        if (final)
            return TStreamEnd{start, in.Position()};
    }
}

// Makes a deflate stream one that another may follow: its final block no
// longer final, then an empty stored block.
bool MakeJoinable(std::vector<std::uint8_t>& stream)
{
    const std::optional<TStreamEnd> end = FindStreamEnd(stream);
    // The final block must end in the stream's last byte; if the walk ends elsewhere it disagrees
    // with the compressor, and the piece counts as not joinable.
    if (!end || (end->end + 7) / 8 != stream.size())
        return false;
    // BFINAL is the first bit of a block header, so clearing it makes the last block an ordinary
    // one.
    stream[end->lastBlock >> 3] &= std::uint8_t(~(1u << (end->lastBlock & 7)));
    // The padding bits above the stream's end are cleared so they can serve as the stored block's
    // header bits: BFINAL 0, BTYPE 00.
    if (end->end & 7)
        stream.back() &= std::uint8_t((1u << (end->end & 7)) - 1);
    // The stored block's three header bits fit in what is left of the last
    // byte, or take a byte of their own.
    const std::size_t room = (8 - (end->end & 7)) & 7;
    // A stream ending at bit 1006 leaves room 2, so a zero byte is added for the header; one
    // ending at bit 1003 leaves room 5 and needs no new byte. A byte-aligned end leaves room 0 and
    // also adds a byte.
    if (room < 3)
        stream.push_back(0);
    // LEN 0 and NLEN 0xFFFF, little-endian: an empty stored block, after which the next piece
    // starts on a byte boundary.
    stream.insert(stream.end(), {0x00, 0x00, 0xFF, 0xFF});
    return true;
}

// ---- Filters --------------------------------------------------------------

inline unsigned Cost(std::uint8_t v)
{
    // The byte taken as signed, by magnitude: 5 costs 5, 200 (that is -56) costs 56, and 128 costs
    // 128.
    return v < 128 ? v : 256u - v;
}

// PNG's Paeth predictor, with a left, b above and c above-left: pa, pb and pc are the distances of
// a + b - c from a, b and c, and ties prefer a, then b.
inline std::uint8_t Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Writes the row filtered (filter byte first) into out: the filter whose
// bytes, taken as signed, have the smallest sum of magnitudes, the first of
// equal ones, as libpng chooses.
void FilterRow(const std::uint8_t* row, const std::uint8_t* prev, std::size_t size, std::size_t bpp,
               std::uint8_t* out, std::array<std::vector<std::uint8_t>, 4>& scratch)
{
    // Each scratch buffer must hold size bytes; slots 0 to 3 receive Sub, Up, Average and Paeth,
    // which are filter types 1 to 4.
    std::uint8_t* sub = scratch[0].data();
    std::uint8_t* up = scratch[1].data();
    std::uint8_t* avg = scratch[2].data();
    std::uint8_t* paeth = scratch[3].data();
    std::uint64_t costs[5] = {0, 0, 0, 0, 0};
    // In the first pixel the left and upper-left bytes count as 0, so Sub keeps the byte, Average
    // subtracts half the byte above, and Paeth predicts the byte above.
    for (std::size_t i = 0; i < bpp; ++i) {
        const std::uint8_t x = row[i], b = prev[i];
        sub[i] = x;
        up[i] = std::uint8_t(x - b);
        avg[i] = std::uint8_t(x - (b >> 1));
        paeth[i] = std::uint8_t(x - b);
    }
    for (std::size_t i = bpp; i < size; ++i) {
        const std::uint8_t x = row[i], a = row[i - bpp], b = prev[i], c = prev[i - bpp];
        sub[i] = std::uint8_t(x - a);
        up[i] = std::uint8_t(x - b);
        avg[i] = std::uint8_t(x - ((a + b) >> 1));
        paeth[i] = std::uint8_t(x - Paeth(a, b, c));
    }
    for (std::size_t i = 0; i < size; ++i) {
        costs[0] += Cost(row[i]);
        costs[1] += Cost(sub[i]);
        costs[2] += Cost(up[i]);
        costs[3] += Cost(avg[i]);
        costs[4] += Cost(paeth[i]);
    }
    int best = 0;
    // Strict less-than keeps the lowest filter number among equal costs; costs[0] is filter 0, the
    // row unchanged.
    for (int f = 1; f < 5; ++f)
        if (costs[f] < costs[best])
            best = f;
    out[0] = std::uint8_t(best);
    // out needs size + 1 bytes: the filter type, then the filtered row.
    std::memcpy(out + 1, best == 0 ? row : scratch[std::size_t(best - 1)].data(), size);
}

// The samples of picture row y in file order: RGB or RGBA.
void FileRow(const TBitmap& picture, TTruecolourRows rows, int y, std::uint8_t* out)
{
    // Picture pixels hold B, G, R and perhaps a fourth byte, while the file wants R, G, B and
    // perhaps A; a Bgrx pixel takes 4 bytes in the picture but 3 in the file.
    const std::uint8_t* p = picture.ScanLine(y);
    const int width = picture.Width();
    switch (rows) {
    case TTruecolourRows::Bgr:
        for (int x = 0; x < width; ++x, p += 3, out += 3) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
        break;
    case TTruecolourRows::Bgrx:
        for (int x = 0; x < width; ++x, p += 4, out += 3) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
        break;
    case TTruecolourRows::Bgra:
        for (int x = 0; x < width; ++x, p += 4, out += 4) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = p[3];
        }
        break;
    }
}

// One slot per range of rows, filled by whichever worker takes it. It keeps the raw deflate
// output, the Adler-32 and length of the filtered bytes for combining, and whether the stream
// could be made joinable; adler starts at 1, the Adler-32 of no data.
struct TPiece {
    int firstRow = 0;
    int rowCount = 0;
    std::vector<std::uint8_t> deflated;
    std::uint32_t adler = 1;
    std::size_t filteredBytes = 0;
    bool joined = true;
};

// Filters and deflates one piece's rows without a zlib wrapper; the piece flagged `last` keeps the
// final block libdeflate wrote, which ends the whole stream.
void DeflatePiece(const TBitmap& picture, TTruecolourRows rows, std::size_t bpp, TCompressor& compressor,
                  bool last, TPiece& piece)
{
    const std::size_t size = std::size_t(picture.Width()) * bpp;
    std::vector<std::uint8_t> filtered((size + 1) * std::size_t(piece.rowCount));
    std::vector<std::uint8_t> row(size), prev(size, 0);
    std::array<std::vector<std::uint8_t>, 4> scratch;
    for (auto& s : scratch)
        s.resize(size);
    // The row above the piece is taken from the picture again, so each row filters exactly as in
    // one pass over the picture; only the picture's first row sees zeros above it.
    if (piece.firstRow > 0)
        FileRow(picture, rows, piece.firstRow - 1, prev.data());
    for (int i = 0; i < piece.rowCount; ++i) {
        FileRow(picture, rows, piece.firstRow + i, row.data());
        FilterRow(row.data(), prev.data(), size, bpp, filtered.data() + (size + 1) * std::size_t(i), scratch);
        std::swap(row, prev);
    }
    piece.filteredBytes = filtered.size();
    piece.adler = libdeflate_adler32(1, filtered.data(), filtered.size());
    // Shrinking to the written size keeps this capacity, so the at most five bytes MakeJoinable
    // appends fit without a reallocation.
    piece.deflated.resize(libdeflate_deflate_compress_bound(compressor.c, filtered.size()) + 5);
    const std::size_t written = libdeflate_deflate_compress(compressor.c, filtered.data(), filtered.size(),
                                                            piece.deflated.data(), piece.deflated.size());
    piece.deflated.resize(written);
    // written is 0 when the output did not fit; that piece, like one MakeJoinable rejects, makes
    // the whole encoding fail.
    piece.joined = written != 0 && (last || MakeJoinable(piece.deflated));
}

// zlib's header for a stream of that level (FLEVEL as zlib sets it).
std::array<std::uint8_t, 2> ZlibHeader(int level)
{
    // CMF 0x78 is deflate with a 32 KiB window, and FCHECK makes CMF * 256 + FLG a multiple of 31:
    // level 9 gives FLEVEL 3 and FLG 0xC0 + 26 = 0xDA, so the header is 78 DA; level 6 gives 78
    // 9C.
    const unsigned flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const unsigned cmf = 0x78;
    unsigned flg = flevel << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {std::uint8_t(cmf), std::uint8_t(flg)};
}

// ---- Reading --------------------------------------------------------------

bool IsLetter(std::uint8_t c)
{
    // Chunk type bytes must be ASCII letters; bit 5 of the first letter marks a chunk as
    // ancillary.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Undoes the filters of `rows` rows of `width` pixels of In file samples
// each (R, G, B and perhaps A), each row after its filter byte, straight
// into the picture's rows of Out bytes a pixel (B, G, R and perhaps A). A
// sample's filter looks only at the same sample of the pixel before and of
// the row above, so the order may change on the way and an alpha sample not
// kept is left out. False for a filter that does not exist.
template <std::size_t In, std::size_t Out>
bool UnfilterInto(const std::uint8_t* data, std::size_t width, std::size_t rows, TBitmap& picture)
{
    // File sample c (R, G, B, A) goes to picture offset place[c] (2, 1, 0, 3); with Out = 3 only
    // R, G and B are copied, so the alpha sample is skipped.
    static constexpr std::size_t place[4] = {2, 1, 0, 3};
    const std::vector<std::uint8_t> zeros(width * Out, 0);
    const std::size_t size = width * In;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* in = data + y * (size + 1) + 1;
        std::uint8_t* out = picture.ScanLine(int(y));
        // The row above is read back from the picture, already unfiltered and in picture order;
        // the first row uses zeros.
        const std::uint8_t* up = y == 0 ? zeros.data() : std::as_const(picture).ScanLine(int(y) - 1);
        switch (in[-1]) {
        case 0:
            for (std::size_t x = 0; x < width; ++x)
                for (std::size_t c = 0; c < Out; ++c)
                    out[x * Out + place[c]] = in[x * In + c];
            break;
        case 1:
            // Sub: the first pixel has no left neighbour, so its samples pass through unchanged.
            for (std::size_t c = 0; c < Out; ++c)
                out[place[c]] = in[c];
            for (std::size_t x = 1; x < width; ++x)
                for (std::size_t c = 0; c < Out; ++c)
                    out[x * Out + place[c]] = std::uint8_t(in[x * In + c] + out[(x - 1) * Out + place[c]]);
            break;
        case 2:
            for (std::size_t x = 0; x < width; ++x)
                for (std::size_t c = 0; c < Out; ++c)
                    out[x * Out + place[c]] = std::uint8_t(in[x * In + c] + up[x * Out + place[c]]);
            break;
        case 3:
            // Average: the first pixel's left neighbour counts as 0, which leaves half the byte
            // above.
            for (std::size_t c = 0; c < Out; ++c)
                out[place[c]] = std::uint8_t(in[c] + (up[place[c]] >> 1));
            for (std::size_t x = 1; x < width; ++x)
                for (std::size_t c = 0; c < Out; ++c) {
                    const std::size_t at = x * Out + place[c];
                    out[at] = std::uint8_t(in[x * In + c] + ((out[at - Out] + up[at]) >> 1));
                }
            break;
        case 4:
            // Paeth: with the left and upper-left bytes both 0, the predictor is the byte above.
            for (std::size_t c = 0; c < Out; ++c)
                out[place[c]] = std::uint8_t(in[c] + up[place[c]]);
            for (std::size_t x = 1; x < width; ++x)
                for (std::size_t c = 0; c < Out; ++c) {
                    const std::size_t at = x * Out + place[c];
                    out[at] = std::uint8_t(in[x * In + c] + Paeth(out[at - Out], up[at], up[at - Out]));
                }
            break;
        default:
            // Filter types above 4 do not exist; the caller then returns nothing.
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::vector<std::uint8_t>> EncodeTruecolourPng(const TBitmap& picture, TTruecolourRows rows,
                                                             int compressionLevel, int threads)
{
    const int level = std::clamp(compressionLevel, 0, 9);
    const std::size_t bpp = rows == TTruecolourRows::Bgra ? 4 : 3;
    const std::size_t rowBytes = std::size_t(picture.Width()) * bpp + 1;
    const int height = picture.Height();
    // RGBA 4096 pixels wide gives rows of 16385 bytes and 4194304 / 16385 = 255 rows per piece, so
    // 1000 rows make pieces of 255, 255, 255 and 235. A row longer than PieceBytes still forms a
    // piece on its own.
    const int rowsPerPiece = int(std::clamp<std::size_t>(PieceBytes / rowBytes, 1, std::size_t(height)));
    std::vector<TPiece> pieces(std::size_t((height + rowsPerPiece - 1) / rowsPerPiece));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].firstRow = int(i) * rowsPerPiece;
        pieces[i].rowCount = std::min(rowsPerPiece, height - pieces[i].firstRow);
    }

    // A count of 0 or less means one thread per hardware thread, and at least 1 where that number
    // is unknown; there are never more threads than pieces.
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, int(pieces.size()));
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(threads));
    // Each worker owns a compressor and takes the next unclaimed index from the shared counter, so
    // each piece is done once and lands in its own slot whatever the scheduling. A failure is
    // stored per worker and pushes the counter to the end, so no new pieces are started.
    const auto work = [&](std::size_t worker) {
        try {
            TCompressor compressor(level);
            for (std::size_t i = next++; i < pieces.size(); i = next++)
                DeflatePiece(picture, rows, bpp, compressor, i + 1 == pieces.size(), pieces[i]);
        } catch (...) {
            failures[worker] = std::current_exception();
            next = pieces.size();
        }
    };
    {
        // Worker 0 runs on the calling thread, and the jthreads join when this block ends, so
        // every worker has stopped before failures and pieces are read.
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(work, std::size_t(t));
        work(0);
    }
    // Of several failures, the lowest-numbered worker's exception is rethrown.
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);

    std::vector<std::uint8_t> stream;
    // Two bytes of zlib header and four of Adler-32 surround the pieces.
    std::size_t total = 6;
    for (const TPiece& piece : pieces) {
        // A single piece that could not be joined makes the whole encoding return nothing.
        if (!piece.joined)
            return std::nullopt;
        total += piece.deflated.size();
    }
    stream.reserve(total);
    const auto header = ZlibHeader(level);
    stream.insert(stream.end(), header.begin(), header.end());
    // Starts from the Adler-32 of no data; combining each piece's sum with its length yields the
    // sum over all filtered bytes in order, which becomes the zlib trailer.
    uLong adler = adler32(0, nullptr, 0);
    for (const TPiece& piece : pieces) {
        stream.insert(stream.end(), piece.deflated.begin(), piece.deflated.end());
        adler = adler32_combine64(adler, piece.adler, z_off64_t(piece.filteredBytes));
    }
    PutBig32(stream, std::uint32_t(adler));

    std::vector<std::uint8_t> out;
    // Each IDAT adds 12 bytes of framing, and the signature, IHDR and IEND fit in the 64 spare
    // bytes.
    out.reserve(stream.size() + stream.size() / MaxIdatBytes * 12 + 64);
    out.insert(out.end(), Signature.begin(), Signature.end());
    std::vector<std::uint8_t> ihdr;
    PutBig32(ihdr, std::uint32_t(picture.Width()));
    PutBig32(ihdr, std::uint32_t(height));
    // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), then compression, filter and interlace methods
    // 0.
    ihdr.insert(ihdr.end(), {8, std::uint8_t(bpp == 4 ? 6 : 2), 0, 0, 0});
    PutChunk(out, "IHDR", ihdr);
    // The zlib stream may be cut anywhere between IDAT chunks, because a reader joins their data
    // back together.
    for (std::size_t at = 0; at < stream.size(); at += MaxIdatBytes)
        PutChunk(out, "IDAT",
                 std::span(stream).subspan(at, std::min(MaxIdatBytes, stream.size() - at)));
    PutChunk(out, "IEND", {});
    return out;
}

std::optional<TBitmap> DecodeTruecolourPng(std::span<const std::uint8_t> bytes, bool keepOpacity)
{
    // 8 signature bytes plus the 25 bytes of an IHDR chunk is the smallest input handled.
    if (bytes.size() < 8 + 25 || !std::equal(Signature.begin(), Signature.end(), bytes.begin()))
        return std::nullopt;
    std::size_t at = 8;
    std::uint32_t width = 0, height = 0;
    std::size_t bpp = 0;
    // Where the image data lies: the chunks are checked first, then their
    // data is gathered into one block.
    std::vector<std::span<const std::uint8_t>> imageData;
    std::size_t streamSize = 0;
    bool inImageData = false;
    for (bool first = true;; first = false) {
        // Each chunk needs 12 bytes of length, type and CRC. A file that ends right after its last
        // IDAT also stops here, so a chunk must follow the image data.
        if (bytes.size() - at < 12)
            return std::nullopt;
        const std::uint32_t length = Big32(&bytes[at]);
        const std::uint8_t* type = &bytes[at + 4];
        // PNG limits chunk lengths to 2^31 - 1, and the data plus its CRC must fit in the bytes
        // left.
        if (length > 0x7FFFFFFFu || bytes.size() - at - 12 < length)
            return std::nullopt;
        if (!std::all_of(type, type + 4, IsLetter))
            return std::nullopt;
        const std::uint8_t* data = type + 4;
        if (libdeflate_crc32(0, type, std::size_t(length) + 4) != Big32(data + length))
            return std::nullopt;
        const bool isIdat = std::memcmp(type, "IDAT", 4) == 0;
        // The first chunk after the image data ends the walk; chunks after it, IEND included, are
        // not checked beyond their own CRC.
        if (inImageData && !isIdat)
            break;
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13)
                return std::nullopt;
            width = Big32(data);
            height = Big32(data + 4);
            // Only 8-bit RGB or RGBA with compression and filter methods 0 and no interlace.
            if (width == 0 || height == 0 || data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[10] != 0 ||
                data[11] != 0 || data[12] != 0)
                return std::nullopt;
            bpp = data[9] == 6 ? 4 : 3;
        } else if (isIdat) {
            // Only spans are kept here; the data is copied into one block once the walk has
            // checked every chunk up to the end of the image data.
            inImageData = true;
            imageData.emplace_back(data, length);
            streamSize += length;
        } else if (!(type[0] & 0x20) || std::memcmp(type, "tRNS", 4) == 0) {
            // A critical chunk, or one that changes the opacity.
            return std::nullopt;
        }
        at += std::size_t(length) + 12;
    }

    // Filtered data holds each row's width * bpp bytes plus its filter byte.
    const std::size_t size = std::size_t(width) * bpp;
    const std::size_t total = (size + 1) * std::size_t(height);
    // Both blocks come as huge pages: tens of megabytes filled one small
    // page at a time would cost more than the inflating.
    TPageBuffer rows(total);
    {
        // The IDAT data joined into one contiguous zlib stream, released when this block ends.
        TPageBuffer stream(streamSize);
        std::size_t filled = 0;
        for (const auto& piece : imageData) {
            std::memcpy(stream.data() + filled, piece.data(), piece.size());
            filled += piece.size();
        }
        TDecompressor decompressor;
        // With no size pointer, libdeflate requires the output to be exactly `total` bytes, so too
        // little or too much image data fails here, as does a bad zlib header or Adler-32.
        if (libdeflate_zlib_decompress(decompressor.d, stream.data(), streamSize, rows.data(), total, nullptr) !=
            LIBDEFLATE_SUCCESS)
            return std::nullopt;
    }
    // An RGBA file read without its opacity becomes a 24-bit picture, and its alpha samples are
    // skipped.
    const bool withAlpha = bpp == 4 && keepOpacity;
    TBitmap picture = withAlpha ? TBitmap::Transparent(int(width), int(height)) : TBitmap(int(width), int(height), 24);
    const bool unfiltered = bpp == 3    ? UnfilterInto<3, 3>(rows.data(), width, height, picture)
                            : withAlpha ? UnfilterInto<4, 4>(rows.data(), width, height, picture)
                                        : UnfilterInto<4, 3>(rows.data(), width, height, picture);
    // A bad filter type leaves the picture partly written, so it is dropped.
    if (!unfiltered)
        return std::nullopt;
    return picture;
}
