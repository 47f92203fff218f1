// Bitmap files: a .bmp as opened, and the same picture carried inside a
// tileset file, which keeps run-length data as it was read.
#include "fuzz/FuzzSupport.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uTilesetFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Bytes bytes(data, size);
    if (fuzz::TooLarge(fuzz::DeclaredBmpPixels(bytes)))
        return 0;
    TBitmap picture;
    try {
        picture = DecodeBmp(bytes);
    } catch (const ETessarel&) {
        return 0;
    }
    // What was read survives being written and read again, as a .bmp and
    // inside a tileset file. An empty picture is written as no bytes at all
    // and comes back empty, without its width or height.
    const TBitmap reread = DecodeBmp(EncodeBmp(picture));
    const TBitmap rereadFromTileset = DecodeTileset(EncodeTileset({16, 16, 16, 0, 1, 1}, picture)).Picture;
    if (picture.Empty()) {
        fuzz::Require(reread.Empty() && rereadFromTileset.Empty(), "an empty picture comes back empty");
        return 0;
    }
    fuzz::Require(!picture.HasAlpha() || AnyTransparent(picture), "alpha only where a pixel shows through");
    fuzz::Require(fuzz::SamePicture(reread, picture), "a .bmp reads back as written");
    fuzz::Require(fuzz::SamePicture(rereadFromTileset, picture), "a tileset's picture reads back as written");
    return 0;
}
