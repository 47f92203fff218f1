#pragma once
#include <functional>
#include <span>
#include <string>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"
#include "tileset/formats/TFileFormat.h"

// Every format a tileset is opened from and saved to, in the order the file
// dialogs list them: the tileset format first, then BMP and PNG.
std::span<const std::reference_wrapper<const TFileFormat>> FileFormats();

// The format of a file follows from its extension alone, compared without
// regard to letter case; the tileset format serves every other extension,
// or none.
const TFileFormat& FormatForPath(const std::string& path);

// Reads the file in the format of its path. A failure throws before anything
// is returned, so the caller's picture and settings are never half replaced.
TTilesetPicture ReadTilesetPicture(const std::string& path);
// Writes the picture atomically in the format of the path; only the tileset
// format keeps the grid.
void WriteTilesetPicture(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid);
// The same, at the given zlib level (0 to 9) when the format takes one
// (TFileFormat::TakesCompressionLevel); the other formats ignore it.
void WriteTilesetPicture(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid,
                         int compressionLevel);
