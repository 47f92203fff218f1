/*
 * Tests of the tileset document driven without a window: opening and saving files, selecting a
 * cell, editing it through effects, stroke tools, paste and SetCellBitmap, and writing it back
 * with Replace Cell and the two imports. Each test builds a picture whose pixels can be computed
 * from their coordinates, runs document calls in the order the editor would, and checks the
 * picture, the cell, the undo index and the modified flags. TSignals counts the document's four
 * signals, so a test can check how many announcements one operation makes. Files live in a
 * TTempDir and are written and read back with the format helpers, so a save can be checked from
 * its bytes.
 */
#include "editor/TTilesetDocument.h"

#include <gtest/gtest.h>

#include <QObject>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/uStrokeEngine.h"
#include "platform/EError.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/tileset/formats/OpacityTestHelpers.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"

namespace {

using namespace filetest;

// Counts what a document announces.
struct TSignals {
    // Counting starts only once this object exists, so tests build it after the setup calls whose
    // announcements they do not want counted.
    explicit TSignals(TTilesetDocument& doc)
    {
        QObject::connect(&doc, &TTilesetDocument::PictureChanged, [this] { ++Picture; });
        QObject::connect(&doc, &TTilesetDocument::GridChanged, [this] { ++Grid; });
        QObject::connect(&doc, &TTilesetDocument::CellChanged, [this] { ++Cell; });
        QObject::connect(&doc, &TTilesetDocument::FileNameChanged, [this] { ++FileName; });
    }
    // One counter per signal. Tests often add Picture, Grid and FileName together and expect zero,
    // to show that an operation announced only the cell.
    int Picture = 0;
    int Grid = 0;
    int Cell = 0;
    int FileName = 0;
};

// A 24-bit picture whose pixel (x, y) has red x, green y and blue 100.
TBitmap Gradient(int w, int h)
{
    // The alpha byte is masked off for SetPixelRGB. A cut cell's Pixel still carries alpha, so
    // tests compare it with Color32(x, y, 100) unmasked, and a picture's PixelRGB with the masked
    // form.
    TBitmap b(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixelRGB(x, y, Color32(x, y, 100) & 0x00FFFFFFu);
    return b;
}

QString Q(const std::string& path)
{
    return QString::fromStdString(path);
}

// An undo index of 0 with slot 0 empty means no snapshot exists before the first selection. The
// corner pixel pins the default picture's contents as well as its size.
TEST(TilesetDocument, StartsWithTheDefaultTilesetAnEmptyCellAndNoFile)
{
    const TTilesetDocument doc;
    EXPECT_EQ(doc.TilesetImage().Width(), 160);
    EXPECT_EQ(doc.TilesetImage().Height(), 160);
    EXPECT_EQ(doc.TilesetImage().BitsPerPixel(), 32);
    EXPECT_EQ(doc.TilesetImage().PixelRGB(159, 159), 0x00FF00FFu);
    EXPECT_EQ(doc.Geometry(), TTilesetGeometry{});
    EXPECT_TRUE(doc.CellBitmap().Empty());
    EXPECT_TRUE(doc.CurrentFileName().isEmpty());
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), 0);
    EXPECT_FALSE(doc.UndoHistory().SlotHolds(0));
}

// The whole round of an edit without a window: open, select, paint with a
// tool, write the cell back, save, and read the file again.
TEST(TilesetDocument, OpenSelectPaintReplaceAndSave_WithoutAWindow)
{
    TTempDir dir;
    const std::string source = dir.Path("in.sets");
    // Cells of 8 in a 4 by 4 grid divide the 32-pixel picture exactly. The click at (12, 20) lands
    // in column 12 / 8 = 1 and row 20 / 8 = 2, whose rectangle is 8..16 by 16..24.
    TTilesetGeometry grid;
    grid.CellWidth = grid.CellHeight = grid.CellSize = 8;
    grid.Cols = 4;
    grid.Rows = 4;
    WriteTilesetPicture(source, Gradient(32, 32), grid);

    TTilesetDocument doc;
    // The grid comes from the .sets file, but CurrentFileName stays empty, so a later Save must be
    // given a path.
    doc.OpenFile(Q(source));
    EXPECT_EQ(doc.Geometry(), grid);
    EXPECT_TRUE(doc.CurrentFileName().isEmpty()) << "opening does not choose where Save writes";

    doc.SelectCell(12, 20); // column 1, row 2
    EXPECT_EQ(doc.CellRect(), (TRect{8, 16, 16, 24}));
    ASSERT_EQ(doc.CellBitmap().Width(), 8);
    // The gradient stores position in the colour, so the cell's first pixel shows the cell began
    // at (8, 16).
    EXPECT_EQ(doc.CellBitmap().Pixel(0, 0), Color32(8, 16, 100));

    TColor32 foreground = 0xFF0000FFu, background = 0;
    int repaints = 0;
    QObject::connect(&doc, &TTilesetDocument::CellChanged, [&repaints] { ++repaints; });
    // The colours are passed as variables the context refers to. The eyedropper test below shows
    // picked colours being written back into them.
    TStrokeEngine engine(doc.StrokeContext(foreground, background, {}, {}));
    engine.SelectTool(TToolKind::Line);
    // Press, move and release each announce the cell, and the release alone records one undo step.
    engine.Press(Qt::LeftButton, {0, 3});
    engine.Move({8, 3});
    engine.Release(Qt::LeftButton, {8, 3});
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), 1);
    EXPECT_EQ(repaints, 3) << "the view hears of each step";
    // Cell pixel (7, 3) is the last column of the 8-wide cell, so the line reached the cell's
    // edge.
    EXPECT_EQ(doc.CellBitmap().Pixel(7, 3) & 0x00FFFFFFu, 0x0000FFu);

    doc.ReplaceCell();
    // Replace Cell adds the cell rectangle's corner: cell (7, 3) lands at picture (8 + 7, 16 + 3)
    // = (15, 19). Row 20 is cell row 4, which the line never touched.
    EXPECT_EQ(doc.TilesetImage().PixelRGB(15, 19), 0x0000FFu);
    EXPECT_EQ(doc.TilesetImage().PixelRGB(15, 20), Color32(15, 20, 100) & 0x00FFFFFFu);

    const std::string target = dir.Path("out.sets");
    doc.SaveFile(Q(target));
    // The grid is read back from the saved file, so the save must carry the geometry as well as
    // the pixels.
    const TTilesetPicture back = ReadTilesetPicture(target);
    ASSERT_TRUE(back.Grid.has_value());
    EXPECT_EQ(*back.Grid, doc.Geometry());
    for (int x = 8; x < 16; ++x)
        EXPECT_EQ(back.Picture.PixelRGB(x, 19), 0x0000FFu) << x;
    EXPECT_EQ(back.Picture.PixelRGB(3, 3), Color32(3, 3, 100) & 0x00FFFFFFu);
}

