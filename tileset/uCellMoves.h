#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"

// Where the cells of a tileset went when it was rearranged: for each old
// cell index (row by row from 0, as a map's tile ids count them) its new
// index, or removed.
class TCellMoves {
public:
    static constexpr std::int32_t Removed = -1;
    // What an old index not listed gives: it keeps its number.
    static constexpr std::int32_t Unlisted = -2;

    // Old index `from` now lies at `to` (or Removed). Listing one index
    // twice is refused by the reader, not here: the last word counts.
    void Set(std::int32_t from, std::int32_t to);
    // The new index of old cell `from`: its own when not listed.
    std::int32_t NewIndex(std::int32_t from) const;
    // One more than the largest old index listed: the old cells known.
    std::int32_t OldCount() const { return std::int32_t(to_.size()); }
    // The largest new index, or -1 when every cell listed is removed.
    std::int32_t LargestNewIndex() const;
    // Whether some cell changes its number or is removed.
    bool MovesAny() const;
    // The same new index for every old one.
    bool operator==(const TCellMoves& other) const;

private:
    std::vector<std::int32_t> to_;
};

// The moves file: one line per cell, the old index and the new one, or "-"
// for a cell that was removed, apart by spaces or a comma ("3 7", "4,-").
// Blank lines and lines starting with '#' are passed over. Refused, naming
// `file` and the line: a line that is not two such fields, a negative
// index, one past 2^28, and an old index listed twice.
TCellMoves ReadCellMoves(std::span<const std::uint8_t> bytes, const std::string& file);
// Every old index from 0 to OldCount() - 1, one to a line, as "OLD NEW".
std::string WriteCellMoves(const TCellMoves& moves);

// Where each cell of the old picture is in the new one, found by pixels:
// the first new cell that looks the same (ShownCellColours: colour and
// opacity, a fully transparent pixel as any other). An old cell found at
// several new places takes the first and is listed in `Repeated`; one found
// nowhere is removed. Each picture's cells are its grid's columns and rows,
// as far as SheetCells finds them whole in it (whose failures these are);
// cells of other sizes in the two are refused.
struct TPixelMoves {
    TCellMoves Moves;
    struct TRepeat {
        std::int32_t OldIndex;
        std::vector<std::int32_t> NewIndices;
    };
    std::vector<TRepeat> Repeated;
};
TPixelMoves CellMovesByPixels(const TBitmap& oldPicture, const TTilesetGeometry& oldGrid, const TBitmap& newPicture,
                              const TTilesetGeometry& newGrid);
