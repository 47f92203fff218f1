// Grid numbers at the ends of the 32-bit range, opened from a tileset file as
// the user opens it, then a cell selected and written back: the rectangle is
// where the numbers put it, and the pictures come out as they say.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "editor/TTilesetDocument.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uTilesetGrid.h"

namespace {

using namespace filetest;

constexpr int L = int(CoordinateLimit);

// One row of pixels, colour 0x10 * (x + 1) each.
TBitmap Row(int w)
{
    TBitmap b(w, 1, 24);
    for (int x = 0; x < w; ++x)
        b.SetPixelRGB(x, 0, TColor32(0x10 * (x + 1)));
    return b;
}

QString Q(const std::string& path)
{
    return QString::fromStdString(path);
}

// The document after opening a tileset file with this picture and grid.
void Open(TTilesetDocument& doc, const TTempDir& dir, const TBitmap& picture, const TTilesetGeometry& grid)
{
    const std::string path = dir.Path("numbers.sets");
    WriteTilesetPicture(path, picture, grid);
    doc.OpenFile(Q(path));
    ASSERT_EQ(doc.Geometry(), grid) << "the file's numbers are taken as they are";
}

TEST(TilesetDocumentGridNumbers, SelectAndReplaceCell_FollowTheNumbersExactly)
{
    const struct {
        const char* name;
        TBitmap picture;
        TTilesetGeometry grid;
        int x;
        TRect cellRect;
        int cellWidth;
        // The pixel Replace Cell writes a red cell to, or -1 when it lands
        // outside the picture.
        int written;
    } cases[] = {
        // Skip -2^31: a negative pitch finds the first cell, which is its
        // own pixels, as far as they lie in the picture.
        {"smallest skip, 1 x 1", Row(1), {16, 16, 16, INT32_MIN, 30, 16}, 0, {0, 0, 1, 1}, 1, 0},
        {"smallest skip, 4 x 1", Row(4), {1, 1, 1, INT32_MIN, 4, 1}, 3, {0, 0, 1, 1}, 1, 0},
        // The largest cell size past the first cell: the rectangle reaches
        // far past the picture, Replace Cell writes at its corner.
        {"largest cell size", Row(4), {1, 1, INT32_MAX, 0, 4, 1}, 3, {2, 0, L, L}, 1, 2},
        {"largest cell size, first cell", Row(4), {1, 1, INT32_MAX, 0, 4, 1}, 0, {0, 0, L, L}, 1, 0},
        // The largest skip: the pitch is past any picture, so the picture
        // holds the first cell alone.
        {"largest skip", Row(4), {1, 1, 1, INT32_MAX, 4, 1}, 3, {0, 0, 1, 1}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        TTilesetDocument doc;
        Open(doc, dir, c.picture, c.grid);
        doc.SelectCell(c.x, 0);
        EXPECT_EQ(doc.CellRect(), c.cellRect);
        EXPECT_EQ(doc.CellBitmap().Width(), c.cellWidth);

        doc.SetCellBitmap(TBitmap32(1, 1, 0xFFFF0000u));
        doc.ReplaceCell();
        for (int x = 0; x < c.picture.Width(); ++x)
            EXPECT_EQ(doc.TilesetImage().PixelRGB(x, 0),
                      x == c.written ? 0xFF0000u : c.picture.PixelRGB(x, 0)) << x;
    }
}

TEST(TilesetDocumentGridNumbers, Imports_StretchOverAndDrawAtTheHeldRectangle)
{
    TTempDir dir;
    const std::string bmp = dir.Path("two.bmp");
    WriteTilesetPicture(bmp, Row(2), {});
    const TTilesetGeometry largestCell{1, 1, INT32_MAX, 0, 4, 1};

    // Add From File stretches the two pixels over 2^30 and more: both
    // pixels left of the rectangle's middle take the first.
    TTilesetDocument add;
    Open(add, dir, Row(4), largestCell);
    add.SelectCell(3, 0);
    add.AddFromFile(Q(bmp));
    for (const auto& [x, colour] : {std::pair{0, 0x10u}, {1, 0x20u}, {2, 0x10u}, {3, 0x10u}})
        EXPECT_EQ(add.TilesetImage().PixelRGB(x, 0), colour) << x;

    // Replace From File draws them at the rectangle's corner.
    TTilesetDocument replace;
    Open(replace, dir, Row(4), largestCell);
    replace.SelectCell(3, 0);
    replace.ReplaceFromFile(Q(bmp));
    for (const auto& [x, colour] : {std::pair{0, 0x10u}, {1, 0x20u}, {2, 0x10u}, {3, 0x20u}})
        EXPECT_EQ(replace.TilesetImage().PixelRGB(x, 0), colour) << x;

    // With the smallest skip both land outside.
    TTilesetDocument outside;
    Open(outside, dir, Row(4), {1, 1, 1, INT32_MIN, 4, 1});
    outside.SelectCell(1, 0);
    outside.AddFromFile(Q(bmp));
    outside.ReplaceFromFile(Q(bmp));
    EXPECT_TRUE(SamePixelRGB(outside.TilesetImage(), Row(4)));
}

// The 274-byte file whose grid once cost the batch tool gigabytes: in the
// editor its cells are a pixel apart, each far larger than the picture, so
// the cell clicked is what of it the picture holds; a Replace Cell with the
// window's largest cell writes just that back, and makes nothing larger.
TEST(TilesetDocumentGridNumbers, CellsLargerThanThePicture_SelectAndReplaceNothingOutside)
{
    TTempDir dir;
    TTilesetDocument doc;
    Open(doc, dir, Row(8), {16384, 16384, 16384, -16383, 8, 8});
    doc.SelectCell(5, 0);
    EXPECT_EQ(doc.CellRect(), (TRect{5, 0, 8, 1}));
    ASSERT_EQ(doc.CellBitmap().Width(), 3);
    EXPECT_EQ(doc.CellBitmap().Pixel(0, 0), 0xFF000060u) << "cell 5 begins at pixel 5";

    doc.SetGeometry({10000, 10000, 16384, -16383, 8, 8}); // as the window's edits hold them
    doc.ReplaceCell();
    EXPECT_TRUE(SamePixelRGB(doc.TilesetImage(), Row(8)));
}

} // namespace