TEST(TilesetDocument, SelectCell_AnnouncesTheCellAndRestartsTheHistory)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(64, 64));
    // With the default 16-pixel grid, the second click (20, 40) is column 1, row 2, whose corner
    // is (16, 32). That is why the new cell's first pixel is Color32(16, 32, 100).
    doc.SelectCell(5, 5);
    // A snapshot is taken first so the test can see SelectCell drop the history back to index 0.
    doc.RecordSnapshot();
    ASSERT_EQ(doc.UndoHistory().UndoIndex(), 1);
    const TSignals seen(doc);
    doc.SelectCell(20, 40);
    EXPECT_EQ(seen.Cell, 1);
    EXPECT_EQ(seen.Picture + seen.Grid + seen.FileName, 0);
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), 0);
    EXPECT_EQ(doc.CellBitmap().Pixel(0, 0), Color32(16, 32, 100));
}

TEST(TilesetDocument, SelectCell_Failures)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(64, 64));
    doc.SelectCell(5, 5);
    const TRect before = doc.CellRect();

    // A pitch of 0 cannot be searched: nothing changes.
    TTilesetGeometry flat = doc.Geometry();
    // A zero cell width gives a zero pitch. SelectCell throws before touching anything, so the old
    // 16-wide cell and its rectangle survive.
    flat.CellWidth = 0;
    doc.SetGeometry(flat);
    EXPECT_EQ(MessageOf([&] { doc.SelectCell(30, 30); }), "Division by zero");
    EXPECT_EQ(doc.CellRect(), before);
    EXPECT_EQ(doc.CellBitmap().Width(), 16);

    // Below the last row of the cutter there is no cell: the rectangle is
    // taken, the cell editor is left empty, and the history is kept.
    doc.SetGeometry(TTilesetGeometry{});
    // Recorded here so the later failing selection can be shown to keep the history at 1 instead
    // of restarting it.
    doc.RecordSnapshot();
    const TSignals seen(doc);
    TTilesetGeometry sparse;
    // With Rows raised to 100 on a 64-pixel picture, the click at y = 70 falls in grid row 4. That
    // row begins at 64, outside the picture.
    sparse.Rows = 100;
    doc.SetGeometry(sparse);
    const std::string message = MessageOf([&] { doc.SelectCell(5, 70); });
    EXPECT_NE(message, "(no error)");
    // The rectangle is still taken and the cell is announced once, even though the cut throws and
    // leaves the cell empty.
    EXPECT_EQ(doc.CellRect(), (TRect{0, 64, 16, 80}));
    EXPECT_TRUE(doc.CellBitmap().Empty());
    EXPECT_EQ(seen.Cell, 1);
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), 1);
}

// Where the cell in the editor came from, as the cutter cut it: also where
// the cells drift from the drawn grid; gone with the picture it came from.
TEST(TilesetDocument, CellSourceRect_IsTheCutCell_UntilThePictureIsReplaced)
{
    TTempDir dir;
    const std::string other = dir.Path("other.bmp");
    WriteTilesetPicture(other, Gradient(16, 16), TTilesetGeometry{});

    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(64, 48));
    EXPECT_EQ(doc.CellSourceRect(), TRect{}) << "nothing selected";
    // The default 16-pixel cells put (20, 40) in column 1, row 2, so the source rectangle is
    // 16..32 by 32..48.
    doc.SelectCell(20, 40); // column 1, row 2
    EXPECT_EQ(doc.CellSourceRect(), (TRect{16, 32, 32, 48}));
    doc.ReplaceCell();
    EXPECT_EQ(doc.CellSourceRect(), (TRect{16, 32, 32, 48})) << "written back where it came from";

    // 170 pixels across make 10 columns of 17 pixels: column 9 lies at 153.
    doc.SetTilesetImage(Gradient(170, 16));
    EXPECT_EQ(doc.CellSourceRect(), TRect{}) << "another picture";
    // The click is placed by the 16-pixel pitch: 150 / 16 = 9.375, so column 9. The cutter's
    // column 9 begins at 9 * 17 = 153, which is the drift between the drawn grid and the cut
    // cells.
    doc.SelectCell(150, 5);
    EXPECT_EQ(doc.CellSourceRect(), (TRect{153, 0, 170, 16}));
    EXPECT_EQ(doc.CellBitmap().Width(), 17);

    // A cut that fails leaves no cell, and so no place.
    EXPECT_THROW(doc.SelectCell(165, 5), ETessarel);
    EXPECT_EQ(doc.CellSourceRect(), TRect{});

    doc.SelectCell(5, 5);
    // OpenFile and NewTileset each drop the source rectangle, even right after a successful
    // selection.
    doc.OpenFile(Q(other));
    EXPECT_EQ(doc.CellSourceRect(), TRect{}) << "the cell is not from the file opened";
    doc.SelectCell(5, 5);
    doc.NewTileset(16, 0, 2, 2, 0);
    EXPECT_EQ(doc.CellSourceRect(), TRect{}) << "nor from a new tileset";
}

TEST(TilesetDocument, ReplaceCell_WritesTheCellAndTakesTheCountsThePictureHolds)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(40, 24));
    // The picture is 40 by 24 with 16-pixel cells, so (20, 3) selects the cell at 16..32 by 0..16.
    doc.SelectCell(20, 3);
    // CellForTesting writes straight into the cell, with no announcement or snapshot, so the next
    // line measures Replace Cell alone.
    doc.CellForTesting().Clear(0xFF102030u);
    const TSignals seen(doc);
    doc.ReplaceCell();
    EXPECT_EQ(doc.TilesetImage().PixelRGB(16, 0), 0x102030u);
    EXPECT_EQ(doc.TilesetImage().PixelRGB(31, 15), 0x102030u);
    EXPECT_EQ(doc.TilesetImage().PixelRGB(32, 0), Color32(32, 0, 100) & 0x00FFFFFFu);
    // Cols and Rows become the whole cells the picture holds: 40 / 16 = 2 and 24 / 16 = 1. The 30
    // by 16 defaults are replaced, and that is the one grid announcement.
    EXPECT_EQ(doc.Geometry().Cols, 2);
    EXPECT_EQ(doc.Geometry().Rows, 1);
    EXPECT_EQ(seen.Picture, 1);
    EXPECT_EQ(seen.Grid, 1);
    doc.ReplaceCell();
    EXPECT_EQ(seen.Grid, 1) << "an unchanged grid is not announced";
}

