#pragma once
#include <string>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"

// Stretches the whole picture over `rect` of the tileset by plain pixel
// selection (no blending): the rectangle's pixel (x, y) takes the picture's
// pixel (x * pictureWidth / rectWidth, y * pictureHeight / rectHeight).
// Clipped to the tileset; an empty or inverted rectangle draws nothing.
void StretchIntoRect(TBitmap& tileset, const TRect& rect, const TBitmap& picture);

// The picture an import reads, told by its content whatever its extension:
// a PNG file (with the opacity of its pixels), else a bitmap file, whose
// reader refuses anything else ("Bitmap image is not valid"). A reader's
// failure names the file (FileReadFailure).
TBitmap LoadImportPicture(const std::string& path);

// Add From File: reads the file (LoadImportPicture), then stretches it over
// the cell rectangle. A failing read leaves the tileset untouched.
void AddFromFile(TBitmap& tileset, const TRect& cellRect, const std::string& path);
// Replace From File: reads the file (LoadImportPicture) and draws it at its
// own size with its top-left corner at the cell rectangle's, clipped to the
// tileset, and to the rectangle too when `withinCell` (a sheet with gaps,
// whose lines and neighbours stay as they are). A failing read leaves the
// tileset untouched.
void ReplaceFromFile(TBitmap& tileset, const TRect& cellRect, const std::string& path, bool withinCell = false);
