#include "tileset/formats/uTilesetFormat.h"

#include <algorithm>
#include <array>

#include "platform/uMessageText.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uLittleEndian.h"

namespace {

// The margin block after the picture: its four letters, the length of what
// follows (4), the margin. Only a margin other than 0 is written.
constexpr std::array<std::uint8_t, 4> MarginTag = {'M', 'R', 'G', 'N'};
constexpr std::int32_t MarginBlockLength = 4;

// The file as pieces in order: `head` receives the grid values and the
// picture's length, `bmpHead` the bitmap file's headers; the rest are the
// picture's rows as they lie, and `tail` the margin block, when there is one.
std::vector<std::span<const std::uint8_t>> TilesetPieces(const TTilesetGeometry& grid, const TBitmap& picture,
                                                         std::vector<std::uint8_t>& head,
                                                         std::vector<std::uint8_t>& bmpHead,
                                                         std::vector<std::uint8_t>& tail)
{
    std::vector<std::span<const std::uint8_t>> pieces = BmpPieces(picture, TBmpForm::KeepRunLength, bmpHead);
    std::size_t length = 0;
    for (const auto& piece : pieces)
        length += piece.size();
    head.clear();
    // Rows come before columns in the file.
    for (const std::int32_t field : {grid.CellWidth, grid.CellHeight, grid.CellSize, grid.Skip, grid.Rows, grid.Cols})
        AppendI32(head, field);
    AppendI32(head, std::int32_t(length));
    pieces.insert(pieces.begin(), head);
    tail.clear();
    if (grid.Margin != 0) {
        tail.assign(MarginTag.begin(), MarginTag.end());
        AppendI32(tail, MarginBlockLength);
        AppendI32(tail, grid.Margin);
        pieces.push_back(tail);
    }
    return pieces;
}

} // namespace

std::vector<std::uint8_t> EncodeTileset(const TTilesetGeometry& grid, const TBitmap& picture)
{
    std::vector<std::uint8_t> head, bmpHead, tail;
    const auto pieces = TilesetPieces(grid, picture, head, bmpHead, tail);
    std::size_t total = 0;
    for (const auto& piece : pieces)
        total += piece.size();
    std::vector<std::uint8_t> out;
    out.reserve(total);
    for (const auto& piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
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
    // The rows follow the bitmap's table; its offset field plays no part.
    result.Picture = DecodeBmp(in.Take(std::uint64_t(length)), TBmpPixelStart::AfterTable);
    // Bytes after the picture that do not begin with the margin block are
    // ignored, as they always were.
    if (in.Remaining() >= MarginTag.size() &&
        std::ranges::equal(bytes.subspan(in.Position(), MarginTag.size()), MarginTag)) {
        in.Skip(MarginTag.size());
        if (in.I32() != MarginBlockLength)
            RaiseStreamReadError();
        result.Grid.Margin = in.I32();
    }
    return result;
}

void SaveTilesetFile(const std::string& path, const TTilesetGeometry& grid, const TBitmap& picture)
{
    std::vector<std::uint8_t> head, bmpHead, tail;
    SaveFileAtomically(path, TilesetPieces(grid, picture, head, bmpHead, tail));
}

TilesetFile LoadTilesetFile(const std::string& path)
{
    const TFileBytes bytes = ReadFileContent(path);
    try {
        return DecodeTileset(bytes);
    } catch (const ETessarel& e) {
        RaiseError(FileReadFailure(path, e.what()));
    }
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

void TSetsFormat::Save(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid) const
{
    SaveTilesetFile(path, grid, picture);
}
