/*
 * Keeps, reads and writes a table that gives each old cell index of a tileset its new index or
 * marks it removed, and builds such a table by comparing cells' pixels. TCellMoves stores the
 * table as a vector indexed by old index, padded with Unlisted, so that an index never set answers
 * with itself. ReadCellMoves turns each line of the moves text into one Set call, and
 * WriteCellMoves prints every index back. CellMovesByPixels groups the new picture's cells by
 * identical colours and looks each old cell up among those groups.
 */
#include "tileset/uCellMoves.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/EError.h"
#include "platform/uMessageText.h"
#include "tileset/uSheetTools.h"

namespace {

// As many cells as a picture can hold.
constexpr std::int64_t MostCells = std::int64_t(1) << 28;

[[noreturn]] void RefuseLine(const std::string& file, std::size_t line, std::string_view text, const std::string& why)
{
    // The message names the file, the line's number counted from 1, an excerpt of the line and the
    // reason.
    RaiseError(file + ": line " + std::to_string(line) + " \"" + MessageExcerpt(text) + "\": " + why);
}

// A cell index as written: digits only.
std::int64_t IndexOf(std::string_view word)
{
    // Words longer than 12 digits are refused before the loop, so value * 10 cannot overflow
    // int64. Anything below 10^12 that still passes is refused later against MostCells. An empty
    // word, a sign or any other character gives -1.
    if (word.empty() || word.size() > 12 || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    std::int64_t value = 0;
    for (const char c : word)
        value = value * 10 + (c - '0');
    return value;
}

// Runs of spaces, tabs and commas all count as one separator and never make an empty field, so
// "3,,7" and " 3 7 " both give two fields.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    while (at < line.size()) {
        while (at < line.size() && separator(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !separator(line[at]))
            ++at;
        if (at > start)
            fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

} // namespace

void TCellMoves::Set(std::int32_t from, std::int32_t to)
{
    // `from` must be 0 or more, since a negative one cast to size_t would ask for a vast vector.
    // Growing fills the new slots with Unlisted, so indices below `from` that were never set keep
    // their own number.
    if (std::size_t(from) >= to_.size())
        to_.resize(std::size_t(from) + 1, Unlisted);
    to_[std::size_t(from)] = to;
}

std::int32_t TCellMoves::NewIndex(std::int32_t from) const
{
    // For example, NewIndex(5) on a table of three entries gives 5. Removed (-1) is returned as
    // stored, unlike Unlisted.
    if (from < 0 || std::size_t(from) >= to_.size() || to_[std::size_t(from)] == Unlisted)
        return from;
    return to_[std::size_t(from)];
}

std::int32_t TCellMoves::LargestNewIndex() const
{
    // Removed is -1, so it never raises the result above its start. An unlisted slot counts with
    // its own old index through NewIndex.
    std::int32_t largest = -1;
    for (std::int32_t from = 0; from < OldCount(); ++from)
        largest = std::max(largest, NewIndex(from));
    return largest;
}

bool TCellMoves::MovesAny() const
{
    for (std::int32_t from = 0; from < OldCount(); ++from)
        if (NewIndex(from) != from)
            return true;
    return false;
}

bool TCellMoves::operator==(const TCellMoves& other) const
{
    // The loop runs to the longer table, and an index past the shorter one keeps its number there.
    // So a table listing only 0 -> 0 equals an empty one.
    for (std::int32_t from = 0; from < std::max(OldCount(), other.OldCount()); ++from)
        if (NewIndex(from) != other.NewIndex(from))
            return false;
    return true;
}

TCellMoves ReadCellMoves(std::span<const std::uint8_t> bytes, const std::string& file)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TCellMoves moves;
    // Seen indices are kept apart from the table, because Set overwrites silently and cannot tell
    // a duplicate.
    std::vector<bool> listed;
    std::size_t lineNumber = 0, at = 0;
    while (at < text.size()) {
        // On a last line without '\n', find gives npos. The min turns that into the text's end,
        // and at = end + 1 then ends the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> fields = Fields(line);
        // Fields never yields an empty field, so front() is valid. A comment is any line whose
        // first field starts with '#'.
        if (fields.empty() || fields[0].front() == '#')
            continue;
        if (fields.size() != 2)
            RefuseLine(file, lineNumber, line, "a line holds an old cell index and its new index, or - for a cell removed");
        const std::int64_t from = IndexOf(fields[0]);
        const std::int64_t to = fields[1] == "-" ? TCellMoves::Removed : IndexOf(fields[1]);
        // IndexOf("-1") returns -1, which equals Removed and would pass as a removal. The explicit
        // test refuses it, so only "-" removes a cell.
        if (from < 0 || (to < 0 && to != TCellMoves::Removed) || fields[1] == "-1")
            RefuseLine(file, lineNumber, line, "a cell index is a whole number, 0 or more");
        // Below 2^28 both values fit std::int32_t for the casts passed to Set. Removed (-1) passes
        // this test.
        if (from >= MostCells || to >= MostCells)
            RefuseLine(file, lineNumber, line, "no tileset holds that many cells");
        if (std::size_t(from) < listed.size() && listed[std::size_t(from)])
            RefuseLine(file, lineNumber, line, "cell " + std::to_string(from) + " is listed twice");
        if (std::size_t(from) >= listed.size())
            listed.resize(std::size_t(from) + 1, false);
        listed[std::size_t(from)] = true;
        moves.Set(std::int32_t(from), std::int32_t(to));
    }
    return moves;
}

std::string WriteCellMoves(const TCellMoves& moves)
{
    std::string text;
    for (std::int32_t from = 0; from < moves.OldCount(); ++from) {
        const std::int32_t to = moves.NewIndex(from);
        // An unlisted index prints as itself, never as Unlisted. Reading the text back gives a
        // table equal under operator==.
        text += std::to_string(from) + " " + (to == TCellMoves::Removed ? std::string("-") : std::to_string(to)) + "\n";
    }
    return text;
}

namespace {

// The grid's own columns and rows, as far as they are whole in the picture.
TSheetSize GridCells(const TBitmap& picture, const TTilesetGeometry& grid)
{
    TSheetSize size = SheetCells(picture, grid);
    // The grid's count caps what fits, and a count of 0 or less counts as 1. For example, a
    // picture with 10 whole columns and grid.Cols 8 gives 8, and grid.Cols 0 gives 1.
    size.Cols = std::min(size.Cols, std::max(grid.Cols, 1));
    size.Rows = std::min(size.Rows, std::max(grid.Rows, 1));
    return size;
}

std::size_t HashOf(const std::vector<TColor32>& colours)
{
    // Equal colour vectors hash alike. Collisions between different looks are sorted out by the
    // full comparison in groupOf.
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(colours.data()), colours.size() * sizeof(TColor32)));
}

} // namespace

