// Tiled maps rewritten for a tileset whose first two cells changed places.
// The first byte chooses the form (even: .tmx, odd: .tmj); the rest is the
// map, which names the tileset as tiles.tsx (or its own copy of tiles.png,
// 2 x 2 tiles in four columns) from firstgid 1. A map that is rewritten
// reads again, and the swap undone and done again gives the same bytes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tileset/uTiledMaps.h"

namespace {

// The tileset's two files, in a folder of their own, so that the map's
// paths lead to them.
const std::string& Folder()
{
    static const std::string folder = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "tessarel-fuzz-tiled-map";
        std::filesystem::create_directories(path);
        std::ofstream(path / "tiles.tsx") << "tileset";
        std::ofstream(path / "tiles.png") << "picture";
        return path.string();
    }();
    return folder;
}

TMapTileset Tileset()
{
    TMapTileset t;
    t.Description = Folder() + "/tiles.tsx";
    t.Picture = Folder() + "/tiles.png";
    t.TileWidth = t.TileHeight = 2;
    t.Columns = t.TileCount = 4;
    t.ImageWidth = 8;
    t.ImageHeight = 2;
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const TMapTileset tileset = Tileset();
    TCellMoves swap;
    swap.Set(0, 1);
    swap.Set(1, 0);
    const std::string path = Folder() + (data[0] % 2 ? "/map.tmj" : "/map.tmx");
    const fuzz::Bytes bytes(data + 1, size - 1);
    TMapRemap once;
    try {
        once = RemapTiledMap(bytes, path, tileset, swap);
    } catch (const ETessarel&) {
        return 0;
    }
    fuzz::Require(once.Changes() == !once.Bytes.empty(), "bytes exactly when something changes");
    fuzz::Require(once.UsesTileset || !once.Changes(), "no change to a map of other tilesets");
    if (!once.Changes())
        return 0;
    const TMapRemap back = RemapTiledMap(once.Bytes, path, tileset, swap);
    fuzz::Require(back.Renumbered == once.Renumbered && back.Emptied == 0, "the swap undone renumbers the same tiles");
    const TMapRemap again = RemapTiledMap(back.Bytes, path, tileset, swap);
    fuzz::Require(again.Bytes == once.Bytes, "the swap done again gives the same bytes");
    return 0;
}
