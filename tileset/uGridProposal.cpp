/*
 * Turns the grids found in a picture's pixels into tileset settings to offer in place of the grid
 * in use, and writes the line that announces them. Each proposal function runs one detector,
 * converts its result with GeometryOf and drops any grid equal to inUse, so an offer always
 * differs from what is already set.
 */
#include "tileset/uGridProposal.h"

#include "tileset/formats/uFileFormats.h"
#include "tileset/uGridDetect.h"
#include "tileset/uGridForTile.h"

bool OffersDetectedGrid(const std::string& path)
{
    return !FormatForPath(path).KeepsGrid();
}

std::optional<TTilesetGeometry> ProposedGrid(const TBitmap& picture, const TTilesetGeometry& inUse)
{
    const std::optional<TDetectedGrid> found = DetectGrid(picture);
    if (!found)
        return std::nullopt;
    const TTilesetGeometry grid = GeometryOf(*found);
    if (grid == inUse)
        return std::nullopt;
    return grid;
}

std::vector<TTilesetGeometry> ProposedGrids(const TBitmap& picture, const TTilesetGeometry& inUse)
{
    std::vector<TTilesetGeometry> grids;
    // Candidates keep the detector's order, so the likelier one stays first even after one equal
    // to inUse is dropped.
    for (const TDetectedGrid& found : DetectGridCandidates(picture))
        if (GeometryOf(found) != inUse)
            grids.push_back(GeometryOf(found));
    return grids;
}

std::optional<TTilesetGeometry> ProposedGridForTile(const TBitmap& picture, const TTilesetGeometry& inUse)
{
    const std::optional<TDetectedGrid> found = DetectGridForTile(picture, inUse.CellWidth, inUse.CellHeight);
    if (!found)
        return std::nullopt;
    const TTilesetGeometry grid = GeometryOf(*found);
    if (grid == inUse)
        return std::nullopt;
    return grid;
}

namespace {

QString GridText(const TTilesetGeometry& grid)
{
    QString text = QStringLiteral("%1 x %2 pixels, skip %3").arg(grid.CellWidth).arg(grid.CellHeight).arg(grid.Skip);
    // With 16 x 16 cells, skip 1, margin 0 and 8 x 4 cells the text is "16 x 16 pixels, skip 1, 8
    // x 4 cells".
    if (grid.Margin != 0)
        text += QStringLiteral(", margin %1").arg(grid.Margin);
    return text + QStringLiteral(", %1 x %2 cells").arg(grid.Cols).arg(grid.Rows);
}

} // namespace

QString GridProposalText(const TTilesetGeometry& grid)
{
    return QStringLiteral("Grid found: ") + GridText(grid);
}

QString GridProposalText(const TTilesetGeometry& grid, const TTilesetGeometry& second)
{
    return GridProposalText(grid) + QStringLiteral("; or ") + GridText(second);
}
