#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"
#include "tileset/formats/TFileFormat.h"

// Every format a tileset is opened from and saved to, in the order the file
// dialogs list them: the tileset format first, then BMP and PNG, then the
// Tiled tilesets (.tsx, .tsj).
std::span<const std::reference_wrapper<const TFileFormat>> FileFormats();

// The format of a file follows from its extension alone, compared without
// regard to letter case; the tileset format serves every other extension,
// or none.
const TFileFormat& FormatForPath(const std::string& path);
// The extension of the file name at the end of `path`, from its last dot and
// with it, in lower case (ASCII only: the locale must not decide which file
// is a bitmap); empty when the name has no dot.
std::string LowerExtension(const std::string& path);
// The format that lists `extension` (lower case, with the dot), or none.
const TFileFormat* FormatOfExtension(const std::string& extension);

// Reads the file in the format of its path. A failure throws before anything
// is returned, so the caller's picture and settings are never half replaced.
TTilesetPicture ReadTilesetPicture(const std::string& path);
// Writes the picture atomically in the format of the path; only the tileset
// format and the Tiled tilesets keep the grid (a Tiled tileset writes its
// picture as a second file, TTiledFormat). At another zlib level:
// TFileFormat::SaveAtLevel of FormatForPath.
void WriteTilesetPicture(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid);

// The editor's save: WriteTilesetPicture, writing back what a Tiled
// description read or saved earlier holds (TFileFormat::SaveKeeping).
// Returns what the file now holds, for the next save.
std::shared_ptr<const TKeptDescription> SaveTilesetFile(const std::string& path, const TBitmap& picture,
                                                        const TTilesetGeometry& grid, const TKeptDescription* kept);

// Writes a picture made to be kept elsewhere (the colour reduction's result)
// in the format its path names, chosen as WriteTilesetPicture chooses it,
// with the picture's colour table wherever the format can hold one:
// - .bmp: the picture's own 1, 4, 8, 16, 24 or 32 bits per pixel, with its
//   colour table (EncodeBmp);
// - .png: a picture of 1, 4 or 8 bits per pixel as an indexed PNG of the
//   same bit depth whose palette begins with the colour table (EncodePng);
//   no transparency chunk, since colour tables carry no alpha; a deeper
//   picture as 8-bit RGB, or RGBA when it has transparency;
// - any other name: the tileset file with `grid`, whose picture is the
//   bitmap above, so an indexed picture stays indexed there too.
// Every pixel reads back (ReadTilesetPicture) with the colour it had. PNG is
// written at TPngFormat::CompressionLevel, the smallest file.
void ExportPicture(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid);
