// The batch tool, run as its own process on small files made here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "effects/G32_WConvolution.h"
#include "effects/uCellTransforms.h"
#include "effects/uColorReduceBitmap.h"
#include "effects/uColorRotation.h"
#include "effects/uGR32_SpecialEffects.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"
#include "tileset/uSheetTools.h"

namespace {

using namespace filetest;

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

TRun Cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TESSAREL_CLI), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A 24-bit sheet of 4 x 3 cells of 4 x 4 pixels, 1 pixel apart, the gaps
// black. The cell colours repeat where the list repeats.
TBitmap Sheet(const std::vector<TColor32>& colours)
{
    TBitmap sheet(20, 15, 24);
    for (std::size_t k = 0; k < colours.size(); ++k)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                sheet.SetPixelRGB(int(k % 4) * 5 + x, int(k / 4) * 5 + y, colours[k] + TColor32(x * 16 + y));
    return sheet;
}

const std::vector<TColor32> Distinct = {0x100000, 0x200000, 0x300000, 0x400000, 0x500000, 0x600000,
                                        0x700000, 0x800000, 0x900000, 0xA00000, 0xB00000, 0xC00000};

TTilesetGeometry SheetGrid()
{
    return {4, 4, 4, 1, 4, 3};
}

TEST(BatchTool, UsageHelpAndExitStatus)
{
    const struct {
        QStringList args;
        int status;
        const char* expectedOut; // a part of stdout, or ""
        const char* expectedErr; // a part of stderr, or ""
    } cases[] = {
        {{}, 2, "", "Usage: tessarel-cli COMMAND"},
        {{QStringLiteral("--help")}, 0, "Commands:", ""},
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
        {{QStringLiteral("reduce"), QStringLiteral("--help")}, 0, "Usage: tessarel-cli reduce IN OUT --mode M", ""},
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const TRun run = Cli(c.args);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_NE(run.Out.find(c.expectedOut), std::string::npos) << run.Out;
        EXPECT_NE(run.Err.find(c.expectedErr), std::string::npos) << run.Err;
    }
}

TEST(BatchTool, Info_DescribesEachFile_AndReportsFailuresOnTheirOwn)
{
    TTempDir dir;
    WriteTilesetPicture(dir.Path("sheet.sets"), Sheet(Distinct), SheetGrid());
    TBitmap indexed(6, 2, 8);
    indexed.SetPalette({0x000000, 0xFFFFFF, 0xFF0000});
    WriteTilesetPicture(dir.Path("small.bmp"), indexed, {});
    const TRun info = Cli({QStringLiteral("info"), Q(dir.Path("sheet.sets")), Q(dir.Path("missing.png")),
                           Q(dir.Path("small.bmp"))});
    EXPECT_EQ(info.Status, 1);
    EXPECT_EQ(info.Out, dir.Path("sheet.sets") + ": 20 x 15, 24 bits per pixel, no colour table, uncompressed\n"
                        "  grid: width 4, height 4, cell size 4, skip 1, rows 3, columns 4\n"
                        "  cells: 4 columns, 3 rows\n" +
                        dir.Path("small.bmp") + ": 6 x 2, 8 bits per pixel, 256 colours in the colour table, "
                                                "uncompressed\n");
    EXPECT_EQ(info.Err, dir.Path("missing.png") + ": Cannot open file " + dir.Path("missing.png") + "\n");
}

TEST(BatchTool, Convert_GivesTheCoresPixelsInEachFormat_AndSetsTheGrid)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("a.bmp"), sheet, {});
    ASSERT_EQ(Cli({QStringLiteral("convert"), Q(dir.Path("a.bmp")), Q(dir.Path("b.png"))}).Status, 0);
    EXPECT_EQ(ReadAll(dir.Path("b.png")), EncodePng(sheet, 6)) << "PNG at zlib level 6 unless told";
    ASSERT_EQ(Cli({QStringLiteral("convert"), Q(dir.Path("a.bmp")), Q(dir.Path("b9.png")), QStringLiteral("--png-level"),
                   QStringLiteral("9")})
                  .Status,
              0);
    EXPECT_EQ(ReadAll(dir.Path("b9.png")), EncodePng(sheet, 9));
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
    EXPECT_EQ(failed.Err, "Cannot create file " + dir.Path("nowhere/d.png") + "\n");
}

