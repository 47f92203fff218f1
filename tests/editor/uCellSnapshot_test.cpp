/*
 * Tests TCellSnapshot, which keeps a bitmap as tiles (64 pixels a side, judging by the expected
 * tile counts) and can rebuild it, restore it into another bitmap and compare it with one. A
 * snapshot built with a pointer to an earlier one must share each tile the change left alone,
 * checked through TileIdentity and TilesSharedWith, and the earlier snapshot must stay as it was.
 * Opacity is kept only for tiles with see-through pixels, restored in place of whatever the target
 * had, and an opacity plane that is wholly opaque counts the same as none. The helpers build
 * distinct patterns and compare pixel words and opacity separately.
 */
#include "editor/uCellSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// Every pixel different from every other, and from the same pixel of another
// seed, with an alpha byte that is neither 0 nor 255.
TBitmap32 Pattern(int width, int height, unsigned seed = 1)
{
    TBitmap32 b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, (TColor32(seed) << 28) | (TColor32(y) << 14) | TColor32(x));
    return b;
}

bool SameBitmap(const TBitmap32& a, const TBitmap32& b)
{
    // Compares size and raw pixel words only; opacity is checked by SameOpacity.
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits(), b.Bits() + b.PixelCount());
}

bool SameOpacity(const TBitmap32& a, const TBitmap32& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Opacity(x, y) != b.Opacity(x, y))
                return false;
    return true;
}

// Opacity below 255 over an area (clipped), each pixel its own level.
void SeeThrough(TBitmap32& b, const TRect& area, int seed = 0)
{
    // Levels are (x * 7 + y * 3 + seed) % 255, so 0..254, never fully opaque.
    for (int y = std::max(area.Top, 0); y < std::min(area.Bottom, b.Height()); ++y)
        for (int x = std::max(area.Left, 0); x < std::min(area.Right, b.Width()); ++x)
            b.SetOpacity(x, y, std::uint8_t((x * 7 + y * 3 + seed) % 255));
}

struct SizeCase {
    int width;
    int height;
    // Expected tile count for that size.
    int tiles;
};

class CellSnapshotSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CellSnapshotSizes, KeepsSizeAndEveryPixel_WhateverTheSourceDoesAfterwards)
{
    const auto [width, height, tiles] = GetParam();
    TBitmap32 source = Pattern(width, height);
    const TBitmap32 original = source;
    const TCellSnapshot snapshot(source);
    // Overwriting the source after the snapshot proves the snapshot holds its own copy; SetPixel
    // runs only on a non-empty bitmap.
    source.Clear(0x12345678u);
    if (!source.Empty())
        source.SetPixel(0, 0, 0u);

    EXPECT_EQ(snapshot.Width(), width);
    EXPECT_EQ(snapshot.Height(), height);
    EXPECT_EQ(snapshot.TileCount(), tiles);
    std::size_t bytes = 0;
    for (int i = 0; i < snapshot.TileCount(); ++i)
        bytes += snapshot.TileBytes(i);
    // Four bytes per pixel and nothing more, since the pattern has no opacity plane.
    EXPECT_EQ(bytes, original.PixelCount() * sizeof(TColor32)) << "the tiles cover the cell once";

    EXPECT_TRUE(SameBitmap(snapshot.ToBitmap(), original));
    EXPECT_TRUE(snapshot.SamePixels(original));
    if (!original.Empty()) {
        // One bit of the last pixel, which lies in the last tile.
        TBitmap32 changed = original;
        // Flips bit 24, in the top byte, of the bottom-right pixel.
        changed.SetPixel(width - 1, height - 1, original.Pixel(width - 1, height - 1) ^ 0x01000000u);
        EXPECT_FALSE(snapshot.SamePixels(changed));
    }
    EXPECT_FALSE(snapshot.SamePixels(Pattern(width + 1, height))) << "another size";
    // Restoring into a bitmap of another size and content replaces both.
    TBitmap32 target = Pattern(3, 70, 5);
    snapshot.RestoreTo(target);
    EXPECT_TRUE(SameBitmap(target, original));
}