// A sheet of 3 x 2 cells of 8 with a pixel of margin around it and a pixel
// between its cells: the cell is found and cut from the margin on as its own
// 8 x 8 pixels, Replace Cell writes it back there and counts the whole cells;
// the margin is a grid change like any other, and a tileset file keeps it.
TEST(TilesetDocument, Margin_CellsAreCutAndWrittenBackFromTheMarginOn_AndSavedWithTheGrid)
{
    TTempDir dir;
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(1 + 3 * 9, 1 + 2 * 9));
    const TSignals seen(doc);
    // The seventh field is the margin. The cut and write-back arithmetic below starts at pixel 1
    // and steps by 8 + 1 = 9.
    doc.SetGeometry({8, 8, 8, 1, 30, 16, 1});
    EXPECT_EQ(seen.Grid, 1);
    // (11 - 1) / 9 = 1 and (12 - 1) / 9 = 1, so the cell starts at 1 + 9 = 10 on both axes.
    doc.SelectCell(11, 12); // the second cell of the second row
    EXPECT_EQ(doc.CellRect(), (TRect{10, 10, 18, 18}));
    EXPECT_EQ(doc.CellSourceRect(), (TRect{10, 10, 18, 18}));
    EXPECT_EQ(doc.CellBitmap().Pixel(0, 0), Color32(10, 10, 100));
    doc.ReplaceCell();
    // The whole cells after the margin: (28 - 1) / 9 = 3 across and (19 - 1) / 9 = 2 down.
    EXPECT_EQ(doc.Geometry().Cols, 3);
    EXPECT_EQ(doc.Geometry().Rows, 2);

    const std::string path = dir.Path("framed.sets");
    doc.SaveFile(Q(path));
    TTilesetDocument reopened;
    reopened.OpenFile(Q(path));
    EXPECT_EQ(reopened.Geometry(), (TTilesetGeometry{8, 8, 8, 1, 3, 2, 1}));
    // OpenFile does not name the document, so the name is set to let TilesetModified compare the
    // grid with what this .sets file holds.
    reopened.SetCurrentFileName(Q(path));
    EXPECT_FALSE(reopened.TilesetModified());
    reopened.SetGeometry({8, 8, 8, 1, 3, 2, 0});
    EXPECT_TRUE(reopened.TilesetModified()) << "the file holds another margin";

    // A new tileset's cells start at its corner.
    doc.NewTileset(16, 2, 3, 3, 0);
    // NewTileset takes only the cell size and skip from its arguments. The cell width, height,
    // columns and rows stay as the document had them, and the margin returns to 0.
    EXPECT_EQ(doc.Geometry(), (TTilesetGeometry{8, 8, 16, 2, 3, 2, 0}));
}

namespace {

// A picture of the given format whose bytes are a fixed jumble: in a colour
// table every colour stands twice (entries 2k and 2k + 1), a 32-bit picture
// without alpha has something in its spare byte, and a 16-bit one in its
// spare bit, so only a write that leaves shown colours alone keeps them.
TBitmap Jumble(int w, int h, int bpp, bool alpha)
{
    // A transparent picture has its own constructor, so for alpha the bpp argument is not used.
    TBitmap b = alpha ? TBitmap::Transparent(w, h) : TBitmap(w, h, bpp);
    if (bpp <= 8) {
        // There are 1 << bpp entries (2, 16 or 256). Entries 2k and 2k + 1 share the colour
        // 0x102030 * (k + 1), kept to 24 bits. A write that matched colours back to the first
        // equal entry would change index bytes.
        std::vector<TColor32> palette(std::size_t(1) << bpp);
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = (0x00102030u * TColor32(i / 2 + 1)) & 0x00FFFFFFu;
        b.SetPalette(palette);
    }
    // A fixed linear congruential sequence fills every byte of each row up to the stride, taking
    // bits 16..23 of each state. The jumble is therefore the same on every run.
    std::uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < b.Stride(); ++i) {
            state = state * 1103515245u + 12345u;
            b.ScanLine(y)[i] = std::uint8_t(state >> 16);
        }
    return b;
}

} // namespace

// Replace Cell without an edit changes no byte of the picture, whatever the
// grid: a skip, a margin, cells that do not fill the picture, and every pixel
// format, colour tables with repeated colours among them. A packed grid
// divides the picture the cutter's way, which cuts the cells the grid shows
// only where they fill it.
TEST(TilesetDocument, ReplaceCell_WithoutAnEdit_ChangesNoByte_OnEveryGrid)
{
    struct Format {
        int bpp;
        bool alpha;
    };
    const Format formats[] = {{1, false}, {4, false}, {8, false}, {16, false}, {24, false}, {32, false}, {32, true}};
    struct Cell {
        int w, h;
    };
    for (const Format f : formats)
        for (const Cell cell : {Cell{8, 8}, Cell{5, 7}})
            for (const int skip : {0, 1, 2, -1})
                for (const int margin : {0, 1, 3}) {
                    // Only a grid with no skip and no margin is sized to hold whole cells exactly.
                    // The others get a few extra pixels on the right and bottom.
                    const bool packed = skip == 0 && margin == 0;
                    const int pitchX = cell.w + skip, pitchY = cell.h + skip;
                    // Three by two cells, and for a spaced grid a few pixels over.
                    const int w = margin + 3 * pitchX + (packed ? 0 : 4), h = margin + 2 * pitchY + (packed ? 0 : 3);
                    const TBitmap picture = Jumble(w, h, f.bpp, f.alpha);
                    TTilesetDocument doc;
                    doc.SetTilesetImage(picture);
                    // Cols 30 and Rows 16 exceed the picture, so every click relies on the cutter
                    // to limit what it takes. CellSize is set to the larger side.
                    doc.SetGeometry({cell.w, cell.h, std::max(cell.w, cell.h), skip, 30, 16, margin});
                    // The same document is reused across clicks, so each Replace Cell starts from
                    // the previous one's output and any drift would accumulate. Stepping by 3 and
                    // 2 reaches margins, gaps and leftover pixels.
                    for (int y = 0; y < h; y += 2)
                        for (int x = 0; x < w; x += 3) {
                            SCOPED_TRACE(testing::Message() << f.bpp << " bits" << (f.alpha ? " with alpha" : "")
                                                            << ", cell " << cell.w << " x " << cell.h << ", skip "
                                                            << skip << ", margin " << margin << ", click " << x
                                                            << ", " << y);
                            doc.SelectCell(x, y);
                            doc.ReplaceCell();
                            ASSERT_TRUE(SameBytes(doc.TilesetImage(), picture));
                            // The alpha flag is checked too, because an opaque picture must not
                            // gain an alpha plane from a write-back.
                            ASSERT_EQ(doc.TilesetImage().HasAlpha(), f.alpha);
                        }
                }
}

