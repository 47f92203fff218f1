/*
 * Tests how cell moves are read, written and found by pixels. ReadCellMoves parses text into a
 * TCellMoves that maps each old cell index to a new index or to removal. WriteCellMoves writes it
 * back in one form: one "old new" line per old cell. CellMovesByPixels compares the cells of two
 * pictures, each cut by its own grid, and builds moves from that. Refusals are checked through the
 * message text that MessageOf captures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/uCellMoves.h"

namespace {

using namespace filetest;

// Turns the text into bytes under the name "moves.txt", which every refusal message must then
// quote.
TCellMoves Read(const std::string& text)
{
    return ReadCellMoves(std::vector<std::uint8_t>(text.begin(), text.end()), "moves.txt");
}

TEST(CellMoves, ReadsSpacesCommasRemovalsAndComments_AndWritesThemBack)
{
    // The input mixes a comment, a CRLF ending, a blank line, a comma separator, a tab and a "-"
    // removal; all of them must parse.
    const TCellMoves moves = Read("# from the editor\r\n0 2\n\n1,0\n 3\t- \n");
    EXPECT_EQ(moves.NewIndex(0), 2);
    EXPECT_EQ(moves.NewIndex(1), 0);
    EXPECT_EQ(moves.NewIndex(2), 2); // not listed: keeps its number
    EXPECT_EQ(moves.NewIndex(3), TCellMoves::Removed);
    EXPECT_EQ(moves.NewIndex(9), 9);
    EXPECT_EQ(moves.OldCount(), 4);
    EXPECT_EQ(moves.LargestNewIndex(), 2);
    EXPECT_TRUE(moves.MovesAny());
    // Every old index below OldCount is written, with a space, so the unlisted cell 2 comes out as
    // "2 2".
    EXPECT_EQ(WriteCellMoves(moves), "0 2\n1 0\n2 2\n3 -\n");
    EXPECT_EQ(Read(WriteCellMoves(moves)), moves);
    EXPECT_FALSE(Read("0 0\n1 1\n").MovesAny());
    // Moves whose lists differ are unequal even though cell 0 moves the same way in both.
    EXPECT_FALSE(Read("0 1\n") == Read("0 1\n1 2\n"));
}

TEST(CellMoves, RefusesBadLines_NamingFileAndLine)
{
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"0 1\n1\n", "moves.txt: line 2 \"1\": a line holds an old cell index and its new index"},
        {"0 1 2\n", "moves.txt: line 1 \"0 1 2\": a line holds"},
        {"-1 2\n", "moves.txt: line 1 \"-1 2\": a cell index is a whole number, 0 or more"},
        {"0 -1\n", "a cell index is a whole number"},
        {"x 2\n", "a cell index is a whole number"},
        {"0 268435456\n", "no tileset holds that many cells"},
        {"0 1\n1 0\n0 3\n", "moves.txt: line 3 \"0 3\": cell 0 is listed twice"},
    };
    // Each expected text only has to appear somewhere in the refusal, so short cases check only
    // the reason.
    for (const auto& c : cases)
        EXPECT_NE(MessageOf([&] { Read(c.Text); }).find(c.Message), std::string::npos) << c.Text;
}

// Cells of 2 x 1 pixels in a row, found again by their looks.
TEST(CellMoves, ByPixels_FindsEachOldCell_FirstOfRepeats_RemovesTheGone)
{
    // Each letter is one pixel. The red cell shows twice in `after`, so old cell 0 takes the first
    // match, 2, and is listed in Repeated. The blue cell has no match and is removed.
    const TBitmap before = Draw({"rrggbbww"});
    const TBitmap after = Draw({"ggwwrrrr..."});
    const TTilesetGeometry oldGrid{2, 1, 2, 0, 4, 1}, newGrid{2, 1, 2, 0, 5, 1};
    const TPixelMoves found = CellMovesByPixels(before, oldGrid, after, newGrid);
    EXPECT_EQ(WriteCellMoves(found.Moves), "0 2\n1 0\n2 -\n3 1\n");
    ASSERT_EQ(found.Repeated.size(), 1u);
    EXPECT_EQ(found.Repeated[0].OldIndex, 0);
    EXPECT_EQ(found.Repeated[0].NewIndices, (std::vector<std::int32_t>{2, 3}));
}

TEST(CellMoves, ByPixels_OpacityCounts_AndTheGridsColumnsNumberTheCells)
{
    TBitmap before = Draw({"rrgg"});
    before.EnableAlpha();
    TBitmap after = Draw({"ggrr", "rr.."});
    after.EnableAlpha();
    // At half opacity this red cell no longer matches the opaque old one, so old cell 0 matches
    // the second row's red cell instead.
    after.SetOpacity(2, 0, 128); // the red cell of the first row shows otherwise
    // Two columns: the second row's red cell is cell 2.
    const TPixelMoves found = CellMovesByPixels(before, {2, 1, 2, 0, 2, 1}, after, {2, 1, 2, 0, 2, 2});
    EXPECT_EQ(WriteCellMoves(found.Moves), "0 2\n1 0\n");
    EXPECT_TRUE(found.Repeated.empty());
    // A tileset grid whose cells differ in size from the picture's is refused, and the message
    // names both sizes.
    EXPECT_NE(MessageOf([&] { CellMovesByPixels(before, {2, 1, 2, 0, 2, 1}, after, {1, 1, 1, 0, 4, 2}); })
                  .find("The old picture's cells are 2 x 1 pixels, the tileset's 1 x 1"),
              std::string::npos);
}

} // namespace
