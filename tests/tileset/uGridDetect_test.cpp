#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tileset/uGridDetect.h"

namespace {

// A sheet drawn with a known grid: cells of random colours, each with a
// detail in another shade, on a background that fills the margin and the
// gaps between cells.
struct TSheet {
    const char* Name;
    int CellWidth, CellHeight, Skip, Margin, Cols, Rows;
    // FewSprites: small sprites, each well inside its cell, in the first
    // third of the cells only (a strip whose later frames are still empty).
    // FramedSprites: sprites on transparency, the margin and the spacing
    // drawn as opaque lines in the background colour.
    // CrowdedSprites: sprites of one grainy grey that reach their cells'
    // edges and touch their neighbours, so that no line between cells is
    // sharper or clearer than the boundaries inside them; only the corners
    // left to the background repeat with the cells.
    // JoinedSprites: sprites on transparency, each with a thin stalk of its
    // colour from the top of its cell to the bottom, so that every line
    // between rows is touched in a pixel or so per column, though no stroke
    // continues across it.
    enum TKind { Tiles, NoisyTiles, Sprites, FewSprites, FramedSprites, CrowdedSprites, JoinedSprites } Kind;
    bool Transparent;         // the background fully transparent
    std::uint32_t Background; // else its colour
};

// Plain bits of the generator, the same on every standard library.
int Random(std::mt19937& random, int below)
{
    return int(random() % std::uint32_t(below));
}

TBitmap Draw(const TSheet& s, std::uint32_t seed = 7)
{
    std::mt19937 random(seed);
    const int w = 2 * s.Margin + s.Cols * s.CellWidth + (s.Cols - 1) * s.Skip;
    const int h = 2 * s.Margin + s.Rows * s.CellHeight + (s.Rows - 1) * s.Skip;
    TBitmap sheet = s.Transparent ? TBitmap::Transparent(w, h) : TBitmap(w, h, 24);
    // Whether a column (row) lies in the margin or the spacing.
    const auto inLine = [&](int at, int cell) { return at < s.Margin || (at - s.Margin) % (cell + s.Skip) >= cell; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            sheet.SetPixelRGB(x, y, s.Background);
            if (s.Kind == TSheet::FramedSprites && (inLine(x, s.CellWidth) || inLine(y, s.CellHeight)))
                sheet.SetOpacity(x, y, 255);
        }
    const auto channel = [](int v) { return std::uint32_t(std::clamp(v, 0, 255)); };
    for (int row = 0; row < s.Rows; ++row)
        for (int col = 0; col < s.Cols; ++col) {
            const int x0 = s.Margin + col * (s.CellWidth + s.Skip), y0 = s.Margin + row * (s.CellHeight + s.Skip);
            const int r = Random(random, 256), g = Random(random, 256), b = Random(random, 256);
            const int dx = Random(random, s.CellWidth), dy = Random(random, s.CellHeight);
            // Sprites of different sizes, none quite reaching the cell's edges.
            const bool few = s.Kind == TSheet::FewSprites, crowded = s.Kind == TSheet::CrowdedSprites;
            const double inset = few       ? std::min(s.CellWidth, s.CellHeight) / 8 + Random(random, 4)
                                 : crowded ? -0.1 * std::min(s.CellWidth, s.CellHeight)
                                           : 1 + Random(random, 4);
            if (few && col * 3 >= s.Cols)
                continue;
            for (int y = 0; y < s.CellHeight; ++y)
                for (int x = 0; x < s.CellWidth; ++x) {
                    const bool joined = s.Kind == TSheet::JoinedSprites;
                    const bool band = joined && x == s.CellWidth / 2;
                    if ((s.Kind == TSheet::Sprites || s.Kind == TSheet::FramedSprites || few || crowded || joined) &&
                        !band) {
                        // An ellipse within the cell, larger than it and cut by its edges for crowded sprites.
                        const double ex = (x + 0.5 - s.CellWidth / 2.0) / (s.CellWidth / 2.0 - inset);
                        const double ey = (y + 0.5 - s.CellHeight / 2.0) / (s.CellHeight / 2.0 - inset);
                        if (ex * ex + ey * ey > 1)
                            continue;
                    }
                    const int shade = crowded ? 0 : x >= dx && y >= dy ? 40 : 0;
                    const int noise = s.Kind == TSheet::NoisyTiles ? Random(random, 25) - 12 : 0;
                    if (crowded) {
                        const std::uint32_t grey = channel(128 + Random(random, 81) - 40);
                        sheet.SetPixelRGB(x0 + x, y0 + y, grey << 16 | grey << 8 | grey);
                        sheet.SetOpacity(x0 + x, y0 + y, 255);
                        continue;
                    }
                    sheet.SetPixelRGB(x0 + x, y0 + y,
                                      channel(r + shade + noise) << 16 | channel(g - shade + noise) << 8 |
                                          channel(b + noise));
                    if (s.Transparent)
                        sheet.SetOpacity(x0 + x, y0 + y, 255);
                }
        }
    return sheet;
}

class GridDetection : public ::testing::TestWithParam<TSheet> {};

TEST_P(GridDetection, FindsTheGridTheSheetWasDrawnWith)
{
    const TSheet& s = GetParam();
    const auto found = DetectGrid(Draw(s));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->CellWidth, s.CellWidth);
    EXPECT_EQ(found->CellHeight, s.CellHeight);
    EXPECT_EQ(found->Skip, s.Skip);
    EXPECT_EQ(found->Margin, s.Margin);
    EXPECT_EQ(found->Cols, s.Cols);
    EXPECT_EQ(found->Rows, s.Rows);
    EXPECT_GE(found->Confidence, 0.5);
    EXPECT_LE(found->Confidence, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, GridDetection,
    ::testing::Values(TSheet{"TilesMeetingEdgeToEdge", 16, 16, 0, 0, 12, 9, TSheet::Tiles, false, 0},
                      TSheet{"CellsWiderThanHigh", 32, 24, 0, 0, 8, 10, TSheet::Tiles, false, 0},
                      TSheet{"SmallTiles", 8, 8, 0, 0, 40, 30, TSheet::Tiles, false, 0},
                      TSheet{"BlackLinesBetweenCells", 16, 16, 1, 0, 10, 8, TSheet::Tiles, false, 0x000000},
                      TSheet{"SpacingAndMarginInMagenta", 24, 24, 2, 2, 7, 5, TSheet::Tiles, false, 0xFF00FF},
                      TSheet{"GreyFrameAroundEveryCell", 30, 30, 1, 1, 12, 6, TSheet::Tiles, false, 0x808080},
                      TSheet{"WideSpacingAndMargin", 48, 32, 4, 4, 5, 7, TSheet::Tiles, false, 0xFFFFFF},
                      TSheet{"TransparentSpacing", 16, 16, 2, 0, 9, 9, TSheet::Tiles, true, 0},
                      TSheet{"TransparentSpacingAndMargin", 20, 20, 1, 1, 10, 6, TSheet::Tiles, true, 0},
                      TSheet{"NoisyTiles", 16, 16, 0, 0, 16, 12, TSheet::NoisyTiles, false, 0},
                      TSheet{"NoisyTilesWithLines", 32, 32, 1, 0, 8, 8, TSheet::NoisyTiles, false, 0},
                      TSheet{"SpritesOnTransparency", 24, 32, 0, 0, 12, 4, TSheet::Sprites, true, 0},
                      TSheet{"TallSpritesMeetingWithoutGap", 32, 64, 0, 0, 16, 6, TSheet::Sprites, true, 0},
                      TSheet{"WideSpritesMeetingWithoutGap", 64, 32, 0, 0, 8, 10, TSheet::Sprites, true, 0},
                      TSheet{"StripOfOneColumn", 32, 32, 0, 0, 1, 12, TSheet::Tiles, false, 0},
                      TSheet{"StripOfOneRowWithLines", 24, 24, 1, 1, 10, 1, TSheet::Tiles, false, 0x000000},
                      TSheet{"StripOfOneRowOfTallSprites", 32, 48, 0, 0, 16, 1, TSheet::Sprites, true, 0},
                      TSheet{"StripOfOneRowOfWideTiles", 40, 24, 0, 0, 12, 1, TSheet::Tiles, false, 0},
                      TSheet{"StripOfFewSmallSpritesInWideCells", 128, 128, 0, 0, 16, 1, TSheet::FewSprites, true, 0},
                      TSheet{"RowsOfFewSmallSprites", 48, 48, 0, 0, 16, 3, TSheet::FewSprites, true, 0},
                      TSheet{"ThreeRowsOfTallSprites", 32, 64, 0, 0, 16, 3, TSheet::Sprites, true, 0},
                      TSheet{"TwoRowsOfSpritesFramedByLines", 64, 32, 1, 1, 3, 2, TSheet::FramedSprites, true, 0x00FF00},
                      TSheet{"SpritesFramedByWideLines", 40, 40, 2, 2, 3, 2, TSheet::FramedSprites, true, 0x00FF00},
                      TSheet{"ManyRowsOfCrowdedSprites", 16, 16, 0, 0, 16, 40, TSheet::CrowdedSprites, true, 0},
                      TSheet{"ManyRowsOfCrowdedTallSprites", 24, 32, 0, 0, 12, 30, TSheet::CrowdedSprites, true, 0},
                      TSheet{"RowsOfSpritesMeetingInThinStalks", 20, 20, 0, 0, 16, 3, TSheet::JoinedSprites, true, 0}),
    [](const ::testing::TestParamInfo<TSheet>& info) { return std::string(info.param.Name); });

// Colours the hidden background keeps do not count: fully transparent
// pixels are alike whatever colour they hold.
TEST(GridDetect, HiddenColoursOfTransparentPixels_DoNotHideTheSpacing)
{
    const TSheet s{"", 16, 16, 2, 0, 9, 9, TSheet::Tiles, true, 0};
    TBitmap sheet = Draw(s);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            if (sheet.Opacity(x, y) == 0)
                sheet.SetPixelRGB(x, y, std::uint32_t(x * 7919 + y * 104729) & 0xFFFFFF);
    const auto found = DetectGrid(sheet);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (TDetectedGrid{16, 16, 2, 9, 9, 0, found->Confidence}));
}