// A sheet of 32 x 32 tiles with spacing and margin 1: the editor holds the
// tile itself, and Replace Cell writes exactly its pixels back, unscaled,
// leaving the lines between the tiles as they are.
TEST(TilesetDocument, ReplaceCell_OnASpacedSheet_WritesExactlyTheTilesPixels)
{
    // 265 = 1 + 8 * 33 and 199 = 1 + 6 * 33: eight by six tiles of 32 with a 1-pixel margin and
    // 1-pixel gaps.
    const TBitmap sheet = Gradient(265, 199);
    TTilesetDocument doc;
    doc.SetTilesetImage(sheet);
    doc.SetGeometry({32, 32, 32, 1, 8, 6, 1});
    // Tile (2, 1) starts at 1 + 2 * 33 = 67 across and 1 + 33 = 34 down. Its last pixel is (98,
    // 65), as the next checks show.
    doc.SelectCell(1 + 2 * 33, 1 + 33); // the first pixel of tile (2, 1)
    ASSERT_EQ(doc.CellBitmap().Width(), 32);
    ASSERT_EQ(doc.CellBitmap().Height(), 32);
    EXPECT_EQ(doc.CellBitmap().Pixel(0, 0), Color32(67, 34, 100));
    EXPECT_EQ(doc.CellBitmap().Pixel(31, 31), Color32(98, 65, 100));
    EXPECT_EQ(doc.CellRect(), (TRect{67, 34, 99, 66}));

    doc.CellForTesting().Clear(0xFF0A0B0Cu);
    // The cell was written directly through CellForTesting, so CellEdited tells the document
    // before the write-back.
    doc.CellEdited();
    doc.ReplaceCell();
    for (int y = 0; y < 199; ++y)
        for (int x = 0; x < 265; ++x) {
            const bool inTile = x >= 67 && x < 99 && y >= 34 && y < 66;
            ASSERT_EQ(doc.TilesetImage().PixelRGB(x, y), inTile ? 0x000A0B0Cu : sheet.PixelRGB(x, y)) << x << ", " << y;
        }
    // The sheet holds exactly 8 by 6 whole tiles, so the recount leaves the given counts
    // unchanged.
    EXPECT_EQ(doc.Geometry().Cols, 8);
    EXPECT_EQ(doc.Geometry().Rows, 6);
}

// Replace From File on a sheet with gaps stays within the cell.
TEST(TilesetDocument, ReplaceFromFile_OnASpacedSheet_StaysWithinTheCell)
{
    TTempDir dir;
    const std::string file = dir.Path("big.bmp");
    TBitmap big(20, 20, 24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            big.SetPixelRGB(x, y, 0x00FFEEDDu);
    WriteTilesetPicture(file, big, {});
    const TBitmap sheet = Gradient(1 + 3 * 9, 1 + 2 * 9);
    TTilesetDocument doc;
    doc.SetTilesetImage(sheet);
    doc.SetGeometry({8, 8, 8, 1, 3, 2, 1});
    // With margin 1 and pitch 9, x = 11 is column 1 at 10..18 and y = 1 is row 0 at 1..9. The 20
    // by 20 file must be clipped to that 8 by 8.
    doc.SelectCell(11, 1);
    doc.ReplaceFromFile(Q(file));
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x) {
            const bool inCell = x >= 10 && x < 18 && y >= 1 && y < 9;
            ASSERT_EQ(doc.TilesetImage().PixelRGB(x, y), inCell ? 0x00FFEEDDu : sheet.PixelRGB(x, y)) << x << ", " << y;
        }
}

// The cutter's share of the picture must not make Replace Cell or an import
// copy the whole picture before writing into it: the picture keeps its
// pixel memory, and the cutter shares it again afterwards.
TEST(TilesetDocument, WritesIntoThePicture_WriteInPlace)
{
    TTempDir dir;
    const std::string cellFile = dir.Path("cell.bmp");
    WriteTilesetPicture(cellFile, Gradient(8, 8), {});
    const std::vector<std::pair<const char*, std::function<void(TTilesetDocument&)>>> writes = {
        {"ReplaceCell", [](TTilesetDocument& doc) { doc.ReplaceCell(); }},
        {"AddFromFile", [&](TTilesetDocument& doc) { doc.AddFromFile(QString::fromStdString(cellFile)); }},
        {"ReplaceFromFile", [&](TTilesetDocument& doc) { doc.ReplaceFromFile(QString::fromStdString(cellFile)); }},
    };
    for (const auto& [name, write] : writes) {
        TTilesetDocument doc;
        doc.SetTilesetImage(Gradient(40, 24));
        doc.SelectCell(20, 3);
        doc.CellForTesting().Clear(0xFF102030u);
        // Before writing, the cutter's picture and the document's picture share pixel memory. The
        // test checks this still holds and that the first row's address did not move.
        ASSERT_TRUE(doc.Cutter().Picture().SharesPixelsWith(doc.TilesetImage())) << name;
        // The address is read through std::as_const, so the const accessors are used both before
        // and after the write.
        const std::uint8_t* pixels = std::as_const(doc).TilesetImage().ScanLine(0);
        const TBitmap before = Gradient(40, 24);
        write(doc);
        EXPECT_EQ(std::as_const(doc).TilesetImage().ScanLine(0), pixels) << name;
        // Without this check, a write that changed nothing would also keep the address and pass.
        EXPECT_NE(doc.TilesetImage().PixelRGB(16, 0), before.PixelRGB(16, 0)) << name << ": the cell was written";
        EXPECT_TRUE(doc.Cutter().Picture().SharesPixelsWith(doc.TilesetImage())) << name;
    }
}

