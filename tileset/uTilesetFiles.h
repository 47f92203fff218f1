#pragma once
#include <optional>
#include <string>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "tileset/formats/uTilesetFormat.h"

// The format of a tileset file follows from its extension alone, compared
// without regard to letter case: ".bmp" and ".png", and the tileset format
// for every other extension or none.
enum class TTilesetFormat { Bitmap, Png, Sets };
TTilesetFormat TilesetFormatOf(const std::string& path);

struct TTilesetPicture {
    TBitmap Picture;
    // Only a tileset file carries grid settings.
    std::optional<TTilesetGeometry> Grid;
};

// Reads the file in its format. A failure throws before anything is
// returned, so the caller's picture and settings are never half replaced.
TTilesetPicture ReadTilesetPicture(const std::string& path);
// Writes the picture in the format of the path; the grid is used for the
// tileset format only. PNG files get zlib level 9.
void WriteTilesetPicture(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid);

// Stretches the whole picture over `rect` of the tileset by plain pixel
// selection (no blending): the rectangle's pixel (x, y) takes the picture's
// pixel (x * pictureWidth / rectWidth, y * pictureHeight / rectHeight).
// Clipped to the tileset; an empty or inverted rectangle draws nothing.
void StretchIntoRect(TBitmap& tileset, const TRect& rect, const TBitmap& picture);

// Add From File: reads the file as a bitmap file whatever its extension,
// then stretches it over the cell rectangle. A failing read leaves the
// tileset untouched.
void AddFromFile(TBitmap& tileset, const TRect& cellRect, const std::string& path);
// Replace From File: reads the file as a bitmap file whatever its extension
// and draws it at its own size with its top-left corner at the cell
// rectangle's, clipped to the tileset. A failing read leaves the tileset
// untouched.
void ReplaceFromFile(TBitmap& tileset, const TRect& cellRect, const std::string& path);
