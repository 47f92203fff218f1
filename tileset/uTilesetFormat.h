#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/TBitmap.h"

// The grid settings stored in front of the picture, in file order: note that
// rows come before columns.
struct TilesetHeader {
    std::int32_t CellWidth = 16;
    std::int32_t CellHeight = 16;
    std::int32_t CellSize = 16;
    std::int32_t Skip = 0;
    std::int32_t Rows = 16;
    std::int32_t Columns = 30;
    friend bool operator==(const TilesetHeader&, const TilesetHeader&) = default;
};

struct TilesetFile {
    TilesetHeader Header;
    TBitmap Picture;
};

// Layout, little-endian: the six header values (24 bytes), N (signed 32-bit),
// then N bytes holding a complete bitmap file; anything after is ignored.
// N = 0 stands for an empty picture.
std::vector<std::uint8_t> EncodeTileset(const TilesetHeader& header, const TBitmap& picture);
// A buffer shorter than 28 bytes, or an N that is negative or larger than
// what follows: "Stream read error". The picture's own failures as for
// DecodeBmp.
TilesetFile DecodeTileset(std::span<const std::uint8_t> bytes);

// Saved atomically: on failure "Cannot create file <path>" and an existing
// file keeps its old content.
void SaveTilesetFile(const std::string& path, const TilesetHeader& header, const TBitmap& picture);
// A file that does not exist or cannot be opened: "Cannot open file <path>".
TilesetFile LoadTilesetFile(const std::string& path);