TEST(BatchTool, SliceThenPack_GivesBackTheSameTileset)
{
    TTempDir dir;
    const TBitmap sheet = Sheet(Distinct);
    WriteTilesetPicture(dir.Path("sheet.sets"), sheet, SheetGrid());
    ASSERT_EQ(Cli({QStringLiteral("slice"), Q(dir.Path("sheet.sets")), Q(dir.Path("cells"))}).Status, 0);
    const TTilesetPicture cell = ReadTilesetPicture(dir.Path("cells/2_1.png"));
    EXPECT_TRUE(filetest::SamePixelRGB(cell.Picture, SheetCell(sheet, SheetGrid(), 1, 2)));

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
    EXPECT_EQ(written.Out, "1 5 9\n3 11\nmap:\n0 0\n1 1\n2 2\n3 3\n4 4\n5 1\n6 5\n7 6\n8 7\n9 1\n10 8\n11 3\n");
    const TTilesetPicture unique = ReadTilesetPicture(dir.Path("unique.sets"));
    ASSERT_TRUE(unique.Grid.has_value());
    EXPECT_EQ(unique.Grid->Cols, 4);
    EXPECT_EQ(unique.Grid->Rows, 3);
    const TSheetSize size = SheetSize(unique.Picture, *unique.Grid);
    ASSERT_EQ(size.Count(), 12);
    EXPECT_TRUE(filetest::SamePixelRGB(SheetCell(unique.Picture, *unique.Grid, 1, 1), SheetCell(sheet, SheetGrid(), 2, 1)))
        << "new cell 5 is old cell 6";
    EXPECT_EQ(DuplicateCells(unique.Picture, *unique.Grid), (std::vector<std::vector<int>>{{9, 10, 11}}))
        << "only the padding after the nine kept cells repeats";
}

// The picture a 32-bit effect gives when the core applies it as the tool
// does: to the whole picture, or to each cell cut opaque.
TBitmap Expected(const TBitmap& picture, const std::function<void(TBitmap32&)>& effect, bool perCell)
{
    TBitmap result = picture;
    if (!perCell) {
        TBitmap32 whole = BitmapToBitmap32(picture);
        effect(whole);
        if (whole.Width() != picture.Width())
            result = TBitmap(whole.Width(), whole.Height(), 32);
        DrawBitmap32(result, 0, 0, whole);
        return result;
    }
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
    WriteAll(presets, Bytes({'B', 'o', 'x', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',',
                             '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',',
                             '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',', '1', ',',
                             '2', '5', '\r', '\n'}));
    TConvolutionKernel box;
    box.fill(1);
    TConvolutionKernel edges{};
    edges[12] = 8;
    edges[7] = edges[11] = edges[13] = edges[17] = -2;
    const struct {
        const char* command;
        const char* name;
        QStringList options;
        std::function<void(TBitmap32&)> effect;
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
             TBitmap colours = CellPicture(b);
             RotateBitmapColors(colours, 8);
             b = WithAlphaOf(colours, b);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.Path(std::string(c.name) + ".bmp");
        const TRun run = Cli(QStringList{QString::fromLatin1(c.command), Q(dir.Path("sheet.sets")), Q(out)} + c.options);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_TRUE(filetest::SamePixelRGB(ReadTilesetPicture(out).Picture, Expected(sheet, c.effect, c.perCell)));
    }

    // Cells that are not square cannot take a quarter turn each.
    WriteTilesetPicture(dir.Path("wide.sets"), sheet, TTilesetGeometry{4, 2, 4, 1, 4, 5});
    const TRun wide = Cli({QStringLiteral("transform"), Q(dir.Path("wide.sets")), Q(dir.Path("wide.bmp")),
                           QStringLiteral("--rotate"), QStringLiteral("90"), QStringLiteral("--per-cell")});
    EXPECT_EQ(wide.Status, 1);
    EXPECT_EQ(wide.Err, "A quarter turn of each cell needs square cells\n");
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
    } cases[] = {{"monochrome", "nearest", TColorReduction::Monochrome, TDitherMode::Nearest},
                 {"quantize", "floyd-steinberg", TColorReduction::Quantize, TDitherMode::FloydSteinberg},
                 {"netscape", "stevenson-arce", TColorReduction::Netscape, TDitherMode::SteveArche}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string out = dir.Path(std::string(c.mode) + ".png");
        const TRun run = Cli({QStringLiteral("reduce"), Q(dir.Path("sheet.bmp")), Q(out), QStringLiteral("--mode"),
                              QString::fromLatin1(c.mode), QStringLiteral("--dither"), QString::fromLatin1(c.dither),
                              QStringLiteral("--bits"), QStringLiteral("4")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const TBitmap expected =
            PackIndexedPicture(ReduceBitmapColors(sheet, c.reduction, c.ditherMode, 4, sheet.Palette()));
        const TBitmap written = ReadTilesetPicture(out).Picture;
        EXPECT_TRUE(filetest::SamePixelRGB(written, expected));
        EXPECT_EQ(written.BitsPerPixel(), expected.BitsPerPixel());
    }
    const TRun empty = Cli({QStringLiteral("reduce"), Q(dir.Path("sheet.bmp")), Q(dir.Path("empty.bmp")),
                            QStringLiteral("--mode"), QStringLiteral("palette"), QStringLiteral("--dither"),
                            QStringLiteral("nearest")});
    EXPECT_EQ(empty.Status, 1);
    EXPECT_NE(empty.Err.find("No file was written."), std::string::npos) << empty.Err;
    EXPECT_FALSE(QFile::exists(Q(dir.Path("empty.bmp"))));
}

} // namespace