TEST(GridDetect, PicturesWithoutAGrid_GiveNone)
{
    std::mt19937 random(11);
    TBitmap noise(640, 480, 24);
    for (int y = 0; y < noise.Height(); ++y)
        for (int x = 0; x < noise.Width(); ++x)
            noise.SetPixelRGB(x, y, random() & 0xFFFFFF);
    // A smooth picture with a little noise, as a photo's sky.
    TBitmap sky(400, 300, 24);
    for (int y = 0; y < sky.Height(); ++y)
        for (int x = 0; x < sky.Width(); ++x) {
            const int v = std::clamp(y * 200 / 300 + Random(random, 13) - 6, 0, 255);
            sky.SetPixelRGB(x, y, std::uint32_t(v) << 8 | std::uint32_t(std::min(v + 40, 255)));
        }
    const TBitmap sprite = Draw({"", 120, 90, 0, 0, 1, 1, TSheet::Sprites, true, 0});
    const TBitmap plain(300, 200, 24);
    const TBitmap tiny(3, 3, 24);
    const struct {
        const char* name;
        const TBitmap& picture;
    } cases[] = {{"noise", noise}, {"sky", sky}, {"one sprite", sprite}, {"one colour", plain}, {"tiny", tiny}};
    for (const auto& c : cases)
        EXPECT_FALSE(DetectGrid(c.picture).has_value()) << c.name;
}

