/*
 * Sizes a new tileset's picture, writes the dialog's size label and makes the blank picture.
 */
#include "tileset/uNewTileset.h"

namespace {

std::int32_t Wrap32(std::int64_t v)
{
    // Keeps the low 32 bits and reads them as signed: 2^31 becomes -2^31.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

} // namespace

TNewTilesetSize NewTilesetSize(int cellSize, int skip, int cols, int rows)
{
    // The pitch wraps before it is multiplied, as each 32-bit step would; cell 32, skip 1 and 8
    // columns give a width of 264.
    const std::int32_t pitch = Wrap32(std::int64_t(cellSize) + skip);
    return {Wrap32(std::int64_t(pitch) * cols), Wrap32(std::int64_t(pitch) * rows)};
}

QString NewTilesetSizeText(int cellSize, int skip, int cols, int rows)
{
    const TNewTilesetSize s = NewTilesetSize(cellSize, skip, cols, rows);
    return QStringLiteral("Image Size\n\rWidth :%1\n\rHeight :%2").arg(s.Width).arg(s.Height);
}

TBitmap CreateBlankTileset(int width, int height, TColor32 rgb)
{
    TBitmap picture(width, height, 32);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = BlueComponent(rgb);
            p[1] = GreenComponent(rgb);
            p[2] = RedComponent(rgb);
            p[3] = 0;
        }
    }
    return picture;
}
