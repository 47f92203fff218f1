#include "tileset/formats/uTilesetFormat.h"

#include "platform/EError.h"
#include "tileset/formats/uBmpFormat.h"
#include "platform/uSafeSave.h"

namespace {

constexpr std::size_t HeaderBytes = 24;
constexpr std::size_t PrefixBytes = HeaderBytes + 4;

void PutInt(std::uint8_t* p, std::int32_t value)
{
    const auto v = std::uint32_t(value);
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

std::int32_t GetInt(const std::uint8_t* p)
{
    return std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                        (std::uint32_t(p[3]) << 24));
}

} // namespace

std::vector<std::uint8_t> EncodeTileset(const TTilesetGeometry& grid, const TBitmap& picture)
{
    std::vector<std::uint8_t> out(PrefixBytes);
    AppendBmp(out, picture, TBmpForm::KeepRunLength);
    // Rows come before columns in the file.
    const std::int32_t fields[] = {grid.CellWidth, grid.CellHeight, grid.CellSize,
                                   grid.Skip,      grid.Rows,       grid.Cols};
    for (std::size_t i = 0; i < 6; ++i)
        PutInt(out.data() + 4 * i, fields[i]);
    PutInt(out.data() + HeaderBytes, std::int32_t(out.size() - PrefixBytes));
    return out;
}

TilesetFile DecodeTileset(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < PrefixBytes)
        RaiseError("Stream read error");
    const std::uint8_t* p = bytes.data();
    TilesetFile result;
    result.Grid.CellWidth = GetInt(p);
    result.Grid.CellHeight = GetInt(p + 4);
    result.Grid.CellSize = GetInt(p + 8);
    result.Grid.Skip = GetInt(p + 12);
    result.Grid.Rows = GetInt(p + 16);
    result.Grid.Cols = GetInt(p + 20);
    const std::int32_t length = GetInt(p + HeaderBytes);
    if (length < 0 || std::size_t(length) > bytes.size() - PrefixBytes)
        RaiseError("Stream read error");
    result.Picture = DecodeBmp(bytes.subspan(PrefixBytes, std::size_t(length)));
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
