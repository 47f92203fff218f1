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

QString GridProposalText(const TTilesetGeometry& grid)
{
    QString text =
        QStringLiteral("Grid found: %1 x %2 pixels, skip %3").arg(grid.CellWidth).arg(grid.CellHeight).arg(grid.Skip);
    if (grid.Margin != 0)
        text += QStringLiteral(", margin %1").arg(grid.Margin);
    return text + QStringLiteral(", %1 x %2 cells").arg(grid.Cols).arg(grid.Rows);
}
