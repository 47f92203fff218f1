// Tiled tileset descriptions. The first byte chooses the reader (even: XML,
// odd: JSON); the rest is the description. What a description that reads
// gives is written again in both forms, which must read back the same, and
// laid over a picture of the size it declares (a small one), where a grid
// that is accepted must fit. Written back over itself with its own values,
// it reads the same, and a second rewrite changes no byte.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tileset/formats/uTiledFormat.h"

namespace {

// Pictures up to this side are made to lay the grid over.
constexpr std::int32_t MaxSide = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool json = data[0] % 2 == 1;
    const fuzz::Bytes bytes(data + 1, size - 1);
    TTiledTileset tileset;
    try {
        tileset = json ? ParseTsj(bytes, "f.tsj") : ParseTsx(bytes, "f.tsx");
    } catch (const ETessarel&) {
        return 0;
    }
    fuzz::Require(tileset.TileWidth >= 1 && tileset.TileHeight >= 1, "tiles of at least one pixel");
    fuzz::Require(tileset.Spacing >= 0 && tileset.Margin >= 0, "no negative spacing or margin");
    // Both forms read back every number; the texts may come back changed
    // (characters XML cannot hold are left out of it).
    TTiledTileset fromXml = ParseTsx(EncodeTsx(tileset), "w.tsx");
    TTiledTileset fromJson = ParseTsj(EncodeTsj(tileset), "w.tsj");
    fromXml.Name = fromJson.Name = tileset.Name;
    fromXml.ImageSource = fromJson.ImageSource = tileset.ImageSource;
    fuzz::Require(fromXml == tileset && fromJson == tileset, "the numbers read back in both forms");

    TKeptDescription kept;
    kept.Path = json ? "f.tsj" : "f.tsx";
    kept.Json = json;
    kept.Bytes.assign(bytes.begin(), bytes.end());
    kept.Values = tileset;
    const std::vector<std::uint8_t> once = RewriteDescription(kept, tileset);
    TTiledTileset rewritten = json ? ParseTsj(once, "f.tsj") : ParseTsx(once, "f.tsx");
    rewritten.ImageSource = tileset.ImageSource;
    fuzz::Require(rewritten == tileset, "a description written back over itself reads the same");
    kept.Bytes = once;
    fuzz::Require(RewriteDescription(kept, tileset) == once, "a second rewrite changes nothing");

    const std::int32_t width = tileset.ImageWidth >= 1 && tileset.ImageWidth <= MaxSide ? tileset.ImageWidth : 16;
    const std::int32_t height = tileset.ImageHeight >= 1 && tileset.ImageHeight <= MaxSide ? tileset.ImageHeight : 16;
    const TBitmap picture(width, height, 24);
    TTilesetGeometry grid;
    try {
        grid = TiledGrid(tileset, picture, "f.tsx");
    } catch (const ETessarel&) {
        return 0;
    }
    fuzz::Require(grid.Cols >= 1 && grid.Rows >= 1, "at least one cell");
    fuzz::Require(std::int64_t(grid.Margin) + std::int64_t(grid.Cols) * grid.CellWidth +
                              std::int64_t(grid.Cols - 1) * grid.Skip <=
                          width,
                  "the columns fit the picture");
    fuzz::Require(std::int64_t(grid.Margin) + std::int64_t(grid.Rows) * grid.CellHeight +
                              std::int64_t(grid.Rows - 1) * grid.Skip <=
                          height,
                  "the rows fit the picture");
    // The description written for that picture and grid gives the grid back.
    const TTiledTileset again = TiledOf("f", picture, grid, "f.png");
    fuzz::Require(TiledGrid(again, picture, "f.tsx") == grid, "a written description gives its grid back");
    return 0;
}
