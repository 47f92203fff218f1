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

// The name an export of the sheet at `sheetPath` starts with, so that the
// sheet itself is never the first choice: the sheet's path with "-atlas"
// put before its extension when a format of FileFormats has it, or added
// otherwise ("level.sets" is "level-atlas"); WithFormatExtension then gives
// the format's. An empty path stays empty.
std::string AtlasFileName(const std::string& sheetPath);

// Every file the named inputs were read from (TFileFormat::ReadPaths of the
// format of each name): a Tiled tileset counts with its picture.
std::vector<std::string> InputFiles(const std::vector<std::string>& inputs);

// Refuses a save that would write over one of `inputs` (as InputFiles
// gives them): each file the save writes (`written`, such as
// TFileFormat::SavedPaths) is compared with each input by its canonical
// path (SameFile). Throws, before anything is written, "<file> is the sheet
// you are exporting from; choose another name", the file as `written`
// names it.
void RefuseWritingOverInputs(const std::vector<std::string>& written, const std::vector<std::string>& inputs);

// Writes SheetForExport in `format` to `path`, atomically: a failure leaves
// every file there as it was (a Tiled tileset writes its description and the
// picture beside it as a pair), as the editor's Save does.
void ExportSheet(const TFileFormat& format, const std::string& path, const TBitmap& sheet,
                 const TTilesetGeometry& grid, int extrusion);
