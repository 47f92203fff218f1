/*
 * Tests the two ways a picture file goes into a tileset bitmap. AddFromFile stretches the file
 * into a rectangle as StretchIntoRect does, picking source pixels without blending and clipping to
 * the tileset. ReplaceFromFile draws the file at its own size from the rectangle's top-left
 * corner. Both tell the file's format by its content, not its name. A failed read throws the
 * file's message and leaves the tileset as it was.
 */
#include "tileset/uTilesetFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uPngFormat.h"

namespace {

using namespace filetest;

// --- Add From File: stretch by pixel selection ------------------------------

struct StretchCase {
    // Names the instantiated test; the bitmaps are given as Draw reads them, one string per row
    // and one character per pixel.
    const char* name;
    std::vector<std::string> tileset;
    TRect rect;
    std::vector<std::string> picture;
    std::vector<std::string> expected;
};

class StretchIntoRectCases : public testing::TestWithParam<StretchCase> {};

TEST_P(StretchIntoRectCases, SelectsSourcePixels_ClippedToTileset)
{
    const StretchCase& c = GetParam();
    TBitmap tileset = Draw(c.tileset);
    // The rectangle is in tileset pixels; the picture is scaled to the rectangle's size, and
    // pixels falling outside the tileset are skipped.
    StretchIntoRect(tileset, c.rect, Draw(c.picture));
    EXPECT_EQ(Art(tileset), c.expected);
}

// Traced: ShrinksByDropping takes every second row and column of the 4 x 4 picture; UnevenScale
// maps 3 pixels to 5 as r, r, g, g, b; RectPartlyOutside keeps the last three of four stretched
// columns, rgg.
INSTANTIATE_TEST_SUITE_P(
    Cases, StretchIntoRectCases,
    testing::Values(
        StretchCase{"EnlargesByRepeating", {"....", "....", "....", "...."}, {0, 0, 4, 4}, {"rg", "by"},
                    {"rrgg", "rrgg", "bbyy", "bbyy"}},
        StretchCase{"ShrinksByDroppingWithoutBlending", {"...", "..."}, {1, 0, 3, 2}, {"rgby", "wwww", "bbbb", "yryr"},
                    {".rb", ".bb"}},
        StretchCase{"UnevenScale", {"......"}, {0, 0, 5, 1}, {"rgb"}, {"rrggb."}},
        StretchCase{"RectPartlyOutside", {"...", "..."}, {-1, -1, 3, 3}, {"rg", "by"}, {"rgg", "byy"}},
        StretchCase{"RectBeyondRightAndBottom", {"...", "..."}, {2, 1, 4, 3}, {"rg", "by"}, {"...", "..r"}},
        StretchCase{"EmptyRectDrawsNothing", {"..", ".."}, {1, 1, 1, 2}, {"r"}, {"..", ".."}},
        StretchCase{"InvertedRectDrawsNothing", {"..", ".."}, {2, 2, 0, 0}, {"r"}, {"..", ".."}},
        StretchCase{"RectEntirelyOutside", {"..", ".."}, {5, 5, 8, 8}, {"r"}, {"..", ".."}}),
    [](const testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

TEST(TilesetFiles, StretchIntoPaletteTileset_MapsToNearestEntry)
{
    TBitmap tileset(2, 1, 8);
    // The tileset holds palette indices, so each drawn colour is stored as the index of its
    // nearest entry.
    tileset.SetPalette({0x000000, 0xFE0101, 0x0000FF});
    StretchIntoRect(tileset, {0, 0, 2, 1}, Draw({"rb"}));
    EXPECT_EQ(tileset.ScanLine(0)[0], 1);
    EXPECT_EQ(tileset.ScanLine(0)[1], 2);
}

TEST(TilesetFiles, AddFromFile_ReadsBitmapWhateverTheExtension)
{
    TTempDir dir;
    const std::string path = dir.Path("cell.png");
    // Bitmap bytes under a .png name, so only the content can tell the reader the format.
    WriteAll(path, EncodeBmp(Draw({"rg", "by"})));
    TBitmap tileset = Draw({"....", "....", "...."});
    // The rectangle is as large as the picture, so the pixels are copied one for one.
    AddFromFile(tileset, {1, 1, 3, 3}, path);
    EXPECT_EQ(Art(tileset), (std::vector<std::string>{"....", ".rg.", ".by."}));
}

// --- Replace From File: drawn at its own size ------------------------------

TEST(TilesetFiles, ReplaceFromFile_DrawsAtOwnSize_OverwritingNeighbours_Clipped)
{
    TTempDir dir;
    const std::string path = dir.Path("big.sets");
    WriteAll(path, EncodeBmp(Draw({"rgb", "wyr", "bbb"})));
    // Only the top-left corner counts: the 3 x 3 picture spills past each 2 x 2 rectangle; from
    // (-1, -2) only the last two pixels of its bottom row land, and from (3, 2) only its first
    // pixel.
    const struct {
        TRect rect;
        std::vector<std::string> expected;
    } cases[] = {
        {{1, 0, 3, 2}, {".rgb", ".wyr", ".bbb"}},
        {{-1, -2, 1, 0}, {"bb..", "....", "...."}},
        {{3, 2, 5, 4}, {"....", "....", "...r"}},
    };
    for (const auto& c : cases) {
        TBitmap tileset = Draw({"....", "....", "...."});
        ReplaceFromFile(tileset, c.rect, path);
        EXPECT_EQ(Art(tileset), c.expected);
    }
}

// A PNG file is read as one, by its content, whatever its name; a bitmap
// file named .png still reads as a bitmap.
TEST(TilesetFiles, Imports_ReadPngFilesByTheirContent)
{
    TTempDir dir;
    WriteAll(dir.Path("cell.png"), EncodePng(Draw({"rg", "by"}), 9));
    WriteAll(dir.Path("png-named.bmp"), EncodePng(Draw({"rg", "by"}), 9));
    for (const char* name : {"cell.png", "png-named.bmp"}) {
        SCOPED_TRACE(name);
        TBitmap added = Draw({"....", "....", "...."});
        AddFromFile(added, {1, 1, 3, 3}, dir.Path(name));
        EXPECT_EQ(Art(added), (std::vector<std::string>{"....", ".rg.", ".by."}));
        TBitmap replaced = Draw({"....", "....", "...."});
        // A 2 x 2 rectangle, so Replace also copies one for one, here two columns further right.
        ReplaceFromFile(replaced, {2, 0, 4, 2}, dir.Path(name));
        EXPECT_EQ(Art(replaced), (std::vector<std::string>{"..rg", "..by", "...."}));
    }
}

TEST(TilesetFiles, Imports_FailingRead_LeaveTilesetUnchanged)
{
    TTempDir dir;
    const std::string text = "not a picture";
    WriteAll(dir.Path("notes.png"), std::vector<std::uint8_t>(text.begin(), text.end()));
    const TBitmap original = Draw({"gg", "gg"});
    for (const char* name : {"notes.png", "missing.bmp"}) {
        TBitmap tileset = original;
        const std::string path = dir.Path(name);
        // Content that is no picture fails with the bitmap reader's message; a missing file fails
        // on opening.
        const std::string expected =
            std::string(name) == "notes.png" ? path + ": Bitmap image is not valid" : "Cannot open file " + path;
        EXPECT_EQ(MessageOf([&] { AddFromFile(tileset, {0, 0, 2, 2}, path); }), expected);
        EXPECT_EQ(MessageOf([&] { ReplaceFromFile(tileset, {0, 0, 2, 2}, path); }), expected);
        // Both failed imports leave the tileset byte for byte as it was.
        EXPECT_TRUE(SameBytes(tileset, original)) << name;
    }
}

} // namespace
