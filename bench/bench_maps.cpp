#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uTileLayerData.h"
#include "tileset/uTiledMaps.h"

namespace {

constexpr int Side = 1000;
constexpr int Layers = 4;
constexpr int Tiles = 64;

// A map of 1000 x 1000 tiles in four layers, zlib in base64 as the map
// editor writes it by default, drawn with a tileset of 64 tiles whose cells
// all moved (turned end to end). The layers hold runs of tiles, some
// flipped, some empty, so that the data compresses as a drawn map does.
struct TMapFixture {
    QTemporaryDir Dir;
    std::string Map;
    TMapTileset Tileset;
    TCellMoves Moves;

    TMapFixture()
    {
        const std::string folder = Dir.path().toStdString();
        WriteTilesetPicture(folder + "/tiles.tsx", TBitmap(8 * 16, 8 * 16, 24), {16, 16, 16, 0, 8, 8});
        Tileset = MapTilesetOf(folder + "/tiles.tsx");
        for (int i = 0; i < Tiles; ++i)
            Moves.Set(i, Tiles - 1 - i);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
                           "width=\"1000\" height=\"1000\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n"
                           " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n";
        std::uint32_t state = 12345;
        for (int layer = 0; layer < Layers; ++layer) {
            std::vector<std::uint32_t> gids(std::size_t(Side) * Side);
            std::uint32_t run = 0, gid = 0;
            for (std::uint32_t& g : gids) {
                if (run-- == 0) {
                    state = state * 1103515245u + 12345u;
                    run = (state >> 16) % 12;
                    gid = (state >> 8) % 5 == 0 ? 0 : 1 + (state >> 4) % Tiles;
                    if (gid && (state >> 20) % 7 == 0)
                        gid |= 0x80000000u;
                }
                g = gid;
            }
            text += " <layer id=\"" + std::to_string(layer + 1) + "\" name=\"layer " + std::to_string(layer + 1) +
                    "\" width=\"1000\" height=\"1000\">\n  <data encoding=\"base64\" compression=\"zlib\">" +
                    EncodeLayerData(gids, "\n   x\n  ", LayerDataFormat("base64", "zlib"), -1) + "</data>\n </layer>\n";
        }
        text += "</map>\n";
        Map = folder + "/map.tmx";
        std::ofstream(Map, std::ios::binary) << text;
    }
};

// Reading the map, rewriting its four layers and saving it atomically
// (without a backup). Target: under 200 ms.
void BM_RemapMap1000x1000FourZlibLayers(benchmark::State& state)
{
    static TMapFixture fixture;
    for (auto _ : state) {
        const TMapRemap remap = UpdateMapFile(fixture.Map, fixture.Tileset, fixture.Moves, true, false);
        benchmark::DoNotOptimize(remap.Renumbered);
    }
}
BENCHMARK(BM_RemapMap1000x1000FourZlibLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
