// The batch tool, run as its own process on small files made here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "colours/uPaletteFiles.h"
#include "effects/G32_WConvolution.h"
#include "effects/uBitmapEffects.h"
#include "effects/uCellTransforms.h"
#include "effects/uColorReduceBitmap.h"
#include "effects/uColorRotate.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/tileset/formats/OpacityTestHelpers.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"
#include "tileset/formats/uTiledFormat.h"
#include "tests/tileset/formats/TiledSamples.h"
#include "tileset/formats/uTilesetFormat.h"
#include "tileset/uSheetArrange.h"
#include "tileset/uSheetTools.h"
#include "tileset/uTilesetGrid.h"

namespace {

using namespace filetest;

// Holds what one run of the tool left behind. Status keeps -1 unless Cli overwrites it, and Cli
// writes -1 itself when the process did not end normally. A crash therefore never looks like one
// of the statuses the tests expect: 0 for success, 1 for a failure while working, 2 for a refused
// command line.
struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the tool, in `folder` when one is given.
TRun Cli(const QStringList& arguments, const std::string& folder = {})
{
    // Each call starts a fresh process, so no run can see state left by an earlier one. The
    // working folder is only set when one is asked for; otherwise the child inherits the test's
    // own folder. That is why tests passing bare names such as "sheet.png" give dir.Path("") here.
    QProcess process;
    if (!folder.empty())
        process.setWorkingDirectory(QString::fromStdString(folder));
    // TESSAREL_CLI must expand to a string literal for QStringLiteral to accept it. The arguments
    // reach the program one by one, with no shell in between, so names holding spaces, colons or
    // non-ASCII letters need no quoting.
    process.start(QStringLiteral(TESSAREL_CLI), arguments);
    // Waits up to 60000 ms, that is one minute. A timeout only fails the expectation; the function
    // still returns whatever output has been collected so far.
    EXPECT_TRUE(process.waitForFinished(60000));
    // Stdout and stderr are read only after the process has finished. Both are read whole, so a
    // check can compare them exactly with expected text.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

// This is a plain conversion from std::string to QString. It keeps the long argument lists below
// readable, since dir.Path gives std::string values.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A 24-bit sheet of 4 x 3 cells of 4 x 4 pixels, 1 pixel apart, the gaps
// black. The cell colours repeat where the list repeats.
TBitmap Sheet(const std::vector<TColor32>& colours)
{
    // The sheet is 20 x 15 because four columns of 5-pixel pitch give 20 and three rows give 15.
    // Each cell's trailing one-pixel gap stays black because nothing writes it. Entries past the
    // twelfth would land outside the picture. With fewer than twelve colours, the later cells stay
    // black as well.
    TBitmap sheet(20, 15, 24);
    // Cell k has its top left at ((k % 4) * 5, (k / 4) * 5). For k = 6 that is (10, 5). Within a
    // cell, pixel (x, y) gets the cell colour plus x * 16 + y. For (3, 2) that adds 0x32. The
    // largest addend is 0x33, so it never carries out of the low byte, and cells whose colours
    // differ in the high byte never share a pixel colour.
    for (std::size_t k = 0; k < colours.size(); ++k)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                sheet.SetPixelRGB(int(k % 4) * 5 + x, int(k / 4) * 5 + y, colours[k] + TColor32(x * 16 + y));
    return sheet;
}

// Twelve colours that differ only in their top byte, one for each cell of Sheet. Because of that,
// every cell of Sheet(Distinct) is unlike every other. The dupes tests copy entries of this list
// to make chosen cells equal.
const std::vector<TColor32> Distinct = {0x100000, 0x200000, 0x300000, 0x400000, 0x500000, 0x600000,
                                        0x700000, 0x800000, 0x900000, 0xA00000, 0xB00000, 0xC00000};

// This is the grid Sheet is drawn with: 4 x 4 cells, cell size 4, skip 1, 4 columns and 3 rows.
// The info test prints it as "rows 3, columns 4". So the fifth value of a TTilesetGeometry is the
// column count, while the --grid option takes rows before columns.
TTilesetGeometry SheetGrid()
{
    return {4, 4, 4, 1, 4, 3};
}

TEST(BatchTool, UsageHelpAndExitStatus)
{
    // Each case pairs one command line with the exit status and with a piece of text that must
    // appear in stdout and in stderr. Status 2 marks a line the tool refuses before any file work
    // starts. Status 1 marks a failure while working, here a missing input.
    const struct {
        QStringList args;
        int status;
        const char* expectedOut; // a part of stdout, or ""
        const char* expectedErr; // a part of stderr, or ""
    } cases[] = {
        {{}, 2, "", "Usage: tessarel-cli COMMAND"},
        {{QStringLiteral("--help")}, 0, "Commands:", ""},
        // Lists the registries keep, filled into the help.
        {{QStringLiteral("--help")}, 0,
         "names no format (.sets, .bmp, .png, .tsx, .tsj) is\nrefused unless --format sets|bmp|png|tsx|tsj", ""},
        {{QStringLiteral("palette"), QStringLiteral("--help")}, 0,
         "(.gpl, .hex, .pal, .act, .txt). OUT is written as its extension says:\n    .gpl  GIMP Palette\n", ""},
        {{QStringLiteral("frobnicate")}, 2, "", "unknown command frobnicate"},
        {{QStringLiteral("info"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli info FILE...", ""},
        {{QStringLiteral("convert"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli convert IN OUT", ""},
        {{QStringLiteral("slice"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli slice IN OUTDIR", ""},
        {{QStringLiteral("pack"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli pack OUT IN...", ""},
        {{QStringLiteral("dupes"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli dupes IN", ""},
        {{QStringLiteral("convert"), QStringLiteral("a.bmp")}, 2, "", "expected an input and an output file"},
        {{QStringLiteral("info"), QStringLiteral("--bogus"), QStringLiteral("a.bmp")}, 2, "", "unknown option --bogus"},
        {{QStringLiteral("convert"), QStringLiteral("a.bmp"), QStringLiteral("b.sets"), QStringLiteral("--grid"),
          QStringLiteral("1,2,3")},
         2, "", "--grid takes six values"},
        {{QStringLiteral("pack"), QStringLiteral("o.sets"), QStringLiteral("a.png"), QStringLiteral("--cols"),
          QStringLiteral("x")},
         2, "", "--cols: 'x' is not a valid integer value"},
        {{QStringLiteral("pack"), QStringLiteral("o.sets"), QStringLiteral("a.png")}, 2, "", "--cols is required"},
        {{QStringLiteral("convert"), QStringLiteral("/no/such/file.bmp"), QStringLiteral("/tmp/x.png")}, 1, "",
         "Cannot open file /no/such/file.bmp"},
        {{QStringLiteral("reduce"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli reduce IN OUT (--mode M", ""},
        {{QStringLiteral("convolve"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli convolve IN OUT", ""},
        {{QStringLiteral("rotate-colours"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli rotate-colours", ""},
        {{QStringLiteral("transform"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli transform IN OUT", ""},
        {{QStringLiteral("transform"), QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("--invert"),
          QStringLiteral("--flip"), QStringLiteral("h")},
         2, "", "give one of --invert, --rotate and --flip"},
        {{QStringLiteral("transform"), QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("--rotate"),
          QStringLiteral("45")},
         2, "", "--rotate takes 90, 180 or 270"},
        {{QStringLiteral("convolve"), QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("--kernel"),
          QStringLiteral("1,1,1"), QStringLiteral("--divider"), QStringLiteral("3")},
         2, "", "--kernel takes 25 weights"},
        {{QStringLiteral("convolve"), QStringLiteral("a.bmp"), QStringLiteral("b.bmp")}, 2, "", "give --preset NAME"},
        {{QStringLiteral("convert"), QStringLiteral("a.bmp"), QStringLiteral("b.png"), QStringLiteral("--png-level"),
          QStringLiteral("12")},
         2, "", "--png-level takes 0 to 9"},
        {{QStringLiteral("rotate-colours"), QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("--amount"),
          QStringLiteral("0")},
         2, "", "--amount takes a number of bits from 1 to 100"},
        {{QStringLiteral("reduce"), QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("--mode"),
          QStringLiteral("sepia"), QStringLiteral("--dither"), QStringLiteral("nearest")},
         2, "", "--mode takes one of none, windows20"},
        {{QStringLiteral("reduce"), QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("--mode"),
          QStringLiteral("quantize"), QStringLiteral("--dither"), QStringLiteral("nearest"), QStringLiteral("--bits"),
          QStringLiteral("3")},
         2, "", "--bits takes 1, 2, 4, 8, 15, 16, 24 or 32"},
    };
    // SCOPED_TRACE puts the joined arguments on any failure, so a broken case names itself inside
    // the one shared test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const TRun run = Cli(c.args);
        EXPECT_EQ(run.Status, c.status);
        // An empty expected text is found at position 0 by std::string::find. For that stream the
        // check therefore always holds, and only the other stream is tested.
        EXPECT_NE(run.Out.find(c.expectedOut), std::string::npos) << run.Out;
        EXPECT_NE(run.Err.find(c.expectedErr), std::string::npos) << run.Err;
    }
}

TEST(BatchTool, Info_DescribesEachFile_AndReportsFailuresOnTheirOwn)
{
    // Two readable files and one missing file are given in a single call. This shows that info
    // goes on after a failure and still describes the files that come later.
    TTempDir dir;
    WriteTilesetPicture(dir.Path("sheet.sets"), Sheet(Distinct), SheetGrid());
    TBitmap indexed(6, 2, 8);
    indexed.SetPalette({0x000000, 0xFFFFFF, 0xFF0000});
    WriteTilesetPicture(dir.Path("small.bmp"), indexed, {});
    const TRun info = Cli({QStringLiteral("info"), Q(dir.Path("sheet.sets")), Q(dir.Path("missing.png")),
                           Q(dir.Path("small.bmp"))});
    // One failed file makes the whole run end with 1, even though the other two files were
    // described on stdout.
    EXPECT_EQ(info.Status, 1);
    // The lines for a file with a grid add "grid:" and "cells:" lines. The plain bitmap gets only
    // the first line. The order of the output follows the order of the arguments.
    EXPECT_EQ(info.Out, dir.Path("sheet.sets") + ": 20 x 15, 24 bits per pixel, no colour table, uncompressed\n"
                        "  grid: width 4, height 4, cell size 4, skip 1, rows 3, columns 4\n"
                        "  cells: 4 columns, 3 rows\n" +
                        dir.Path("small.bmp") + ": 6 x 2, 8 bits per pixel, 256 colours in the colour table, "
                                                "uncompressed\n");
    // The failure goes to stderr only, as "tessarel-cli: info: FILE: reason", and nothing about it
    // reaches stdout.
    EXPECT_EQ(info.Err, "tessarel-cli: info: " + dir.Path("missing.png") + ": Cannot open file " +
                            dir.Path("missing.png") + "\n");
}

TEST(BatchTool, Convert_GivesTheCoresPixelsInEachFormat_AndSetsTheGrid)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("a.bmp"), sheet, {});
    // ASSERT rather than EXPECT is used here because the following byte comparison reads a file
    // that only a successful run creates.
    ASSERT_EQ(Cli({QStringLiteral("convert"), Q(dir.Path("a.bmp")), Q(dir.Path("b.png"))}).Status, 0);
    // The PNG is compared byte for byte with the core encoder at level 6. That pins both the
    // default level and the fact that the tool uses the same encoder.
    EXPECT_EQ(ReadAll(dir.Path("b.png")), EncodePng(sheet, 6)) << "PNG at zlib level 6 unless told";
    ASSERT_EQ(Cli({QStringLiteral("convert"), Q(dir.Path("a.bmp")), Q(dir.Path("b9.png")), QStringLiteral("--png-level"),
                   QStringLiteral("9")})
                  .Status,
              0);
    EXPECT_EQ(ReadAll(dir.Path("b9.png")), EncodePng(sheet, 9));
    // Here --grid lists rows before columns: "4,4,4,1,3,4" means 3 rows and 4 columns. It must
    // read back as SheetGrid(), whose struct holds 4 columns and then 3 rows.
    ASSERT_EQ(Cli({QStringLiteral("convert"), Q(dir.Path("b.png")), Q(dir.Path("c.sets")), QStringLiteral("--grid"),
                   QStringLiteral("4,4,4,1,3,4")})
                  .Status,
              0);
    const TTilesetPicture back = ReadTilesetPicture(dir.Path("c.sets"));
    EXPECT_TRUE(filetest::SamePixelRGB(back.Picture, sheet));
    ASSERT_TRUE(back.Grid.has_value());
    EXPECT_EQ(*back.Grid, SheetGrid());

    // A failed write leaves no file and says why.
    const TRun failed = Cli({QStringLiteral("convert"), Q(dir.Path("a.bmp")), Q(dir.Path("nowhere/d.png"))});
    EXPECT_EQ(failed.Status, 1);
    EXPECT_EQ(failed.Err, "tessarel-cli: convert: Cannot create file " + dir.Path("nowhere/d.png") + "\n");
}

TEST(BatchTool, SliceThenPack_GivesBackTheSameTileset)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("sheet.sets"), sheet, SheetGrid());
    // slice names its files ROW_COL.png. With 4 columns there is no padding, so "2_1" is row 2,
    // column 1. SheetCell takes column first, which is why the comparison passes (1, 2).
    ASSERT_EQ(Cli({QStringLiteral("slice"), Q(dir.Path("sheet.sets")), Q(dir.Path("cells"))}).Status, 0);
    const TTilesetPicture cell = ReadTilesetPicture(dir.Path("cells/2_1.png"));
    EXPECT_TRUE(filetest::SamePixelRGB(cell.Picture, SheetCell(sheet, SheetGrid(), 1, 2)));

    // The twelve cells are handed back row by row. With --cols 4 and --skip 1 this must rebuild
    // the original 20 x 15 sheet, black gaps included, and store SheetGrid() with it.
    QStringList pack = {QStringLiteral("pack"), Q(dir.Path("packed.sets"))};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            pack << Q(dir.Path("cells/" + std::to_string(row) + "_" + std::to_string(col) + ".png"));
    pack << QStringLiteral("--cols") << QStringLiteral("4") << QStringLiteral("--skip") << QStringLiteral("1");
    const TRun run = Cli(pack);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const TTilesetPicture packed = ReadTilesetPicture(dir.Path("packed.sets"));
    EXPECT_TRUE(filetest::SamePixelRGB(packed.Picture, sheet));
    ASSERT_TRUE(packed.Grid.has_value());
    EXPECT_EQ(*packed.Grid, SheetGrid());
}

TEST(BatchTool, Dupes_ReportsGroups_AndWritesTheTilesetWithoutThem)
{
    TTempDir dir;
    // Cells 5 and 9 are made copies of cell 1, and cell 11 a copy of cell 3. Each group is
    // reported on one line in ascending order, as "1 5 9" and "3 11". Cells that match nothing are
    // not listed.
    std::vector<TColor32> colours = Distinct;
    colours[5] = colours[1];
    colours[9] = colours[1];
    colours[11] = colours[3];
    const TBitmap sheet = Sheet(colours);
    WriteTilesetPicture(dir.Path("sheet.sets"), sheet, SheetGrid());
    const TRun report = Cli({QStringLiteral("dupes"), Q(dir.Path("sheet.sets"))});
    EXPECT_EQ(report.Status, 0);
    EXPECT_EQ(report.Out, "1 5 9\n3 11\n");

    const TRun written = Cli({QStringLiteral("dupes"), Q(dir.Path("sheet.sets")), QStringLiteral("--write"),
                              Q(dir.Path("unique.sets"))});
    ASSERT_EQ(written.Status, 0) << written.Err;
    // After the groups, each old index is printed with its new index. Removing cells 5, 9 and 11
    // leaves nine cells, numbered 0 to 8. For example, 6 becomes 5 and 10 becomes 8. Each removed
    // copy maps to the new index of the first cell of its group, so 5 and 9 map to 1 and 11 maps
    // to 3.
    EXPECT_EQ(written.Out, "1 5 9\n3 11\nmap:\n0 0\n1 1\n2 2\n3 3\n4 4\n5 1\n6 5\n7 6\n8 7\n9 1\n10 8\n11 3\n");
    const TTilesetPicture unique = ReadTilesetPicture(dir.Path("unique.sets"));
    ASSERT_TRUE(unique.Grid.has_value());
    // The written sheet keeps 4 columns and 3 rows even though only nine cells remain. So it still
    // holds 12 places, and the last three are padding.
    EXPECT_EQ(unique.Grid->Cols, 4);
    EXPECT_EQ(unique.Grid->Rows, 3);
    const TSheetSize size = SheetSize(unique.Picture, *unique.Grid);
    ASSERT_EQ(size.Count(), 12);
    // New index 5 sits at column 1, row 1. Old index 6 sat at column 2, row 1. Both are given
    // column first.
    EXPECT_TRUE(filetest::SamePixelRGB(SheetCell(unique.Picture, *unique.Grid, 1, 1), SheetCell(sheet, SheetGrid(), 2, 1)))
        << "new cell 5 is old cell 6";
    // The three padding places after the nine kept cells are alike, so a second duplicate search
    // on the result finds exactly the group {9, 10, 11}.
    EXPECT_EQ(DuplicateCells(unique.Picture, *unique.Grid), (std::vector<std::vector<int>>{{9, 10, 11}}))
        << "only the padding after the nine kept cells repeats";
}

// The picture a 32-bit effect gives when the core applies it as the tool
// does: to the whole picture, or to each cell cut opaque.
TBitmap Expected(const TBitmap& picture, const std::function<void(TBitmap32&)>& effect, bool perCell)
{
    // Starting from a copy of the picture leaves the sheet's gaps untouched in the per-cell
    // branch, where only the cells are drawn over.
    TBitmap result = picture;
    if (!perCell) {
        TBitmap32 whole = BitmapToBitmap32(picture);
        effect(whole);
        // A quarter turn of the whole 20 x 15 picture gives a 15 x 20 result. When the width
        // changes, a new 32-bit bitmap of the new size replaces the copy, so DrawBitmap32 does not
        // clip the turned picture. Only the width is compared. A half turn or a flip keeps the
        // copy.
        if (whole.Width() != picture.Width())
            result = TBitmap(whole.Width(), whole.Height(), 32);
        DrawBitmap32(result, 0, 0, whole);
        return result;
    }
    // The per-cell branch always uses SheetGrid(), because the grid the tool reads from the file
    // is fixed here. Cells sit at multiples of 5 pixels and are 4 pixels on each side.
    const TSheetSize size = SheetSize(picture, SheetGrid());
    for (int row = 0; row < size.Rows; ++row)
        for (int col = 0; col < size.Cols; ++col) {
            TBitmap32 cell = CopyRectOpaque(picture, col * 5, row * 5, 4, 4);
            effect(cell);
            DrawBitmap32(result, col * 5, row * 5, cell);
        }
    return result;
}

TEST(BatchTool, EffectsGiveTheCoresPixels_OnTheWholePictureOrEachCell)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("sheet.sets"), sheet, SheetGrid());
    const std::string presets = dir.Path("kernels.Conv5Pre");
    // The presets file holds one line: a name, 25 weights of 1, and the divider 25, ending in CR
    // LF. "--preset Box" must pick this line out of the file that --presets names.
    WriteAll(presets, Bytes({'B', 'o', 'x', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',',
                             '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',',
                             '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',',
                             '2', '5', '\r', '\n'}));
    TConvolutionKernel box;
    box.fill(1);
    // The kernel is stored row by row as 5 x 5. Index 12 is the centre, and 7, 11, 13 and 17 are
    // its neighbours above, left, right and below. The weights add up to 0, which is why the
    // matching case passes --divider 1. The --kernel text of that case has -2 and 8 at the same
    // positions.
    TConvolutionKernel edges{};
    edges[12] = 8;
    edges[7] = edges[11] = edges[13] = edges[17] = -2;
    const struct {
        const char* command;
        const char* name;
        QStringList options;
        std::function<void(TBitmap32&)> effect;
        // perCell tells Expected whether to apply the effect to the whole picture or to each
        // SheetGrid cell. It has to match whether --per-cell is among the options.
        bool perCell;
    } cases[] = {
        {"transform", "invert", {QStringLiteral("--invert")}, [](TBitmap32& b) { InvertBitmap(&b, &b); }, false},
        {"transform", "invert cells", {QStringLiteral("--invert"), QStringLiteral("--per-cell")},
         [](TBitmap32& b) { InvertBitmap(&b, &b); }, true},
        {"transform", "rotate", {QStringLiteral("--rotate"), QStringLiteral("90")}, [](TBitmap32& b) { TurnCell(b, TTurn::Quarter); },
         false},
        {"transform", "rotate cells", {QStringLiteral("--rotate"), QStringLiteral("270"), QStringLiteral("--per-cell")},
         [](TBitmap32& b) { TurnCell(b, TTurn::ThreeQuarters); }, true},
        {"transform", "flip", {QStringLiteral("--flip"), QStringLiteral("v")}, [](TBitmap32& b) { FlipCell(b, TFlip::Vertical); },
         false},
        {"convolve", "preset", {QStringLiteral("--preset"), QStringLiteral("Box"), QStringLiteral("--presets"), Q(presets)},
         [&box](TBitmap32& b) { Convolve5x5(box, 25, b); }, false},
        {"convolve", "kernel cells",
         {QStringLiteral("--kernel"), QStringLiteral("0,0,0,0,0,0,0,-2,0,0,0,-2,8,-2,0,0,0,-2,0,0,0,0,0,0,0"),
          QStringLiteral("--divider"), QStringLiteral("1"), QStringLiteral("--per-cell")},
         [&edges](TBitmap32& b) { Convolve5x5(edges, 1, b); }, true},
        {"rotate-colours", "rotate-colours", {QStringLiteral("--amount"), QStringLiteral("8")},
         [](TBitmap32& b) {
             // The colour rotation in the core works on a TBitmap, so the expected effect converts
             // the 32-bit cell to one and back before Expected draws it.
             TBitmap colours = CellPicture(b);
             RotateBitmapColors(colours, 8);
             b = WithAlphaOf(colours, b);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.Path(std::string(c.name) + ".bmp");
        // The outputs are .bmp files. Only their RGB is compared with the core's result, so this
        // loop checks the colours of each effect and not the alpha.
        const TRun run = Cli(QStringList{QString::fromLatin1(c.command), Q(dir.Path("sheet.sets")), Q(out)} + c.options);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_TRUE(filetest::SamePixelRGB(ReadTilesetPicture(out).Picture, Expected(sheet, c.effect, c.perCell)));
    }

    // Cells that are not square cannot take a quarter turn each.
    WriteTilesetPicture(dir.Path("wide.sets"), sheet, TTilesetGeometry{4, 2, 4, 1, 4, 5});
    const TRun wide = Cli({QStringLiteral("transform"), Q(dir.Path("wide.sets")), Q(dir.Path("wide.bmp")),
                           QStringLiteral("--rotate"), QStringLiteral("90"), QStringLiteral("--per-cell")});
    EXPECT_EQ(wide.Status, 1);
    EXPECT_EQ(wide.Err, "tessarel-cli: transform: A quarter turn of each cell needs square cells\n");
    EXPECT_FALSE(QFile::exists(Q(dir.Path("wide.bmp"))));
}

TEST(BatchTool, Reduce_GivesTheCoresResult_AndRefusesAnEmptyOne)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("sheet.bmp"), sheet, {});
    const struct {
        const char* mode;
        const char* dither;
        TColorReduction reduction;
        TDitherMode ditherMode;
        int bits;
    } cases[] = {{"monochrome", "nearest", TColorReduction::Monochrome, TDitherMode::Nearest, 4},
                 {"quantize", "floyd-steinberg", TColorReduction::Quantize, TDitherMode::FloydSteinberg, 4},
                 {"netscape", "stevenson-arce", TColorReduction::Netscape, TDitherMode::SteveArche, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string out = dir.Path(std::string(c.mode) + ".png");
        const TRun run = Cli({QStringLiteral("reduce"), Q(dir.Path("sheet.bmp")), Q(out), QStringLiteral("--mode"),
                              QString::fromLatin1(c.mode), QStringLiteral("--dither"), QString::fromLatin1(c.dither),
                              QStringLiteral("--bits"), QString::number(c.bits)});
        ASSERT_EQ(run.Status, 0) << run.Err;
        // The expected picture passes the input's own palette. The written file must equal the
        // packed, indexed result in both pixels and bit depth, so the tool has to store the
        // reduction at the depth the core packs it to.
        const TBitmap expected =
            PackIndexedPicture(ReduceBitmapColors(sheet, c.reduction, c.ditherMode, c.bits, sheet.Palette()));
        const TBitmap written = ReadTilesetPicture(out).Picture;
        EXPECT_TRUE(filetest::SamePixelRGB(written, expected));
        EXPECT_EQ(written.BitsPerPixel(), expected.BitsPerPixel());
    }
    // "--mode palette" is given without any --palette file. The test expects the run to fail with
    // status 1 and "No file was written.", and the output must not exist afterwards.
    const TRun empty = Cli({QStringLiteral("reduce"), Q(dir.Path("sheet.bmp")), Q(dir.Path("empty.bmp")),
                            QStringLiteral("--mode"), QStringLiteral("palette"), QStringLiteral("--dither"),
                            QStringLiteral("nearest")});
    EXPECT_EQ(empty.Status, 1);
    EXPECT_NE(empty.Err.find("No file was written."), std::string::npos) << empty.Err;
    EXPECT_FALSE(QFile::exists(Q(dir.Path("empty.bmp"))));
}

// A result reduced to 16 colours or fewer is a 4-bit picture with a table, and
// the PNG keeps it so: a palette image of bit depth 4 with the same colours,
// at every level --png-level gives.
TEST(BatchTool, Reduce_ToFourBits_WritesAnIndexedPng)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("sheet.bmp"), sheet, {});
    // The twelve Distinct cells hold more than 16 colours, so quantizing to 4 bits must pack down
    // to a 4-bit picture. The assert guards that premise before the PNG bytes are checked.
    const TBitmap expected =
        PackIndexedPicture(ReduceBitmapColors(sheet, TColorReduction::Quantize, TDitherMode::Nearest, 4, {}));
    ASSERT_EQ(expected.BitsPerPixel(), 4);
    for (const char* level : {"0", "9"}) {
        SCOPED_TRACE(level);
        const std::string out = dir.Path(std::string("q") + level + ".png");
        const TRun run = Cli({QStringLiteral("reduce"), Q(dir.Path("sheet.bmp")), Q(out), QStringLiteral("--mode"),
                              QStringLiteral("quantize"), QStringLiteral("--dither"), QStringLiteral("nearest"),
                              QStringLiteral("--bits"), QStringLiteral("4"), QStringLiteral("--png-level"),
                              QString::fromLatin1(level)});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const Bytes png = ReadAll(out);
        // A PNG starts with the 8-byte signature and then the IHDR chunk. Its length and type take
        // 8 bytes, and width and height take 4 bytes each. That puts the bit depth at byte 24 and
        // the colour type at byte 25, where 3 means palette and 2 means truecolour.
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[24], 4) << "bit depth";
        EXPECT_EQ(png[25], 3) << "colour type: palette";
        // Levels 0 and 9 must both give byte-for-byte what the core's indexed encoding gives at
        // that level. So --png-level controls compression only and does not change the choice of
        // indexed output.
        EXPECT_EQ(png, EncodePng(expected, std::stoi(level)));
        EXPECT_TRUE(filetest::SamePixelRGB(ReadTilesetPicture(out).Picture, expected));
    }
}

// --bits 4 is 4 bits: with transparent pixels quantize chooses 15 colours
// and the transparent entry; a result whose table needs more entries than
// --bits holds (a palette of its own, or no entry left for the transparent
// pixels) is refused, not written wider.
TEST(BatchTool, Reduce_KeepsToTheBitsAskedFor_OrRefuses)
{
    TTempDir dir;
    // Every pixel is given its own mix of channels, so the 32 x 16 picture holds far more than 16
    // colours. The reduction therefore cannot keep them all. The mask keeps only the low 24 bits
    // of each colour.
    TBitmap sheet(32, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            sheet.SetPixelRGB(x, y, Color32(x * 8, y * 16, (x * y) % 256) & 0x00FFFFFFu);
    // Column 0 is made fully transparent. That means any palette the tool writes needs one entry
    // for those pixels as well.
    sheet.EnableAlpha();
    for (int y = 0; y < 16; ++y)
        sheet.SetOpacity(0, y, 0);
    WriteTilesetPicture(dir.Path("sheet.png"), sheet, {});
    const auto reduce = [&](const char* mode, const char* bits, const std::string& out) {
        return Cli({QStringLiteral("reduce"), Q(dir.Path("sheet.png")), Q(dir.Path(out)), QStringLiteral("--mode"),
                    QString::fromLatin1(mode), QStringLiteral("--dither"), QStringLiteral("nearest"),
                    QStringLiteral("--bits"), QString::fromLatin1(bits)});
    };
    const TRun four = reduce("quantize", "4", "four.png");
    ASSERT_EQ(four.Status, 0) << four.Err;
    const Bytes png = ReadAll(dir.Path("four.png"));
    EXPECT_EQ(png[24], 4) << "bit depth";
    EXPECT_EQ(png[25], 3) << "a palette image";
    const TBitmap back = ReadTilesetPicture(dir.Path("four.png")).Picture;
    // Column 0 stays fully transparent after reduction and column 1 stays opaque. With 4 bits this
    // means quantize used 15 colours plus the transparent entry.
    EXPECT_EQ(back.Opacity(0, 3), 0);
    EXPECT_EQ(back.Opacity(1, 3), 255);

    const struct {
        const char* mode;
        const char* bits;
        const char* message;
    } refused[] = {
        {"windows20", "4", "--bits 4 holds 16 colours, but the reduced picture needs 21 entries (one for the "
                           "transparent pixels). No file was written."},
        {"monochrome", "1", "--bits 1 holds 2 colours, but the reduced picture needs 3 entries (one for the "
                            "transparent pixels). No file was written."},
        {"windows256", "8", "--bits 8 holds 256 colours, but the reduced picture has no colour table that size "
                            "holds (its mode keeps the colours, or its table is full and leaves no entry for the "
                            "transparent pixels). No file was written."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.mode);
        const TRun run = reduce(c.mode, c.bits, "refused.png");
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, std::string("tessarel-cli: reduce: ") + c.message + "\n");
        EXPECT_FALSE(QFile::exists(Q(dir.Path("refused.png"))));
    }
}

// An indexed PNG converted to PNG stays indexed, in its own depth and
// palette; info says what the file holds and what it is read as.
TEST(BatchTool, IndexedPng_IsConvertedIndexed_AndDescribedAsTheFileHoldsIt)
{
    TTempDir dir;
    // The sprite alternates red and green by column. Column 0 is fully transparent (opacity 0) and
    // column 5 is half transparent (128). That gives 4 distinct entries, which the core encodes in
    // 2 bits.
    TBitmap sprite = TBitmap::Transparent(6, 2);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 2; ++y) {
            sprite.SetPixelRGB(x, y, x % 2 ? 0x00FF0000u : 0x0000FF00u);
            sprite.SetOpacity(x, y, x == 0 ? 0 : x == 5 ? 128 : 255);
        }
    const std::optional<Bytes> indexed = EncodeIndexedPng(sprite, 9);
    ASSERT_TRUE(indexed.has_value());
    WriteAll(dir.Path("in.png"), *indexed);
    const TRun run = Cli({QStringLiteral("convert"), Q(dir.Path("in.png")), Q(dir.Path("out.png"))});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Bytes out = ReadAll(dir.Path("out.png"));
    // The converted PNG must keep the input's bit depth and colour type 3. So the tool writes an
    // indexed PNG back as indexed rather than widening it to 32 bits.
    EXPECT_EQ(out[24], (*indexed)[24]) << "bit depth";
    EXPECT_EQ(out[25], 3) << "a palette image";
    EXPECT_EQ(opacitytest::Pixels(ReadTilesetPicture(dir.Path("out.png")).Picture), opacitytest::Pixels(sprite));

    const TRun info = Cli({QStringLiteral("info"), Q(dir.Path("in.png"))});
    EXPECT_EQ(info.Status, 0) << info.Err;
    // Info describes two views of the file. First it reports what the file holds: indexed, 2 bits,
    // a 4-entry palette and which entries are transparent. Then it reports what it is read as: 32
    // bits with alpha, where 2 pixels are fully transparent, one in each row of column 0.
    EXPECT_EQ(info.Out, dir.Path("in.png") + ": 6 x 2, indexed, 2 bits per pixel, a palette of 4 entries, entry 0 "
                                             "fully transparent, entry 1 partly transparent, deflate; read as 32 "
                                             "bits per pixel with alpha (2 fully transparent pixels), no colour "
                                             "table\n");
}

// The picture a 32-bit effect gives when the core applies it to each cell
// of any grid: every cell cut from the picture as read, changed, and drawn
// into the result in order, so of overlapping cells the later one shows.
TBitmap ExpectedPerCell(const TBitmap& picture, const TTilesetGeometry& grid,
                        const std::function<void(TBitmap32&)>& effect)
{
    // Unlike Expected, this handles any grid. Each cell is cut from the untouched input picture,
    // not from the result, and is then drawn into the result in index order. Where cells overlap,
    // the cell drawn later covers the earlier one.
    TBitmap result = picture;
    const TSheetSize size = SheetSize(picture, grid);
    for (int i = 0; i < size.Count(); ++i) {
        // A cell's index maps to column i % Cols and row i / Cols. With 10 columns, for example,
        // index 23 is column 3, row 2.
        const TGridRect at = SheetCellRect(grid, i % size.Cols, i / size.Cols);
        TBitmap32 cell = CopyRectOpaque(picture, int(at.Left), int(at.Top), int(at.Width()), int(at.Height()));
        effect(cell);
        DrawBitmap32(result, int(at.Left), int(at.Top), cell);
    }
    return result;
}

QStringList Files(const std::string& folder)
{
    // The list holds only regular files. A folder that does not exist gives an empty list, which
    // lets the tests check that nothing was written without creating the folder first.
    return QDir(Q(folder)).entryList(QDir::Files);
}

// A 274-byte tileset file: an 8 x 8 picture whose grid asks for cells of
// 16384 x 16384 pixels one pixel apart (skip -16383). Cutting them once took
// gigabytes; every command that cuts cells now says at once why it cannot.
TEST(BatchTool, GridWithCellsLargerThanThePicture_IsRefusedBeforeAnyCellIsCut)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    TBitmap small(8, 8, 24);
    // The cells are 16384 pixels square with a skip of -16383, so the pitch is 1, on a picture
    // only 8 x 8. The file has to stay this small (274 bytes) for the test to show that a tiny
    // input cannot make the tool cut huge cells.
    WriteTilesetPicture(dir.Path("huge.sets"), small, {16384, 16384, 16384, -16383, 8, 8});
    ASSERT_EQ(ReadAll(dir.Path("huge.sets")).size(), 274u);
    const std::string refused = "The grid's cells of 16384 x 16384 pixels are larger than the picture (8 x 8 pixels)\n";
    const QString in = Q(dir.Path("huge.sets"));
    const struct {
        const char* name;
        QStringList args;
    } cases[] = {
        {"dupes", {QStringLiteral("dupes"), in}},
        {"dupes --write", {QStringLiteral("dupes"), in, QStringLiteral("--write"), Q(dir.Path("unique.sets"))}},
        {"slice", {QStringLiteral("slice"), in, Q(dir.Path("cells"))}},
        {"transform", {QStringLiteral("transform"), in, Q(dir.Path("t.bmp")), QStringLiteral("--invert"),
                       QStringLiteral("--per-cell")}},
        {"rotate-colours", {QStringLiteral("rotate-colours"), in, Q(dir.Path("r.bmp")), QStringLiteral("--amount"),
                            QStringLiteral("3"), QStringLiteral("--per-cell")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every command that cuts cells must give status 1, write only the one stderr line, and
        // print nothing on stdout before it fails.
        const TRun run = Cli(c.args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, "tessarel-cli: " + c.args[0].toStdString() + ": " + refused);
        EXPECT_EQ(run.Out, "");
    }
    // No cell files may have been written, and neither may the outputs of dupes or transform. The
    // refusal has to come before any output is opened.
    EXPECT_TRUE(Files(dir.Path("cells")).isEmpty());
    EXPECT_FALSE(QFile::exists(Q(dir.Path("unique.sets"))));
    EXPECT_FALSE(QFile::exists(Q(dir.Path("t.bmp"))));

    // Described, and the whole picture still changes as a whole.
    const TRun info = Cli({QStringLiteral("info"), in});
    EXPECT_EQ(info.Status, 0);
    EXPECT_NE(info.Out.find("  cells: " + refused), std::string::npos) << info.Out;
    EXPECT_EQ(Cli({QStringLiteral("transform"), in, Q(dir.Path("whole.bmp")), QStringLiteral("--invert")}).Status, 0);

    // A grid whose margin leaves no whole cell in the picture.
    WriteTilesetPicture(dir.Path("sparse.sets"), sheet, {4, 4, 4, 30, 1, 1, 17});
    const TRun none = Cli({QStringLiteral("slice"), Q(dir.Path("sparse.sets")), Q(dir.Path("none"))});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Err, "tessarel-cli: slice: The picture holds no whole cell\n");
    EXPECT_TRUE(Files(dir.Path("none")).isEmpty());
}

TEST(BatchTool, GridOption_RefusesNumbersNoGridCanMean)
{
    TTempDir dir;
    WriteTilesetPicture(dir.Path("a.bmp"), Sheet(Distinct), {});
    const struct {
        const char* grid;
        const char* message;
    } cases[] = {
        {"16,16,16,-16,1,1", "--grid: the grid's width plus skip and height plus skip must each be at least 1; they are "
                             "0 and 0"},
        {"16,16,16,-2147483648,1,1", "--grid: the grid's width plus skip and height plus skip must each be at least 1; "
                                     "they are -2147483632 and -2147483632"},
        {"0,16,16,1,1,1", "--grid: the grid's cells must be at least 1 pixel wide and high; they are 0 x 16"},
        {"16,-3,16,4,1,1", "--grid: the grid's cells must be at least 1 pixel wide and high; they are 16 x -3"},
        {"16385,16385,16,0,1,1", "--grid: the grid's cells of 16385 x 16385 pixels are larger than any picture (at "
                                 "most 268435456 pixels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        for (const char* command : {"convert", "transform"}) {
            QStringList args = {QString::fromLatin1(command), Q(dir.Path("a.bmp")), Q(dir.Path("b.sets")),
                                QStringLiteral("--grid"), QString::fromLatin1(c.grid)};
            if (std::string(command) == "transform")
                args << QStringLiteral("--invert") << QStringLiteral("--per-cell");
            const TRun run = Cli(args);
            EXPECT_EQ(run.Status, 2) << command;
            // Only the first line of stderr is compared, because the rest may be usage text that
            // these cases do not pin.
            EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), "tessarel-cli: " + std::string(command) + ": " + c.message);
            EXPECT_FALSE(QFile::exists(Q(dir.Path("b.sets")))) << command;
        }
    }
    // A cell as large as the picture, and one larger than this picture.
    EXPECT_EQ(Cli({QStringLiteral("slice"), Q(dir.Path("a.bmp")), Q(dir.Path("whole")), QStringLiteral("--grid"),
                   QStringLiteral("20,15,20,0,1,1")})
                  .Status,
              0);
    EXPECT_EQ(Files(dir.Path("whole")), QStringList{QStringLiteral("0_0.png")});
    EXPECT_EQ(Cli({QStringLiteral("slice"), Q(dir.Path("a.bmp")), Q(dir.Path("wide")), QStringLiteral("--grid"),
                   QStringLiteral("21,15,20,0,1,1")})
                  .Err,
              "tessarel-cli: slice: The grid's cells of 21 x 15 pixels are larger than the picture (20 x 15 "
              "pixels)\n");
}

// Cells that overlap (a negative skip smaller than the cell) are a grid the
// tool keeps working with; they are changed a batch at a time, and the
// result is as if one after the other.
TEST(BatchTool, OverlappingCells_AreChangedOneAfterTheOther)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    // The skip is -4 and the cells are 6 wide, so the pitch is 2 and each cell overlaps its
    // neighbours by 4 pixels. The asserted count of 70 is what the tool has to process.
    const TTilesetGeometry overlapping{6, 6, 6, -4, 1, 1}; // cells of 6 x 6, 2 pixels apart: 10 x 7 of them
    WriteTilesetPicture(dir.Path("sheet.sets"), sheet, overlapping);
    ASSERT_EQ(SheetSize(sheet, overlapping).Count(), 70);
    const TRun run = Cli({QStringLiteral("transform"), Q(dir.Path("sheet.sets")), Q(dir.Path("out.bmp")),
                          QStringLiteral("--rotate"), QStringLiteral("90"), QStringLiteral("--per-cell")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The expected result comes from ExpectedPerCell, so the later cells must win where cells
    // overlap. The next check makes sure the turn changed the sheet at all, so the comparison
    // cannot pass by leaving the picture alone.
    const TBitmap expected = ExpectedPerCell(sheet, overlapping, [](TBitmap32& b) { TurnCell(b, TTurn::Quarter); });
    EXPECT_TRUE(filetest::SamePixelRGB(ReadTilesetPicture(dir.Path("out.bmp")).Picture, expected));
    EXPECT_FALSE(filetest::SamePixelRGB(expected, sheet));

    // Overlapping cells must also be accepted by dupes; only its success is checked here.
    const TRun dupes = Cli({QStringLiteral("dupes"), Q(dir.Path("sheet.sets"))});
    EXPECT_EQ(dupes.Status, 0) << dupes.Err;
}

// The tool asks the format whether it takes a compression level: PNG
// outputs get --png-level, the others are written as the editor writes them.
TEST(BatchTool, PngLevel_ReachesPngOutputsOnly)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("a.bmp"), sheet, {});
    // Levels 1 and 9 must give different bytes for this sheet. Otherwise the comparisons below
    // could not tell whether --png-level reached the writer.
    ASSERT_NE(EncodePng(sheet, 1), EncodePng(sheet, 9));
    const struct {
        const char* name;
        Bytes expected;
    } cases[] = {
        {"b.png", EncodePng(sheet, 1)},
        {"b.PNG", EncodePng(sheet, 1)},
        {"b.bmp", EncodeBmp(sheet)},
        {"b.sets", EncodeTileset(SheetGrid(), sheet)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.Path(c.name);
        ASSERT_EQ(Cli({QStringLiteral("convert"), Q(dir.Path("a.bmp")), Q(out), QStringLiteral("--png-level"),
                       QStringLiteral("1"), QStringLiteral("--grid"), QStringLiteral("4,4,4,1,3,4")})
                      .Status,
                  0);
        EXPECT_EQ(ReadAll(out), c.expected);
    }
    const TRun info = Cli({QStringLiteral("info"), Q(dir.Path("b.png")), Q(dir.Path("b.bmp"))});
    // Info names the compression of each file: deflate for the PNG and "uncompressed" for the
    // 24-bit BMP.
    EXPECT_NE(info.Out.find("b.png: 20 x 15, 24 bits per pixel, no colour table, deflate\n"), std::string::npos)
        << info.Out;
    EXPECT_NE(info.Out.find("b.bmp: 20 x 15, 24 bits per pixel, no colour table, uncompressed\n"), std::string::npos)
        << info.Out;
}

// --- Pictures with transparency ----------------------------------------------

using opacitytest::Pixels;

// A 20 x 15 picture with alpha in which no two pixels share a colour, so
// that where a pixel went can be told by its colour; every fourth pixel is
// fully transparent, others partly, the rest opaque.
TBitmap Distinctive()
{
    // The red channel steps by 12 per column and green by 17 per row, so every one of the 300
    // pixels has its own colour. Pixels whose index i has i % 4 == 0 get opacity 0, which is 75
    // pixels. Those with i % 4 == 1 get i % 251, which is never 0 for i below 300, and the rest
    // get 255.
    TBitmap picture = TBitmap::Transparent(20, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            picture.SetPixelRGB(x, y, (TColor32(x * 12) << 16) | (TColor32(y * 17) << 8) | 0x40);
            const int i = x + 20 * y;
            picture.SetOpacity(x, y, i % 4 == 0 ? 0 : i % 4 == 1 ? std::uint8_t(i % 251) : 255);
        }
    return picture;
}

// Every pixel of `after` carries the opacity the pixel of `before` whose
// colour it shows had: the opacity went with the pixels.
::testing::AssertionResult OpacityFollowsColours(const TBitmap& before, const TBitmap& after)
{
    // The map goes from each colour to its opacity. Because the colours are unique, the map is
    // one-to-one, so a colour found in the result names exactly one source pixel.
    std::map<TColor32, int> opacityOf;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x)
            opacityOf[before.PixelRGB(x, y)] = before.Opacity(x, y);
    if (!after.HasAlpha())
        return ::testing::AssertionFailure() << "no alpha";
    for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x) {
            const auto it = opacityOf.find(after.PixelRGB(x, y));
            // A colour that is not in the source fails the check, as does a different opacity. So
            // the check fails both when colours change and when opacity did not travel with its
            // pixel.
            if (it == opacityOf.end() || it->second != after.Opacity(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ")";
        }
    return ::testing::AssertionSuccess();
}

TEST(BatchTool, Info_SaysAPictureHasAlpha_AndCountsItsFullyTransparentPixels)
{
    TTempDir dir;
    const TBitmap picture = Distinctive();
    // The premise is asserted: 300 pixels, with every fourth one fully transparent, give 75.
    ASSERT_EQ(TransparentPixelCount(picture), 75);
    WriteTilesetPicture(dir.Path("a.png"), picture, {});
    WriteTilesetPicture(dir.Path("a.bmp"), picture, {});
    // A 2 x 1 picture with only pixel 1 made opaque. It is used to check the singular "1 fully
    // transparent pixel" and "1 row".
    TBitmap one = TBitmap::Transparent(2, 1);
    one.SetOpacity(1, 0, 255);
    WriteTilesetPicture(dir.Path("one.sets"), one, {1, 1, 1, 0, 2, 1});
    const TRun info =
        Cli({QStringLiteral("info"), Q(dir.Path("a.png")), Q(dir.Path("a.bmp")), Q(dir.Path("one.sets"))});
    EXPECT_EQ(info.Status, 0) << info.Err;
    // Both the BMP and the .sets file report "bit fields" for their 32-bit data, and the PNG
    // reports "deflate". The alpha summary is the same in every format.
    EXPECT_EQ(info.Out,
              dir.Path("a.png") + ": 20 x 15, 32 bits per pixel with alpha (75 fully transparent pixels), "
                                  "no colour table, deflate\n" +
                  dir.Path("a.bmp") + ": 20 x 15, 32 bits per pixel with alpha (75 fully transparent pixels), "
                                      "no colour table, bit fields\n" +
                  dir.Path("one.sets") + ": 2 x 1, 32 bits per pixel with alpha (1 fully transparent pixel), "
                                         "no colour table, bit fields\n"
                                         "  grid: width 1, height 1, cell size 1, skip 0, rows 1, columns 2\n"
                                         "  cells: 2 columns, 1 row\n");
}

TEST(BatchTool, Convert_KeepsEveryPixelsOpacity_InEveryFormat)
{
    TTempDir dir;
    const TBitmap picture = Distinctive();
    WriteTilesetPicture(dir.Path("a.png"), picture, {});
    std::string from = dir.Path("a.png");
    // Each output becomes the next input, so alpha has to survive a chain of .sets, BMP, PNG and
    // .sets again. Pixels compares colour and opacity together.
    for (const char* name : {"b.sets", "c.bmp", "d.png", "e.sets"}) {
        SCOPED_TRACE(name);
        const TRun run = Cli({QStringLiteral("convert"), Q(from), Q(dir.Path(name)), QStringLiteral("--grid"),
                              QStringLiteral("4,4,4,1,3,4")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const TBitmap back = ReadTilesetPicture(dir.Path(name)).Picture;
        EXPECT_TRUE(back.HasAlpha());
        EXPECT_EQ(Pixels(back), Pixels(picture));
        from = dir.Path(name);
    }
}

// The sheet of the other tests with alpha: some cells with transparent
// pixels, the gaps opaque black.
TBitmap SheetWithTransparency()
{
    TBitmap sheet = Sheet(Distinct);
    sheet.EnableAlpha();
    // The cells touched are k = 0, 3, 6 and 9. In each, the diagonal pixel (y, y) gets opacity y *
    // 60, which is 0, 60, 120 and 180. So one pixel of each such cell is fully transparent and the
    // others are partly transparent. The gaps are left opaque black.
    for (int k = 0; k < 12; k += 3)
        for (int y = 0; y < 4; ++y)
            sheet.SetOpacity(int(k % 4) * 5 + y, int(k / 4) * 5 + y, std::uint8_t(y * 60));
    return sheet;
}

TEST(BatchTool, SliceThenPack_KeepsTheOpacityOfEveryCell)
{
    TTempDir dir;
    const TBitmap sheet = SheetWithTransparency();
    WriteTilesetPicture(dir.Path("sheet.sets"), sheet, SheetGrid());
    ASSERT_EQ(Cli({QStringLiteral("slice"), Q(dir.Path("sheet.sets")), Q(dir.Path("cells"))}).Status, 0);
    QStringList pack = {QStringLiteral("pack"), Q(dir.Path("packed.sets"))};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            const std::string cell = dir.Path("cells/" + std::to_string(row) + "_" + std::to_string(col) + ".png");
            const TBitmap read = ReadTilesetPicture(cell).Picture;
            // Only cells whose index is a multiple of 3 carry transparency. Their slices must have
            // alpha, and the other slices must come out without it.
            const bool transparent = (row * 4 + col) % 3 == 0;
            EXPECT_EQ(read.HasAlpha(), transparent) << cell;
            // Each slice must hold the same colours and opacities as the cell cut from the source
            // sheet. That holds whether or not the file has alpha.
            EXPECT_EQ(Pixels(read), Pixels(SheetCell(sheet, SheetGrid(), col, row))) << cell;
            pack << Q(cell);
        }
    pack << QStringLiteral("--cols") << QStringLiteral("4") << QStringLiteral("--skip") << QStringLiteral("1");
    const TRun run = Cli(pack);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const TBitmap packed = ReadTilesetPicture(dir.Path("packed.sets")).Picture;
    EXPECT_TRUE(packed.HasAlpha());
    EXPECT_EQ(Pixels(packed), Pixels(sheet));
}

// Turns and flips move each pixel's opacity with it; inverting and
// filtering change colours only, every opacity staying where it was.
TEST(BatchTool, Effects_OnAPictureWithAlpha_ChangeColoursAndMoveOpacityWithThePixels)
{
    TTempDir dir;
    const TBitmap picture = Distinctive();
    // The 300-pixel picture is given a grid of 4 x 4 cells with skip 1, 3 rows and 4 columns.
    // Expected uses SheetGrid() for the per-cell cases, and this matches it.
    WriteTilesetPicture(dir.Path("in.sets"), picture, {4, 4, 4, 1, 3, 4});
    TConvolutionKernel box;
    box.fill(1);
    const QString boxKernel = QStringLiteral("1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
    const struct {
        const char* command;
        const char* name;
        QStringList options;
        std::function<void(TBitmap32&)> effect;
        bool perCell;
        bool moves;
    } cases[] = {
        {"transform", "rotate", {QStringLiteral("--rotate"), QStringLiteral("90")},
         [](TBitmap32& b) { TurnCell(b, TTurn::Quarter); }, false, true},
        {"transform", "rotate cells", {QStringLiteral("--rotate"), QStringLiteral("180"), QStringLiteral("--per-cell")},
         [](TBitmap32& b) { TurnCell(b, TTurn::Half); }, true, true},
        {"transform", "flip", {QStringLiteral("--flip"), QStringLiteral("h")},
         [](TBitmap32& b) { FlipCell(b, TFlip::Horizontal); }, false, true},
        {"transform", "flip cells", {QStringLiteral("--flip"), QStringLiteral("v"), QStringLiteral("--per-cell")},
         [](TBitmap32& b) { FlipCell(b, TFlip::Vertical); }, true, true},
        {"transform", "invert", {QStringLiteral("--invert")}, [](TBitmap32& b) { InvertBitmap(&b, &b); }, false,
         false},
        {"transform", "invert cells", {QStringLiteral("--invert"), QStringLiteral("--per-cell")},
         [](TBitmap32& b) { InvertBitmap(&b, &b); }, true, false},
        {"convolve", "convolve",
         {QStringLiteral("--kernel"), boxKernel, QStringLiteral("--divider"), QStringLiteral("25")},
         [&box](TBitmap32& b) { Convolve5x5(box, 25, b); }, false, false},
        {"convolve", "convolve cells",
         {QStringLiteral("--kernel"), boxKernel, QStringLiteral("--divider"), QStringLiteral("25"),
          QStringLiteral("--per-cell")},
         [&box](TBitmap32& b) { Convolve5x5(box, 25, b); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.Path(std::string(c.name) + ".png");
        const TRun run = Cli(QStringList{QString::fromLatin1(c.command), Q(dir.Path("in.sets")), Q(out)} + c.options);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const TBitmap result = ReadTilesetPicture(out).Picture;
        // The RGB must match the core whether or not the effect moves pixels.
        EXPECT_TRUE(filetest::SamePixelRGB(result, Expected(picture, c.effect, c.perCell)));
        // A turn or a flip moves pixels, so each result pixel must carry the opacity of the source
        // pixel with the same colour. Inverting and filtering change colours, so the colour lookup
        // could not find them. Instead the opacity is compared position by position.
        if (c.moves) {
            EXPECT_TRUE(OpacityFollowsColours(picture, result));
        } else {
            ASSERT_TRUE(result.HasAlpha());
            std::vector<TColor32> opacities = Pixels(result), expected = Pixels(picture);
            for (std::size_t i = 0; i < opacities.size(); ++i)
                EXPECT_EQ(AlphaComponent(opacities[i]), AlphaComponent(expected[i])) << "pixel " << i;
        }
    }
}

// Two pixels that are fully transparent look alike whatever colour they
// keep; a pixel that shows at all must match in colour and opacity.
TEST(BatchTool, Dupes_TakesFullyTransparentPixelsForEqual_WhateverTheirHiddenColours)
{
    TTempDir dir;
    std::vector<TColor32> colours = Distinct;
    // Cells 1 and 5 share a colour, and so do cells 2 and 10. Only the hidden colours and
    // opacities written below decide whether each pair still counts as duplicate.
    colours[5] = colours[1];
    colours[10] = colours[2];
    TBitmap sheet = Sheet(colours);
    sheet.EnableAlpha();
    const auto hide = [&sheet](int cell, int x, int y, TColor32 hidden, std::uint8_t opacity) {
        const int px = (cell % 4) * 5 + x, py = (cell / 4) * 5 + y;
        sheet.SetPixelRGB(px, py, hidden);
        sheet.SetOpacity(px, py, opacity);
    };
    // Cells 1 and 5 show the same pixels; the transparent ones keep other colours.
    hide(1, 0, 0, 0x123456, 0);
    hide(5, 0, 0, 0xABCDEF, 0);
    hide(1, 2, 3, 0x000001, 0);
    hide(5, 2, 3, 0xFFFFFF, 0);
    // Cells 2 and 10: the same colours, one pixel all but transparent in one.
    hide(10, 1, 1, colours[2] + 0x11, 1);
    // Cells 7 and 8: nothing shows of either.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Every pixel of cells 7 and 8 is fully transparent, each holding a different hidden
            // colour. They must count as equal.
            hide(7, x, y, TColor32(x * 1000 + y), 0);
            hide(8, x, y, 0xFF00FF, 0);
        }
    WriteTilesetPicture(dir.Path("sheet.sets"), sheet, SheetGrid());
    const TRun report = Cli({QStringLiteral("dupes"), Q(dir.Path("sheet.sets"))});
    EXPECT_EQ(report.Status, 0) << report.Err;
    EXPECT_EQ(report.Out, "1 5\n7 8\n");

    const TRun written = Cli({QStringLiteral("dupes"), Q(dir.Path("sheet.sets")), QStringLiteral("--write"),
                              Q(dir.Path("unique.png"))});
    ASSERT_EQ(written.Status, 0) << written.Err;
    const TBitmap unique = ReadTilesetPicture(dir.Path("unique.png")).Picture;
    EXPECT_TRUE(unique.HasAlpha());
    // Each group keeps its first cell, hidden colours and all: new cell 1 is
    // old 1, new 6 old 7 (old 8 went with it), new 7 old 9.
    const struct {
        int newCell;
        int oldCell;
    } kept[] = {{1, 1}, {6, 7}, {7, 9}};
    for (const auto& k : kept)
        EXPECT_EQ(Pixels(SheetCell(unique, SheetGrid(), k.newCell % 4, k.newCell / 4)),
                  Pixels(SheetCell(sheet, SheetGrid(), k.oldCell % 4, k.oldCell / 4)))
            << "new cell " << k.newCell;
}

// --- Grids: short forms, found grids, leftovers -------------------------------

// A sheet of `cols` x `rows` tiles of `cell` pixels, each followed by a gap
// of `skip` (as pack lays them out), after a margin; gaps and margin black; each tile a colour of its own with a
// corner in another shade, as pixel-art tiles are.
TBitmap TileSheet(int cols, int rows, int cell, int skip, int margin)
{
    // Each tile is followed by a gap of skip pixels. The sheet's size is 2 * margin plus count *
    // pitch. The gap after the last tile is kept, which gives the framed sheets one pixel more
    // than their margin at the far edges.
    const int pitch = cell + skip;
    TBitmap sheet(2 * margin + cols * pitch, 2 * margin + rows * pitch, 24);
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator makes every call give the same sheet. The top
    // bits are used because the low bits of this recurrence repeat with short periods.
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            // The corner colour flips one bit in each channel, so it always differs from the base.
            // The corner starts at a pseudo-random (cx, cy) inside the tile and runs to its
            // bottom-right edge, so no two tiles are alike.
            const TColor32 colour = next() & 0xFFFFFF, corner = colour ^ 0x404040;
            const int cx = int(next() % unsigned(cell)), cy = int(next() % unsigned(cell));
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x)
                    sheet.SetPixelRGB(margin + col * pitch + x, margin + row * pitch + y,
                                      x >= cx && y >= cy ? corner : colour);
        }
    return sheet;
}

// Noise: a picture without any grid.
TBitmap Noise(int width, int height)
{
    TBitmap picture(width, height, 24);
    std::uint32_t seed = 99;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelRGB(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    return picture;
}

TEST(BatchTool, GridOption_ShortFormsFillThePicture_AndWarnOfPixelsLeftOver)
{
    TTempDir dir;
    WriteTilesetPicture(dir.Path("a.bmp"), Sheet(Distinct), {}); // 20 x 15
    const struct {
        const char* grid;
        TTilesetGeometry expected;
        const char* warning; // the whole of stderr
    } cases[] = {
        {"4x4+1", {4, 4, 4, 1, 4, 3}, ""},
        {"4x4+1@0", {4, 4, 4, 1, 4, 3}, ""},
        {"5x5", {5, 5, 5, 0, 4, 3}, ""},
        {"4x4", {4, 4, 4, 0, 5, 3}, "the grid leaves 0 pixels over at the right and 3 at the bottom of "},
        {"6x5+1", {6, 5, 6, 1, 3, 2}, "the grid leaves 0 pixels over at the right and 3 at the bottom of "},
        {"3,3,3,0,1,1", {3, 3, 3, 0, 1, 1}, "the grid leaves 2 pixels over at the right and 0 at the bottom of "},
        // A margin: the cells after it that end within the picture, the last
        // needing no gap or margin after it; what lies past its gap and as
        // much of the margin again as the skip does not give is over.
        {"4x4+1@1", {4, 4, 4, 1, 4, 3, 1}, ""},
        {"4x4+1@2", {4, 4, 4, 1, 3, 2, 2}, "the grid leaves 2 pixels over at the right and 2 at the bottom of "},
        {"3,3,3,0,1,1,2", {3, 3, 3, 0, 1, 1, 2}, ""},
        {"3,3,3,0,1,1,1", {3, 3, 3, 0, 1, 1, 1}, "the grid leaves 0 pixels over at the right and 1 at the bottom of "},
        {"3,3,3,0,1,1,0", {3, 3, 3, 0, 1, 1}, "the grid leaves 2 pixels over at the right and 0 at the bottom of "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        const TRun run = Cli({QStringLiteral("convert"), Q(dir.Path("a.bmp")), Q(dir.Path("b.sets")),
                              QStringLiteral("--grid"), QString::fromLatin1(c.grid)});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(ReadTilesetPicture(dir.Path("b.sets")).Grid, c.expected);
        const std::string warning = *c.warning ? "tessarel-cli: convert: warning: " + std::string(c.warning) +
                                                     dir.Path("a.bmp") + "\n"
                                               : "";
        EXPECT_EQ(run.Err, warning);
    }
    const struct {
        const char* grid;
        const char* message;
    } refused[] = {
        {"0x16", "--grid: a cell width of 0 is no cell; it must be at least 1 pixel"},
        {"16x0+1", "--grid: a cell height of 0 is no cell; it must be at least 1 pixel"},
        {"4x4+1@-1", "--grid: the grid's margin must be at least 0; it is -1"},
        {"4,4,4,1,3,3,-2", "--grid: the grid's margin must be at least 0; it is -2"},
        {"4x4+1@", "--grid: '' is not a valid integer value"},
        {"4x4@0", "--grid: a margin follows the skip, as in WxH+SKIP@MARGIN"},
        {"4xa", "--grid: 'a' is not a valid integer value"},
        {"4x4+-4", "--grid: the grid's width plus skip and height plus skip must each be at least 1; they are 0 "
                   "and 0"},
        {"1,2,3", "--grid takes six values W,H,CELL,SKIP,ROWS,COLS and an optional MARGIN, a short form WxH, "
                  "WxH+SKIP or WxH+SKIP@MARGIN, or auto"},
        {"1,2,3,4,5,6,7,8", "--grid takes six values W,H,CELL,SKIP,ROWS,COLS and an optional MARGIN, a short form "
                            "WxH, WxH+SKIP or WxH+SKIP@MARGIN, or auto"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.grid);
        const TRun run = Cli({QStringLiteral("slice"), Q(dir.Path("a.bmp")), Q(dir.Path("cells")),
                              QStringLiteral("--grid"), QString::fromLatin1(c.grid)});
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), "tessarel-cli: slice: " + std::string(c.message));
    }
    EXPECT_TRUE(Files(dir.Path("cells")).isEmpty());
}

TEST(BatchTool, GridAuto_UsesTheGridThePixelsShow_AndRefusesWhatItCannotUse)
{
    TTempDir dir;
    WriteTilesetPicture(dir.Path("sheet.png"), TileSheet(8, 6, 8, 1, 0), {});
    WriteTilesetPicture(dir.Path("framed.png"), TileSheet(8, 6, 8, 1, 1), {});
    WriteTilesetPicture(dir.Path("noise.png"), Noise(120, 90), {});

    // --detect-grid adds a "detected:" line to each file's description. It gives
    // W,H,CELL,SKIP,ROWS,COLS,MARGIN and then a score, which the regex requires to be between 0.50
    // and 1.00. A picture with no grid gives "none".
    const TRun info = Cli({QStringLiteral("info"), QStringLiteral("--detect-grid"), Q(dir.Path("sheet.png")),
                           Q(dir.Path("framed.png")), Q(dir.Path("noise.png"))});
    EXPECT_EQ(info.Status, 0) << info.Err;
    // The plain sheet is 8 tiles of pitch 9 across, 72, and 6 down, 54. The framed sheet adds a
    // 1-pixel margin on each side, giving 74 x 56.
    const std::regex expected(".*sheet\\.png: 72 x 54, .*\n  detected: 8,8,8,1,6,8,0 (0\\.[5-9][0-9]|1\\.00)\n"
                              ".*framed\\.png: 74 x 56, .*\n  detected: 8,8,8,1,6,8,1 (0\\.[5-9][0-9]|1\\.00)\n"
                              ".*noise\\.png: 120 x 90, .*\n  detected: none\n");
    EXPECT_TRUE(std::regex_match(info.Out, expected)) << info.Out;

    // The grid found, as if given: every cell sliced, and kept by a tileset file.
    const TRun slice = Cli({QStringLiteral("slice"), Q(dir.Path("sheet.png")), Q(dir.Path("cells")),
                            QStringLiteral("--grid"), QStringLiteral("auto")});
    ASSERT_EQ(slice.Status, 0) << slice.Err;
    EXPECT_EQ(Files(dir.Path("cells")).size(), 48);
    const TRun convert = Cli({QStringLiteral("convert"), Q(dir.Path("sheet.png")), Q(dir.Path("sheet.sets")),
                              QStringLiteral("--grid"), QStringLiteral("auto")});
    ASSERT_EQ(convert.Status, 0) << convert.Err;
    // "--grid auto" keeps the found grid in the file. Read back it has 8 columns and then 6 rows,
    // the struct's own order.
    EXPECT_EQ(ReadTilesetPicture(dir.Path("sheet.sets")).Grid, (TTilesetGeometry{8, 8, 8, 1, 8, 6}));

    // A grid found with a margin is used with it; this sheet has the gap
    // after its last cell besides the margin, a pixel more than the margin
    // needs.
    const TRun framed = Cli({QStringLiteral("convert"), Q(dir.Path("framed.png")), Q(dir.Path("framed.sets")),
                             QStringLiteral("--grid"), QStringLiteral("auto")});
    ASSERT_EQ(framed.Status, 0) << framed.Err;
    EXPECT_EQ(ReadTilesetPicture(dir.Path("framed.sets")).Grid, (TTilesetGeometry{8, 8, 8, 1, 8, 6, 1}));
    // The framed sheet's trailing gap sits before its closing margin. That one pixel more than the
    // margin needs is reported as left over at the right and at the bottom.
    EXPECT_EQ(framed.Err, "tessarel-cli: convert: warning: the grid leaves 1 pixel over at the right and 1 at the "
                          "bottom of " + dir.Path("framed.png") + "\n");
    const TBitmap framedSheet = TileSheet(8, 6, 8, 1, 1);
    const TRun framedCells = Cli({QStringLiteral("slice"), Q(dir.Path("framed.png")), Q(dir.Path("framed")),
                                  QStringLiteral("--grid"), QStringLiteral("auto")});
    ASSERT_EQ(framedCells.Status, 0) << framedCells.Err;
    EXPECT_EQ(Files(dir.Path("framed")).size(), 48);
    EXPECT_TRUE(filetest::SamePixelRGB(ReadTilesetPicture(dir.Path("framed/5_7.png")).Picture,
                                       SheetCell(framedSheet, {8, 8, 8, 1, 8, 6, 1}, 7, 5)));
    // The cell at row 5, column 7 must start at the margin plus its column and row times the pitch
    // of 9, that is at (1 + 63, 1 + 45) = (64, 46). This proves the found margin is applied when
    // cutting.
    EXPECT_EQ(ReadTilesetPicture(dir.Path("framed/5_7.png")).Picture.PixelRGB(0, 0),
              framedSheet.PixelRGB(1 + 7 * 9, 1 + 5 * 9));

    const TRun run = Cli({QStringLiteral("dupes"), Q(dir.Path("noise.png")), QStringLiteral("--grid"),
                          QStringLiteral("auto")});
    // When no grid is found, the run fails with status 1 and a message pointing to --grid, and
    // stdout stays empty.
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "tessarel-cli: dupes: " + dir.Path("noise.png") +
                           ": no grid found in the picture; give it with --grid\n");
    EXPECT_EQ(run.Out, "");
}

TEST(BatchTool, TileSizeGiven_FindsTheRestOfTheGrid_EvenWherePixelsAloneShowNone)
{
    TTempDir dir;
    WriteTilesetPicture(dir.Path("framed.png"), TileSheet(8, 6, 8, 1, 1), {});
    WriteTilesetPicture(dir.Path("noise.png"), Noise(120, 90), {});

    // Noise is seamless terrain to the detection: with the tile size it is
    // cells without skip or margin.
    const TRun info = Cli({QStringLiteral("info"), QStringLiteral("--detect-grid"), QStringLiteral("--tile"),
                           QStringLiteral("8x8"), Q(dir.Path("framed.png")), Q(dir.Path("noise.png"))});
    EXPECT_EQ(info.Status, 0) << info.Err;
    // Told the tiles are 8 x 8, detection lays noise out with no skip or margin. That gives 120 /
    // 8 = 15 columns and 90 / 8 = 11 whole rows, with the 2 leftover rows dropped.
    const std::regex expected(".*framed\\.png: 74 x 56, .*\n  detected: 8,8,8,1,6,8,1 (0\\.[5-9][0-9]|1\\.00)\n"
                              ".*noise\\.png: 120 x 90, .*\n  detected: 8,8,8,0,11,15,0 (0\\.[5-9][0-9]|1\\.00)\n");
    EXPECT_TRUE(std::regex_match(info.Out, expected)) << info.Out;

    const TRun convert = Cli({QStringLiteral("convert"), Q(dir.Path("noise.png")), Q(dir.Path("noise.sets")),
                              QStringLiteral("--grid"), QStringLiteral("auto:12x10")});
    ASSERT_EQ(convert.Status, 0) << convert.Err;
    // "auto:12x10" on the 120 x 90 noise gives 120 / 12 = 10 columns and 90 / 10 = 9 rows. In the
    // struct this is {…, 10, 9}, columns first.
    EXPECT_EQ(ReadTilesetPicture(dir.Path("noise.sets")).Grid, (TTilesetGeometry{12, 10, 12, 0, 10, 9}));
    const TRun framed = Cli({QStringLiteral("slice"), Q(dir.Path("framed.png")), Q(dir.Path("cells")),
                             QStringLiteral("--grid"), QStringLiteral("auto:8x8")});
    ASSERT_EQ(framed.Status, 0) << framed.Err;
    EXPECT_EQ(Files(dir.Path("cells")).size(), 48);

    const TRun tooLarge = Cli({QStringLiteral("dupes"), Q(dir.Path("noise.png")), QStringLiteral("--grid"),
                               QStringLiteral("auto:121x8")});
    EXPECT_EQ(tooLarge.Status, 1);
    // A given tile 121 pixels wide is wider than the 120-pixel picture. This is a failure with
    // status 1, not a usage error.
    EXPECT_EQ(tooLarge.Err, "tessarel-cli: dupes: " + dir.Path("noise.png") +
                                ": cells of 121 x 8 pixels do not fit in the picture\n");

    const struct {
        std::vector<QString> Args;
        const char* Message;
    } refused[] = {
        {{QStringLiteral("info"), QStringLiteral("--tile"), QStringLiteral("8x8")},
         "tessarel-cli: info: --tile goes with --detect-grid"},
        {{QStringLiteral("info"), QStringLiteral("--detect-grid"), QStringLiteral("--tile"), QStringLiteral("8")},
         "tessarel-cli: info: --tile takes the cell size as WxH"},
        {{QStringLiteral("info"), QStringLiteral("--detect-grid"), QStringLiteral("--tile"), QStringLiteral("8x8+1")},
         "tessarel-cli: info: --tile takes the cell size as WxH"},
        {{QStringLiteral("info"), QStringLiteral("--grid"), QStringLiteral("auto:0x8")},
         "tessarel-cli: info: --grid auto:WxH: a cell width of 0 is no cell; it must be at least 1 pixel"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Message);
        // QStringList is built from the vector, then the noise file is added as the last argument,
        // so every refused case names a real input.
        QStringList args(c.Args.begin(), c.Args.end());
        args << Q(dir.Path("noise.png"));
        const TRun run = Cli(args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), c.Message);
    }
}

// A sheet with a pixel of margin around it and a pixel between its cells,
// the usual layout: cells sliced from it and packed again with --margin give
// it back, dupes keeps its margin, and info names it.
TEST(BatchTool, Margin_SliceThenPackGivesTheSheetBack_DupesAndInfoKeepIt)
{
    TTempDir dir;
    std::vector<TBitmap> tiles;
    for (int k = 0; k < 6; ++k) {
        TBitmap tile(4, 3, 32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                tile.SetPixelRGB(x, y, TColor32(0x10000 * (k + 1) + 16 * y + x));
        tiles.push_back(tile);
    }
    tiles[4] = tiles[1]; // a duplicate
    TTilesetGeometry layout;
    // PackSheet lays the six tiles out in 3 columns with skip 1 and margin 1 on a magenta
    // background. The width is margin 1, three tiles of 4, two gaps and the closing margin: 1 + 12
    // + 2 + 1 = 16. The height is 1 + 6 + 1 + 1 = 9.
    const TBitmap sheet = PackSheet(tiles, 3, 1, 0x00FF00FFu, layout, 1);
    ASSERT_EQ(sheet.Width(), 1 + 3 * 4 + 2 + 1);
    ASSERT_EQ(sheet.Height(), 1 + 2 * 3 + 1 + 1);
    ASSERT_EQ(sheet.PixelRGB(0, 0), 0xFF00FFu);
    ASSERT_EQ(sheet.PixelRGB(1, 1), tiles[0].PixelRGB(0, 0));
    WriteTilesetPicture(dir.Path("sheet.png"), sheet, {});

    const TRun slice = Cli({QStringLiteral("slice"), Q(dir.Path("sheet.png")), Q(dir.Path("cells")),
                            QStringLiteral("--grid"), QStringLiteral("4x3+1@1")});
    ASSERT_EQ(slice.Status, 0) << slice.Err;
    // With margin 1 and skip 1 the sheet ends exactly at its closing margin. So slice must not
    // warn about leftover pixels.
    EXPECT_EQ(slice.Err, "") << "a sheet closed by its margin leaves nothing over";
    ASSERT_EQ(Files(dir.Path("cells")).size(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(filetest::SamePixelRGB(
            ReadTilesetPicture(dir.Path("cells/" + std::to_string(k / 3) + "_" + std::to_string(k % 3) + ".png")).Picture,
            tiles[std::size_t(k)]))
            << k;

    QStringList pack = {QStringLiteral("pack"), Q(dir.Path("packed.sets"))};
    // The cell names come from the folder listing; the test does not sort them. The check that
    // follows compares pixels with the original sheet.
    for (const QString& cell : Files(dir.Path("cells")))
        pack << Q(dir.Path("cells/" + cell.toStdString()));
    pack << QStringLiteral("--cols") << QStringLiteral("3") << QStringLiteral("--skip") << QStringLiteral("1")
         << QStringLiteral("--margin") << QStringLiteral("1") << QStringLiteral("--background")
         << QStringLiteral("FF00FF");
    const TRun packed = Cli(pack);
    ASSERT_EQ(packed.Status, 0) << packed.Err;
    const TTilesetPicture back = ReadTilesetPicture(dir.Path("packed.sets"));
    EXPECT_TRUE(filetest::SamePixelRGB(back.Picture, sheet));
    EXPECT_EQ(back.Grid, (TTilesetGeometry{4, 3, 4, 1, 3, 2, 1}));

    const TRun info = Cli({QStringLiteral("info"), Q(dir.Path("packed.sets"))});
    ASSERT_EQ(info.Status, 0) << info.Err;
    EXPECT_NE(info.Out.find("  grid: width 4, height 3, cell size 4, skip 1, rows 2, columns 3, margin 1\n"
                            "  cells: 3 columns, 2 rows\n"),
              std::string::npos)
        << info.Out;

    const TRun dupes = Cli({QStringLiteral("dupes"), Q(dir.Path("packed.sets")), QStringLiteral("--write"),
                            Q(dir.Path("unique.sets"))});
    ASSERT_EQ(dupes.Status, 0) << dupes.Err;
    // Tile 4 was made a copy of tile 1, so the only group is "1 4". The map sends 4 to 1 and moves
    // 5 down to 4.
    EXPECT_EQ(dupes.Out, "1 4\nmap:\n0 0\n1 1\n2 2\n3 3\n4 1\n5 4\n");
    const TTilesetPicture unique = ReadTilesetPicture(dir.Path("unique.sets"));
    EXPECT_EQ(unique.Grid->Margin, 1);
    // The result keeps the 3 x 2 layout and its margin of 1. Of its six places, five hold the kept
    // tiles and the last is empty. New place 4, at column 1 and row 1, holds old tile 5.
    EXPECT_EQ(SheetSize(unique.Picture, *unique.Grid).Count(), 6) << "five cells in 3 x 2, the last one empty";
    EXPECT_TRUE(filetest::SamePixelRGB(SheetCell(unique.Picture, *unique.Grid, 1, 1), tiles[5]));
}

// A shell sorts 0_10 before 0_2: slice pads the numbers so that its names
// sort as the cells, and pack orders such names by their numbers anyway.
TEST(BatchTool, SliceNamesSortAsTheCells_AndPackOrdersCellNamesByTheirNumbers)
{
    TTempDir dir;
    // Eleven columns make two-digit column numbers. That shows whether slice pads the names so
    // that plain text sorting puts 0_2 before 0_10.
    const TBitmap sheet = TileSheet(11, 2, 3, 0, 0);
    WriteTilesetPicture(dir.Path("sheet.bmp"), sheet, {});
    ASSERT_EQ(Cli({QStringLiteral("slice"), Q(dir.Path("sheet.bmp")), Q(dir.Path("cells")), QStringLiteral("--grid"),
                   QStringLiteral("3x3")})
                  .Status,
              0);
    QStringList names = Files(dir.Path("cells"));
    names.sort();
    ASSERT_EQ(names.size(), 22);
    // After plain sorting the names are 0_00 to 0_10 for row 0 and then row 1. Index 10 is the
    // last name of row 0.
    EXPECT_EQ(names.front(), QStringLiteral("0_00.png"));
    EXPECT_EQ(names[10], QStringLiteral("0_10.png"));
    EXPECT_EQ(names.back(), QStringLiteral("1_10.png"));

    // Names without padding, handed over in the shell's order, and in reverse.
    QStringList unpadded;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 11; ++col) {
            const std::string from = dir.Path("cells/" + std::to_string(row) + (col < 10 ? "_0" : "_") +
                                              std::to_string(col) + ".png");
            const std::string to = dir.Path("bare/" + std::to_string(row) + "_" + std::to_string(col) + ".png");
            // The copies are stored without padding, so sorting puts "0_10" third, right after
            // "0_1". pack must still rebuild the sheet from this order and from the reversed
            // order, which proves it orders ROW_COL names by their numbers.
            QDir().mkpath(Q(dir.Path("bare")));
            ASSERT_TRUE(QFile::copy(Q(from), Q(to)));
            unpadded << Q(to);
        }
    unpadded.sort();
    ASSERT_EQ(unpadded[2], Q(dir.Path("bare/0_10.png")));
    QStringList reversed = unpadded;
    std::reverse(reversed.begin(), reversed.end());
    for (const QStringList& inputs : {unpadded, reversed}) {
        const TRun run = Cli(QStringList{QStringLiteral("pack"), Q(dir.Path("packed.bmp"))} + inputs +
                             QStringList{QStringLiteral("--cols"), QStringLiteral("11")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_TRUE(filetest::SamePixelRGB(ReadTilesetPicture(dir.Path("packed.bmp")).Picture, sheet));
    }

    // Other names keep the order given.
    ASSERT_TRUE(QFile::copy(Q(dir.Path("cells/0_00.png")), Q(dir.Path("b.png"))));
    ASSERT_TRUE(QFile::copy(Q(dir.Path("cells/0_01.png")), Q(dir.Path("a.png"))));
    ASSERT_EQ(Cli({QStringLiteral("pack"), Q(dir.Path("two.bmp")), Q(dir.Path("b.png")), Q(dir.Path("a.png")),
                   QStringLiteral("--cols"), QStringLiteral("2")})
                  .Status,
              0);
    TTilesetGeometry cell{3, 3, 3, 0, 1, 1};
    EXPECT_TRUE(filetest::SamePixelRGB(SheetCell(ReadTilesetPicture(dir.Path("two.bmp")).Picture, cell, 0, 0),
                                       SheetCell(sheet, cell, 0, 0)));
}

// A tileset made elsewhere need not repeat its margin after the last tile:
// a picture of 48 x 20 holds three tiles of 14 after a margin of 6, both in
// its Tiled description and by --grid.
TEST(BatchTool, MarginNotRepeatedAfterTheLastTile_StillHoldsEveryTile)
{
    TTempDir dir;
    // The picture is 48 x 20. A margin of 6 plus three tiles of 14 gives 48, and 6 plus one tile
    // gives 20, so there is no margin after the last tile. Outside the margin, column x is
    // coloured by its tile number (x - 6) / 14 + 1.
    TBitmap picture(48, 20, 24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 48; ++x)
            picture.SetPixelRGB(x, y, x < 6 || y < 6 ? 0x000000u : TColor32(0x400000 * ((x - 6) / 14 + 1)));
    WriteTilesetPicture(dir.Path("pic.png"), picture, {});
    const std::string tsx = R"(<tileset name="t" tilewidth="14" tileheight="14" margin="6" tilecount="3" columns="3">)"
                            R"(<image source="pic.png" width="48" height="20"/></tileset>)";
    WriteAll(dir.Path("t.tsx"), Bytes(tsx.begin(), tsx.end()));
    for (const QStringList& args :
         {QStringList{QStringLiteral("slice"), Q(dir.Path("t.tsx")), Q(dir.Path("a"))},
          QStringList{QStringLiteral("slice"), Q(dir.Path("pic.png")), Q(dir.Path("b")), QStringLiteral("--grid"),
                      QStringLiteral("14x14+0@6")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const TRun run = Cli(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        const std::string out = args[2].toStdString();
        ASSERT_EQ(Files(out).size(), 3);
        // Pixel (13, 13) is each tile's bottom-right corner. For tile k it must be 0x400000 times
        // (k + 1). That proves the slice took the right 14-pixel area without a closing margin.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(ReadTilesetPicture(out + "/0_" + std::to_string(k) + ".png").Picture.PixelRGB(13, 13),
                      TColor32(0x400000 * (k + 1)));
    }
}

TEST(BatchTool, TiledTilesets_AreWrittenWithTheirPictureAndReadWithTheirGrid)
{
    TTempDir dir;
    const TBitmap sheet = SheetWithTransparency();
    WriteTilesetPicture(dir.Path("a.png"), sheet, {});
    // .png to .tsx to .tsj to .sets: the grid travels with the files.
    const TTilesetGeometry grid{4, 4, 4, 1, 4, 3, 0};
    // Writing a .tsx also writes its picture beside it, named after the description. So t.tsx
    // gives t.png and nothing else in the folder.
    TRun run = Cli({QStringLiteral("convert"), Q(dir.Path("a.png")), Q(dir.Path("t.tsx")), QStringLiteral("--grid"),
                    QStringLiteral("4x4+1")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(FilesIn(dir.Path("")), (std::vector<std::string>{"a.png", "t.png", "t.tsx"}));
    run = Cli({QStringLiteral("convert"), Q(dir.Path("t.tsx")), Q(dir.Path("u.tsj"))});
    ASSERT_EQ(run.Status, 0) << run.Err;
    run = Cli({QStringLiteral("convert"), Q(dir.Path("u.tsj")), Q(dir.Path("v.sets"))});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // All three formats must give back the same pixels, alpha included, and the same grid.
    // Converting between them carries the grid along without a new --grid.
    for (const char* name : {"t.tsx", "u.tsj", "v.sets"}) {
        const TTilesetPicture back = ReadTilesetPicture(dir.Path(name));
        EXPECT_EQ(Pixels(back.Picture), Pixels(sheet)) << name;
        EXPECT_EQ(back.Grid, std::optional(grid)) << name;
    }
    run = Cli({QStringLiteral("info"), Q(dir.Path("u.tsj"))});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("  grid: width 4, height 4, cell size 4, skip 1, rows 3, columns 4"), std::string::npos)
        << run.Out;
    // --format names the Tiled formats too.
    run = Cli({QStringLiteral("convert"), Q(dir.Path("a.png")), Q(dir.Path("w.desc")), QStringLiteral("--format"),
               QStringLiteral("tsj"), QStringLiteral("--grid"), QStringLiteral("4x4+1")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ParseTsj(ReadAll(dir.Path("w.desc")), "w.desc").ImageSource, "w.png");

    // A description whose picture lies outside its folder is refused with
    // one message, and nothing is written.
    QDir(Q(dir.Path(""))).mkpath(QStringLiteral("inner"));
    const std::string text = R"(<tileset tilewidth="4" tileheight="4"><image source="../a.png"/></tileset>)";
    WriteAll(dir.Path("inner/bad.tsx"), Bytes(text.begin(), text.end()));
    // The picture source starts with "../", so it reaches outside the folder of the description.
    // The run fails with status 1, and the inner folder still holds only the description.
    run = Cli({QStringLiteral("convert"), Q(dir.Path("inner/bad.tsx")), Q(dir.Path("inner/out.sets"))});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "tessarel-cli: convert: " + dir.Path("inner/bad.tsx") +
                           ": the picture's path \"../a.png\" leaves the tileset's folder; the picture of a Tiled "
                           "tileset must lie in it or below it\n");
    EXPECT_EQ(FilesIn(dir.Path("inner")), std::vector<std::string>{"bad.tsx"});
}

// A Tiled tileset converted to another folder, extruded or renumbered keeps
// everything it holds; renumbering its tiles needs --force.
TEST(BatchTool, TiledTilesets_ComeBackWhole_AndRenumberingTilesNeedsForce)
{
    TTempDir dir;
    tiledsample::WriteDesert(dir.Path(""));
    QDir(Q(dir.Path(""))).mkpath(QStringLiteral("out"));
    // A .tsx copied to another folder must come out byte for byte identical. Its picture is
    // written beside it under the name the description gives.
    TRun run = Cli({QStringLiteral("convert"), Q(dir.Path("desert.tsx")), Q(dir.Path("out/desert.tsx"))});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadAll(dir.Path("out/desert.tsx")), Bytes(tiledsample::DesertTsx.begin(), tiledsample::DesertTsx.end()));
    EXPECT_EQ(FilesIn(dir.Path("out")), (std::vector<std::string>{"desert.tsx", "desert_sheet.png"}));
    EXPECT_EQ(Pixels(ReadTilesetPicture(dir.Path("out/desert.tsx")).Picture), Pixels(tiledsample::DesertSheet()));

    // Extruded: the same columns, so the tile data still fits.
    run = Cli({QStringLiteral("convert"), Q(dir.Path("desert.tsx")), Q(dir.Path("out/desert.tsx")),
               QStringLiteral("--extrude"), QStringLiteral("1")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Bytes extruded = ReadAll(dir.Path("out/desert.tsx"));
    const std::string text(extruded.begin(), extruded.end());
    // Extrusion changes spacing and margin but keeps 4 columns. So the name, the wang tiles and
    // the animations pass through unchanged.
    for (const char* kept : {R"(name="Desert")", R"(spacing="3" margin="2" tilecount="12" columns="4")",
                             R"(<wangtile tileid="1" wangid="0,2,0,2,0,2,0,2"/>)", R"(<frame tileid="1" duration="150"/>)"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;

    // Two columns: refused, nothing written; --force writes it.
    const QStringList narrower = {QStringLiteral("convert"), Q(dir.Path("desert.tsx")), Q(dir.Path("narrow.tsx")),
                                  QStringLiteral("--grid"), QStringLiteral("2,2,2,1,3,2,1")};
    run = Cli(narrower);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "tessarel-cli: convert: " + dir.Path("narrow.tsx") +
                           ": the tiles of this tileset would get other numbers; their terrain, properties and "
                           "animations would no longer match. Give --force to write it anyway.\n");
    EXPECT_FALSE(QFileInfo::exists(Q(dir.Path("narrow.tsx"))));
    run = Cli(narrower + QStringList{QStringLiteral("--force")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const TTiledTileset narrow = ParseTsx(ReadAll(dir.Path("narrow.tsx")), "narrow.tsx");
    EXPECT_EQ(narrow.Columns, 2);
    EXPECT_EQ(narrow.Name, "Desert");
    EXPECT_EQ(narrow.ImageSource, "narrow.png");
}

TEST(BatchTool, Outputs_WhoseExtensionNamesNoFormat_AreRefusedUnlessFormatNamesOne)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("a.sets"), sheet, SheetGrid());
    WriteTilesetPicture(dir.Path("c.png"), sheet, {});
    // This is the common ending of every refusal for an unknown output extension. The start of the
    // message says whether there was an extension at all.
    const std::string list = " names no format this tool writes; it writes sets, bmp, png, tsx, tsj (by extension, "
                             "or any name with --format)";
    const QString in = Q(dir.Path("a.sets"));
    const struct {
        const char* name;
        QStringList args;
        std::string output;
        std::string message; // the first line of stderr, after the prefix
    } refused[] = {
        {"convert jpg", {QStringLiteral("convert"), in, Q(dir.Path("x.jpg"))}, dir.Path("x.jpg"),
         dir.Path("x.jpg") + ": the extension .jpg" + list},
        {"convert bare", {QStringLiteral("convert"), in, Q(dir.Path("x"))}, dir.Path("x"),
         dir.Path("x") + ": a name without extension" + list},
        {"pack", {QStringLiteral("pack"), Q(dir.Path("x.gif")), Q(dir.Path("c.png")), QStringLiteral("--cols"),
                  QStringLiteral("1")},
         dir.Path("x.gif"), dir.Path("x.gif") + ": the extension .gif" + list},
        {"dupes", {QStringLiteral("dupes"), in, QStringLiteral("--write"), Q(dir.Path("x.txt"))}, dir.Path("x.txt"),
         dir.Path("x.txt") + ": the extension .txt" + list},
        {"transform", {QStringLiteral("transform"), in, Q(dir.Path("x.JPEG")), QStringLiteral("--invert")},
         dir.Path("x.JPEG"), dir.Path("x.JPEG") + ": the extension .jpeg" + list},
        {"reduce", {QStringLiteral("reduce"), in, Q(dir.Path("x.tif")), QStringLiteral("--mode"),
                    QStringLiteral("monochrome"), QStringLiteral("--dither"), QStringLiteral("nearest")},
         dir.Path("x.tif"), dir.Path("x.tif") + ": the extension .tif" + list},
        {"unknown format", {QStringLiteral("convert"), in, Q(dir.Path("x.gif")), QStringLiteral("--format"),
                            QStringLiteral("gif")},
         dir.Path("x.gif"), "--format takes one of sets, bmp, png, tsx, tsj"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const TRun run = Cli(c.args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), "tessarel-cli: " + c.args[0].toStdString() + ": " + c.message);
        // The output may not exist after any of the refusals. That includes pack, dupes --write
        // and reduce, which would otherwise read their inputs first.
        EXPECT_FALSE(QFile::exists(Q(c.output)));
    }

    // --format names the format whatever the name.
    ASSERT_EQ(Cli({QStringLiteral("convert"), in, Q(dir.Path("x.jpg")), QStringLiteral("--format"),
                   QStringLiteral("sets")})
                  .Status,
              0);
    // --format sets writes a tileset file whatever the name says, byte for byte what EncodeTileset
    // gives for the sheet and its grid.
    EXPECT_EQ(ReadAll(dir.Path("x.jpg")), EncodeTileset(SheetGrid(), sheet));
    ASSERT_EQ(Cli({QStringLiteral("convert"), in, Q(dir.Path("y.sets")), QStringLiteral("--format"),
                   QStringLiteral("png"), QStringLiteral("--png-level"), QStringLiteral("9")})
                  .Status,
              0);
    // --format png with --png-level 9 gives exactly the level-9 PNG bytes, even though the file is
    // named .sets.
    EXPECT_EQ(ReadAll(dir.Path("y.sets")), EncodePng(sheet, 9));
}

// Every line on stderr says that it comes from the tool and which command.
TEST(BatchTool, EveryMessageOnStderr_NamesTheToolAndTheCommand)
{
    TTempDir dir;
    WriteTilesetPicture(dir.Path("a.bmp"), Sheet(Distinct), {});
    const QString missing = Q(dir.Path("missing.png"));
    // Each case makes a command fail, through a missing input or a bad option. That way every
    // command's error path writes to stderr.
    const struct {
        QStringList args;
    } cases[] = {
        {{QStringLiteral("info"), missing}},
        {{QStringLiteral("convert"), missing, Q(dir.Path("b.png"))}},
        {{QStringLiteral("slice"), Q(dir.Path("a.bmp")), Q(dir.Path("cells")), QStringLiteral("--grid"),
          QStringLiteral("6x6")}},
        {{QStringLiteral("pack"), Q(dir.Path("p.png")), missing, QStringLiteral("--cols"), QStringLiteral("1")}},
        {{QStringLiteral("dupes"), missing, QStringLiteral("--grid"), QStringLiteral("auto")}},
        {{QStringLiteral("reduce"), missing, Q(dir.Path("r.png")), QStringLiteral("--mode"), QStringLiteral("x"),
          QStringLiteral("--dither"), QStringLiteral("nearest")}},
        {{QStringLiteral("convolve"), missing, Q(dir.Path("c.png")), QStringLiteral("--kernel"), QStringLiteral("1")}},
        {{QStringLiteral("rotate-colours"), missing, Q(dir.Path("r.png")), QStringLiteral("--amount"),
          QStringLiteral("3")}},
        {{QStringLiteral("transform"), missing, Q(dir.Path("t.png")), QStringLiteral("--invert")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const TRun run = Cli(c.args);
        EXPECT_NE(run.Err, "");
        const std::string prefix = "tessarel-cli: " + c.args[0].toStdString() + ": ";
        std::istringstream lines(run.Err);
        for (std::string line; std::getline(lines, line);) {
            // Lines starting "Usage:", two spaces or nine spaces are usage text and are exempt.
            // Every other stderr line must start with the tool name and the command given as the
            // first argument.
            if (!line.starts_with("Usage:") && !line.starts_with("  ") && !line.starts_with("         ")) {
                EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
            }
        }
    }
}

// ---- palettes

// The 4 x 3 sheet with its first column fully transparent.
TBitmap SheetWithHoles()
{
    TBitmap sheet = Sheet(Distinct);
    sheet.EnableAlpha();
    // Columns 0 to 4 cover the first column of cells and its gap. They are made fully transparent,
    // and the reduction must leave them so.
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < 5; ++x)
            sheet.SetOpacity(x, y, 0);
    return sheet;
}

const std::vector<TColor32> FourColours = {0x000000, 0xFFFFFF, 0x904010, 0x2050C0};

// The same palette in every format gives the same reduction, the exact one
// the core gives, by each metric; transparent pixels stay transparent.
TEST(BatchTool, Reduce_ToAPaletteFile_InEveryFormat_GivesTheSameResult)
{
    TTempDir dir;
    const TBitmap sheet = SheetWithHoles();
    WriteTilesetPicture(dir.Path("sheet.png"), sheet, {});
    for (const char* metric : {"rgb", "oklab"}) {
        // The expected result is computed once for each metric with Floyd–Steinberg dithering.
        // Every palette format in the inner loop must produce those same PNG bytes.
        const TBitmap expected = PackIndexedPicture(ReduceToPalette(
            sheet, FourColours, TDitherMode::FloydSteinberg, metric == std::string("rgb") ? TColorMetric::Rgb : TColorMetric::OkLab));
        for (const char* ext : {".gpl", ".hex", ".pal", ".act", ".png"}) {
            SCOPED_TRACE(std::string(metric) + ext);
            const std::string palette = dir.Path(std::string("four") + ext);
            // Each format stores the same four colours under the name "four", so any difference in
            // the result could only come from how the tool reads palette files.
            SavePaletteFile(palette, FourColours, "four");
            const std::string out = dir.Path(std::string("out-") + metric + ext + ".png");
            const TRun run = Cli({QStringLiteral("reduce"), Q(dir.Path("sheet.png")), Q(out), QStringLiteral("--palette"),
                                  Q(palette), QStringLiteral("--dither"), QStringLiteral("floyd-steinberg"),
                                  QStringLiteral("--metric"), QString::fromLatin1(metric)});
            ASSERT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(ReadAll(out), EncodePng(expected, 6));
            const TBitmap written = ReadTilesetPicture(out).Picture;
            ASSERT_TRUE(written.HasAlpha());
            for (int y = 0; y < sheet.Height(); ++y)
                for (int x = 0; x < sheet.Width(); ++x) {
                    // The opaque pixels must take one of the four palette colours. The transparent
                    // columns must keep opacity 0 whatever colour they hold.
                    ASSERT_EQ(written.Opacity(x, y), x < 5 ? 0 : 255) << x << "," << y;
                    if (x >= 5) {
                        ASSERT_NE(std::find(FourColours.begin(), FourColours.end(), written.PixelRGB(x, y)),
                                  FourColours.end());
                    }
                }
        }
    }
}

TEST(BatchTool, Reduce_RefusesWhatDoesNotGoTogether_AndABadPaletteNamesItsLine)
{
    TTempDir dir;
    WriteTilesetPicture(dir.Path("sheet.png"), Sheet(Distinct), {});
    const std::string bad = "GIMP Palette\n1 2 3\n1 2 x\n";
    WriteAll(dir.Path("bad.gpl"), std::vector<std::uint8_t>(bad.begin(), bad.end()));
    SavePaletteFile(dir.Path("good.hex"), FourColours, "four");
    const std::string sheet = dir.Path("sheet.png"), out = dir.Path("out.png");
    const struct {
        QStringList args;
        int status;
        std::string message;
    } cases[] = {
        {{QStringLiteral("--mode"), QStringLiteral("quantize"), QStringLiteral("--palette"), Q(dir.Path("good.hex")),
          QStringLiteral("--dither"), QStringLiteral("nearest")},
         2, "one of --mode or --palette"},
        {{QStringLiteral("--mode"), QStringLiteral("quantize"), QStringLiteral("--metric"), QStringLiteral("oklab"),
          QStringLiteral("--dither"), QStringLiteral("nearest")},
         2, "--metric goes with --palette"},
        {{QStringLiteral("--palette"), Q(dir.Path("good.hex")), QStringLiteral("--metric"), QStringLiteral("lab"),
          QStringLiteral("--dither"), QStringLiteral("nearest")},
         2, "--metric takes one of rgb, oklab"},
        {{QStringLiteral("--palette"), Q(dir.Path("bad.gpl")), QStringLiteral("--dither"), QStringLiteral("nearest")},
         1, dir.Path("bad.gpl") + ", line 3: \"1 2 x\" is not a colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const TRun run = Cli(QStringList{QStringLiteral("reduce"), Q(sheet), Q(out)} + c.args);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
        // None of the four cases may leave out.png behind. That holds both for the refusals with
        // status 2 and for the bad palette with status 1.
        EXPECT_FALSE(QFile::exists(Q(out)));
    }
}

TEST(BatchTool, Palette_WritesThePicturesColoursOrConvertsAPaletteFile)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("sheet.bmp"), sheet, {});
    const TRun all = Cli({QStringLiteral("palette"), Q(dir.Path("sheet.bmp")), Q(dir.Path("all.gpl"))});
    ASSERT_EQ(all.Status, 0) << all.Err;
    EXPECT_EQ(LoadPaletteFile(dir.Path("all.gpl")).Colours, ExtractPalette(sheet));
    // A palette taken from a picture is named after the file's stem, so "sheet.bmp" gives "sheet".
    EXPECT_EQ(LoadPaletteFile(dir.Path("all.gpl")).Name, "sheet");

    const TRun few = Cli({QStringLiteral("palette"), Q(dir.Path("sheet.bmp")), Q(dir.Path("few.act")),
                          QStringLiteral("--colors"), QStringLiteral("4")});
    ASSERT_EQ(few.Status, 0) << few.Err;
    // --colors 4 gives what the core's ExtractPalette gives with a limit of 4, here written as
    // .act.
    EXPECT_EQ(LoadPaletteFile(dir.Path("few.act")).Colours, ExtractPalette(sheet, 4));

    const TRun converted = Cli({QStringLiteral("palette"), Q(dir.Path("all.gpl")), Q(dir.Path("all.hex"))});
    ASSERT_EQ(converted.Status, 0) << converted.Err;
    EXPECT_EQ(LoadPaletteFile(dir.Path("all.hex")).Colours, ExtractPalette(sheet));

    const TRun jpeg = Cli({QStringLiteral("palette"), Q(dir.Path("sheet.bmp")), Q(dir.Path("p.jpg"))});
    EXPECT_EQ(jpeg.Status, 1);
    // An unknown palette extension fails with status 1, and the message lists the formats that can
    // be written.
    EXPECT_NE(jpeg.Err.find("the formats written are .gpl, .hex, .pal, .act, .png"), std::string::npos) << jpeg.Err;
}

// --png-indexed: a picture of few colours becomes a palette PNG of the
// fewest bits, with the same pixels; one of many colours stays truecolour.
TEST(BatchTool, PngIndexed_WritesFewColoursAsAPalettePng)
{
    TTempDir dir;
    TBitmap three(9, 5, 24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            three.SetPixelRGB(x, y, FourColours[std::size_t((x + y) % 3)]);
    WriteTilesetPicture(dir.Path("three.bmp"), three, {});
    TBitmap gradient(32, 32, 24);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            gradient.SetPixelRGB(x, y, TColor32(x * 8 + y * 2048));
    WriteTilesetPicture(dir.Path("many.bmp"), gradient, {});
    const TRun run = Cli({QStringLiteral("convert"), Q(dir.Path("three.bmp")), Q(dir.Path("three.png")),
                          QStringLiteral("--png-indexed")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Bytes png = ReadAll(dir.Path("three.png"));
    EXPECT_EQ(png[24], 2) << "three colours: two bits";
    EXPECT_EQ(png[25], 3) << "a palette image";
    EXPECT_TRUE(filetest::SamePixelRGB(ReadTilesetPicture(dir.Path("three.png")).Picture, three));

    const TRun many = Cli({QStringLiteral("convert"), Q(dir.Path("many.bmp")), Q(dir.Path("many.png")),
                           QStringLiteral("--png-indexed")});
    ASSERT_EQ(many.Status, 0) << many.Err;
    EXPECT_EQ(ReadAll(dir.Path("many.png"))[25], 2) << "more than 256 colours: truecolour";

    WriteTilesetPicture(dir.Path("sheet.bmp"), Sheet(Distinct), {});
    const TRun slice = Cli({QStringLiteral("slice"), Q(dir.Path("sheet.bmp")), Q(dir.Path("cells")),
                            QStringLiteral("--grid"), QStringLiteral("4x4"), QStringLiteral("--png-indexed")});
    ASSERT_EQ(slice.Status, 0) << slice.Err;
    // With a 4 x 4 grid and no skip, cell 0_0 holds Sheet's 16 shades of one colour, so
    // --png-indexed during slice writes it with a palette.
    EXPECT_EQ(ReadAll(dir.Path("cells/0_0.png"))[25], 3) << "a cell of 16 colours";
}

// --extrude writes the sheet and the grid ExtrudeSheet makes, to any
// format that keeps a grid, after convert and after pack.
TEST(BatchTool, Extrude_WritesTheExtrudedSheetAndItsGrid_AndRefusesWhatItCannotExtrude)
{
    TTempDir dir;
    const TBitmap sheet = SheetWithTransparency();
    WriteTilesetPicture(dir.Path("a.png"), sheet, {});
    const TTilesetGeometry grid{4, 4, 4, 1, 4, 3, 0};
    TTilesetGeometry extrudedGrid;
    const TBitmap extruded = ExtrudeSheet(sheet, grid, 2, extrudedGrid);
    // Extruding by 2 adds 2 pixels of border on each side of every cell. The skip becomes 1 + 2 *
    // 2 = 5 and the margin 0 + 2 = 2.
    ASSERT_EQ(extrudedGrid, (TTilesetGeometry{4, 4, 4, 5, 4, 3, 2}));
    TRun run = Cli({QStringLiteral("convert"), Q(dir.Path("a.png")), Q(dir.Path("t.tsx")), QStringLiteral("--grid"),
                    QStringLiteral("4x4+1"), QStringLiteral("--extrude"), QStringLiteral("2")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::uint8_t> tsx = ReadAll(dir.Path("t.tsx"));
    EXPECT_NE(std::string(tsx.begin(), tsx.end()).find(R"(spacing="5" margin="2")"), std::string::npos);
    // The extruded grid is stored in the .tsx, so converting it to .sets without --grid keeps the
    // extruded pixels and grid unchanged.
    run = Cli({QStringLiteral("convert"), Q(dir.Path("t.tsx")), Q(dir.Path("t.sets"))});
    ASSERT_EQ(run.Status, 0) << run.Err;
    for (const char* name : {"t.tsx", "t.sets"}) {
        const TTilesetPicture back = ReadTilesetPicture(dir.Path(name));
        EXPECT_EQ(Pixels(back.Picture), Pixels(extruded)) << name;
        EXPECT_EQ(back.Grid, std::optional(extrudedGrid)) << name;
    }

    // pack lays the cells out as given, then extrudes them.
    QStringList pack = {QStringLiteral("pack"), Q(dir.Path("packed.sets"))};
    std::vector<TBitmap> cells;
    for (int k = 0; k < 12; ++k) {
        cells.push_back(SheetCell(sheet, grid, k % 4, k / 4));
        WriteTilesetPicture(dir.Path("cell" + std::to_string(k) + ".png"), cells.back(), {});
        pack << Q(dir.Path("cell" + std::to_string(k) + ".png"));
    }
    pack << QStringLiteral("--cols") << QStringLiteral("4") << QStringLiteral("--skip") << QStringLiteral("2")
         << QStringLiteral("--margin") << QStringLiteral("1") << QStringLiteral("--extrude") << QStringLiteral("3");
    run = Cli(pack);
    ASSERT_EQ(run.Status, 0) << run.Err;
    TTilesetGeometry packedGrid, packedExtrudedGrid;
    // The expected sheet is built in the tool's order: pack with skip 2 and margin 1, then extrude
    // by 3. The skip becomes 2 + 6 = 8 and the margin 1 + 3 = 4.
    const TBitmap packed = PackSheet(cells, 4, 2, 0, packedGrid, 1);
    const TBitmap packedExtruded = ExtrudeSheet(packed, packedGrid, 3, packedExtrudedGrid);
    const TTilesetPicture back = ReadTilesetPicture(dir.Path("packed.sets"));
    EXPECT_EQ(Pixels(back.Picture), Pixels(packedExtruded));
    EXPECT_EQ(back.Grid, std::optional(TTilesetGeometry{4, 4, 4, 8, 4, 3, 4}));

    // Out of range, or nothing to extrude by: refused, nothing written.
    const struct {
        QStringList args;
        std::string error;
    } refused[] = {
        {{QStringLiteral("convert"), Q(dir.Path("a.png")), Q(dir.Path("x.png")), QStringLiteral("--grid"),
          QStringLiteral("4x4+1"), QStringLiteral("--extrude"), QStringLiteral("17")},
         "--extrude takes 0 to 16"},
        {{QStringLiteral("convert"), Q(dir.Path("a.png")), Q(dir.Path("x.png")), QStringLiteral("--extrude"),
          QStringLiteral("1")},
         dir.Path("a.png") + " keeps no grid to extrude: give one with --grid"},
        // Overlapping cells cannot each keep their own pixels in a ring.
        {{QStringLiteral("convert"), Q(dir.Path("a.png")), Q(dir.Path("x.png")), QStringLiteral("--grid"),
          QStringLiteral("4,4,4,-1,3,4"), QStringLiteral("--extrude"), QStringLiteral("1")},
         "Cells that overlap cannot be extruded: the skip must be 0 or more; it is -1"},
        {{QStringLiteral("pack"), Q(dir.Path("x.png")), Q(dir.Path("cell0.png")), Q(dir.Path("cell1.png")),
          QStringLiteral("--cols"), QStringLiteral("2"), QStringLiteral("--skip"), QStringLiteral("-2"),
          QStringLiteral("--extrude"), QStringLiteral("2")},
         "Cells that overlap cannot be extruded: the skip must be 0 or more; it is -2"},
    };
    for (const auto& r : refused) {
        run = Cli(r.args);
        // The refusals are checked with a status other than 0, not a fixed status. Each must name
        // its reason and leave x.png unwritten.
        EXPECT_NE(run.Status, 0);
        EXPECT_NE(run.Err.find(r.error), std::string::npos) << run.Err;
        EXPECT_FALSE(QFile::exists(Q(dir.Path("x.png"))));
    }
    // Without extrusion overlapping cells are written as they are.
    run = Cli({QStringLiteral("convert"), Q(dir.Path("a.png")), Q(dir.Path("x.sets")), QStringLiteral("--grid"),
               QStringLiteral("4,4,4,-1,3,4"), QStringLiteral("--extrude"), QStringLiteral("0")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Pixels(ReadTilesetPicture(dir.Path("x.sets")).Picture), Pixels(sheet));
}

} // namespace

namespace {

// Every file of the folder and of its folder "cells" with its bytes.
std::map<std::string, Bytes> Snapshot(const TTempDir& dir)
{
    std::map<std::string, Bytes> files;
    // Only the top folder and its "cells" folder are captured. File names are keys, so Snapshot
    // values compare equal only if no file was added, removed or changed there.
    for (const std::string& name : FilesIn(dir.Path("")))
        files[name] = ReadAll(dir.Path(name));
    for (const std::string& name : FilesIn(dir.Path("cells")))
        files["cells/" + name] = ReadAll(dir.Path("cells/" + name));
    return files;
}

TEST(BatchTool, AnOutputOverAnInput_IsRefusedNamingTheFile_AndNothingIsWritten)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("sheet.png"), sheet, {});
    WriteTilesetPicture(dir.Path("t.tsx"), sheet, SheetGrid());
    WriteTilesetPicture(dir.Path("colours.png"), Sheet({0x102030, 0x405060}), {});
    SavePaletteFile(dir.Path("p.gpl"), {0x102030, 0x405060}, "p");
    // The link has to point at sheet.png so that one case can check that an output reached through
    // a link counts as the input.
    ASSERT_TRUE(QFile::link(Q(dir.Path("sheet.png")), Q(dir.Path("link.png"))));
    QDir(Q(dir.Path(""))).mkpath(QStringLiteral("cells"));
    WriteTilesetPicture(dir.Path("cells/0_0.png"), sheet, {});
    // This baseline is compared after every refused run. Any byte a refused command wrote to these
    // folders would show up as a failure.
    const std::map<std::string, Bytes> before = Snapshot(dir);

    // Run in the folder, with the names as a user types them.
    const struct {
        const char* name;
        QStringList args;
        // The file the message names, as the command would have written it.
        std::string file;
    } cases[] = {
        {"a Tiled output whose picture is the input",
         {QStringLiteral("convert"), QStringLiteral("sheet.png"), QStringLiteral("sheet.tsx"), QStringLiteral("--grid"),
          QStringLiteral("4x4+1"), QStringLiteral("--extrude"), QStringLiteral("2")},
         "./sheet.png"},
        {"the input by another name",
         {QStringLiteral("convert"), QStringLiteral("sheet.png"), QStringLiteral("./sheet.png")},
         "./sheet.png"},
        {"a link to the input",
         {QStringLiteral("convert"), QStringLiteral("sheet.png"), QStringLiteral("link.png"), QStringLiteral("--grid"),
          QStringLiteral("4x4+1"), QStringLiteral("--extrude"), QStringLiteral("1")},
         "link.png"},
        {"the picture a Tiled input names",
         {QStringLiteral("convert"), QStringLiteral("t.tsx"), QStringLiteral("t.png")},
         "t.png"},
        {"a Tiled output over the picture of a Tiled input",
         {QStringLiteral("convert"), QStringLiteral("t.tsx"), QStringLiteral("t.tsj"), QStringLiteral("--extrude"),
          QStringLiteral("1")},
         "./t.png"},
        {"pack over one of its cells",
         {QStringLiteral("pack"), QStringLiteral("cells/0_0.png"), QStringLiteral("sheet.png"),
          QStringLiteral("cells/0_0.png"), QStringLiteral("--cols"), QStringLiteral("2")},
         "cells/0_0.png"},
        {"dupes writing over its input",
         {QStringLiteral("dupes"), QStringLiteral("sheet.png"), QStringLiteral("--grid"), QStringLiteral("4x4+1"),
          QStringLiteral("--write"), QStringLiteral("sheet.png")},
         "sheet.png"},
        {"an effect in place",
         {QStringLiteral("transform"), QStringLiteral("sheet.png"), QStringLiteral("sheet.png"),
          QStringLiteral("--invert")},
         "sheet.png"},
        {"reduce over its palette",
         {QStringLiteral("reduce"), QStringLiteral("sheet.png"), QStringLiteral("colours.png"),
          QStringLiteral("--palette"), QStringLiteral("colours.png"), QStringLiteral("--dither"),
          QStringLiteral("nearest")},
         "colours.png"},
        {"palette over its input",
         {QStringLiteral("palette"), QStringLiteral("p.gpl"), QStringLiteral("./p.gpl")},
         "./p.gpl"},
        {"slice over its input",
         {QStringLiteral("slice"), QStringLiteral("cells/0_0.png"), QStringLiteral("cells"), QStringLiteral("--grid"),
          QStringLiteral("4x4+1")},
         "cells/0_0.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = Cli(c.args, dir.Path(""));
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, "tessarel-cli: " + c.args[0].toStdString() + ": " + c.file +
                               " is the sheet you are exporting from; choose another name\n");
        EXPECT_EQ(Snapshot(dir), before);
    }

    // Any other file that is there is replaced, as ever.
    const TRun replaced = Cli({QStringLiteral("convert"), QStringLiteral("sheet.png"), QStringLiteral("colours.png"),
                               QStringLiteral("--grid"), QStringLiteral("4x4+1"), QStringLiteral("--extrude"),
                               QStringLiteral("1")},
                              dir.Path(""));
    ASSERT_EQ(replaced.Status, 0) << replaced.Err;
    EXPECT_EQ(ReadTilesetPicture(dir.Path("colours.png")).Picture.Width(), 20 + 4 * 2);
}

TEST(BatchTool, Dupes_OfA32BitBitmapWithoutAlpha_IgnoresTheUnusedFourthByte)
{
    // Cells 1 and 2 have the same colours; the fourth byte of their pixels,
    // which a bitmap without an alpha mask does not show, differs.
    TTempDir dir;
    TBitmap sheet(20, 15, 32);
    const TBitmap colours = Sheet({0x100000, 0x200000, 0x200000, 0x400000, 0x500000, 0x600000, 0x700000, 0x800000,
                                   0x900000, 0xA00000, 0xB00000, 0xC00000});
    // The 24-bit Sheet is copied into a 32-bit bitmap, so only the colours are set.
    DrawBitmap(sheet, 0, 0, colours);
    // The unused fourth byte of each pixel in cell 1, x 5 to 8 and rows 0 to 3, gets its own value
    // 0x11 * (x + y). At x = 6 and y = 0 that is 0x66, which the read-back check finds.
    for (int y = 0; y < 4; ++y)
        for (int x = 5; x < 9; ++x)
            sheet.ScanLine(y)[4 * x + 3] = std::uint8_t(0x11 * (x + y));
    WriteTilesetPicture(dir.Path("sheet.bmp"), sheet, {});
    const TBitmap read = ReadTilesetPicture(dir.Path("sheet.bmp")).Picture;
    ASSERT_EQ(read.BitsPerPixel(), 32);
    ASSERT_FALSE(read.HasAlpha());
    ASSERT_EQ(read.ScanLine(0)[4 * 6 + 3], 0x66) << "the file keeps the fourth byte";
    const TRun run = Cli({QStringLiteral("dupes"), Q(dir.Path("sheet.bmp")), QStringLiteral("--grid"),
                          QStringLiteral("4x4+1")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Cells 1 and 2 share colours but differ in that fourth byte. Dupes must report them as a
    // group, so it compares only what a bitmap without alpha shows.
    EXPECT_EQ(run.Out, "1 2\n");
}

// Names that begin with a colon, hold spaces or letters beyond ASCII are
// files like any other, given relative or whole, for every format.
TEST(BatchTool, NamesWithColonsSpacesAndNonAsciiLetters_AreOrdinaryFiles)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path(":in.png"), sheet, {});
    const char* const outputs[] = {":out.tsx", ":a b.tsj", "two words.tsx", "bild \u00e4\u00f6.tsj",
                                   "\u30bf\u30a4\u30eb.sets", ":x.bmp"};
    for (const char* out : outputs) {
        SCOPED_TRACE(out);
        // The conversions run in the temporary folder with the bare names, so a leading colon or
        // space can only be taken as part of a file name.
        TRun run = Cli({QStringLiteral("convert"), QStringLiteral(":in.png"), QString::fromUtf8(out),
                        QStringLiteral("--grid"), QStringLiteral("4x4+1")},
                       dir.Path(""));
        ASSERT_EQ(run.Status, 0) << run.Err;
        const TTilesetPicture back = ReadTilesetPicture(dir.Path(out));
        EXPECT_EQ(Pixels(back.Picture), Pixels(sheet));
        run = Cli({QStringLiteral("convert"), QString::fromUtf8(out), QStringLiteral(":back.png")}, dir.Path(""));
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(Pixels(ReadTilesetPicture(dir.Path(":back.png")).Picture), Pixels(sheet));
        run = Cli({QStringLiteral("info"), Q(dir.Path(out))});
        EXPECT_EQ(run.Status, 0) << run.Err;
    }
    const std::vector<std::uint8_t> tsx = ReadAll(dir.Path(":out.tsx"));
    // The .tsx must name its picture ":out.png" as written. The colon stays in the source
    // attribute, and a reader resolves that name next to the description.
    EXPECT_NE(std::string(tsx.begin(), tsx.end()).find(R"(source=":out.png")"), std::string::npos);
}


TEST(BatchTool, Arrange_AppliesTheOperationsInOrder_AsTheCoreDoes_AndWritesTheMoves)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("a.sets"), sheet, SheetGrid());
    // The steps given are, in order, move a 2 x 1 block from 0,0 to 1,1, delete row 2, insert a
    // column at 0, swap 0,1 with 1,4, and resize to 3 x 3 anchored at the bottom. --background
    // fills new cells, and --moves writes where each old cell went.
    TRun run = Cli({QStringLiteral("arrange"), Q(dir.Path("a.sets")), Q(dir.Path("b.sets")), QStringLiteral("--move"),
                    QStringLiteral("0,0:1,1:2x1"), QStringLiteral("--delete-row"), QStringLiteral("2"),
                    QStringLiteral("--insert-col"), QStringLiteral("0"), QStringLiteral("--swap"),
                    QStringLiteral("0,1:1,4"), QStringLiteral("--resize"), QStringLiteral("3x3@bottom"),
                    QStringLiteral("--background"), QStringLiteral("102030"), QStringLiteral("--moves"),
                    Q(dir.Path("moves.txt"))});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The same steps are replayed in the core. The tool takes ROW,COL, while the core takes column
    // first, so "0,1:1,4" becomes SwapCells({1, 0}, {4, 1}).
    TArrangedSheet expected = StartArrangement(sheet, SheetGrid());
    MoveCells(expected, {0, 0, 2, 1}, 1, 1);
    DeleteRow(expected, 2);
    InsertColumn(expected, 0, 0x102030u);
    SwapCells(expected, {1, 0}, {4, 1});
    ResizeSheet(expected, 3, 3, TSheetAnchor::Bottom, 0x102030u);
    const TTilesetPicture back = ReadTilesetPicture(dir.Path("b.sets"));
    EXPECT_EQ(Pixels(back.Picture), Pixels(expected.Picture));
    ASSERT_TRUE(back.Grid.has_value());
    EXPECT_EQ(*back.Grid, expected.Grid);
    EXPECT_EQ((TTilesetGeometry{4, 4, 4, 1, 3, 3}), expected.Grid);
    const Bytes moves = ReadAll(dir.Path("moves.txt"));
    // The moves file has to be exactly what CellMovesText gives for the final places, one "old
    // new" pair per line.
    EXPECT_EQ(std::string(moves.begin(), moves.end()), CellMovesText(expected.Places));
    EXPECT_EQ(std::string(moves.begin(), moves.end()).substr(0, 12), "0 7\n1 8\n2 5\n");

    // A refused step names itself, and nothing is written.
    run = Cli({QStringLiteral("arrange"), Q(dir.Path("a.sets")), Q(dir.Path("c.sets")), QStringLiteral("--insert-row"),
               QStringLiteral("0"), QStringLiteral("--swap"), QStringLiteral("0,0:0,1:2x1"), QStringLiteral("--moves"),
               Q(dir.Path("c.txt"))});
    EXPECT_EQ(run.Status, 1);
    // The step that fails is named with its option and argument. No sheet and no moves file are
    // written, even though --insert-row came before it and succeeded.
    EXPECT_EQ(run.Err, "tessarel-cli: arrange: --swap 0,0:0,1:2x1: Blocks that overlap cannot be swapped\n");
    EXPECT_FALSE(QFileInfo::exists(Q(dir.Path("c.sets"))));
    EXPECT_FALSE(QFileInfo::exists(Q(dir.Path("c.txt"))));
    // Incomplete or non-numeric move specs are refused with status 2 before any work. A call with
    // no step at all is also refused with status 2.
    for (const char* wrong : {"0,0", "0,0:1", "0,0:1,1:2", "a,0:1,1"}) {
        run = Cli({QStringLiteral("arrange"), Q(dir.Path("a.sets")), Q(dir.Path("c.sets")), QStringLiteral("--move"),
                   QString::fromLatin1(wrong)});
        EXPECT_EQ(run.Status, 2) << wrong;
    }
    EXPECT_EQ(Cli({QStringLiteral("arrange"), Q(dir.Path("a.sets")), Q(dir.Path("c.sets"))}).Status, 2);
}

TEST(BatchTool, Arrange_OfATiledTilesetThatNamesTiles_NeedsForceToRenumberThem)
{
    TTempDir dir;
    tiledsample::WriteDesert(dir.Path(""));
    QDir(Q(dir.Path(""))).mkpath(QStringLiteral("out"));
    const QStringList swap = {QStringLiteral("arrange"), Q(dir.Path("desert.tsx")), Q(dir.Path("out/desert.tsx")),
                              QStringLiteral("--swap"), QStringLiteral("0,0:2,3")};
    // Swapping cells of a Tiled tileset whose tiles carry data would renumber them, so without
    // --force the run fails with status 1 and writes nothing.
    TRun run = Cli(swap);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "tessarel-cli: arrange: " + dir.Path("out/desert.tsx") +
                           ": the tiles of this tileset would get other numbers; their terrain, properties and "
                           "animations would no longer match. Give --force to write it anyway.\n");
    EXPECT_FALSE(QFileInfo::exists(Q(dir.Path("out/desert.tsx"))));
    run = Cli(swap + QStringList{QStringLiteral("--force")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // With --force the description is copied unchanged and only the picture differs. Its pixels
    // must match the core's swap of column 0 row 0 with column 3 row 2.
    EXPECT_EQ(ReadAll(dir.Path("out/desert.tsx")), Bytes(tiledsample::DesertTsx.begin(), tiledsample::DesertTsx.end()));
    TArrangedSheet expected = StartArrangement(tiledsample::DesertSheet(), *ReadTilesetPicture(dir.Path("desert.tsx")).Grid);
    SwapCells(expected, {0, 0}, {3, 2});
    EXPECT_EQ(Pixels(ReadTilesetPicture(dir.Path("out/desert.tsx")).Picture), Pixels(expected.Picture));
}

} // namespace

namespace {

// Maps drawn with tiles.tsx (four cells in a row) after its first two cells
// changed places: each map on its own line, a broken one named on stderr
// while the others are still done, and the repeats --from finds warned of.
TEST(BatchTool, Remap_RenumbersEachMap_NamesTheBrokenOnes_AndWarnsOfRepeatedCells)
{
    TTempDir dir;
    // The tileset is 8 x 1 with 2 x 1 cells, 4 in a row. By the test's comment, its letters give
    // red, green, blue and blue. The old picture has green, red, blue and white.
    WriteTilesetPicture(dir.Path("tiles.tsx"), Draw({"rrggbbbb"}), {2, 1, 2, 0, 4, 1});
    WriteAll(dir.Path("old.png"), EncodePng(Draw({"ggrrbbww"}), TPngFormat::CompressionLevel));
    // The moves file gives "old new" pairs: cell 0 goes to 1 and cell 1 goes to 0.
    WriteAll(dir.Path("moves.txt"), {'0', ' ', '1', '\n', '1', ' ', '0', '\n'});
    const std::string map = "<map width=\"4\" height=\"1\"><tileset firstgid=\"1\" source=\"tiles.tsx\"/>"
                            "<layer name=\"ground\" width=\"4\" height=\"1\"><data encoding=\"csv\">1,2,3,4</data></layer></map>\n";
    WriteAll(dir.Path("a.tmx"), {map.begin(), map.end()});
    WriteAll(dir.Path("broken.tmx"), {'<', 'm', 'a', 'p', '>'});
    // The dry run reports the counts without writing. a.tmx is left unchanged, and the status is 1
    // only because broken.tmx fails to parse. The run still finishes a.tmx first.
    const TRun dry = Cli({"remap", "a.tmx", "broken.tmx", "--tileset", "tiles.tsx", "--moves", "moves.txt", "--dry-run"},
                         dir.Path(""));
    EXPECT_EQ(dry.Status, 1);
    // Map gids start at 1, so the data 1,2,3,4 is cells 0 to 3. Only the first two are swapped,
    // which gives 2 renumbered and 0 emptied.
    EXPECT_EQ(dry.Out, "a.tmx: 2 tiles renumbered, 0 emptied (nothing written)\n");
    EXPECT_EQ(dry.Err.find("tessarel-cli: remap: broken.tmx: malformed XML"), 0u) << dry.Err;
    EXPECT_EQ(ReadAll(dir.Path("a.tmx")), Bytes(map.begin(), map.end()));

    // Old cell 0 (green) is cell 1 now, red is 0, blue is at 2 and 3, white
    // is gone.
    const TRun from = Cli({"remap", "a.tmx", "--tileset", "tiles.tsx", "--from", "old.png", "--no-backup"}, dir.Path(""));
    EXPECT_EQ(from.Status, 0) << from.Err;
    // Matching the old picture by pixels sends green cell 0 to cell 1 and red cell 1 to cell 0.
    // Blue cell 2 appears twice, at cells 2 and 3, so a warning is given and cell 2 is taken.
    // White cell 3 has no match and becomes 0, so the data 1,2,3,4 becomes 2,1,3,0.
    EXPECT_EQ(from.Out, "a.tmx: 2 tiles renumbered, 1 emptied\n");
    EXPECT_EQ(from.Err, "tessarel-cli: remap: warning: old cell 2 appears 2 times in tiles.tsx (cells 2, 3); it takes cell 2\n");
    const Bytes after = ReadAll(dir.Path("a.tmx"));
    const std::string written(after.begin(), after.end());
    EXPECT_NE(written.find(">2,1,3,0</data>"), std::string::npos) << written;
    // --no-backup means no .bak copy of the map may be left beside it.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("a.tmx.bak")));

    // Without --moves or --from, or without --tileset, the run is refused with status 2.
    EXPECT_EQ(Cli({"remap", "a.tmx", "--tileset", "tiles.tsx"}, dir.Path("")).Status, 2);
    EXPECT_EQ(Cli({"remap", "a.tmx", "--moves", "moves.txt"}, dir.Path("")).Status, 2);
}

} // namespace
