#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"
#include "tileset/formats/TFileFormat.h"

struct TilesetFile {
    TTilesetGeometry Grid;
    TBitmap Picture;
};

// Layout, little-endian: the six grid values (24 bytes) in the order cell
// width, cell height, cell size, skip, rows, columns, N (signed 32-bit),
// then N bytes holding a complete bitmap file; anything after is ignored.
// N = 0 stands for an empty picture. The bitmap is the one a .bmp file of
// the picture holds, so a picture with transparency carries its opacity in
// a 32-bit bitmap with a BITMAPV4HEADER (uBmpFormat.h): a reader that knows
// nothing of opacity takes that header's colour masks and gets the colours.
// A margin other than 0 follows the picture as a block of 12 bytes: the
// letters "MRGN", the length 4 and the margin (signed 32-bit), where a reader
// of the six values stops before it; with margin 0 the file ends after the
// picture, byte for byte the file it always was.
std::vector<std::uint8_t> EncodeTileset(const TTilesetGeometry& grid, const TBitmap& picture);
// A buffer shorter than 28 bytes, an N that is negative or larger than what
// follows, or a margin block cut short or of another length: "Stream read
// error". The bitmap's pixel rows are taken from directly after its
// headers and colour table (TBmpPixelStart::AfterTable); the offset field of
// its file header is written as a .bmp file has it but not read. Other bytes
// after the picture are ignored; without a margin block
// the margin is 0. The picture's own failures as for
// DecodeBmp.
// The grid numbers are taken as they stand, whatever they are: the
// window writes any 32-bit value into each of them (the width and height as
// typed, before their edits hold them to 0..10000; the cell size from New
// Tileset; skip, columns and rows as typed), and every file it writes must
// open again. The grid's rules (tileset/uTilesetGrid.h) hold for any value;
// the batch tool refuses a grid that gives no whole cell when it cuts cells
// (SheetCells).
TilesetFile DecodeTileset(std::span<const std::uint8_t> bytes);

// Saved atomically: on failure "Cannot create file <path>" and an existing
// file keeps its old content.
void SaveTilesetFile(const std::string& path, const TTilesetGeometry& grid, const TBitmap& picture);
// A file that does not exist or cannot be opened: "Cannot open file <path>";
// DecodeTileset's failures name the file (FileReadFailure).
TilesetFile LoadTilesetFile(const std::string& path);

// The program's own .sets file: the grid settings with the picture.
class TSetsFormat final : public TFileFormat {
public:
    std::string_view Name() const override;
    std::span<const std::string_view> Extensions() const override;
    TTilesetPicture Read(std::span<const std::uint8_t> bytes) const override;
    bool KeepsGrid() const override { return true; }
    std::vector<std::uint8_t> Write(const TBitmap& picture, const TTilesetGeometry& grid) const override;
    void Save(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid) const override;
};
