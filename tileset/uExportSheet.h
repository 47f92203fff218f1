#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"
#include "tileset/formats/TFileFormat.h"

// A sheet written for a game engine: its cells extruded so that filtered
// sampling shows no seams, saved in a format the engine reads. The editor's
// export and the batch tool write the same files through here.

// Every format of FileFormats, in the order an export offers them: first
// the Tiled tilesets, which game engines read with their grid, then PNG,
// the tileset format and BMP.
std::vector<std::reference_wrapper<const TFileFormat>> ExportFormats();

// The picture and grid an export writes.
struct TExportedSheet {
    TBitmap Picture;
    TTilesetGeometry Grid;
};

// The sheet with every whole cell extruded by `extrusion` pixels and the
// grid that goes with it (ExtrudeSheet); with extrusion 0 the sheet and grid
// as they are, whatever the grid. Fails as ExtrudeSheet does (a grid without
// a whole cell, cells that overlap, an extrusion outside 0 to MaxExtrusion).
TExportedSheet SheetForExport(const TBitmap& sheet, const TTilesetGeometry& grid, int extrusion);

// The file name an export in `format` writes: `name` with its extension
// replaced by the format's first when it is one a format of FileFormats
// has (letter case aside), or with the format's added otherwise; an empty
// name stays empty. "level.png" in .tsx is "level.tsx", "level.v2" is
// "level.v2.tsx".
std::string WithFormatExtension(const std::string& name, const TFileFormat& format);

// Writes SheetForExport in `format` to `path`, atomically: a failure leaves
// every file there as it was (a Tiled tileset writes its description and the
// picture beside it as a pair), as the editor's Save does.
void ExportSheet(const TFileFormat& format, const std::string& path, const TBitmap& sheet,
                 const TTilesetGeometry& grid, int extrusion);
