/*
 * Checks when a detected grid is offered for a picture and how that offer reads. ProposedGrid
 * returns the grid found in LinedSheet only when it differs from the geometry in use, and nothing
 * when no grid is found. ProposedGrids does the same as a list. OffersDetectedGrid is judged by
 * the path's extension, and GridProposalText turns one or two grids into a sentence.
 */
#include <gtest/gtest.h>

#include "tests/tileset/LinedSheet.h"
#include "tileset/uGridDetect.h"
#include "tileset/uGridProposal.h"

namespace {

TEST(GridProposal, OffersTheGridFound_UnlessItIsTheGridInUse)
{
    const TBitmap sheet = LinedSheet();
    // The default geometry is not the detected one, so the detection result is offered.
    EXPECT_EQ(ProposedGrid(sheet, TTilesetGeometry{}), LinedSheetGrid);
    EXPECT_EQ(ProposedGrid(sheet, LinedSheetGrid), std::nullopt);
    // Any one value in use that differs is enough to offer it.
    TTilesetGeometry otherCellSize = LinedSheetGrid;
    otherCellSize.CellSize = 8;
    EXPECT_EQ(ProposedGrid(sheet, otherCellSize), LinedSheetGrid);

    TBitmap plain(64, 64, 24);
    EXPECT_EQ(ProposedGrid(plain, TTilesetGeometry{}), std::nullopt) << "nothing found, nothing offered";
}

TEST(GridProposal, IsOfferedForPicturesWithoutAGridOfTheirOwn)
{
    const struct {
        const char* path;
        bool offered;
    } cases[] = {{"a/sheet.png", true},   {"a/sheet.BMP", true},    {"a/sheet.sets", false},
                 {"a/sheet.tsx", false},  {"a/sheet.tsj", false},   {"a/sheet", false}};
    for (const auto& c : cases)
        EXPECT_EQ(OffersDetectedGrid(c.path), c.offered) << c.path;
}

TEST(GridProposal, TextNamesEveryValueAndLeavesOutAMarginOfZero)
{
    const struct {
        TTilesetGeometry grid;
        const char* text;
    } cases[] = {
        {{32, 32, 32, 1, 8, 4, 1}, "Grid found: 32 x 32 pixels, skip 1, margin 1, 8 x 4 cells"},
        {{16, 24, 24, 0, 1, 1, 0}, "Grid found: 16 x 24 pixels, skip 0, 1 x 1 cells"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridProposalText(c.grid), QString::fromLatin1(c.text));
    // A second grid is joined with "; or" and repeats the sizes without the "Grid found:" prefix,
    // and a zero margin is left out of both.
    EXPECT_EQ(GridProposalText({32, 16, 32, 0, 8, 4, 0}, {16, 16, 16, 0, 8, 8, 0}),
              QStringLiteral("Grid found: 32 x 16 pixels, skip 0, 8 x 4 cells; or 16 x 16 pixels, skip 0, 8 x 8 cells"));
}

// The grids offered are the candidates found, leaving out the one in use.
TEST(GridProposal, ProposedGrids_LeaveOutTheGridInUse)
{
    const TBitmap sheet = LinedSheet();
    EXPECT_EQ(ProposedGrids(sheet, TTilesetGeometry{}), std::vector<TTilesetGeometry>{LinedSheetGrid});
    EXPECT_TRUE(ProposedGrids(sheet, LinedSheetGrid).empty());
}

} // namespace