// Lines farther apart than the longest pitch looked for repeat in part at a
// fraction of their distance: that fraction is no cell, and the strip gives
// none rather than a grid that cuts every cell in parts.
TEST(GridDetect, LinesFartherApartThanThePitchesLookedFor_GiveNoneRatherThanAPart)
{
    for (const int pitch : {1100, 1500, 2048}) {
        TBitmap wide(10 * pitch, 64, 24), tall(64, 10 * pitch, 24);
        for (int y = 0; y < wide.Height(); ++y)
            for (int x = 0; x < wide.Width(); ++x) {
                const std::uint32_t colour = x % pitch == pitch - 1 ? 0x808080 : 0xFFFFFF;
                wide.SetPixelRGB(x, y, colour);
                tall.SetPixelRGB(y, x, colour);
            }
        EXPECT_FALSE(DetectGrid(wide).has_value()) << pitch << " across";
        EXPECT_FALSE(DetectGrid(tall).has_value()) << pitch << " down";
    }
}

// Cells packed without skip hold all the drawings of the sheet and begin
// at its first pixel: a grid that leaves drawings past its last cell, or
// before its first at a margin, is not the sheet's.
TEST(GridDetect, PackedCellsWithDrawingsOutsideTheCells_GiveNone)
{
    const TSheet tiles{"", 16, 16, 0, 0, 10, 8, TSheet::Tiles, false, 0};
    const TBitmap sheet = Draw(tiles);
    const struct {
        const char* name;
        int left, top, right, bottom; // columns and rows of other drawings around the cells
    } cases[] = {{"drawings right of the cells", 0, 0, 8, 0},
                 {"below them", 0, 0, 0, 8},
                 {"left of them", 5, 0, 0, 0},
                 {"above them", 0, 5, 0, 0},
                 {"on every side", 5, 5, 5, 5}};
    for (const auto& c : cases) {
        TBitmap wider(sheet.Width() + c.left + c.right, sheet.Height() + c.top + c.bottom, 24);
        for (int y = 0; y < wider.Height(); ++y)
            for (int x = 0; x < wider.Width(); ++x) {
                const int sx = x - c.left, sy = y - c.top;
                const bool inSheet = sx >= 0 && sy >= 0 && sx < sheet.Width() && sy < sheet.Height();
                wider.SetPixelRGB(x, y, inSheet ? sheet.PixelRGB(sx, sy) : std::uint32_t(x * 37 + y * 91) & 0xFFFFFF);
            }
        EXPECT_FALSE(DetectGrid(wider).has_value()) << c.name;
    }
}

