/*
 * Checks colour reduction. ReduceBitmapColors is run across its modes and dither kinds, with fixed
 * palettes, Quantize and QuantizeWindows tables, the source's own table in Palette mode, progress
 * and cancel, and pictures with fully transparent pixels. The same file checks PackIndexedPicture,
 * which narrows an 8-bit indexed picture, and ReduceToPalette, which maps to a given table by RGB
 * or OKLab distance. Test pictures come from Row, Colourful and BesideTransparent. Results are
 * read back through PixelRGB, through raw index bytes via Indices, or through ShowsTransparent.
 */
#include "effects/uColorReduceBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "effects/uColorReducePalettes.h"

namespace {

// Alpha 0, which is the form the palettes are compared in.
TColor32 Rgb(int r, int g, int b)
{
    return Color32(r, g, b, 0);
}

// A 24-bit picture of one row holding the given colours.
TBitmap Row(const std::vector<TColor32>& colours)
{
    // A 24-bit picture one pixel high, so the results can be checked one index per colour.
    TBitmap b(int(colours.size()), 1, 24);
    for (std::size_t i = 0; i < colours.size(); ++i)
        b.SetPixelRGB(int(i), 0, colours[i]);
    return b;
}

// A 24-bit picture full of colours: smooth ramps with a little pattern.
TBitmap Colourful(int w, int h)
{
    // Red runs 0 to 255 across x and green 0 to 255 down y, and blue follows a repeating pattern.
    // w and h must both be at least 2, because of the division by w - 1 and h - 1. With w = 12, x
    // = 11 gives a red of 255.
    TBitmap b(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixelRGB(x, y, Rgb(x * 255 / (w - 1), y * 255 / (h - 1), (x * 7 + y * 13) % 256));
    return b;
}

std::set<TColor32> ColoursOf(const TBitmap& b)
{
    std::set<TColor32> colours;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            colours.insert(b.PixelRGB(x, y));
    return colours;
}

// Reads only the first Width bytes of each row, so it leaves out row padding. It is meaningful for
// 8-bit pictures, one byte per pixel.
std::vector<std::uint8_t> Indices(const TBitmap& b)
{
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < b.Height(); ++y)
        bytes.insert(bytes.end(), b.ScanLine(y), b.ScanLine(y) + b.Width());
    return bytes;
}

// Colourful(16, h) on the right of 16 fully transparent columns whose
// hidden colours are loud and many.
TBitmap BesideTransparent(int h)
{
    // Columns 0 to 15 have opacity 0 but hold varied colours. Columns 16 to 31 are Colourful(16,
    // h), fully opaque, so the right half can be compared with a reduction of Colourful alone.
    const TBitmap opaque = Colourful(16, h);
    TBitmap picture = TBitmap::Transparent(32, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 32; ++x) {
            picture.SetPixelRGB(x, y, x < 16 ? Rgb(255 - x * 9, x * 16, y * 30) : opaque.PixelRGB(x - 16, y));
            picture.SetOpacity(x, y, x < 16 ? 0 : 255);
        }
    return picture;
}

// An indexed result marks transparency with its transparent index. Any other result must have
// alpha 0 at the pixel.
bool ShowsTransparent(const TBitmap& result, int x, int y)
{
    if (result.TransparentIndex() >= 0)
        return result.ScanLine(y)[x] == result.TransparentIndex();
    return result.HasAlpha() && result.Opacity(x, y) == 0;
}

// ModeName indexes its names array by the enum value, so it relies on this order.
constexpr TColorReduction AllModes[] = {
    TColorReduction::None,      TColorReduction::Windows20,  TColorReduction::Windows256,
    TColorReduction::WindowsGray, TColorReduction::Monochrome, TColorReduction::GrayScale,
    TColorReduction::Netscape,  TColorReduction::Quantize,   TColorReduction::QuantizeWindows,
    TColorReduction::Palette,
};
constexpr TDitherMode AllDithers[] = {TDitherMode::Nearest, TDitherMode::FloydSteinberg, TDitherMode::Stucki,
                                      TDitherMode::Sierra,  TDitherMode::JaJuNI,         TDitherMode::SteveArche,
                                      TDitherMode::Burkes,  TDitherMode::Ordered};

// ---- one colour through the nearest match

struct TColourCase {
    const char* Name;
    TColorReduction Mode;
    TColor32 Before;
    TColor32 After;
};

class ReduceOneColour : public ::testing::TestWithParam<TColourCase> {};

TEST_P(ReduceOneColour, TakesTheEntryTheModesRuleGives)
{
    const TColourCase& c = GetParam();
    // One pixel, nearest match with no dithering, and 8 bits. The result must be 8-bit indexed.
    const TBitmap result = ReduceBitmapColors(Row({c.Before}), c.Mode, TDitherMode::Nearest, 8, {});
    ASSERT_EQ(result.BitsPerPixel(), 8);
    EXPECT_EQ(result.PixelRGB(0, 0), c.After);
}

// Monochrome turns grey 128 to white and grey 127 to black. GrayScale maps pure red to 76.
// WindowsGray maps 160 to 128 rather than 192, although it is 32 from each, because a tie takes
// the lower entry.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReduceOneColour,
    ::testing::Values(
        TColourCase{"MonochromeGrey128IsWhite", TColorReduction::Monochrome, Rgb(128, 128, 128), Rgb(255, 255, 255)},
        TColourCase{"MonochromeGrey127IsBlack", TColorReduction::Monochrome, Rgb(127, 127, 127), Rgb(0, 0, 0)},
        TColourCase{"NetscapeRoundsGreenDown", TColorReduction::Netscape, Rgb(100, 200, 30), Rgb(102, 153, 0)},
        TColourCase{"NetscapeTopLevel", TColorReduction::Netscape, Rgb(255, 252, 48), Rgb(255, 255, 51)},
        TColourCase{"GrayScaleRedIs76", TColorReduction::GrayScale, Rgb(255, 0, 0), Rgb(76, 76, 76)},
        TColourCase{"GrayScaleWhiteIs255", TColorReduction::GrayScale, Rgb(255, 255, 255), Rgb(255, 255, 255)},
        TColourCase{"WindowsGrayNearest", TColorReduction::WindowsGray, Rgb(100, 100, 100), Rgb(128, 128, 128)},
        TColourCase{"WindowsGrayTieTakesLowerEntry", TColorReduction::WindowsGray, Rgb(160, 160, 160),
                    Rgb(128, 128, 128)},
        TColourCase{"Windows20DarkRed", TColorReduction::Windows20, Rgb(120, 10, 5), Rgb(128, 0, 0)},
        TColourCase{"Windows20SkyBlue", TColorReduction::Windows20, Rgb(170, 200, 235), Rgb(166, 202, 240)},
        TColourCase{"Windows256CubeColour", TColorReduction::Windows256, Rgb(51, 102, 153), Rgb(51, 102, 153)}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- what each mode gives back

TEST(ReduceBitmapColors, NoneGivesATwentyFourBitCopyWhateverTheOtherChoices)
{
    // An 8-bit source with a two-entry table and one pixel set to entry 1. The mode None must
    // return a 24-bit copy without a palette, whatever the dither, depth or table passed.
    TBitmap source(4, 3, 8);
    source.SetPalette({Rgb(1, 2, 3), Rgb(200, 100, 50)});
    source.ScanLine(1)[2] = 1;
    for (const TDitherMode dither : AllDithers)
        for (const int bits : {1, 8, 16, 32}) {
            const TBitmap result = ReduceBitmapColors(source, TColorReduction::None, dither, bits, source.Palette());
            ASSERT_EQ(result.BitsPerPixel(), 24);
            EXPECT_TRUE(result.Palette().empty());
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(result.PixelRGB(x, y), source.PixelRGB(x, y));
        }
}

// Palette is a function that returns the mode's fixed table, for comparing against the result's
// table entry by entry.
struct TPaletteCase {
    TColorReduction Mode;
    std::size_t Entries;
    const std::vector<TColor32>& (*Palette)();
};

class ReduceToFixedPalette : public ::testing::TestWithParam<TPaletteCase> {};

std::string ModeName(TColorReduction mode)
{
    // In the order of TColorReduction.
    const char* const names[] = {"None",      "Windows20", "Windows256", "WindowsGray",     "Monochrome",
                                 "GrayScale", "Netscape",  "Quantize",   "QuantizeWindows", "Palette"};
    return names[std::size_t(mode)];
}

// Each fixed-palette mode must give an 8-bit picture of the same size. Its table must be exactly
// the mode's table, and every index must fall inside that table; the depth of 16 changes none of
// this.
TEST_P(ReduceToFixedPalette, GivesAnEightBitPictureWithTheModesPaletteOnly)
{
    const TPaletteCase& c = GetParam();
    const TBitmap source = Colourful(40, 30);
    const TBitmap result = ReduceBitmapColors(source, c.Mode, TDitherMode::FloydSteinberg, 16, {});
    ASSERT_EQ(result.BitsPerPixel(), 8);
    EXPECT_EQ(result.Width(), 40);
    EXPECT_EQ(result.Height(), 30);
    ASSERT_EQ(result.Palette().size(), c.Entries);
    EXPECT_EQ(result.Palette(), c.Palette());
    for (const std::uint8_t index : Indices(result))
        ASSERT_LT(index, c.Entries);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReduceToFixedPalette,
                         ::testing::Values(TPaletteCase{TColorReduction::Windows20, 20, Windows20Palette},
                                           TPaletteCase{TColorReduction::Windows256, 256, Windows256Palette},
                                           TPaletteCase{TColorReduction::WindowsGray, 4, WindowsGrayPalette},
                                           TPaletteCase{TColorReduction::Monochrome, 2, MonochromePalette},
                                           TPaletteCase{TColorReduction::GrayScale, 256, GrayScalePalette},
                                           TPaletteCase{TColorReduction::Netscape, 216, NetscapePalette}),
                         [](const auto& info) { return ModeName(info.param.Mode); });

// The Netscape table is ordered 36 r + 6 g + b over levels of 51. Entry 36 * 2 + 6 * 3 + 0 = 90 is
// therefore (102, 153, 0). The 256-entry table starts with the first ten of the 20-entry table,
// ends with its last ten, and contains the whole 6 by 6 by 6 cube.
TEST(ReducePalettes, FixedPalettesHoldTheStandardEntries)
{
    EXPECT_EQ(WindowsGrayPalette(), (std::vector<TColor32>{Rgb(0, 0, 0), Rgb(128, 128, 128), Rgb(192, 192, 192),
                                                           Rgb(255, 255, 255)}));
    EXPECT_EQ(MonochromePalette(), (std::vector<TColor32>{Rgb(0, 0, 0), Rgb(255, 255, 255)}));
    EXPECT_EQ(GrayScalePalette()[77], Rgb(77, 77, 77));
    EXPECT_EQ(NetscapePalette()[36 * 2 + 6 * 3 + 0], Rgb(102, 153, 0));
    const auto& statics = Windows20Palette();
    EXPECT_EQ(statics.front(), Rgb(0, 0, 0));
    EXPECT_EQ(statics.back(), Rgb(255, 255, 255));
    const auto& halftone = Windows256Palette();
    ASSERT_EQ(halftone.size(), 256u);
    EXPECT_TRUE(std::equal(statics.begin(), statics.begin() + 10, halftone.begin()));
    EXPECT_TRUE(std::equal(statics.begin() + 10, statics.end(), halftone.end() - 10));
    const std::set<TColor32> cube(halftone.begin(), halftone.end());
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                EXPECT_TRUE(cube.count(Rgb(51 * r, 51 * g, 51 * b)));
}

// From 1 to 8 bits, Quantize keeps both the table and the colours used to at most 2^bits. It also
// uses at least half of them on this picture. Depths above 8 always give 256 entries.
TEST(ReduceBitmapColors, QuantizeKeepsToTwoToTheDepthColours)
{
    const TBitmap source = Colourful(64, 48);
    for (const int bits : {1, 2, 4, 8}) {
        const TBitmap result =
            ReduceBitmapColors(source, TColorReduction::Quantize, TDitherMode::FloydSteinberg, bits, {});
        ASSERT_EQ(result.BitsPerPixel(), 8);
        EXPECT_LE(result.Palette().size(), std::size_t(1) << bits) << bits << " bits";
        EXPECT_LE(ColoursOf(result).size(), std::size_t(1) << bits) << bits << " bits";
        EXPECT_GE(result.Palette().size(), (std::size_t(1) << bits) / 2) << "a picture this colourful uses most";
    }
    for (const int bits : {15, 16, 24, 32})
        EXPECT_EQ(ReduceBitmapColors(source, TColorReduction::Quantize, TDitherMode::Nearest, bits, {}).Palette().size(),
                  256u)
            << bits << " bits give 256 colours";
}

TEST(ReduceBitmapColors, QuantizeAtDepthOneSplitsBlackFromWhite)
{
    // 40 black pixels, 40 white ones, then one blue and one red. At 1 bit the two entries must
    // separate the black side (red below 16) from the white side (red above 240).
    std::vector<TColor32> colours(40, Rgb(0, 0, 0));
    colours.resize(80, Rgb(255, 255, 255));
    colours.push_back(Rgb(0, 0, 255));
    colours.push_back(Rgb(255, 0, 0));
    const TBitmap result =
        ReduceBitmapColors(Row(colours), TColorReduction::Quantize, TDitherMode::Nearest, 1, {});
    ASSERT_EQ(result.Palette().size(), 2u) << "never a single colour for a picture of many";
    EXPECT_LT(RedComponent(result.PixelRGB(0, 0)), 16);
    EXPECT_GT(RedComponent(result.PixelRGB(79, 0)), 240);
}

// Colours in different cells of the 32 x 32 x 32 division: the cell rule
// would give two colours of one cell the same entry.
TEST(ReduceBitmapColors, QuantizeKeepsAPictureOfFewColoursExactly)
{
    // Five pixels but four distinct colours, which fit in the 4 entries of 2 bits. The table keeps
    // them in the order first met, with the repeated (50, 10, 10) held once.
    const std::vector<TColor32> colours = {Rgb(10, 10, 10), Rgb(50, 10, 10), Rgb(200, 30, 40), Rgb(50, 10, 10),
                                           Rgb(0, 255, 0)};
    const TBitmap result =
        ReduceBitmapColors(Row(colours), TColorReduction::Quantize, TDitherMode::FloydSteinberg, 2, {});
    EXPECT_EQ(result.Palette(), (std::vector<TColor32>{Rgb(10, 10, 10), Rgb(50, 10, 10), Rgb(200, 30, 40),
                                                       Rgb(0, 255, 0)}));
    for (std::size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(result.PixelRGB(int(i), 0), colours[i]);
}

TEST(ReduceBitmapColors, QuantizeWindowsPutsTheStaticColoursAtBothEnds)
{
    // The depth of 1 does not limit QuantizeWindows. It fills 256 entries: ten static colours at 0
    // to 9, 236 chosen ones at 10 to 245, and the other ten static colours at 246 to 255.
    const TBitmap result =
        ReduceBitmapColors(Colourful(64, 64), TColorReduction::QuantizeWindows, TDitherMode::Nearest, 1, {});
    const auto& palette = result.Palette();
    ASSERT_EQ(palette.size(), 256u) << "a colourful picture fills all 236 chosen entries";
    const auto& statics = Windows20Palette();
    EXPECT_TRUE(std::equal(statics.begin(), statics.begin() + 10, palette.begin()));
    EXPECT_TRUE(std::equal(statics.begin() + 10, statics.end(), palette.begin() + 246));

    // With only two colours chosen, they take entries 10 and 11. Entries 12 to 245 are padded with
    // black, and the last ten static colours stay at 246.
    const TBitmap few = ReduceBitmapColors(Row({Rgb(1, 2, 3), Rgb(100, 150, 200)}),
                                           TColorReduction::QuantizeWindows, TDitherMode::Nearest, 8, {});
    ASSERT_EQ(few.Palette().size(), 256u) << "ten, the two colours, black, ten in their places";
    EXPECT_EQ(few.Palette()[10], Rgb(1, 2, 3));
    EXPECT_EQ(few.Palette()[11], Rgb(100, 150, 200));
    EXPECT_TRUE(std::all_of(few.Palette().begin() + 12, few.Palette().begin() + 246,
                            [](TColor32 c) { return c == Rgb(0, 0, 0); }));
    EXPECT_TRUE(std::equal(statics.begin() + 10, statics.end(), few.Palette().begin() + 246));
    EXPECT_EQ(Indices(few), (std::vector<std::uint8_t>{10, 11}));
}

// Padding the table moves entries, not pixels: every pixel shows the colour
// it showed in the unpadded table, with every dither, and a transparent
// pixel takes the first free place.
TEST(ReduceBitmapColors, QuantizeWindowsPaddingChangesNoPixelsColour)
{
    const TBitmap source = Colourful(12, 10); // fewer than 236 colours
    // The unpadded table has ten static colours, then the colours Quantize would choose, then the
    // other ten. Mapping onto it with NearestByCell must give the same colour at every pixel as
    // the padded result does.
    std::vector<TColor32> unpadded(Windows20Palette().begin(), Windows20Palette().begin() + 10);
    const std::vector<TColor32> chosen = QuantizePalette(source, 236);
    ASSERT_LT(chosen.size(), 236u);
    unpadded.insert(unpadded.end(), chosen.begin(), chosen.end());
    unpadded.insert(unpadded.end(), Windows20Palette().begin() + 10, Windows20Palette().end());
    for (const TDitherMode dither : AllDithers) {
        const TBitmap padded = ReduceBitmapColors(source, TColorReduction::QuantizeWindows, dither, 8, {});
        const TBitmap direct = MapToPalette(source, unpadded, TColorMatch::NearestByCell, dither);
        ASSERT_EQ(padded.Palette().size(), 256u);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(padded.PixelRGB(x, y), direct.PixelRGB(x, y)) << int(dither) << " " << x << "," << y;
    }
    const TBitmap sprites = BesideTransparent(4);
    const TBitmap withHole = ReduceBitmapColors(sprites, TColorReduction::QuantizeWindows, TDitherMode::Nearest, 8, {});
    // The opaque half of BesideTransparent(4) is Colourful(16, 4). The transparent entry follows
    // its chosen colours directly, at 10 plus their count.
    const int firstFree = 10 + int(QuantizePalette(Colourful(16, 4), 236).size());
    EXPECT_EQ(withHole.TransparentIndex(), firstFree);
    EXPECT_EQ(withHole.ScanLine(0)[0], firstFree);
}

// Palette mode maps onto the table it is given. With the source's own table, every index stays as
// it was: 2, 1, 0.
TEST(ReduceBitmapColors, PaletteUsesTheSourcesColourTable)
{
    TBitmap source(3, 1, 8);
    const std::vector<TColor32> table = {Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 0, 255)};
    source.SetPalette(table);
    source.ScanLine(0)[0] = 2;
    source.ScanLine(0)[1] = 1;
    source.ScanLine(0)[2] = 0;
    const TBitmap result = ReduceBitmapColors(source, TColorReduction::Palette, TDitherMode::Nearest, 16, table);
    ASSERT_EQ(result.BitsPerPixel(), 8);
    EXPECT_EQ(result.Palette(), table);
    EXPECT_EQ(Indices(result), (std::vector<std::uint8_t>{2, 1, 0}));
}

// A 24-bit or 32-bit picture has no table, so passing its empty table gives an empty result,
// whatever the dither.
TEST(ReduceBitmapColors, PaletteWithoutAColourTableGivesAnEmptyPicture)
{
    for (const int bpp : {24, 32}) {
        const TBitmap source(5, 4, bpp);
        ASSERT_TRUE(source.Palette().empty());
        for (const TDitherMode dither : AllDithers)
            EXPECT_TRUE(
                ReduceBitmapColors(source, TColorReduction::Palette, dither, 8, source.Palette()).Empty());
    }
}

// Every mode except Quantize gives the same table, depth and row bytes at 1 bit as at 32 bits. The
// comparison covers the whole Stride, padding included.
TEST(ReduceBitmapColors, DepthChangesNothingOutsideQuantize)
{
    const TBitmap source = Colourful(24, 20);
    for (const TColorReduction mode : AllModes) {
        if (mode == TColorReduction::Quantize)
            continue;
        for (const TDitherMode dither : AllDithers) {
            const TBitmap at1 = ReduceBitmapColors(source, mode, dither, 1, {Rgb(9, 9, 9), Rgb(250, 0, 0)});
            const TBitmap at32 = ReduceBitmapColors(source, mode, dither, 32, {Rgb(9, 9, 9), Rgb(250, 0, 0)});
            EXPECT_EQ(at1.Palette(), at32.Palette());
            ASSERT_EQ(at1.BitsPerPixel(), at32.BitsPerPixel());
            for (int y = 0; y < source.Height(); ++y)
                ASSERT_TRUE(std::equal(at1.ScanLine(y), at1.ScanLine(y) + at1.Stride(), at32.ScanLine(y)))
                    << int(mode) << "/" << int(dither) << " row " << y;
        }
    }
}

// The cell rule: the first colour met in a cell of the 32 x 32 x 32 division
// decides the entry for the whole cell, where an exact search would not.
TEST(ReduceBitmapColors, NearestEntryIsDecidedByTheFirstColourInEachCell)
{
    TBitmap source(2, 1, 8);
    // Each channel falls into one of 32 cells of width 8. Channels 0 to 7 share cell 0, and 8
    // falls into cell 1. So (0, 0, 0) and (7, 7, 7) share a cell, and (8, 8, 8) does not.
    const std::vector<TColor32> table = {Rgb(0, 0, 0), Rgb(8, 8, 8), Rgb(7, 7, 7)};
    source.SetPalette(table);
    source.ScanLine(0)[0] = 0; // (0, 0, 0) comes first, in the cell of (7, 7, 7)
    source.ScanLine(0)[1] = 2; // (7, 7, 7): its own entry 2 would be exact
    const std::vector<TColor32> palette = {Rgb(0, 0, 0), Rgb(8, 8, 8)};

    // (0, 0, 0) is met first and picks entry 0 for its cell. (7, 7, 7) then gets entry 0 as well,
    // although (8, 8, 8) is 1 away per channel against 7.
    const TBitmap byCell = ReduceBitmapColors(source, TColorReduction::Palette, TDitherMode::Nearest, 8, palette);
    EXPECT_EQ(Indices(byCell), (std::vector<std::uint8_t>{0, 0}));

    const TBitmap exact = MapToPalette(source, palette, TColorMatch::NearestExact, TDitherMode::Nearest);
    EXPECT_EQ(Indices(exact), (std::vector<std::uint8_t>{0, 1})) << "(7, 7, 7) is nearer (8, 8, 8)";

    // With the pixels swapped, (7, 7, 7) comes first and picks entry 1, so (0, 0, 0) gets entry 1
    // too.
    source.ScanLine(0)[0] = 2;
    source.ScanLine(0)[1] = 0;
    const TBitmap swapped = ReduceBitmapColors(source, TColorReduction::Palette, TDitherMode::Nearest, 8, palette);
    EXPECT_EQ(Indices(swapped), (std::vector<std::uint8_t>{1, 1})) << "now (7, 7, 7) decides the cell";
}

TEST(ReduceBitmapColors, ReportsProgressAndStopsWhenAsked)
{
    const TBitmap source = Colourful(50, 80);
    for (const TColorReduction mode : {TColorReduction::None, TColorReduction::Netscape, TColorReduction::Quantize}) {
        std::vector<int> seen;
        // The callback receives percentages from 0 to 100 in non-decreasing order. Returning true
        // lets the work go on.
        const TBitmap whole = ReduceBitmapColors(source, mode, TDitherMode::Burkes, 8, {}, [&](int percent) {
            seen.push_back(percent);
            return true;
        });
        EXPECT_FALSE(whole.Empty());
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << int(mode);
        EXPECT_GE(seen.front(), 0);
        EXPECT_LE(seen.back(), 100);

        int calls = 0;
        const TBitmap stopped =
            ReduceBitmapColors(source, mode, TDitherMode::Burkes, 8, {}, [&](int) { return ++calls < 10; });
        EXPECT_TRUE(stopped.Empty()) << int(mode);
        EXPECT_EQ(calls, 10) << "nothing more is asked once stopped";
    }
}

TEST(ReduceBitmapColors, AnEmptySourceGivesAnEmptyResult)
{
    // A 0 by 0 source gives an empty result in every mode, even with a table passed.
    const TBitmap source(0, 0, 24);
    for (const TColorReduction mode : AllModes)
        EXPECT_TRUE(ReduceBitmapColors(source, mode, TDitherMode::FloydSteinberg, 8, {Rgb(1, 1, 1)}).Empty())
            << int(mode);
}

struct TPackCase {
    std::size_t Entries;
    int Bits;
};

class PackToFewestBits : public ::testing::TestWithParam<TPackCase> {};

// Entries holding 1 or 2 colours pack to 1 bit, 3 to 16 to 4 bits, and 17 to 256 to 8 bits; no
// case packs to 2 bits. The colour read back at every pixel must not change.
TEST_P(PackToFewestBits, WritesTheFewestBitsThatHoldTheTable)
{
    const TPackCase& c = GetParam();
    std::vector<TColor32> table;
    for (std::size_t i = 0; i < c.Entries; ++i)
        table.push_back(Rgb(int(i) * 3, 255 - int(i), int(i) % 7));
    // At 13 pixels a row, 1-bit and 4-bit rows end in a partly filled byte. The read back checks
    // that those last pixels survive packing.
    TBitmap picture(13, 3, 8); // an odd width: the last byte of a row is part full
    picture.SetPalette(table);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x)
            picture.ScanLine(y)[x] = std::uint8_t((x * 5 + y) % c.Entries);

    const TBitmap packed = PackIndexedPicture(picture);

    EXPECT_EQ(packed.BitsPerPixel(), c.Bits);
    EXPECT_EQ(packed.Palette(), table);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(packed.PixelRGB(x, y), picture.PixelRGB(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Tables, PackToFewestBits,
                         ::testing::Values(TPackCase{1, 1}, TPackCase{2, 1}, TPackCase{3, 4}, TPackCase{16, 4},
                                           TPackCase{17, 8}, TPackCase{256, 8}),
                         [](const auto& info) { return "Colours" + std::to_string(info.param.Entries); });

TEST(PackToFewestBitsOthers, ComeBackAsTheyAre)
{
    const TBitmap deep(4, 4, 24);
    // A 24-bit picture, and an 8-bit one without a table, come back sharing their pixels with the
    // input instead of being repacked.
    EXPECT_TRUE(PackIndexedPicture(deep).SharesPixelsWith(deep));
    const TBitmap noTable(4, 4, 8);
    EXPECT_TRUE(PackIndexedPicture(noTable).SharesPixelsWith(noTable));
}

// ---- fully transparent pixels

struct TTransparentCase {
    TColorReduction Mode;
    TDitherMode Dither;
};

class ReduceBesideTransparent : public ::testing::TestWithParam<TTransparentCase> {};

// The opaque half comes out exactly as it does on its own: transparent
// pixels neither take error nor pass it on, and their hidden colours play no
// part in choosing a palette; they all come out transparent.
TEST_P(ReduceBesideTransparent, ReducesTheOpaquePixelsAsIfAloneAndKeepsTheRestTransparent)
{
    const TTransparentCase& c = GetParam();
    const TBitmap source = BesideTransparent(8);
    // At 8 bits Quantize chooses every one of the 128 colours either way.
    const TBitmap alone = ReduceBitmapColors(Colourful(16, 8), c.Mode, c.Dither, 8, {});
    const TBitmap result = ReduceBitmapColors(source, c.Mode, c.Dither, 8, {});
    ASSERT_FALSE(result.Empty());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) {
            if (x < 16) {
                ASSERT_TRUE(ShowsTransparent(result, x, y)) << x << "," << y;
                continue;
            }
            ASSERT_FALSE(ShowsTransparent(result, x, y)) << x << "," << y;
            ASSERT_EQ(result.PixelRGB(x, y), alone.PixelRGB(x - 16, y)) << x << "," << y;
        }
}

std::vector<TTransparentCase> TransparentCases()
{
    std::vector<TTransparentCase> cases;
    for (const TColorReduction mode : AllModes)
        if (mode != TColorReduction::None && mode != TColorReduction::Palette)
            for (const TDitherMode dither : AllDithers)
                cases.push_back({mode, dither});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ModesAndDithers, ReduceBesideTransparent, ::testing::ValuesIn(TransparentCases()),
                         [](const auto& info) {
                             return ModeName(info.param.Mode) + "_Dither" + std::to_string(int(info.param.Dither));
                         });

TEST(ReduceBitmapColors, TransparentPixelsTakeOneEntryAfterTheModesPalette)
{
    const TBitmap source = BesideTransparent(4);
    // Transparent pixels add one entry after the mode's 20. The transparent index is 20, and the
    // first 20 entries are the mode's own table.
    const TBitmap fixed = ReduceBitmapColors(source, TColorReduction::Windows20, TDitherMode::Nearest, 8, {});
    ASSERT_EQ(fixed.Palette().size(), 21u);
    EXPECT_EQ(fixed.TransparentIndex(), 20);
    EXPECT_TRUE(std::equal(Windows20Palette().begin(), Windows20Palette().end(), fixed.Palette().begin()));

    // Monochrome's 2 entries plus the transparent one make 3, which packs to 4 bits with the
    // transparent index at 2. The transparent pixel (0, 0) reads back as black.
    const TBitmap packed = PackIndexedPicture(
        ReduceBitmapColors(source, TColorReduction::Monochrome, TDitherMode::FloydSteinberg, 8, {}));
    EXPECT_EQ(packed.BitsPerPixel(), 4);
    EXPECT_EQ(packed.TransparentIndex(), 2);
    EXPECT_EQ(packed.PixelRGB(0, 0), Rgb(0, 0, 0));

    // A full table leaves room for nothing: a picture with alpha instead.
    const TBitmap full = ReduceBitmapColors(source, TColorReduction::Windows256, TDitherMode::Nearest, 8, {});
    EXPECT_EQ(full.BitsPerPixel(), 32);
    EXPECT_TRUE(full.HasAlpha());
    EXPECT_EQ(full.TransparentIndex(), -1);
}

// Quantize's last entry, and QuantizeWindows' last place before the ten
// static colours at the end.
TEST(ReduceBitmapColors, QuantizeAtEightBitsLeavesAnEntryForTransparentPixels)
{
    // Only pixel (5, 5) is fully transparent. It alone must take the reserved entry: 255 for
    // Quantize and 245 for QuantizeWindows.
    TBitmap source = Colourful(64, 64); // more than 256 colours
    source.EnableAlpha();
    source.SetOpacity(5, 5, 0);
    for (const auto& [mode, entry] :
         {std::pair{TColorReduction::Quantize, 255}, std::pair{TColorReduction::QuantizeWindows, 245}}) {
        const TBitmap result = ReduceBitmapColors(source, mode, TDitherMode::FloydSteinberg, 8, {});
        ASSERT_EQ(result.Palette().size(), 256u) << ModeName(mode);
        EXPECT_EQ(result.TransparentIndex(), entry) << ModeName(mode);
        EXPECT_EQ(result.ScanLine(5)[5], entry) << ModeName(mode);
        const std::vector<std::uint8_t> indices = Indices(result);
        EXPECT_EQ(std::count(indices.begin(), indices.end(), entry), 1) << ModeName(mode);
    }
}

// Quantize keeps the table to the colour depth asked for: one colour fewer
// leaves the transparent entry room, and packed the picture has no more
// bits per pixel than asked (2 bits take 4, the narrowest table a bitmap has).
TEST(ReduceBitmapColors, QuantizeWithTransparentPixelsKeepsToTheColourDepth)
{
    TBitmap source = Colourful(64, 64); // more than 256 colours
    source.EnableAlpha();
    source.SetOpacity(5, 5, 0);
    const struct {
        int bits;
        int packedBits;
    } cases[] = {{1, 1}, {2, 4}, {4, 4}, {8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const TBitmap result = ReduceBitmapColors(source, TColorReduction::Quantize, TDitherMode::Nearest, c.bits, {});
        ASSERT_EQ(result.Palette().size(), std::size_t(1) << c.bits);
        EXPECT_EQ(result.TransparentIndex(), (1 << c.bits) - 1);
        const TBitmap packed = PackIndexedPicture(result);
        EXPECT_EQ(packed.BitsPerPixel(), c.packedBits);
        EXPECT_EQ(packed.PixelRGB(5, 5), result.PixelRGB(5, 5));
    }
}

TEST(ReduceBitmapColors, APictureWithAlphaButNoTransparentPixelReducesAsItsColoursDo)
{
    TBitmap withAlpha = Colourful(24, 10);
    withAlpha.EnableAlpha();
    // Opacity 128 is partly transparent, not fully. The result must have no transparent index and
    // must match the reduction of the picture without alpha in table and indices.
    withAlpha.SetOpacity(3, 3, 128); // partly transparent pixels reduce as opaque colours
    for (const TColorReduction mode : {TColorReduction::Quantize, TColorReduction::Windows20}) {
        const TBitmap result = ReduceBitmapColors(withAlpha, mode, TDitherMode::Stucki, 4, {});
        const TBitmap colours = ReduceBitmapColors(Colourful(24, 10), mode, TDitherMode::Stucki, 4, {});
        EXPECT_EQ(result.TransparentIndex(), -1);
        EXPECT_EQ(result.Palette(), colours.Palette());
        EXPECT_EQ(Indices(result), Indices(colours));
    }
}

TEST(ReduceBitmapColors, NoneKeepsAPictureWithTransparencyAsItIs)
{
    // None returns the transparent picture itself, sharing its pixels and not converting it to 24
    // bits.
    const TBitmap source = BesideTransparent(3);
    const TBitmap result = ReduceBitmapColors(source, TColorReduction::None, TDitherMode::Nearest, 8, {});
    EXPECT_TRUE(result.SharesPixelsWith(source));
}

// ---- a palette file's colours, matched exactly

std::vector<TColor32> SixteenColours()
{
    // A fixed 16-entry table with no repeated colours, used as a given palette.
    return {Rgb(0, 0, 0),      Rgb(29, 43, 83),   Rgb(126, 37, 83),  Rgb(0, 135, 81),
            Rgb(171, 82, 54),  Rgb(95, 87, 79),   Rgb(194, 195, 199), Rgb(255, 241, 232),
            Rgb(255, 0, 77),   Rgb(255, 163, 0),  Rgb(255, 236, 39),  Rgb(0, 228, 54),
            Rgb(41, 173, 255), Rgb(131, 118, 156), Rgb(255, 119, 168), Rgb(255, 204, 170)};
}

// Squared distance in RGB or in OKLab over every entry. The comparison is strict, so on a tie the
// first entry wins.
int BruteForceNearest(TColor32 c, const std::vector<TColor32>& palette, TColorMetric metric)
{
    int best = 0;
    double bestDistance = 1e300;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        double d = 0;
        if (metric == TColorMetric::Rgb) {
            const int dr = RedComponent(c) - RedComponent(palette[i]), dg = GreenComponent(c) - GreenComponent(palette[i]),
                      db = BlueComponent(c) - BlueComponent(palette[i]);
            d = dr * dr + dg * dg + db * db;
        } else {
            const TOkLab a = ToOkLab(c), b = ToOkLab(palette[i]);
            d = double(a.L - b.L) * (a.L - b.L) + double(a.A - b.A) * (a.A - b.A) + double(a.B - b.B) * (a.B - b.B);
        }
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

TEST(ReduceToPalette, NearestTakesTheExactNearestEntryByEachMetric)
{
    const TBitmap source = Colourful(40, 30);
    const std::vector<TColor32> palette = SixteenColours();
    for (const TColorMetric metric : {TColorMetric::Rgb, TColorMetric::OkLab}) {
        // Without dithering, every index must equal the exact nearest entry found by brute force,
        // and the table must be returned as given.
        const TBitmap result = ReduceToPalette(source, palette, TDitherMode::Nearest, metric);
        ASSERT_EQ(result.Palette(), palette);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(result.ScanLine(y)[x], BruteForceNearest(source.PixelRGB(x, y), palette, metric))
                    << int(metric) << " " << x << "," << y;
    }
}

TEST(ReduceToPalette, MetricsDisagreeWhereTheEyeAndTheNumbersDo)
{
    // A dark saturated blue: nearest in RGB is the dark grey, nearest as
    // seen (OKLab) is the blue.
    const std::vector<TColor32> palette = {Rgb(60, 60, 60), Rgb(0, 0, 160)};
    const TBitmap source = Row({Rgb(20, 20, 90)});
    // In RGB, (20, 20, 90) is 40² + 40² + 30² = 4100 from the grey and 20² + 20² + 70² = 5700 from
    // the blue, so it maps to the grey.
    EXPECT_EQ(ReduceToPalette(source, palette, TDitherMode::Nearest, TColorMetric::Rgb).ScanLine(0)[0], 0);
    EXPECT_EQ(ReduceToPalette(source, palette, TDitherMode::Nearest, TColorMetric::OkLab).ScanLine(0)[0], 1);
    // Reference points of the OKLab conversion: white has L = 1 and A = 0, and pure red has the
    // three values checked below.
    const TOkLab white = ToOkLab(Rgb(255, 255, 255)), red = ToOkLab(Rgb(255, 0, 0));
    EXPECT_NEAR(white.L, 1.0, 1e-4);
    EXPECT_NEAR(white.A, 0.0, 1e-4);
    EXPECT_NEAR(red.L, 0.6280, 1e-3);
    EXPECT_NEAR(red.A, 0.2249, 1e-3);
    EXPECT_NEAR(red.B, 0.1258, 1e-3);
}

TEST(ReduceToPalette, ATieGoesToTheFirstEntryAndRepeatedColoursKeepTheirPlaces)
{
    const std::vector<TColor32> palette = {Rgb(10, 10, 10), Rgb(30, 30, 30), Rgb(10, 10, 10)};
    // (20, 20, 20) is 10 from both 10 and 30 per channel, and (10, 10, 10) matches both entries 0
    // and 2. Both go to entry 0. (29, 29, 29) goes to entry 1. The repeated entry stays in the
    // table.
    const TBitmap result = ReduceToPalette(Row({Rgb(20, 20, 20), Rgb(10, 10, 10), Rgb(29, 29, 29)}), palette,
                                           TDitherMode::Nearest, TColorMetric::Rgb);
    EXPECT_EQ(result.Palette(), palette);
    EXPECT_EQ(Indices(result), (std::vector<std::uint8_t>{0, 0, 1}));
}

class ReduceToPaletteDithers : public ::testing::TestWithParam<TDitherMode> {};

TEST_P(ReduceToPaletteDithers, EveryPixelIsAPaletteColourAndTransparentPixelsStay)
{
    for (const TColorMetric metric : {TColorMetric::Rgb, TColorMetric::OkLab}) {
        const TBitmap result = ReduceToPalette(BesideTransparent(12), SixteenColours(), GetParam(), metric);
        // The transparent entry is placed right after the 16 colours, at 16. Only the transparent
        // left half may use it, with any dither and either metric.
        ASSERT_EQ(result.TransparentIndex(), 16);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(result.ScanLine(y)[x] == 16, x < 16) << x << "," << y;
        const TBitmap viaMode =
            ReduceBitmapColors(BesideTransparent(12), TColorReduction::PaletteFile, GetParam(), 8, SixteenColours());
        if (metric == TColorMetric::Rgb) {
            EXPECT_EQ(Indices(viaMode), Indices(result)) << "the mode is the RGB metric";
        }
    }
    // An empty table gives an empty result for every dither.
    EXPECT_TRUE(ReduceToPalette(Colourful(4, 4), {}, GetParam(), TColorMetric::Rgb).Empty());
}

INSTANTIATE_TEST_SUITE_P(Dithers, ReduceToPaletteDithers, ::testing::ValuesIn(AllDithers),
                         [](const auto& info) { return "Dither" + std::to_string(int(info.param)); });

} // namespace