// An indexed PNG with a transparent entry is saved indexed again, in its
// own depth and palette, while Replace Cell writes only colours of that
// palette; a colour from outside it makes the save write the picture as
// before (RGBA).
TEST(TilesetDocument, IndexedPngWithTransparency_IsSavedIndexed_WhileItsColoursFitItsPalette)
{
    TTempDir dir;
    TBitmap sprite = TBitmap::Transparent(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            sprite.SetPixelRGB(x, y, (x * x + y) % 7 < 3 ? 0x00FF0000u : 0x000000FFu);
            sprite.SetOpacity(x, y, x < 4 ? 0 : 255);
        }
    const std::optional<Bytes> indexed = EncodeIndexedPng(sprite, 9);
    ASSERT_TRUE(indexed.has_value());
    // In a PNG, byte 24 is the IHDR bit depth and byte 25 the colour type. Type 3 is a palette
    // image and 6 is RGBA.
    ASSERT_EQ((*indexed)[25], 3) << "a palette image";
    const std::string source = dir.Path("sprite.png");
    WriteAll(source, *indexed);

    TTilesetDocument doc;
    doc.OpenFile(Q(source));
    TTilesetGeometry grid = doc.Geometry();
    grid.CellWidth = grid.CellHeight = grid.CellSize = 8;
    doc.SetGeometry(grid);
    // Cells of 8 put (2, 2) in the cell at 0..8 by 0..8. It covers the four transparent columns
    // and both palette colours.
    doc.SelectCell(2, 2); // half transparent, half red and blue
    doc.ReplaceCell();
    const std::string kept = dir.Path("kept.png");
    doc.SaveFile(Q(kept));
    const Bytes keptBytes = ReadAll(kept);
    EXPECT_EQ(keptBytes[24], (*indexed)[24]) << "bit depth";
    EXPECT_EQ(keptBytes[25], 3) << "a palette image";
    TBitmap asRgba = ReadTilesetPicture(kept).Picture;
    // Dropping the source palette forces an RGBA encoding of the same pixels, so the size
    // comparison shows that the palette save is smaller.
    asRgba.SetSourcePalette(nullptr);
    EXPECT_LT(keptBytes.size(), EncodePng(asRgba, 9).size());
    EXPECT_EQ(opacitytest::Pixels(ReadTilesetPicture(kept).Picture), opacitytest::Pixels(sprite));

    TColor32 foreground = 0xFF00FF00u, background = 0;
    TStrokeEngine engine(doc.StrokeContext(foreground, background, {}, {}));
    engine.SelectTool(TToolKind::Line);
    // Green is not in the red-and-blue palette. Drawing it across cell row 5 forces the next save
    // to write RGBA.
    engine.Press(Qt::LeftButton, {0, 5});
    engine.Move({8, 5});
    engine.Release(Qt::LeftButton, {8, 5});
    doc.ReplaceCell();
    const std::string widened = dir.Path("green.png");
    doc.SaveFile(Q(widened));
    EXPECT_EQ(ReadAll(widened)[25], 6) << "RGBA, as a picture of these colours is written";
    EXPECT_EQ(ReadTilesetPicture(widened).Picture.PixelRGB(5, 5), 0x0000FF00u);
}

TEST(TilesetDocument, OpenFile_FailureChangesNothing_BitmapKeepsTheGrid)
{
    TTempDir dir;
    TTilesetDocument doc;
    TTilesetGeometry grid;
    grid.Skip = 3;
    doc.SetGeometry(grid);
    const TSignals seen(doc);
    // The failed open leaves the picture and grid and announces neither.
    EXPECT_EQ(MessageOf([&] { doc.OpenFile(Q(dir.Path("missing.sets"))); }),
              "Cannot open file " + dir.Path("missing.sets"));
    EXPECT_EQ(doc.TilesetImage().Width(), 160);
    EXPECT_EQ(seen.Picture + seen.Grid, 0);

    const std::string bmp = dir.Path("plain.bmp");
    WriteTilesetPicture(bmp, Gradient(5, 7), TTilesetGeometry{});
    doc.OpenFile(Q(bmp));
    EXPECT_EQ(doc.TilesetImage().Width(), 5);
    // The grid with skip 3 survives because a .bmp has no grid to take. Only the picture is
    // announced.
    EXPECT_EQ(doc.Geometry(), grid) << "a bitmap file carries no grid";
    EXPECT_EQ(seen.Picture, 1);
    EXPECT_EQ(seen.Grid, 0);
}

TEST(TilesetDocument, NewTileset_TakesCellSizeAndSkipOnly_AndClearsTheNameFirst)
{
    TTilesetDocument doc;
    doc.SetCurrentFileName(QStringLiteral("/old.sets"));
    doc.NewTileset(32, 1, 8, 4, 0x00123456u);
    // The picture is columns and rows times cell size plus skip: 8 * (32 + 1) = 264 and 4 * (32 +
    // 1) = 132.
    EXPECT_EQ(doc.TilesetImage().Width(), 264);
    EXPECT_EQ(doc.TilesetImage().Height(), 132);
    EXPECT_EQ(doc.TilesetImage().PixelRGB(0, 0), 0x123456u);
    // Only CellSize 32 and Skip 1 are taken. CellWidth and CellHeight stay 16, with the default 30
    // columns and 16 rows.
    EXPECT_EQ(doc.Geometry(), (TTilesetGeometry{16, 16, 32, 1, 30, 16}));
    EXPECT_TRUE(doc.CurrentFileName().isEmpty());

    doc.SetCurrentFileName(QStringLiteral("/kept.sets"));
    // A negative column count makes NewTileset fail. The picture and CellSize keep the earlier
    // tileset, but the name was already cleared before the failure.
    EXPECT_NE(MessageOf([&] { doc.NewTileset(16, 0, -5, 4, 0); }), "(no error)");
    EXPECT_EQ(doc.TilesetImage().Width(), 264);
    EXPECT_EQ(doc.Geometry().CellSize, 32);
    EXPECT_TRUE(doc.CurrentFileName().isEmpty());
}

