// PNG files.
#include "fuzz/FuzzSupport.h"
#include "tileset/formats/uPngFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Bytes bytes(data, size);
    if (fuzz::TooLarge(fuzz::DeclaredPngPixels(bytes)))
        return 0;
    TBitmap picture;
    try {
        picture = DecodePng(bytes);
    } catch (const ETessarel&) {
        return 0;
    }
    if (picture.Empty())
        return 0;
    // The fastest compression: the search is for reader faults, not for
    // small files.
    fuzz::Require(fuzz::SamePicture(DecodePng(EncodePng(picture, 1)), picture), "a PNG reads back as written");
    return 0;
}
