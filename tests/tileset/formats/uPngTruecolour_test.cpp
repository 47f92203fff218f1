/*
 * Checks the truecolour PNG writer and its fast reader against libpng and zlib. The parameterised
 * round trip builds a noisy gradient picture, encodes it with EncodeTruecolourPng at a given level
 * and thread count, inflates the joined IDAT data with zlib, and compares every pixel that libpng
 * and the fast reader decode. A size test holds the writer to libpng's output size at three
 * levels. A decode test feeds good and damaged files to DecodePng and to DecodePngWithLibpng and
 * requires the same pixels or the same error text from both.
 */
#include "tileset/formats/uPngTruecolour.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "tileset/formats/uPngFormat.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes as a big-endian unsigned value, the way PNG stores chunk lengths; for example,
// bytes 00 00 01 02 give 258. The caller must keep at + 3 inside b.
std::uint32_t Big32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The IDAT chunks' data, joined.
Bytes ImageData(const Bytes& file)
{
    Bytes data;
    // Starts after the 8-byte signature. Each chunk is length (4), type (4), data (length) and CRC
    // (4), so the next chunk begins 12 + length bytes later. The loop stops once fewer than 12
    // bytes remain.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = Big32(file, at);
        // Only IDAT data is gathered, in file order, so image data split over several chunks is
        // joined back into the single zlib stream it must form.
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
            data.insert(data.end(), file.begin() + std::ptrdiff_t(at + 8), file.begin() + std::ptrdiff_t(at + 8 + length));
        at += 12 + length;
    }
    return data;
}

// Rows of smooth colour with noise in them, as photographs have: filters
// and matches both have work, and a large picture makes many blocks.
TBitmap PhotoLike(int width, int height, int bitsPerPixel, bool alpha)
{
    TBitmap picture = alpha ? TBitmap::Transparent(width, height) : TBitmap(width, height, bitsPerPixel);
    // This is 3 or 4 bytes per pixel, the step that p takes along a scan line.
    const int bytes = bitsPerPixel / 8;
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, p += bytes) {
            // Each pixel advances the generator. The top four bits give n in 0..15, a little noise
            // on top of the smooth gradients.
            noise = noise * 1103515245u + 12345u;
            const int n = int(noise >> 28);
            // The uint8_t cast wraps each channel at 256; for example, x = 300 with n = 5 stores
            // 305 - 256 = 49.
            p[0] = std::uint8_t(x + n);
            p[1] = std::uint8_t(y * 2 + n);
            p[2] = std::uint8_t((x + y) / 3 + n);
            if (bytes == 4)
                p[3] = alpha ? std::uint8_t(x * 7 + y) : std::uint8_t(noise >> 8);
        }
    }
    return picture;
}

// One round-trip case. The name becomes the test's suffix, rows picks the pixel layout handed to
// the encoder, and level and threads are passed straight to EncodeTruecolourPng.
struct TCase {
    const char* name;
    int width, height, bitsPerPixel;
    TTruecolourRows rows;
    int level, threads;
};

class TruecolourRoundTrip : public testing::TestWithParam<TCase> {};

// libpng reads back every pixel, and zlib inflates the joined image data to
// its end with a right checksum: the pieces are one stream.
TEST_P(TruecolourRoundTrip, LibpngAndZlibReadBackEveryPixel)
{
    const TCase& c = GetParam();
    // Only the Bgra layout carries opacity; Bgrx is read as opaque, with its fourth byte dropped.
    const bool alpha = c.rows == TTruecolourRows::Bgra;
    const TBitmap picture = PhotoLike(c.width, c.height, c.bitsPerPixel, alpha);
    const auto file = EncodeTruecolourPng(picture, c.rows, c.level, c.threads);
    ASSERT_TRUE(file.has_value());

    const Bytes data = ImageData(*file);
    // Each PNG row is one filter byte plus 3 or 4 bytes per pixel. For OddWidth this is 37 × 3 + 1
    // = 112 bytes, and 5 rows give 560.
    const std::size_t rowBytes = std::size_t(c.width) * (alpha ? 4 : 3) + 1;
    // The extra byte lets a stream that inflates one byte too long show up as a wrong size below,
    // instead of only as a buffer error.
    Bytes rows(rowBytes * std::size_t(c.height) + 1);
    uLongf size = uLongf(rows.size());
    // uncompress returns Z_OK only when the stream reaches its end with a matching Adler-32
    // checksum, so all the IDAT pieces must form one stream.
    ASSERT_EQ(uncompress(rows.data(), &size, data.data(), uLong(data.size())), Z_OK);
    EXPECT_EQ(size, rowBytes * std::size_t(c.height));

    const TBitmap read = DecodePngWithLibpng(*file, TPngOpacity::Keep);
    ASSERT_EQ(read.Width(), c.width);
    ASSERT_EQ(read.Height(), c.height);
    EXPECT_EQ(read.HasAlpha(), alpha);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // ASSERT stops at the first mismatched pixel, so a broken case reports one coordinate
            // rather than thousands.
            ASSERT_EQ(read.PixelRGB(x, y), picture.PixelRGB(x, y)) << x << ", " << y;
            ASSERT_EQ(read.Opacity(x, y), picture.Opacity(x, y)) << x << ", " << y;
        }
    // The fast reader gives the same picture.
    const auto fast = DecodeTruecolourPng(*file, true);
    ASSERT_TRUE(fast.has_value());
    for (int y = 0; y < c.height; ++y)
        ASSERT_EQ(std::memcmp(fast->ScanLine(y), read.ScanLine(y), std::size_t(read.Width()) * (alpha ? 4 : 3)), 0)
            << "row " << y;
}