TEST(TilesetDocument, UndoRedoAndPaste_AnnounceTheCell)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(32, 32));
    doc.SelectCell(1, 1);
    const TBitmap32 first = doc.CellBitmap();
    doc.CellForTesting().Clear(0xFF00FF00u);
    // The cell is cleared to green and then recorded, so the undo index is 1 and Undo returns to
    // the cut cell.
    doc.RecordSnapshot();
    const TSignals seen(doc);

    doc.Undo();
    EXPECT_EQ(seen.Cell, 1);
    EXPECT_EQ(doc.CellBitmap().Pixel(3, 3), first.Pixel(3, 3));
    // At the oldest state, Undo still sets the cell again and announces it. At the newest state,
    // Redo does neither.
    doc.Undo();
    EXPECT_EQ(seen.Cell, 2) << "the oldest state is set again";
    doc.Redo();
    EXPECT_EQ(doc.CellBitmap().Pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(seen.Cell, 3);
    doc.Redo();
    EXPECT_EQ(seen.Cell, 3) << "nothing to redo";

    QImage image(2, 3, QImage::Format_ARGB32);
    image.fill(qRgba(1, 2, 3, 0));
    // The pasted pixels have alpha 0 but arrive as 0xFF010203, so the pasted cell is made fully
    // opaque.
    EXPECT_TRUE(doc.PastePicture(image));
    EXPECT_EQ(seen.Cell, 4);
    EXPECT_EQ(doc.CellBitmap().Width(), 2);
    EXPECT_EQ(doc.CellBitmap().Pixel(1, 2), 0xFF010203u);
    const int index = doc.UndoHistory().UndoIndex();
    // An empty image is refused, with no cell announcement, yet the undo index still grows by one.
    EXPECT_FALSE(doc.PastePicture(QImage()));
    EXPECT_EQ(seen.Cell, 4);
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), index + 1) << "a snapshot is recorded all the same";
}

TEST(TilesetDocument, SetCellBitmap_ReplacesTheCellAndAnnouncesIt_TheHistoryIsLeftAlone)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(32, 32));
    doc.SelectCell(1, 1);
    // The cell's address is kept so the test can check that SetCellBitmap changes the content of
    // the existing object and does not swap it.
    const TBitmap32* const cell = &doc.CellBitmap();
    const TSignals seen(doc);

    TBitmap32 other(3, 2, 0x80112233u);
    other.SetPixel(2, 1, 0x00445566u);
    doc.SetCellBitmap(std::move(other));

    EXPECT_EQ(seen.Cell, 1);
    EXPECT_EQ(&doc.CellBitmap(), cell) << "views keep showing the same cell object";
    ASSERT_EQ(doc.CellBitmap().Width(), 3);
    ASSERT_EQ(doc.CellBitmap().Height(), 2);
    EXPECT_EQ(doc.CellBitmap().Pixel(0, 0), 0x80112233u);
    // Alpha 0 is kept as given, unlike a paste, which makes pixels opaque.
    EXPECT_EQ(doc.CellBitmap().Pixel(2, 1), 0x00445566u) << "every bit, alpha too";
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), 0) << "no snapshot";
    EXPECT_EQ(seen.Picture, 0);
}

TEST(TilesetDocument, SetCellBitmap_TakesAnySizeKeepsTheSurfaceAndAnnouncesIt_WithoutASnapshot)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(64, 64));
    doc.SelectCell(20, 20);
    TBitmap32& cell = doc.CellForTesting();
    // A pen colour set on the cell survives the new size and pixels, showing the surface's drawing
    // state is kept.
    cell.Pen.Color = 0x00123456u;
    const TSignals seen(doc);
    doc.SetCellBitmap(TBitmap32(8, 16, 0x80FF0000u));
    EXPECT_EQ(&doc.CellBitmap(), &cell) << "tools and the view keep the cell they were given";
    EXPECT_EQ(cell.Width(), 8);
    EXPECT_EQ(cell.Height(), 16);
    EXPECT_EQ(cell.Pixel(7, 15), 0x80FF0000u);
    EXPECT_EQ(cell.Pen.Color, 0x00123456u);
    EXPECT_EQ(seen.Cell, 1);
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), 0);
}

TEST(TilesetDocument, ImportsDrawAtTheCellRectangle_AddFromFileRestartsTheHistory)
{
    TTempDir dir;
    const std::string bmp = dir.Path("two.bmp");
    TBitmap two(2, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            two.SetPixelRGB(x, y, 0x0000FFu);
    WriteTilesetPicture(bmp, two, TTilesetGeometry{});

    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(64, 64));
    doc.SelectCell(20, 20);
    // Recorded so the test can see Add From File restart the history at 0.
    doc.RecordSnapshot();
    const TSignals seen(doc);
    doc.AddFromFile(Q(bmp));
    // The 2 by 2 blue file is stretched over the whole 16-pixel cell at 16..32, so both far
    // corners are blue.
    EXPECT_EQ(doc.TilesetImage().PixelRGB(16, 16), 0x0000FFu);
    EXPECT_EQ(doc.TilesetImage().PixelRGB(31, 31), 0x0000FFu);
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), 0);
    EXPECT_EQ(seen.Picture, 1);

    doc.SelectCell(40, 40);
    // Replace From File draws the 2 by 2 unscaled at the corner of the cell at 32..48. (33, 33) is
    // blue and (34, 34) keeps the gradient.
    doc.ReplaceFromFile(Q(bmp));
    EXPECT_EQ(doc.TilesetImage().PixelRGB(33, 33), 0x0000FFu);
    EXPECT_EQ(doc.TilesetImage().PixelRGB(34, 34), Color32(34, 34, 100) & 0x00FFFFFFu);
    EXPECT_EQ(seen.Picture, 2);
}

} // namespace