// One cell along an axis more than twice as long as the cells across is
// more likely rows (columns) whose lines did not show than one tall cell:
// such a strip gives none rather than a grid that may be wrong.
TEST(GridDetect, StripsOfCellsMoreThanTwiceAsLongAsWide_GiveNone)
{
    const TSheet strips[] = {{"one row of tall tiles", 12, 40, 0, 0, 16, 1, TSheet::Tiles, false, 0},
                             {"one column of wide tiles", 40, 12, 0, 0, 1, 16, TSheet::Tiles, false, 0}};
    for (const TSheet& s : strips)
        EXPECT_FALSE(DetectGrid(Draw(s)).has_value()) << s.Name;
}

// Sheets keep room beside their cells for a label: lines ruled around the
// cells that stop short of the picture's edge still give the grid.
TEST(GridDetect, RuledLinesWithALabelBesideTheCells_GiveTheGrid)
{
    const TSheet framed{"", 64, 32, 1, 1, 4, 6, TSheet::FramedSprites, true, 0x00FF00};
    const TBitmap sheet = Draw(framed);
    TBitmap labelled = TBitmap::Transparent(sheet.Width() + 90, sheet.Height());
    for (int y = 0; y < labelled.Height(); ++y)
        for (int x = 0; x < labelled.Width(); ++x) {
            const bool inSheet = x < sheet.Width();
            labelled.SetPixelRGB(x, y, inSheet ? sheet.PixelRGB(x, y) : 0x405070);
            labelled.SetOpacity(x, y, inSheet ? sheet.Opacity(x, y) : 255);
        }
    const auto found = DetectGrid(labelled);
    ASSERT_TRUE(found.has_value());
    // Columns are the whole cells that fit in the picture: the label's room
    // holds one more.
    EXPECT_EQ(*found, (TDetectedGrid{64, 32, 1, 6, 5, 1, found->Confidence}));
}

// A copy of `sheet` enlarged to width x height, the new room transparent.
TBitmap Padded(const TBitmap& sheet, int width, int height)
{
    TBitmap padded = TBitmap::Transparent(width, height);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x) {
            padded.SetPixelRGB(x, y, sheet.PixelRGB(x, y));
            padded.SetOpacity(x, y, sheet.Opacity(x, y));
        }
    return padded;
}