// With 64-pixel tiles: 65 x 64 needs 2, 130 x 70 needs 3 x 2 = 6, 200 x 129 needs 4 x 3 = 12, and
// a zero width or height needs none.
INSTANTIATE_TEST_SUITE_P(CellSnapshot, CellSnapshotSizes,
                         ::testing::Values(SizeCase{0, 0, 0}, SizeCase{0, 5, 0}, SizeCase{5, 0, 0},
                                           SizeCase{1, 1, 1}, SizeCase{63, 63, 1}, SizeCase{64, 64, 1},
                                           SizeCase{65, 64, 2}, SizeCase{64, 65, 2}, SizeCase{130, 70, 6},
                                           SizeCase{200, 129, 12}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A change to a 200 x 130 picture: 4 x 3 tiles, the last column 8 pixels
// wide, the last row 2 pixels high.
struct ChangeCase {
    std::string name;
    TRect area; // filled with another colour; an empty area changes nothing
    // Tiles are numbered row by row, four to a row: index = tile row * 4 + tile column.
    std::set<int> changedTiles;
};

class CellSnapshotSharing : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(CellSnapshotSharing, SharesEveryTileTheChangeLeftAlone)
{
    const ChangeCase& c = GetParam();
    const TBitmap32 before = Pattern(200, 130);
    const TCellSnapshot first(before);
    TBitmap32 after = before;
    // Right and bottom are exclusive, so {0, 0, 1, 1} changes exactly one pixel.
    after.FillRectS(c.area.Left, c.area.Top, c.area.Right, c.area.Bottom, 0xFF00FF00u);
    // Built with first as the previous snapshot, so unchanged tiles can be shared with it.
    const TCellSnapshot second(after, &first);

    ASSERT_EQ(second.TileCount(), 12);
    for (int i = 0; i < second.TileCount(); ++i)
        EXPECT_EQ(second.TileIdentity(i) == first.TileIdentity(i), !c.changedTiles.contains(i)) << "tile " << i;
    EXPECT_EQ(second.TilesSharedWith(first), 12 - int(c.changedTiles.size()));
    EXPECT_TRUE(SameBitmap(second.ToBitmap(), after));
    EXPECT_TRUE(SameBitmap(first.ToBitmap(), before)) << "the earlier snapshot is untouched";
}

// (64,64) is tile row 1, column 1, so tile 5; (199,129) is row 2, column 3, tile 11; x = 196 lies
// in column 3, giving tiles 3, 7 and 11.
const ChangeCase kChangeCases[] = {
    {"NoChange", {0, 0, 0, 0}, {}},
    {"FirstPixel", {0, 0, 1, 1}, {0}},
    {"LastPixelOfFirstTile", {63, 63, 64, 64}, {0}},
    {"FirstPixelOfMiddleTile", {64, 64, 65, 65}, {5}},
    {"LastPixelOfNarrowShortCornerTile", {199, 129, 200, 130}, {11}},
    {"SquareAcrossFourTiles", {63, 63, 65, 65}, {0, 1, 4, 5}},
    {"StrokeAcrossTheWidth", {0, 10, 200, 13}, {0, 1, 2, 3}},
    {"ColumnDownTheNarrowEdge", {196, 0, 197, 130}, {3, 7, 11}},
    {"WholePicture", {0, 0, 200, 130}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
};

INSTANTIATE_TEST_SUITE_P(CellSnapshot, CellSnapshotSharing, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return info.param.name; });

TEST(CellSnapshot, SharesNothing_WithAPreviousSnapshotOfAnotherSize)
{
    // Rotating 130 x 70 gives 70 x 130; both have six tiles, but a size change shares none.
    TBitmap32 cell = Pattern(130, 70);
    const TCellSnapshot wide(cell);
    cell.Rotate90();
    const TCellSnapshot tall(cell, &wide);
    EXPECT_EQ(tall.TilesSharedWith(wide), 0);
    for (int i = 0; i < tall.TileCount(); ++i)
        for (int k = 0; k < wide.TileCount(); ++k)
            EXPECT_NE(tall.TileIdentity(i), wide.TileIdentity(k));
    EXPECT_TRUE(SameBitmap(tall.ToBitmap(), cell));
}

// ---- Opacity ---------------------------------------------------------------

TEST(CellSnapshot, KeepsOpacity_AndRestoresItInPlaceOfWhatTheBitmapHad)
{
    // 4 x 3 tiles; see-through pixels in tiles 0, 5 and 6 only.
    TBitmap32 source = Pattern(200, 130);
    // {10, 10, 30, 20} lies in tile 0; x 100..139 on rows 70..79 spans columns 1 and 2 of tile row
    // 1, tiles 5 and 6.
    SeeThrough(source, {10, 10, 30, 20});
    SeeThrough(source, {100, 70, 140, 80});
    const TBitmap32 original = source;
    const TCellSnapshot snapshot(source);
    // Dropping the source's opacity after the snapshot proves the snapshot kept its own.
    source.DropOpacity();

    std::size_t bytes = 0;
    for (int i = 0; i < snapshot.TileCount(); ++i)
        bytes += snapshot.TileBytes(i);
    // Each see-through tile adds one byte per pixel of a full 64 x 64 tile on top of the four-byte
    // pixels.
    EXPECT_EQ(bytes, original.PixelCount() * sizeof(TColor32) + 3 * 64 * 64)
        << "only the three tiles with see-through pixels keep opacity";

    const TBitmap32 restored = snapshot.ToBitmap();
    EXPECT_TRUE(SameBitmap(restored, original));
    EXPECT_TRUE(SameOpacity(restored, original));
    EXPECT_TRUE(snapshot.SamePixels(original));

    TBitmap32 target = Pattern(200, 130, 3);
    // The target is see-through everywhere with other levels, so leftover opacity would show.
    SeeThrough(target, {0, 0, 200, 130}, 5);
    snapshot.RestoreTo(target);
    EXPECT_TRUE(SameOpacity(target, original)) << "the target's own opacity is replaced everywhere";

    const TCellSnapshot opaque(Pattern(200, 130));
    // Restoring an opaque snapshot must remove the target's plane and bring back the seed-1
    // pixels.
    opaque.RestoreTo(target);
    EXPECT_FALSE(target.HasOpacity()) << "an opaque snapshot leaves no plane";
    EXPECT_TRUE(SameBitmap(target, Pattern(200, 130)));
}

TEST(CellSnapshot, SamePixels_ComparesOpacity_AnOpaquePlaneEqualsNone)
{
    TBitmap32 seeThrough = Pattern(70, 66);
    // The area x 60..69, y 60..65 touches all four tiles of the 70 x 66 cell.
    SeeThrough(seeThrough, {60, 60, 70, 66});
    const TCellSnapshot withOpacity(seeThrough);
    const TCellSnapshot without(Pattern(70, 66));

    TBitmap32 oneLevel = seeThrough;
    // Changes the lowest bit of one pixel's level.
    oneLevel.SetOpacity(69, 65, std::uint8_t(oneLevel.Opacity(69, 65) ^ 1));
    EXPECT_FALSE(withOpacity.SamePixels(oneLevel)) << "one level of one pixel";
    EXPECT_FALSE(withOpacity.SamePixels(Pattern(70, 66))) << "a cell without the plane";
    EXPECT_FALSE(without.SamePixels(seeThrough));

    TBitmap32 opaquePlane = Pattern(70, 66);
    opaquePlane.SetOpacity(3, 3, 0);
    // Setting 0 then 255 leaves a plane that exists but is opaque everywhere.
    opaquePlane.SetOpacity(3, 3, 255);
    ASSERT_TRUE(opaquePlane.HasOpacity());
    EXPECT_TRUE(without.SamePixels(opaquePlane));
    const TCellSnapshot ofOpaquePlane(opaquePlane, &without);
    // The all-opaque plane shares every tile with the plane-less snapshot, and the rebuilt bitmap
    // has no plane.
    EXPECT_EQ(ofOpaquePlane.TilesSharedWith(without), without.TileCount());
    EXPECT_FALSE(ofOpaquePlane.ToBitmap().HasOpacity());
}

class CellSnapshotOpacitySharing : public ::testing::TestWithParam<ChangeCase> {};

// The same changes made to opacity alone, on a cell that was opaque and on
// one that had see-through pixels in every tile.
TEST_P(CellSnapshotOpacitySharing, SharesEveryTileTheChangeLeftAlone)
{
    const ChangeCase& c = GetParam();
    for (const bool seeThroughBefore : {false, true}) {
        SCOPED_TRACE(seeThroughBefore ? "see-through before" : "opaque before");
        TBitmap32 before = Pattern(200, 130);
        if (seeThroughBefore)
            SeeThrough(before, {0, 0, 200, 130}, 1);
        const TCellSnapshot first(before);
        TBitmap32 after = before;
        for (int y = c.area.Top; y < c.area.Bottom; ++y)
            for (int x = c.area.Left; x < c.area.Right; ++x)
                after.SetOpacity(x, y, std::uint8_t(after.Opacity(x, y) == 0 ? 1 : 0));
        const TCellSnapshot second(after, &first);

        ASSERT_EQ(second.TileCount(), 12);
        for (int i = 0; i < second.TileCount(); ++i)
            EXPECT_EQ(second.TileIdentity(i) == first.TileIdentity(i), !c.changedTiles.contains(i)) << "tile " << i;
        EXPECT_EQ(second.TilesSharedWith(first), 12 - int(c.changedTiles.size()));
        EXPECT_TRUE(SameOpacity(second.ToBitmap(), after));
        EXPECT_TRUE(SameOpacity(first.ToBitmap(), before)) << "the earlier snapshot is untouched";
        EXPECT_TRUE(second.SamePixels(after));
        // The earlier snapshot still matches the changed cell only when the area was empty.
        EXPECT_EQ(first.SamePixels(after), c.changedTiles.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(CellSnapshot, CellSnapshotOpacitySharing, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
