// Tileset files (.sets): the grid settings and the bitmap after them.
#include "fuzz/FuzzSupport.h"
#include "tileset/formats/uTilesetFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Bytes bytes(data, size);
    if (size >= 28 && fuzz::TooLarge(fuzz::DeclaredBmpPixels(bytes.subspan(28))))
        return 0;
    TilesetFile file;
    try {
        file = DecodeTileset(bytes);
    } catch (const ETessarel&) {
        return 0;
    }
    const TilesetFile reread = DecodeTileset(EncodeTileset(file.Grid, file.Picture));
    fuzz::Require(reread.Grid == file.Grid, "the grid reads back as written");
    if (file.Picture.Empty())
        fuzz::Require(reread.Picture.Empty(), "an empty picture comes back empty");
    else
        fuzz::Require(fuzz::SamePicture(reread.Picture, file.Picture), "the picture reads back as written");
    return 0;
}