TPixelMoves CellMovesByPixels(const TBitmap& oldPicture, const TTilesetGeometry& oldGrid, const TBitmap& newPicture,
                              const TTilesetGeometry& newGrid)
{
    // Cells of different sizes never hold equal colour vectors, so the search is refused outright.
    if (oldGrid.CellWidth != newGrid.CellWidth || oldGrid.CellHeight != newGrid.CellHeight)
        RaiseError("The old picture's cells are " + std::to_string(oldGrid.CellWidth) + " x " +
                   std::to_string(oldGrid.CellHeight) + " pixels, the tileset's " + std::to_string(newGrid.CellWidth) +
                   " x " + std::to_string(newGrid.CellHeight) + ": no cell can be found again");
    const TSheetSize oldSize = GridCells(oldPicture, oldGrid), newSize = GridCells(newPicture, newGrid);
    // The new cells in groups that look the same, found by the hash of
    // their looks and compared whole with the group's first, so that many
    // blank cells cost one comparison each.
    std::vector<std::vector<std::int32_t>> groups;
    std::unordered_map<std::size_t, std::vector<std::size_t>> groupsOfHash;
    std::vector<TColor32> colours, other;
    const auto groupOf = [&](const TBitmap& picture, const TTilesetGeometry& grid, const TSheetSize& size, int index,
                             bool add) -> std::vector<std::int32_t>* {
        ShownCellColours(picture, grid, size, index, colours);
        std::vector<std::size_t>& candidates = groupsOfHash[HashOf(colours)];
        for (const std::size_t g : candidates) {
            // Groups hold only new indices, so each candidate is compared against the new
            // picture's cells, whichever picture `index` belongs to.
            ShownCellColours(newPicture, newGrid, newSize, groups[g].front(), other);
            if (other == colours)
                return &groups[g];
        }
        if (!add)
            return nullptr;
        candidates.push_back(groups.size());
        // The pointer lasts only until the next emplace_back, which is why the caller pushes into
        // it at once. The old pass never adds, so its pointers stay valid.
        return &groups.emplace_back();
    };
    // New cells go in ascending order, so each group's front is its first and smallest new index.
    for (int index = 0; index < newSize.Count(); ++index)
        groupOf(newPicture, newGrid, newSize, index, true)->push_back(index);
    TPixelMoves found;
    for (int index = 0; index < oldSize.Count(); ++index) {
        const std::vector<std::int32_t>* places = groupOf(oldPicture, oldGrid, oldSize, index, false);
        // For example, old cell 2 that looks like new cells 5 and 9 gives the move 2 -> 5 and a
        // repeat {2, {5, 9}}. An old cell matching no group is Removed.
        found.Moves.Set(index, places ? places->front() : TCellMoves::Removed);
        if (places && places->size() > 1)
            found.Repeated.push_back({index, *places});
    }
    return found;
}
