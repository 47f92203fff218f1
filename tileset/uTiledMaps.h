#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tileset/uCellMoves.h"

// Tiled maps (.tmx in XML, .tmj or .json in JSON) that draw with a tileset
// whose cells moved: their tile numbers are rewritten to follow the cells,
// and everything else is kept as read.
//
// A map's tile number (a gid) is the tile's id within its tileset plus that
// tileset's first number (firstgid), with the top four bits for flips and
// turns. Only the id changes; the bits stay. Tiles of other tilesets, and
// every other part of the map, are left as they are.

// The tileset whose cells moved, as maps name it.
struct TMapTileset {
    // The description (.tsx or .tsj) and the picture it names.
    std::string Description;
    std::string Picture;
    // Its grid now: a map's own copy of the tileset takes these.
    std::int32_t TileWidth = 0;
    std::int32_t TileHeight = 0;
    std::int32_t Spacing = 0;
    std::int32_t Margin = 0;
    std::int32_t Columns = 0;
    std::int32_t TileCount = 0;
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
};

// The tileset at `path` read as opening it would (its failures).
TMapTileset MapTilesetOf(const std::string& path);

// What rewriting one map gives.
struct TMapRemap {
    // Whether the map draws with the tileset: a tileset of the map whose
    // `source` is the description's file, or one of its own whose image is
    // the same picture.
    bool UsesTileset = false;
    // Tiles (in layers and tile objects) given another number, and those
    // that drew a removed cell and are now empty.
    std::int64_t Renumbered = 0;
    std::int64_t Emptied = 0;
    // The map rewritten; empty when nothing changes.
    std::vector<std::uint8_t> Bytes;
    bool Changes() const { return Renumbered + Emptied > 0; }
};

// The map `bytes`, read from `path` (which decides the form by its
// extension and is where relative paths start), rewritten for the moves.
// A removed cell's tile becomes empty (a tile object loses its gid and
// stays as a shape). The map's own copy of the tileset takes the tileset's
// column and tile counts and picture size; it must have the tileset's tile
// size, spacing and margin, and hold no data by tile number (tiles of its
// own, terrain or wang sets), which is not renumbered here.
//
// Refused, with one message that names the map (and the layer, for what is
// wrong in one), and nothing returned: malformed XML or JSON, a document
// type declaration, a root that is no map, a tileset without a whole
// positive firstgid, data in an encoding or compression not read (CSV,
// base64; zlib, gzip, zstd), data that holds another count of tiles than
// the layer or chunk declares (also data that decompresses to more), a tile
// number below every tileset's first, one of the tileset past its tiles and
// not among the moves, a tileset that now has more tiles than the numbers
// the map leaves it before the next tileset's firstgid (whose firstgids
// stay as they are), and moves that place a cell past the tileset's tiles.
TMapRemap RemapTiledMap(std::span<const std::uint8_t> bytes, const std::string& path, const TMapTileset& tileset,
                        const TCellMoves& moves);

// Whether `path` names a map by its extension (.tmx, .tmj, .json).
bool IsTiledMapPath(const std::string& path);

// Reads the map at `path` and rewrites it; with `write`, a map that changes
// is saved atomically, its old content first kept as "<path>.bak" unless
// not `backup`. Failures as RemapTiledMap, and those of reading and saving;
// nothing is written when one fails before the save.
TMapRemap UpdateMapFile(const std::string& path, const TMapTileset& tileset, const TCellMoves& moves, bool write,
                        bool backup);

// One line about a map: "<path>: 12 tiles renumbered, 3 emptied", or why it
// was left alone; `written` false says that nothing was written.
std::string MapUpdateSummary(const std::string& path, const TMapRemap& remap, const TMapTileset& tileset,
                             bool written);

// The moves of the tileset at `tileset` (.tsx or .tsj) since its picture was
// the one at `oldPicture` (any picture or tileset file), found by pixels
// (CellMovesByPixels): the old picture is cut with the tileset's tile size,
// spacing and margin, its columns and rows filling it. Failures of reading
// either, and of CellMovesByPixels.
TPixelMoves TilesetMovesByPixels(const std::string& oldPicture, const std::string& tileset);
