#include "tileset/formats/uTilesetFormat.h"

#include <array>

#include "platform/uSafeSave.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uLittleEndian.h"

namespace {

constexpr std::size_t LengthAt = 24;

} // namespace

std::vector<std::uint8_t> EncodeTileset(const TTilesetGeometry& grid, const TBitmap& picture)
{
    std::vector<std::uint8_t> out;
    // Rows come before columns in the file.
    for (const std::int32_t field : {grid.CellWidth, grid.CellHeight, grid.CellSize, grid.Skip, grid.Rows, grid.Cols})
        AppendI32(out, field);
    AppendI32(out, 0); // the picture's length, known once it is written
    const std::size_t pictureStart = out.size();
    AppendBmp(out, picture, TBmpForm::KeepRunLength);
    Poke32(out, LengthAt, std::uint32_t(out.size() - pictureStart));
    return out;
}

TilesetFile DecodeTileset(std::span<const std::uint8_t> bytes)
{
    TLittleEndianReader in(bytes);
    TilesetFile result;
    result.Grid.CellWidth = in.I32();
    result.Grid.CellHeight = in.I32();
    result.Grid.CellSize = in.I32();
    result.Grid.Skip = in.I32();
    result.Grid.Rows = in.I32();
    result.Grid.Cols = in.I32();
    const std::int32_t length = in.I32();
    if (length < 0)
        RaiseStreamReadError();
    result.Picture = DecodeBmp(in.Take(std::uint64_t(length)));
    return result;
}

void SaveTilesetFile(const std::string& path, const TTilesetGeometry& grid, const TBitmap& picture)
{
    SaveFileAtomically(path, EncodeTileset(grid, picture));
}

TilesetFile LoadTilesetFile(const std::string& path)
{
    return DecodeTileset(ReadFileBytes(path));
}

std::string_view TSetsFormat::Name() const { return "Tessarel Tileset"; }

std::span<const std::string_view> TSetsFormat::Extensions() const
{
    static constexpr std::array<std::string_view, 1> extensions = {".sets"};
    return extensions;
}

TTilesetPicture TSetsFormat::Read(std::span<const std::uint8_t> bytes) const
{
    TilesetFile file = DecodeTileset(bytes);
    return {std::move(file.Picture), file.Grid};
}

std::vector<std::uint8_t> TSetsFormat::Write(const TBitmap& picture, const TTilesetGeometry& grid) const
{
    return EncodeTileset(grid, picture);
}