// RowsLongerThanAPiece makes each row 1 500 000 × 3 + 1 = 4 500 001 bytes with its filter byte.
// The lambda turns each case's name into its test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Pictures, TruecolourRoundTrip,
    testing::Values(TCase{"OnePixel", 1, 1, 24, TTruecolourRows::Bgr, 9, 0},
                    TCase{"OddWidth", 37, 5, 24, TTruecolourRows::Bgr, 6, 0},
                    TCase{"SpareByte", 21, 9, 32, TTruecolourRows::Bgrx, 1, 0},
                    TCase{"Opacity", 19, 7, 32, TTruecolourRows::Bgra, 9, 0},
                    TCase{"Stored", 40, 6, 24, TTruecolourRows::Bgr, 0, 0},
                    // More than one piece on more threads than cores, joined
                    // after compressed, stored and one-row pieces.
                    TCase{"ManyPiecesRgb", 1500, 1000, 24, TTruecolourRows::Bgr, 1, 3},
                    TCase{"ManyPiecesRgba", 1100, 1000, 32, TTruecolourRows::Bgra, 6, 2},
                    TCase{"StoredPieces", 1400, 1000, 24, TTruecolourRows::Bgr, 0, 2},
                    TCase{"RowsLongerThanAPiece", 1500000, 3, 24, TTruecolourRows::Bgr, 1, 2}),
    [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

// A level gives a file no larger than libpng with zlib gives at that level,
// so mapping each to libdeflate's level of the same number gives up nothing.
TEST(TruecolourEncode, NoLargerThanLibpngAtTheSameLevel)
{
    const TBitmap picture = PhotoLike(300, 200, 24, false);
    // Levels 1, 6 and 9 are each compared, and SCOPED_TRACE names the level in any failure.
    for (const int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        // Pictures this small are written through libpng.
        const Bytes libpng = EncodePng(picture, level);
        const auto ours = EncodeTruecolourPng(picture, TTruecolourRows::Bgr, level);
        ASSERT_TRUE(ours.has_value());
        // Only the size bound is required; the bytes themselves may differ from libpng's.
        EXPECT_LE(ours->size(), libpng.size());
    }
}

// The fast reader takes the files libpng wrote as they are, and leaves
// every damaged or unusual one to libpng: DecodePng says what libpng says.
TEST(TruecolourDecode, AgreesWithLibpng_OnGoodAndDamagedFiles)
{
    // The reference files come from EncodePng at level 9: a 23 × 11 opaque picture and a 17 × 13
    // picture with opacity.
    const Bytes rgb = EncodePng(PhotoLike(23, 11, 24, false), 9);
    const Bytes rgba = EncodePng(PhotoLike(17, 13, 32, true), 9);
    // The file is taken by value, so each damaged variant is a separate copy and rgb stays intact.
    const auto damaged = [](Bytes file, const std::function<void(Bytes&)>& damage) {
        damage(file);
        return file;
    };
    // Walks the chunks to the first IDAT and returns its offset. There is no end check, so it is
    // used only on files that have one.
    const auto idat = [](const Bytes& file) {
        for (std::size_t at = 8;; at += 12 + Big32(file, at))
            if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
                return at;
    };
    // Recomputes the CRC over the type and data, length + 4 bytes from at + 4, and stores it
    // big-endian after the data. The damage then lies inside the zlib stream rather than in the
    // chunk checksum.
    const auto refresh = [&](Bytes& file) {
        const std::size_t at = idat(file);
        const std::uint32_t length = Big32(file, at);
        const auto crc = std::uint32_t(crc32(0, &file[at + 4], uInt(length + 4)));
        for (int i = 0; i < 4; ++i)
            file[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    };
    // Bad IDAT checksum flips a bit in the third data byte without refreshing the CRC. File cut
    // short keeps only the first half of the rgba file.
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"rgb", rgb},
        {"rgba", rgba},
        {"bad IDAT checksum", damaged(rgb, [&](Bytes& f) { f[idat(f) + 10] ^= 1; })},
        {"bad filter byte", damaged(rgb,
                                    [&](Bytes& f) {
                                        // A stored stream whose first row's filter is 5.
                                        const std::size_t at = idat(f);
                                        const std::uint32_t length = Big32(f, at);
                                        // The rows are all zero: 23 × 3 + 1 = 70 bytes per row, 11
                                        // rows, 770 bytes. Row 0's filter is set to 5, outside the
                                        // filter types 0..4 that PNG defines.
                                        Bytes rows(std::size_t(23 * 3 + 1) * 11, 0);
                                        rows[0] = 5;
                                        Bytes z(compressBound(uLong(rows.size())));
                                        uLongf size = uLongf(z.size());
                                        // Level 0 stores the data uncompressed, so the stream
                                        // itself is valid and only the filter byte is wrong.
                                        compress2(z.data(), &size, rows.data(), uLong(rows.size()), 0);
                                        z.resize(size);
                                        Bytes chunk = {std::uint8_t(size >> 24), std::uint8_t(size >> 16),
                                                       std::uint8_t(size >> 8), std::uint8_t(size), 'I', 'D', 'A', 'T'};
                                        chunk.insert(chunk.end(), z.begin(), z.end());
                                        // Four zero bytes hold the CRC's place until refresh
                                        // writes the real one.
                                        chunk.insert(chunk.end(), 4, 0);
                                        // The whole old chunk, 12 + length bytes, is replaced by
                                        // the new one at the same offset.
                                        f.erase(f.begin() + std::ptrdiff_t(at), f.begin() + std::ptrdiff_t(at + 12 + length));
                                        f.insert(f.begin() + std::ptrdiff_t(at), chunk.begin(), chunk.end());
                                        refresh(f);
                                    })},
        {"stream cut short", damaged(rgb,
                                     [&](Bytes& f) {
                                         const std::size_t at = idat(f);
                                         const std::uint32_t length = Big32(f, at);
                                         // Keeps the first half of the data. The length field is
                                         // then rewritten and the CRC refreshed, so only the zlib
                                         // stream ends early.
                                         f.erase(f.begin() + std::ptrdiff_t(at + 8 + length / 2),
                                                 f.begin() + std::ptrdiff_t(at + 8 + length));
                                         const std::uint32_t half = length / 2;
                                         for (int i = 0; i < 4; ++i)
                                             f[at + std::size_t(i)] = std::uint8_t(half >> (24 - 8 * i));
                                         refresh(f);
                                     })},
        {"file cut short", Bytes(rgba.begin(), rgba.begin() + std::ptrdiff_t(rgba.size() / 2))},
    };
    // Reduces a read to one comparable string: bits per pixel, the alpha flag and every row's
    // bytes across the full stride, or "error: " plus the ETessarel message. Both readers must
    // agree on failures as well as on pixels.
    const auto outcome = [](const std::function<TBitmap()>& read) {
        try {
            const TBitmap picture = read();
            std::string rows;
            for (int y = 0; y < picture.Height(); ++y)
                rows.append(reinterpret_cast<const char*>(picture.ScanLine(y)), std::size_t(picture.Stride()));
            return std::to_string(picture.BitsPerPixel()) + (picture.HasAlpha() ? " alpha " : " ") + rows;
        } catch (const ETessarel& e) {
            return std::string("error: ") + e.what();
        }
    };
    // Every file is read in both opacity modes.
    for (const auto& [name, file] : files)
        for (const TPngOpacity opacity : {TPngOpacity::Keep, TPngOpacity::Drop}) {
            SCOPED_TRACE(std::string(name) + (opacity == TPngOpacity::Keep ? ", with opacity" : ""));
            EXPECT_EQ(outcome([&] { return DecodePng(file, opacity); }),
                      outcome([&] { return DecodePngWithLibpng(file, opacity); }));
        }
    // The good ones are the fast reader's own.
    EXPECT_TRUE(DecodeTruecolourPng(rgb, true).has_value());
    EXPECT_TRUE(DecodeTruecolourPng(rgba, false).has_value());
}

} // namespace
