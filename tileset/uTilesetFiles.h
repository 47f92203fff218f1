#pragma once
#include <string>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"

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
