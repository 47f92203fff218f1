/*
 * Tests the palette reader, writer and picture palette extractor. DecodePaletteFile takes raw
 * bytes and a file name and gives back colours, a name and a column count, or throws ETessarel
 * with a message naming the file and, for text formats, the line. The helpers here build the text
 * and binary layouts byte by byte, so each case states the exact file under test. Writing is
 * checked by reading each output back, and the format registry is checked so that every format it
 * writes reads back as itself.
 */
#include "colours/uPaletteFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "platform/TBitmap.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uPngFormat.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

TColor32 Rgb(int r, int g, int b)
{
    // Keeps only the low 24 bits, red, green and blue, so expected values match decoded colours
    // that carry no alpha.
    return Color32(r, g, b, 0) & 0x00FFFFFFu;
}

// Red, a repeated grey, and a blue: the same palette written every way.
const std::vector<TColor32> Three = {Rgb(255, 0, 0), Rgb(17, 17, 17), Rgb(17, 17, 17), Rgb(0, 64, 255)};

// Wraps one chunk in a RIFF container. The size field counts the four-byte "PAL " type plus the
// eight-byte chunk header plus the chunk data.
Bytes Riff(const Bytes& data, const std::string& chunk = "data")
{
    Bytes b = Text("RIFF");
    const auto u32 = [&b](std::size_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    };
    // Little-endian 32-bit size, lowest byte first.
    u32(4 + 8 + data.size());
    b.insert(b.end(), {'P', 'A', 'L', ' '});
    b.insert(b.end(), chunk.begin(), chunk.end());
    u32(data.size());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Palette data: a 16-bit version and a 16-bit count, both little-endian, then four bytes per
// colour, red, green, blue and a zero flag byte.
Bytes RiffData(const std::vector<TColor32>& colours, unsigned version = 0x0300)
{
    Bytes d = {std::uint8_t(version & 0xFF), std::uint8_t(version >> 8), std::uint8_t(colours.size() & 0xFF),
               std::uint8_t(colours.size() >> 8)};
    for (const TColor32 c : colours)
        d.insert(d.end(), {RedComponent(c), GreenComponent(c), BlueComponent(c), 0});
    return d;
}

// An Adobe colour table: 256 RGB triples, 768 bytes, with unused entries left black.
Bytes Act(const std::vector<TColor32>& colours, bool withCount)
{
    Bytes b(768, 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        b[3 * i] = RedComponent(colours[i]);
        b[3 * i + 1] = GreenComponent(colours[i]);
        b[3 * i + 2] = BlueComponent(colours[i]);
    }
    // The optional four-byte tail: a big-endian 16-bit count (high byte 0, then the count)
    // followed by two 0xFF bytes, giving 772 bytes in all.
    if (withCount)
        b.insert(b.end(), {0, std::uint8_t(colours.size()), 0xFF, 0xFF});
    return b;
}

// A strip of `block` x `block` squares, one colour each, in a picture.
TBitmap Strip(const std::vector<TColor32>& colours, int block)
{
    // 24 bits per pixel, so every pixel is opaque. Three colours with block 8 give a 24 by 8
    // picture.
    TBitmap b(int(colours.size()) * block, block, 24);
    for (int y = 0; y < block; ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixelRGB(x, y, colours[std::size_t(x / block)]);
    return b;
}

// One readable file and what reading it must give. PaletteName defaults to the file's base name
// when the file names none, and Columns is 0 unless the file sets it.
struct TReadCase {
    const char* Name;
    const char* FileName;
    Bytes File;
    std::vector<TColor32> Colours;
    std::string PaletteName;
    int Columns;
};

class PaletteRead : public ::testing::TestWithParam<TReadCase> {};

TEST_P(PaletteRead, GivesTheColoursInTheFilesOrder)
{
    const TReadCase& c = GetParam();
    const TPaletteFile palette = DecodePaletteFile(c.File, c.FileName);
    EXPECT_EQ(palette.Colours, c.Colours);
    EXPECT_EQ(palette.Name, c.PaletteName);
    EXPECT_EQ(palette.Columns, c.Columns);
}

// Three without its repeated grey: a picture gives each colour only once.
const std::vector<TColor32> Distinct = {Rgb(255, 0, 0), Rgb(17, 17, 17), Rgb(0, 64, 255)};

// GIMP lines may use tabs or runs of spaces and may carry a colour name after the numbers.
// Comments and blank lines are skipped, and CR LF line ends and a leading byte order mark are
// allowed. Hex lines may start with '#'. Paint.NET lines are AARRGGBB, so both 80111111 and
// ff111111 give the grey with alpha dropped. The last two cases show that the file's first bytes
// decide the format over its extension.
INSTANTIATE_TEST_SUITE_P(
    Formats, PaletteRead,
    ::testing::Values(
        TReadCase{"Gimp", "dawn.gpl",
                  Text("GIMP Palette\nName: Dawn Bringer\nColumns: 4\n# a comment\n\n255   0   0\tRed\n"
                       " 17\t17 17 grey with spaces\n17 17 17\n  0  64 255\n"),
                  Three, "Dawn Bringer", 4},
        TReadCase{"GimpCrlfAndByteOrderMark", "x.gpl",
                  Text("\xEF\xBB\xBFGIMP Palette\r\n255 0 0\r\n17 17 17\r\n17 17 17\r\n0 64 255\r\n"), Three, "x", 0},
        TReadCase{"Hex", "pico.hex", Text("ff0000\n#111111\n111111\n\n0040FF"), Three, "pico", 0},
        TReadCase{"Jasc", "old.pal", Text("JASC-PAL\r\n0100\r\n4\r\n255 0 0\r\n17 17 17\r\n17 17 17\r\n0 64 255\r\n"),
                  Three, "old", 0},
        TReadCase{"JascWithAlphaColumn", "a.pal", Text("JASC-PAL\n0100\n1\n255 0 0 255\n"), {Rgb(255, 0, 0)}, "a", 0},
        TReadCase{"Riff", "win.pal", Riff(RiffData(Three)), Three, "win", 0},
        TReadCase{"RiffAfterAnotherChunk", "win.pal",
                  [] {
                      Bytes b = Riff(RiffData(Three));
                      // The chunk claims 3 data bytes and carries a fourth as padding, so the
                      // reader must round odd chunk sizes up to an even length to find the data
                      // chunk.
                      const Bytes other = {'o', 't', 'h', 'r', 3, 0, 0, 0, 1, 2, 3, 0}; // odd size, padded
                      // Offset 12 is just after "RIFF", the size field and "PAL ", where the first
                      // chunk begins.
                      b.insert(b.begin() + 12, other.begin(), other.end());
                      return b;
                  }(),
                  Three, "win", 0},
        TReadCase{"AdobeWithCount", "t.act", Act(Three, true), Three, "t", 0},
        TReadCase{"AdobeWithoutCountHas256", "t.act", Act(Three, false),
                  [] {
                      // Without the count tail, all 256 entries are read, and the unset ones are
                      // black.
                      std::vector<TColor32> all(256, 0);
                      std::copy(Three.begin(), Three.end(), all.begin());
                      return all;
                  }(),
                  "t", 0},
        TReadCase{"PaintDotNet", "p.txt", Text("; paint palette\nFFFF0000\n80111111\nff111111\n;x\nFF0040FF\n"), Three,
                  "p", 0},
        TReadCase{"PngStripOfEightPixelSquares", "strip.png", EncodePng(Strip(Three, 8), 9), Distinct, "strip", 0},
        TReadCase{"BmpStrip", "strip.bmp", EncodeBmp(Strip(Three, 3)), Distinct, "strip", 0},
        TReadCase{"ContentBeatsTheExtension", "colours.txt", Text("GIMP Palette\n1 2 3\n"), {Rgb(1, 2, 3)}, "colours",
                  0},
        TReadCase{"JascContentBeatsTheGimpExtension", "old.gpl", Text("JASC-PAL\n0100\n1\n1 2 3\n"),
                  {Rgb(1, 2, 3)}, "old", 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PaletteRead, APicturesTransparentPixelsGiveNoColour)
{
    TBitmap strip = TBitmap::Transparent(4, 1);
    // Pixels 0 and 2 stay fully transparent and must give no colour.
    strip.SetPixelRGB(1, 0, Rgb(9, 8, 7));
    strip.SetOpacity(1, 0, 255);
    strip.SetPixelRGB(3, 0, Rgb(1, 1, 1));
    // A partly opaque pixel, at opacity 40, still gives its colour.
    strip.SetOpacity(3, 0, 40);
    EXPECT_EQ(DecodePaletteFile(EncodePng(strip, 9), "s.png").Colours, (std::vector<TColor32>{Rgb(9, 8, 7), Rgb(1, 1, 1)}));
}

// A file that must fail to read, with the exact message expected.
struct TBadCase {
    const char* Name;
    const char* FileName;
    Bytes File;
    std::string Message;
};

class PaletteReadFailure : public ::testing::TestWithParam<TBadCase> {};

TEST_P(PaletteReadFailure, NamesTheFileAndTheLine)
{
    const TBadCase& c = GetParam();
    try {
        DecodePaletteFile(c.File, c.FileName);
        FAIL() << "read without complaint";
    } catch (const ETessarel& e) {
        EXPECT_EQ(std::string(e.what()), c.Message);
    }
}

std::string Lines(int count, const std::string& line)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

// Text formats report "name, line N:" and binary formats only "name:". An echoed line longer than
// 40 characters is cut to its first 40 followed by an ellipsis: "1 2 " plus 37 threes is 41
// characters and shows as "1 2 " plus 36 threes.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, PaletteReadFailure,
    ::testing::Values(
        TBadCase{"GimpHeaderMissing", "a.gpl", Text("255 0 0\n"),
                 "a.gpl, line 1: a GIMP palette starts with \"GIMP Palette\""},
        TBadCase{"GimpChannelTooLarge", "a.gpl", Text("GIMP Palette\n# x\n12 300 4 Oops\n"),
                 "a.gpl, line 3: \"12 300 4 Oops\" is not a colour (red, green and blue, 0 to 255)"},
        TBadCase{"GimpNegative", "a.gpl", Text("GIMP Palette\n-1 0 0\n"),
                 "a.gpl, line 2: \"-1 0 0\" is not a colour (red, green and blue, 0 to 255)"},
        TBadCase{"GimpTwoNumbers", "a.gpl", Text("GIMP Palette\n1 2\n"),
                 "a.gpl, line 2: \"1 2\" is not a colour (red, green and blue, 0 to 255)"},
        TBadCase{"GimpColumnsNotANumber", "a.gpl", Text("GIMP Palette\nColumns: many\n"),
                 "a.gpl, line 2: \"Columns:\" takes a number from 0 to 256"},
        TBadCase{"GimpNoColours", "a.gpl", Text("GIMP Palette\nName: empty\n"), "a.gpl: the palette holds no colours"},
        TBadCase{"GimpMoreThan256", "a.gpl", Text("GIMP Palette\n" + Lines(257, "1 2 3\n")),
                 "a.gpl, line 258: more than 256 colours"},
        TBadCase{"HexFiveDigits", "h.hex", Text("ff0000\n12345\n"),
                 "h.hex, line 2: \"12345\" is not a colour (six hexadecimal digits, RRGGBB)"},
        TBadCase{"HexNotHex", "h.hex", Text("gg0000\n"),
                 "h.hex, line 1: \"gg0000\" is not a colour (six hexadecimal digits, RRGGBB)"},
        TBadCase{"HexLineOf64KiB", "h.hex", Text(std::string(65536, 'a') + "\n"),
                 "h.hex, line 1: \"" + std::string(40, 'a') + "\u2026\" is not a colour (six hexadecimal digits, RRGGBB)"},
        TBadCase{"GimpLineOf41Characters", "a.gpl", Text("GIMP Palette\n1 2 " + std::string(37, '3') + "\n"),
                 "a.gpl, line 2: \"1 2 " + std::string(36, '3') + "\u2026\" is not a colour (red, green and blue, 0 to 255)"},
        TBadCase{"HexEmpty", "h.hex", {}, "h.hex: the palette holds no colours"},
        TBadCase{"JascWrongVersion", "j.pal", Text("JASC-PAL\n0200\n1\n1 2 3\n"),
                 "j.pal, line 2: a JASC palette of version \"0100\" is expected"},
        TBadCase{"JascCountZero", "j.pal", Text("JASC-PAL\n0100\n0\n"),
                 "j.pal, line 3: the count of colours must be a number from 1 to 256"},
        TBadCase{"JascCutShort", "j.pal", Text("JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n"),
                 "j.pal, line 6: the file ends after 2 of 3 colours"},
        TBadCase{"JascMoreThanItsCount", "j.pal", Text("JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n"),
                 "j.pal, line 5: more colours than the count of 1"},
        TBadCase{"PalNeitherKind", "j.pal", Text("hello\n"), "j.pal, line 1: a JASC palette starts with \"JASC-PAL\""},
        TBadCase{"RiffNotAPalette", "r.pal", Text("RIFFxxxxWAVEdata"), "r.pal: a RIFF file that is not a palette"},
        TBadCase{"RiffWrongVersion", "r.pal", Riff(RiffData(Three, 0x0200)), "r.pal: a RIFF palette of version 3.0 is expected"},
        TBadCase{"RiffCountBeyondTheChunk", "r.pal",
                 [] {
                     Bytes d = RiffData(Three);
                     // Sets the low byte of the count to 9 while the chunk still holds only 3
                     // colours.
                     d[2] = 9;
                     return Riff(d);
                 }(),
                 "r.pal: the data chunk holds fewer colours than its count of 9"},
        TBadCase{"RiffChunkPastTheEnd", "r.pal",
                 [] {
                     Bytes b = Riff(RiffData(Three));
                     // Cutting 3 bytes leaves the data chunk's stated size larger than what
                     // remains in the file.
                     b.resize(b.size() - 3);
                     return b;
                 }(),
                 "r.pal: a chunk of the RIFF palette runs past the end of the file"},
        TBadCase{"RiffNoDataChunk", "r.pal", Riff(RiffData(Three), "junk"), "r.pal: the RIFF palette has no data chunk"},
        TBadCase{"AdobeWrongSize", "t.act", Bytes(700, 0), "t.act: an Adobe colour table is 768 or 772 bytes long, not 700"},
        TBadCase{"AdobeCountZero", "t.act",
                 [] {
                     Bytes b = Act(Three, true);
                     // Byte 769 is the low byte of the big-endian count, so the count becomes 0.
                     b[769] = 0;
                     return b;
                 }(),
                 "t.act: the count of colours must be from 1 to 256, not 0"},
        TBadCase{"PaintDotNetSixDigits", "p.txt", Text(";x\nFF0000\n"),
                 "p.txt, line 2: \"FF0000\" is not a colour (eight hexadecimal digits, AARRGGBB)"},
        TBadCase{"PictureOfTooManyColours", "many.png",
                 [] {
                     // 300 columns with red x % 256 and green x / 256 give 300 different colours,
                     // more than a palette can hold.
                     TBitmap b(300, 1, 24);
                     for (int x = 0; x < 300; ++x)
                         b.SetPixelRGB(x, 0, Rgb(x % 256, x / 256, 0));
                     return EncodePng(b, 1);
                 }(),
                 "many.png: the picture has more than 256 colours"},
        TBadCase{"PictureOfNoRows", "wide.bmp",
                  [] {
                      // A bitmap header declaring 2^27 columns and no rows.
                      Bytes b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 8,
                                 0, 0, 0, 0, 1, 0, 24, 0};
                      // Pads the header out to its full 54 bytes, with no pixel data following.
                      b.resize(54, 0);
                      return b;
                  }(),
                  "wide.bmp: the picture has no opaque pixel to take a colour from"},
        TBadCase{"NotAPicture", "x.png", Text("GIMP Palette\n1 2 3\n"), "x.png: not a PNG picture"},
        TBadCase{"BinaryText", "x.hex", Bytes{'f', 0, 'f'}, "x.hex: not a text file"},
        TBadCase{"UnknownKind", "x.doc", Text("hello"), "x.doc: not a palette file (.gpl, .hex, .pal, .act, .txt, .png, .bmp)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Pixel 3, grey 99, is made transparent. The full extraction must give the opaque colours once
// each, in row-by-row order, with the repeated 5,5,5 kept only at its first place.
TEST(ExtractPalette, DistinctColoursInReadingOrderOrAQuantisedChoice)
{
    TBitmap sheet = TBitmap::Transparent(3, 2);
    const TColor32 pixels[] = {Rgb(5, 5, 5), Rgb(200, 0, 0), Rgb(5, 5, 5), Rgb(99, 99, 99), Rgb(0, 0, 250), Rgb(1, 2, 3)};
    for (int i = 0; i < 6; ++i) {
        sheet.SetPixelRGB(i % 3, i / 3, pixels[i]);
        sheet.SetOpacity(i % 3, i / 3, i == 3 ? 0 : 255);
    }
    EXPECT_EQ(ExtractPalette(sheet), (std::vector<TColor32>{Rgb(5, 5, 5), Rgb(200, 0, 0), Rgb(0, 0, 250), Rgb(1, 2, 3)}));
    // With a limit of 2 the choice is reduced to two colours, and the transparent grey still must
    // not appear.
    const std::vector<TColor32> two = ExtractPalette(sheet, 2);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(std::count(two.begin(), two.end(), Rgb(99, 99, 99)), 0) << "a hidden colour is no colour";

    // Every (x, y) gives a different red and green pair, so the picture has 4096 colours. With no
    // limit given the result holds 256.
    TBitmap many(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            many.SetPixelRGB(x, y, Rgb(x * 4, y * 4, (x + y) * 2));
    EXPECT_EQ(ExtractPalette(many).size(), 256u);
}

class PaletteWrite : public ::testing::TestWithParam<const char*> {};

// Written, then read back: the same colours in the same order (a picture
// strip keeps each colour once).
TEST_P(PaletteWrite, ReadsBackTheSameColours)
{
    const std::string fileName = std::string("out") + GetParam();
    const Bytes file = EncodePaletteFile(Three, "Three", fileName);
    const TPaletteFile back = DecodePaletteFile(file, fileName);
    // The picture strip drops the repeated grey. The text and binary formats keep all four entries
    // in order.
    EXPECT_EQ(back.Colours, fileName.ends_with(".png") ? Distinct : Three);
    // Only the GIMP format stores a name. The others take it from the file's base name, "out".
    EXPECT_EQ(back.Name, fileName.ends_with(".gpl") ? "Three" : "out");

    std::vector<TColor32> full;
    // Red equals i, so all 256 colours differ and even the picture strip keeps every one in order.
    for (int i = 0; i < 256; ++i)
        full.push_back(Rgb(i, 255 - i, (i * 7) % 256));
    EXPECT_EQ(DecodePaletteFile(EncodePaletteFile(full, "Full", fileName), fileName).Colours, full);
}

// The test name skips the leading dot of the extension, since names may not contain '.'.
INSTANTIATE_TEST_SUITE_P(Formats, PaletteWrite, ::testing::Values(".gpl", ".hex", ".pal", ".act", ".png"),
                         [](const auto& info) { return std::string(info.param + 1); });

// Every format the registry writes reads back as itself, under its own
// extension, and has a name for the save dialog.
TEST(PaletteFormats, EveryWrittenFormatReadsBackUnderItsExtension)
{
    int written = 0;
    for (const TPaletteFormat& format : PaletteFormats()) {
        // Formats that can only be read have no Write function and are skipped.
        if (!format.Write)
            continue;
        SCOPED_TRACE(std::string(format.Extension));
        ++written;
        EXPECT_FALSE(format.WriteLabel.empty());
        const std::string fileName = "out" + std::string(format.Extension);
        const TPaletteFile back = DecodePaletteFile(format.Write(Three, "Three"), fileName);
        // Picture formats drop repeated colours, as in the PNG case above.
        EXPECT_EQ(back.Colours, format.Kind == TPaletteFormat::TKind::Picture ? Distinct : Three);
    }
    // Five written formats, matching the list of writable extensions in the refusal message below.
    EXPECT_EQ(written, 5);
}

TEST(PaletteWrite, WritesTheKnownLayouts)
{
    // The line break in the name becomes a space, Columns is the number of colours, and each line
    // gives the channels right-aligned in three places, then a tab and the hex form.
    EXPECT_EQ(EncodePaletteFile({Rgb(255, 0, 0), Rgb(1, 2, 3)}, "Two\nLines", "a.gpl"),
              Text("GIMP Palette\nName: Two Lines\nColumns: 2\n#\n255   0   0\tff0000\n  1   2   3\t010203\n"));
    EXPECT_EQ(EncodePaletteFile({Rgb(255, 0, 0)}, "x", "a.hex"), Text("ff0000\n"));
    // The extension is matched regardless of case, and JASC files use CR LF line ends.
    EXPECT_EQ(EncodePaletteFile({Rgb(255, 0, 0)}, "x", "a.PAL"), Text("JASC-PAL\r\n0100\r\n1\r\n255 0 0\r\n"));
    const Bytes act = EncodePaletteFile({Rgb(255, 0, 0)}, "x", "a.act");
    ASSERT_EQ(act.size(), 772u);
    // The first colour sits in the first three bytes. The tail holds count 1, big-endian, then the
    // two 0xFF bytes.
    EXPECT_EQ((Bytes{act[0], act[1], act[2], act[3], act[768], act[769], act[770], act[771]}),
              (Bytes{255, 0, 0, 0, 0, 1, 0xFF, 0xFF}));
}

TEST(PaletteWrite, RefusesWhatNoFileCanHold)
{
    // Writing throws on an unknown extension, an empty palette, or more than 256 colours.
    EXPECT_THROW(EncodePaletteFile(Three, "x", "a.jpg"), ETessarel);
    EXPECT_THROW(EncodePaletteFile({}, "x", "a.gpl"), ETessarel);
    EXPECT_THROW(EncodePaletteFile(std::vector<TColor32>(257, 0), "x", "a.hex"), ETessarel);
    // The message must list the extensions that can be written.
    try {
        EncodePaletteFile(Three, "x", "a.jpg");
    } catch (const ETessarel& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write a palette as \".jpg\": the formats written are .gpl, .hex, .pal, .act, .png");
    }
}

} // namespace
