// PNG files.
#include <zlib.h>

#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tileset/formats/uPngFormat.h"

namespace {

// Every chunk's checksum made right, so that the mutations reach the
// decoding instead of stopping at libpng's checksum test (which the table
// of malformed files covers).
std::vector<std::uint8_t> WithGoodChecksums(fuzz::Bytes bytes)
{
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    std::size_t at = 8;
    while (at + 12 <= out.size()) {
        const std::uint64_t length = fuzz::BigU32(out, at);
        if (length > out.size() - at - 12)
            break;
        const std::uint32_t crc = std::uint32_t(crc32(0, out.data() + at + 4, uInt(length + 4)));
        for (int i = 0; i < 4; ++i)
            out[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes = WithGoodChecksums(fuzz::Bytes(data, size));
    if (fuzz::TooLarge(fuzz::DeclaredPngPixels(bytes)))
        return 0;
    // Read as a file is opened, with the opacity of its pixels; the same
    // file read for its colours alone must give the same colours.
    // The fast reader of 8-bit RGB and RGBA files and libpng agree on every
    // file: the same picture, or the same failure.
    TBitmap picture;
    std::string failure;
    try {
        picture = DecodePng(bytes, TPngOpacity::Keep);
    } catch (const ETessarel& e) {
        failure = e.what();
    }
    try {
        const TBitmap reference = DecodePngWithLibpng(bytes, TPngOpacity::Keep);
        fuzz::Require(failure.empty() && fuzz::SamePicture(reference, picture),
                      "the fast reader gives libpng's picture");
    } catch (const ETessarel& e) {
        fuzz::Require(failure == e.what(), "the fast reader fails as libpng does");
    }
    if (!failure.empty())
        return 0;
    if (picture.Empty())
        return 0;
    const TBitmap colours = DecodePng(bytes);
    fuzz::Require(!colours.HasAlpha(), "the colours alone carry no alpha");
    fuzz::Require(picture.HasAlpha() ? AnyTransparent(picture) : fuzz::SamePicture(colours, picture),
                  "a picture keeps alpha only when a pixel shows through, and is otherwise its colours alone");
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            fuzz::Require(picture.PixelRGB(x, y) == colours.PixelRGB(x, y), "the opacity leaves the colours alone");
    // The fastest compression: the search is for reader faults, not for
    // small files.
    fuzz::Require(fuzz::SamePicture(DecodePng(EncodePng(picture, 1), TPngOpacity::Keep), picture),
                  "a PNG reads back as written");
    return 0;
}