// Each change of the cell follows its undo rule: a step or none, and the
// cell is announced once either way.
TEST(TilesetDocument, CellChanges_FollowTheirUndoRule)
{
    struct Case {
        const char* name;
        std::function<void(TTilesetDocument&)> change;
        // Whether the change records an undo step. Nudges and flips record none. Invert, turns and
        // a dialog result each record one.
        bool step;
    };
    const auto effect = [](TCellEffect e) {
        return [e](TTilesetDocument& doc) { doc.ApplyEffect(e, 0xFF000000u); };
    };
    const Case cases[] = {
        {"invert", effect(TCellEffect::Invert), true},
        {"nudge up", effect(TCellEffect::NudgeUp), false},
        {"nudge down", effect(TCellEffect::NudgeDown), false},
        {"nudge left", effect(TCellEffect::NudgeLeft), false},
        {"nudge right", effect(TCellEffect::NudgeRight), false},
        {"turn 90", effect(TCellEffect::Turn90), true},
        {"turn 180", effect(TCellEffect::Turn180), true},
        {"turn 270", effect(TCellEffect::Turn270), true},
        {"flip horizontal", effect(TCellEffect::FlipHorizontal), false},
        {"flip vertical", effect(TCellEffect::FlipVertical), false},
        {"dialog result", [](TTilesetDocument& doc) { doc.ApplyCellResult(TBitmap32(3, 2, 0xFF445566u)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTilesetDocument doc;
        doc.SetTilesetImage(Gradient(32, 32));
        doc.SelectCell(1, 1);
        const TBitmap32 before = doc.CellBitmap();
        const TSignals seen(doc);
        c.change(doc);
        EXPECT_EQ(seen.Cell, 1);
        // The cell counts as changed when its size differs or any pixel differs. The 3 by 2 dialog
        // result differs in size alone.
        EXPECT_FALSE(doc.CellBitmap().Width() == before.Width() && doc.CellBitmap().Height() == before.Height() &&
                     std::equal(before.Bits(), before.Bits() + before.PixelCount(), doc.CellBitmap().Bits()))
            << "the cell changed";
        EXPECT_EQ(doc.UndoHistory().UndoIndex(), c.step ? 1 : 0);
        // Only changes that record a step are undone here; Undo must restore every pixel of the
        // cell as cut.
        if (c.step) {
            doc.Undo();
            EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + before.PixelCount(), doc.CellBitmap().Bits()))
                << "Undo brings the cell back";
        }
    }
}

TEST(TilesetDocument, NudgesTakeTheBackgroundColour_AndTheNextStepRecordsThem)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(32, 32));
    doc.SelectCell(1, 1);
    // Nudging down uncovers row 0, which takes the background colour exactly as given, alpha 0
    // included.
    doc.ApplyEffect(TCellEffect::NudgeDown, 0x00ABCDEFu);
    EXPECT_EQ(doc.CellBitmap().Pixel(3, 0), 0x00ABCDEFu) << "the uncovered row";
    // The nudge left no snapshot of its own, so this invert's step holds both changes.
    doc.ApplyEffect(TCellEffect::Invert, 0);
    ASSERT_EQ(doc.UndoHistory().UndoIndex(), 1);
    doc.Undo();
    EXPECT_EQ(doc.CellBitmap().Pixel(3, 0), Color32(3, 0, 100)) << "one undo takes back the nudge and the invert";
    doc.Redo();
    // Invert flips all 32 bits, alpha too: ~0x00ABCDEF is 0xFF543210.
    EXPECT_EQ(doc.CellBitmap().Pixel(3, 0), ~0x00ABCDEFu) << "and redo brings both";
}

TEST(TilesetDocument, NewTileset_StartsANewHistory)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(32, 32));
    doc.SelectCell(1, 1);
    doc.ApplyEffect(TCellEffect::Invert, 0);
    ASSERT_EQ(doc.UndoHistory().UndoIndex(), 1);
    // Two cells of 16 make a 32-pixel picture filled with the given colour. The history restarts
    // at 0.
    doc.NewTileset(TNewTilesetSettings{16, 0, 2, 2, 0x00102030u});
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), 0);
    EXPECT_EQ(doc.TilesetImage().Width(), 32);
    EXPECT_EQ(doc.TilesetImage().PixelRGB(0, 0), 0x00102030u);
}

TEST(TilesetDocument, StrokeContext_PaintsTheCellAnnouncesEachStepAndRecordsEachRelease)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(32, 32));
    doc.SelectCell(1, 1);
    TColor32 foreground = 0xFF0000FFu, background = 0;
    int colourNotices = 0;
    std::vector<TPoint> textPresses;
    TStrokeEngine engine(doc.StrokeContext(
        foreground, background, [&] { ++colourNotices; }, [&](TPoint p) { textPresses.push_back(p); }));
    const TSignals seen(doc);
    engine.SelectTool(TToolKind::Eyedropper);
    engine.Press(Qt::LeftButton, {2, 3});
    engine.Release(Qt::LeftButton, {2, 3});
    // The eyedropper writes the picked cell pixel into the foreground variable the context was
    // given, and calls the colour callback.
    EXPECT_EQ(foreground, doc.CellBitmap().Pixel(2, 3));
    EXPECT_GE(colourNotices, 1);
    engine.SelectTool(TToolKind::Text);
    // The text tool passes the pressed point to the text callback and does not draw itself.
    engine.Press(Qt::LeftButton, {4, 5});
    engine.Release(Qt::LeftButton, {4, 5});
    ASSERT_EQ(textPresses.size(), 1u);
    EXPECT_EQ(textPresses[0].x, 4);
    // Two presses and two releases give four announcements. Only the two releases record
    // snapshots.
    EXPECT_EQ(seen.Cell, 4) << "each press and release";
    EXPECT_EQ(doc.UndoHistory().UndoIndex(), 2) << "each release";
}

