// Tileset files (.sets): the grid settings and the bitmap after them. What a
// file holds is then used as the user would after opening it: cells are
// selected and written back with Replace Cell.
#include <algorithm>
#include <utility>
#include <vector>

#include "editor/TTilesetDocument.h"
#include "fuzz/FuzzSupport.h"
#include "tileset/formats/uTilesetFormat.h"
#include "tileset/uTilesetGrid.h"

namespace {

// The window's width and height edits hold a cell to 0..10000 pixels, and a
// cell of 0 writes nothing back.
std::int32_t AsTheWindowHoldsIt(std::int32_t size)
{
    return std::clamp(size, 1, 10000);
}

// Replace Cell makes the whole cell before it draws the part that lands on
// the picture; a larger cell that lands there takes too long for a run.
constexpr std::int64_t MaxReplacedCell = std::int64_t(1) << 18;
// Pictures whose every pixel is compared after each Replace Cell.
constexpr std::int64_t MaxComparedPicture = std::int64_t(1) << 16;

// Points on the picture to click: its corners and middle, then one for each
// four bytes after the file (two 16-bit numbers), which the reader ignores.
std::vector<std::pair<int, int>> Clicks(const TBitmap& picture, fuzz::Bytes after)
{
    const int w = std::max(picture.Width(), 1), h = std::max(picture.Height(), 1);
    std::vector<std::pair<int, int>> points = {{0, 0}, {w - 1, h - 1}, {w / 2, h / 2}};
    for (std::size_t at = 0; at + 4 <= after.size() && points.size() < 8; at += 4)
        points.push_back({int(fuzz::U16(after, at) % std::uint32_t(w)), int(fuzz::U16(after, at + 2) % std::uint32_t(h))});
    return points;
}

// Replace Cell changes nothing outside the block it writes; and nothing at
// all when the cell, unedited, was cut from just that block.
void CheckOnlyTheBlockChanged(const TBitmap& before, const TBitmap& after, const TGridRect& block, bool cutThere)
{
    if (cutThere)
        for (int y = 0; y < before.Height(); ++y)
            fuzz::Require(std::equal(before.ScanLine(y), before.ScanLine(y) + before.Stride(), after.ScanLine(y)),
                          "an unedited cell written back where it was cut changes no byte");
    fuzz::Require(after.Width() == before.Width() && after.Height() == before.Height(), "the picture keeps its size");
    std::vector<TColor32> was(static_cast<std::size_t>(before.Width())), is(was.size());
    for (int y = 0; y < before.Height(); ++y) {
        ReadPixels32(before, 0, y, before.Width(), was.data());
        ReadPixels32(after, 0, y, after.Width(), is.data());
        for (int x = 0; x < before.Width(); ++x) {
            const bool inside = x >= block.Left && x < block.Right && y >= block.Top && y < block.Bottom;
            fuzz::Require(inside || was[std::size_t(x)] == is[std::size_t(x)],
                          "Replace Cell writes only at the cell rectangle's corner");
        }
    }
}

void SelectAndReplaceCells(const TilesetFile& file, fuzz::Bytes after)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(file.Picture);
    TTilesetGeometry grid = file.Grid;
    grid.CellWidth = AsTheWindowHoldsIt(grid.CellWidth);
    grid.CellHeight = AsTheWindowHoldsIt(grid.CellHeight);
    doc.SetGeometry(grid);
    for (const auto& [x, y] : Clicks(file.Picture, after)) {
        try {
            doc.SelectCell(x, y);
        } catch (const ETessarel&) {
            continue; // a pitch of 0, or a cell past the cutter's last
        }
        // A sheet with gaps writes the cell's own pixels, a packed grid a
        // W x H block at the rectangle's corner.
        const TRect& at = doc.CellRect();
        const TGridRect r =
            IsSpacedGrid(doc.Geometry())
                ? TGridRect{at.Left, at.Top, at.Right, at.Bottom}
                : TGridRect{at.Left, at.Top, std::int64_t(at.Left) + doc.Geometry().CellWidth,
                            std::int64_t(at.Top) + doc.Geometry().CellHeight};
        const TRect& cut = doc.CellSourceRect();
        const bool cutThere = cut.Left == r.Left && cut.Top == r.Top && cut.Right == r.Right && cut.Bottom == r.Bottom;
        const bool lands = r.Left < doc.TilesetImage().Width() && r.Top < doc.TilesetImage().Height() &&
                           r.Right > 0 && r.Bottom > 0;
        if (lands && r.Width() * r.Height() > MaxReplacedCell)
            continue;
        const TBitmap before = doc.TilesetImage();
        try {
            doc.ReplaceCell();
        } catch (const ETessarel&) {
            continue;
        }
        // (An empty picture may still be very wide.)
        if (!before.Empty() && std::int64_t(before.Width()) * before.Height() <= MaxComparedPicture)
            CheckOnlyTheBlockChanged(before, doc.TilesetImage(), r, cutThere);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Bytes bytes(data, size);
    if (size >= 28 && fuzz::TooLarge(fuzz::DeclaredBmpPixels(bytes.subspan(28))))
        return 0;
    TilesetFile file;
    try {
        file = DecodeTileset(bytes);
    } catch (const ETessarel&) {
        return 0;
    }
    const TilesetFile reread = DecodeTileset(EncodeTileset(file.Grid, file.Picture));
    fuzz::Require(reread.Grid == file.Grid, "the grid reads back as written");
    if (file.Picture.Empty())
        fuzz::Require(reread.Picture.Empty(), "an empty picture comes back empty");
    else
        fuzz::Require(fuzz::SamePicture(reread.Picture, file.Picture), "the picture reads back as written");

    // Bytes after the picture (the margin block, when there is one, and
    // whatever the reader ignores): here they say where to click.
    const std::size_t end = 28 + std::size_t(fuzz::U32(bytes, 24));
    SelectAndReplaceCells(file, end < size ? bytes.subspan(end) : fuzz::Bytes());
    return 0;
}