// A sheet enlarged to a power of two past its last cell keeps its grid: the
// padding is part of the sheet, and the columns are the whole cells.
TEST(GridDetect, PaddingPastTheLastCell_KeepsTheGrid)
{
    const struct {
        TSheet sheet;
        int width, height;
    } cases[] = {{{"strip of sprites", 48, 48, 0, 0, 10, 1, TSheet::Sprites, true, 0}, 512, 48},
                 {{"strip of small sprites", 30, 30, 0, 0, 12, 1, TSheet::Sprites, true, 0}, 512, 30},
                 {{"rows joined by stalks", 20, 20, 0, 0, 16, 3, TSheet::JoinedSprites, true, 0}, 512, 64}};
    for (const auto& c : cases) {
        const TSheet& s = c.sheet;
        const auto found = DetectGrid(Padded(Draw(s), c.width, c.height));
        ASSERT_TRUE(found.has_value()) << s.Name;
        // The whole cells that fit, as for a sheet not padded.
        const int rows = c.height / s.CellHeight, cols = c.width / s.CellWidth;
        EXPECT_EQ(*found, (TDetectedGrid{s.CellWidth, s.CellHeight, 0, rows, cols, 0, found->Confidence})) << s.Name;
    }
}

// A skip and margin are lines between the cells, the same between every two
// of them and on every side; a margin before the first cells with none
// after the last (cells reaching the far edges) is no margin, and blank
// space at a few gaps only is no skip.
TEST(GridDetect, SkipOrMarginNotTheSameEverywhere_IsNoSkipOrMargin)
{
    const TSheet lines{"", 24, 24, 2, 2, 7, 5, TSheet::Tiles, false, 0xFF00FF};
    const TBitmap sheet = Draw(lines);
    // The margin cut off at the right and at the bottom.
    TBitmap cut(sheet.Width() - 2, sheet.Height() - 2, 24);
    for (int y = 0; y < cut.Height(); ++y)
        for (int x = 0; x < cut.Width(); ++x)
            cut.SetPixelRGB(x, y, sheet.PixelRGB(x, y));
    // A tile drawn over the gap between the first two columns, in rows 2 to 4.
    TBitmap bridged = sheet;
    for (int y = 2 + 2 * 26; y < 2 + 5 * 26; ++y)
        for (int x = 2 + 20; x < 2 + 30; ++x)
            bridged.SetPixelRGB(x, y, 0x20A040);
    for (const TBitmap* picture : {&cut, &bridged}) {
        const auto found = DetectGrid(*picture);
        EXPECT_FALSE(found && found->Skip == 2 && found->Margin == 2);
    }
}

// Tiles drawn in pairs of halves alike leave the pitch in doubt: the grid
// found comes first, the one of cells half or twice as wide second, less
// sure; a sheet ruled by lines has one answer only.
TEST(GridDetect, Candidates_GiveASecondGridOnlyWhenOneFitsNearlyAsWell)
{
    const TSheet tiles{"", 16, 16, 0, 0, 12, 9, TSheet::Tiles, false, 0};
    TBitmap paired = Draw(tiles);
    // Each even column of cells repeats the shade of the cell before it.
    for (int y = 0; y < paired.Height(); ++y)
        for (int x = 16; x < paired.Width(); x += 32)
            for (int i = 0; i < 16; ++i)
                paired.SetPixelRGB(x + i, y, paired.PixelRGB(x - 16 + i, y) ^ 0x000010u);
    const std::vector<TDetectedGrid> candidates = DetectGridCandidates(paired);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], DetectGrid(paired));
    EXPECT_EQ(candidates[0].CellHeight, 16);
    EXPECT_EQ(candidates[1].CellHeight, 16);
    EXPECT_EQ(std::max(candidates[0].CellWidth, candidates[1].CellWidth),
              2 * std::min(candidates[0].CellWidth, candidates[1].CellWidth));
    EXPECT_LT(candidates[1].Confidence, candidates[0].Confidence);

    const TSheet ruled{"", 24, 24, 2, 2, 7, 5, TSheet::Tiles, false, 0xFF00FF};
    EXPECT_EQ(DetectGridCandidates(Draw(ruled)).size(), 1u);
    EXPECT_TRUE(DetectGridCandidates(TBitmap(64, 64, 24)).empty());
}

TEST(GridDetect, GeometryOf_TakesTheLargerSideAsCellSize_AndKeepsTheMargin)
{
    const TTilesetGeometry g = GeometryOf({24, 32, 2, 5, 7, 3, 0.9});
    EXPECT_EQ(g, (TTilesetGeometry{24, 32, 32, 2, 7, 5, 3}));
}

} // namespace