TEST(TilesetDocument, UnsavedWork_FollowsWhatSaveWouldWriteAndWhatReplaceCellWouldWrite)
{
    TTempDir dir;
    const std::string sets = dir.Path("work.sets");
    const std::string png = dir.Path("work.png");
    WriteTilesetPicture(sets, Gradient(32, 32), {8, 8, 8, 0, 4, 4});
    TTilesetDocument doc;
    EXPECT_FALSE(doc.TilesetModified());
    EXPECT_FALSE(doc.CellModified());

    doc.OpenFile(Q(sets));
    // OpenFile leaves the name empty, and TilesetModified depends on the named file's type, so the
    // name is set by hand.
    doc.SetCurrentFileName(Q(sets));
    doc.SelectCell(12, 12);
    EXPECT_FALSE(doc.TilesetModified());
    EXPECT_FALSE(doc.CellModified());

    doc.ApplyEffect(TCellEffect::FlipVertical, 0);
    EXPECT_TRUE(doc.CellModified());
    // CellModified compares the cell with the cell as selected, not with the history, so a second
    // flip clears it.
    doc.ApplyEffect(TCellEffect::FlipVertical, 0);
    EXPECT_FALSE(doc.CellModified()) << "flipped back: the cell as selected";
    doc.ApplyEffect(TCellEffect::Invert, 0);
    EXPECT_TRUE(doc.CellModified());
    doc.Undo();
    EXPECT_FALSE(doc.CellModified()) << "undone";
    doc.Redo();
    EXPECT_TRUE(doc.CellModified());

    doc.ReplaceCell();
    // Writing the cell back moves the change from the cell to the tileset, and saving to the named
    // .sets path clears it.
    EXPECT_TRUE(doc.TilesetModified());
    EXPECT_FALSE(doc.CellModified()) << "written back";
    doc.SaveFile(Q(sets));
    EXPECT_FALSE(doc.TilesetModified());

    TTilesetGeometry grid = doc.Geometry();
    grid.CellWidth = 16;
    doc.SetGeometry(grid);
    // A grid edit counts as unsaved only when the save target keeps the grid. A .sets name does, a
    // .png name does not, and an empty name is treated as .sets.
    EXPECT_TRUE(doc.TilesetModified()) << "a .sets file keeps the grid";
    doc.SetCurrentFileName(Q(png));
    EXPECT_FALSE(doc.TilesetModified()) << "a PNG does not";
    doc.SetCurrentFileName({});
    EXPECT_TRUE(doc.TilesetModified()) << "an unnamed tileset is saved as .sets first";

    doc.NewTileset(TNewTilesetSettings{8, 0, 2, 2, 0});
    EXPECT_FALSE(doc.TilesetModified()) << "a new tileset is what was created";
    // MarkTilesetModified sets the flag outright. Opening a file clears it again.
    doc.MarkTilesetModified();
    EXPECT_TRUE(doc.TilesetModified());
    doc.OpenFile(Q(sets));
    EXPECT_FALSE(doc.TilesetModified());
}

namespace {

// The gradient with alpha: every pixel opaque except the rectangle, which is
// half see-through.
TBitmap GradientWithAlpha(int w, int h, const TRect& seeThrough)
{
    TBitmap b = Gradient(w, h);
    // Alpha is enabled before opacities are set. Every pixel starts at 255, and only the given
    // rectangle is set to 128.
    b.EnableAlpha();
    for (int y = seeThrough.Top; y < seeThrough.Bottom; ++y)
        for (int x = seeThrough.Left; x < seeThrough.Right; ++x)
            b.SetOpacity(x, y, 128);
    return b;
}

// One eraser stroke from one point to another. Its single release records one undo step.
void Erase(TTilesetDocument& doc, TPoint from, TPoint to)
{
    TColor32 foreground = 0xFF0000FFu, background = 0;
    // The eraser's stroke context is made fresh here, with no colour or text callbacks.
    TStrokeEngine engine(doc.StrokeContext(foreground, background, {}, {}));
    engine.SelectTool(TToolKind::Eraser);
    engine.Press(Qt::LeftButton, from);
    engine.Move(to);
    engine.Release(Qt::LeftButton, to);
}

} // namespace

TEST(TilesetDocument, Opacity_CutErasedUndoneRedoneAndWrittenBack)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(GradientWithAlpha(32, 32, {16, 0, 32, 8}));
    doc.SelectCell(20, 5); // column 1, row 0: its top half see-through
    // The cell at 16..32 by 0..16 covers the see-through rectangle's rows 0..7, so the cell has an
    // opacity plane. Rows 7 and 8 straddle the border.
    ASSERT_TRUE(doc.CellBitmap().HasOpacity());
    EXPECT_EQ(doc.CellBitmap().Opacity(0, 7), 128);
    EXPECT_EQ(doc.CellBitmap().Opacity(0, 8), 255);
    EXPECT_FALSE(doc.CellModified());

    Erase(doc, {0, 10}, {16, 10});
    // Only opacity changed. CellModified must include the opacity plane in its comparison with the
    // cell as selected.
    EXPECT_TRUE(doc.CellModified()) << "opacity alone changed";
    EXPECT_EQ(doc.CellBitmap().Opacity(5, 10), 0);
    doc.Undo();
    EXPECT_EQ(doc.CellBitmap().Opacity(5, 10), 255);
    EXPECT_EQ(doc.CellBitmap().Opacity(5, 7), 128);
    EXPECT_FALSE(doc.CellModified());
    doc.Redo();
    EXPECT_EQ(doc.CellBitmap().Opacity(5, 10), 0);

    doc.ReplaceCell();
    const TBitmap& picture = doc.TilesetImage();
    // Cell (5, 10) lands at picture (16 + 5, 10). The erased row is 0 there, while the rows above
    // and below keep 128 and 255.
    EXPECT_EQ(picture.Opacity(21, 10), 0);
    EXPECT_EQ(picture.Opacity(21, 7), 128);
    EXPECT_EQ(picture.Opacity(21, 11), 255);
    EXPECT_EQ(picture.Opacity(5, 10), 255) << "only the cell is written";
    // The eraser clears opacity only; the colour under it stays the gradient's.
    EXPECT_EQ(picture.PixelRGB(21, 10), Color32(21, 10, 100) & 0x00FFFFFFu) << "the colour stays";
}

TEST(TilesetDocument, Opacity_AnOpaquePictureGivesCellsWithoutAPlane_AndTakesAlphaFromAnErasedOne)
{
    TTilesetDocument doc;
    doc.SetTilesetImage(Gradient(32, 32));
    doc.SelectCell(5, 5);
    // A picture without alpha gives a cell without an opacity plane, and writing it back leaves
    // the picture opaque.
    EXPECT_FALSE(doc.CellBitmap().HasOpacity());
    doc.ReplaceCell();
    EXPECT_FALSE(doc.TilesetImage().HasAlpha()) << "nothing transparent, nothing changes";

    // Erasing cell column 2 down its 16 rows makes the picture take an alpha plane. Exactly those
    // 16 pixels become transparent.
    Erase(doc, {2, 0}, {2, 16});
    doc.ReplaceCell();
    ASSERT_TRUE(doc.TilesetImage().HasAlpha());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(doc.TilesetImage().Opacity(x, y), x == 2 && y < 16 ? 0 : 255) << x << "," << y;
}
