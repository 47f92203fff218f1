// One table of malformed files across the formats, each opened through the
// real window the way the user opens it: the exact message the stop box
// shows, and nothing changed (the picture, the grid, the caption, the
// current file, the recent files and the file on disk). Damage the readers
// tolerate by design (run-length data past the edges, clipped) opens without
// a message. The colour settings file is read when the window is made and
// never complains; its rows give the colours read instead. A presets file's
// second line is chosen in the Special Effects Engine, which is then
// cancelled. A palette file is loaded into the palette picker with "Load
// Palette..."; its message starts with the file's path.
//
// A new kind of file joins with a value of TFileKind, its rows in
// MalformedFileTable() and a branch in the test that opens it.
#include <zlib.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "colours/uRecentPalettes.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/ui/Controls.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"
#include "ui/dialogs/uConvolve5.h"
#include "ui/widgets/TImage32.h"

namespace {

using filetest::Bytes;
using filetest::TBytes;

// Chooses the check the test runs for a row. ColourSettings, Presets and PaletteFile each have
// their own, while Tileset and TiledTileset both go to CheckTileset, which writes the neighbouring
// pictures only for TiledTileset.
enum class TFileKind {
    Tileset,        // opened with File > Open; the extension picks the reader
    ColourSettings, // the colour settings file beside the program
    Presets,        // the convolution presets file beside the program
    PaletteFile,    // loaded with the palette picker's "Load Palette..."
    TiledTileset,   // opened with File > Open beside its picture sheet.png (32 x 24)
};

// One row of the table. SCOPED_TRACE puts name on failures. fileName is the file's name in the
// temporary folder and is empty for the colour settings and presets rows, whose paths come from
// SiblingFile.
struct MalformedCase {
    const char* name;
    TFileKind kind;
    const char* fileName;
    // The whole file, written as is; an empty vector makes an empty file.
    Bytes bytes;
    // The stop box's text (a tileset's, a palette file's or a Tiled
    // tileset's after its path, a preset's after its path and line); none: the file opens (a tileset) or is read
    // without a word (the colour settings file).
    const char* message;
    // The colour settings read: foreground, background.
    TColor32 foreground = 0;
    // Read only by CheckColourSettings; rows of other kinds leave foreground and background at 0.
    TColor32 background = 0;
};

// After the file's path.
const char* const NotValid = ": Bitmap image is not valid";
// Shared by the tileset, bitmap and PNG rows whose file stops inside a header, a colour table, a
// length field or a chunk.
const char* const EndsEarly = ": the file ends early (Stream read error)";

// --- Bitmaps -----------------------------------------------------------------

Bytes Info40(std::int32_t w, std::int32_t h, std::uint32_t bpp, std::uint32_t compression = 0, std::uint32_t used = 0,
             std::uint32_t planes = 1)
{
    // A 40-byte information header: size 40, signed width and height so rows can make them
    // negative, planes, bits per pixel, compression, a zero image size, two equal resolution
    // fields, colours used and a zero important-colour count. 4+4+4+2+2+4+4+4+4+4+4 makes the 40.
    return TBytes().U32(40).I32(w).I32(h).U16(planes).U16(bpp).U32(compression).U32(0).U32(2835).U32(2835).U32(used)
        .U32(0).Get();
}

Bytes Bmp(const Bytes& info, const Bytes& rest)
{
    // Puts the 14-byte file header in front: "BM", the total size, then two zero words. For
    // Bmp(Info40(1, 1, 24), Zeros(4)) the total is 14 + 40 + 4 = 58, the N given by the
    // SetsSkipSmallest row.
    return TBytes().U8({'B', 'M'}).U32(std::uint32_t(14 + info.size() + rest.size())).U32(0).U32(0).Append(info)
        .Append(rest).Get();
}

Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

// The three 32-bit masks that follow the header when compression is 3. The mask rows add a fourth
// word, 7, as the one pixel's padded row. In those rows 0xF800 and 0x0FE0 share bit 0x0800, 0xF00F
// has two separate runs of bits, and 0xF0000 lies above a 16-bit pixel.
Bytes Masks(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return TBytes().U32(r).U32(g).U32(b).Get(); }

// Keeps the first size bytes. Every call here shortens, so the reader meets the end early, while a
// larger size would pad with zeros.
Bytes Cut(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

// A tileset file with the grid 8, 8, 8, 0, 2, 2 and a length field given apart from the picture.
// The length rows can then claim -1, INT_MIN, INT_MAX or one byte more than follows.
Bytes Sets(std::int32_t length, const Bytes& picture)
{
    return TBytes().I32(8).I32(8).I32(8).I32(0).I32(2).I32(2).I32(length).Append(picture).Get();
}

// The length matching the picture, for rows whose fault lies inside the picture or after it.
Bytes Sets(const Bytes& picture) { return Sets(std::int32_t(picture.size()), picture); }

// --- PNG -----------------------------------------------------------------------

class TPng {
public:
    // Starts with the eight-byte PNG signature. Each builder call appends and returns *this, so a
    // file is written as one chain ending in Get().
    TPng() { bytes_ = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }
    TPng& Chunk(const char* kind, const Bytes& data, bool goodCrc = true)
    {
        Big(std::uint32_t(data.size()));
        Bytes body(kind, kind + 4);
        body.insert(body.end(), data.begin(), data.end());
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        // The CRC covers the type and data but not the length. Flipping its lowest bit when
        // goodCrc is false gives a checksum that cannot match.
        Big(std::uint32_t(crc32(0, body.data(), uInt(body.size()))) ^ (goodCrc ? 0u : 1u));
        return *this;
    }
    // A chunk header that declares `length` bytes, with none following.
    TPng& Declared(const char* kind, std::uint32_t length)
    {
        Big(length);
        bytes_.insert(bytes_.end(), kind, kind + 4);
        return *this;
    }
    // The 13 data bytes are built in a scratch TPng whose signature is cleared first: width,
    // height, depth, colour type, then zero compression, filter and interlace. Header(3, 2, 8, 2)
    // declares a 3 x 2 picture of 8-bit RGB.
    TPng& Header(std::uint32_t w, std::uint32_t h, int depth, int colour, bool goodCrc = true)
    {
        TPng header;
        header.bytes_.clear();
        header.Big(w).Big(h);
        header.bytes_.insert(header.bytes_.end(), {std::uint8_t(depth), std::uint8_t(colour), 0, 0, 0});
        return Chunk("IHDR", header.bytes_, goodCrc);
    }
    // Rows of zero bytes, each behind filter byte 0, compressed.
    TPng& Data(std::size_t rowBytes, std::size_t rows, bool goodCrc = true)
    {
        // Each row is rowBytes plus a filter byte, so Data(9, 2) packs 20 zero bytes, two rows of
        // a 3-pixel RGB picture. Data(9, 1) under a 2-row header gives the "Not enough image data"
        // row.
        return Chunk("IDAT", Packed(Bytes((rowBytes + 1) * rows, 0)), goodCrc);
    }
    // IEND has no data and always a good CRC.
    TPng& End() { return Chunk("IEND", {}); }
    Bytes Get() const { return bytes_; }

    // compressBound allows for the worst case. compress2 at level 9 writes a zlib stream and
    // reports the bytes it used through size, which trims the buffer.
    static Bytes Packed(const Bytes& raw)
    {
        Bytes packed(compressBound(uLong(raw.size())));
        uLongf size = uLongf(packed.size());
        compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 9);
        packed.resize(size);
        return packed;
    }

private:
    // Appends v with the most significant byte first, the order PNG stores numbers in: 13 becomes
    // 00 00 00 0D.
    TPng& Big(std::uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            bytes_.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes bytes_;
};

// entries colours of three bytes each, all 0x40. 300 entries make 900 bytes, more colours than a
// PNG palette may hold.
Bytes Palette(int entries) { return Bytes(std::size_t(entries) * 3, 0x40); }

// --- INI -----------------------------------------------------------------------

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// --- Palette files -------------------------------------------------------------

// A RIFF palette: the header, then one chunk of that kind.
Bytes RiffPalette(const std::string& chunk, const Bytes& data)
{
    // The RIFF size counts what follows it: 4 bytes of "PAL ", the chunk's 8-byte header and its
    // data. With RiffData's 16 bytes the file is 36 bytes, so RiffChunkPastTheEnd's cut to 25
    // leaves 5 of the 16 data bytes.
    return TBytes().Append(Text("RIFF")).U32(std::uint32_t(4 + 8 + data.size())).Append(Text("PAL "))
        .Append(Text(chunk)).U32(std::uint32_t(data.size())).Append(data).Get();
}

// Version 3.0, `count` colours declared, three given.
Bytes RiffData(std::uint16_t version, std::uint16_t count)
{
    // Two 16-bit fields, then three four-byte entries of red, green and blue, each with a zero
    // fourth byte. That makes 16 bytes in all, so any count above 3 claims colours the chunk
    // lacks, as the count of 9 row does.
    return TBytes().U16(version).U16(count).U8({255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}).Get();
}

// 300 distinct colours in a strip one pixel high.
Bytes ManyColoursPng()
{
    // Red x % 256 and green x / 256 keep all 300 pixels apart. x = 256 gives red 0 and green 1,
    // unlike x = 0.
    TBitmap b(300, 1, 24);
    for (int x = 0; x < 300; ++x)
        b.SetPixelRGB(x, 0, Color32(x % 256, x / 256, 0) & 0x00FFFFFFu);
    return EncodePng(b, 1);
}

// --- Presets -------------------------------------------------------------------

// A good preset (the identity) followed by the line under test.
Bytes Presets(const std::string& line)
{
    std::string good = "Identity";
    for (int i = 0; i < 25; ++i)
        good += i == 12 ? ",1" : ",0";
    return Text(good + ",1\r\n" + line + "\r\n");
}

// ",1" count times.
std::string Ones(int count)
{
    std::string ones;
    for (int i = 0; i < count; ++i)
        ones += ",1";
    return ones;
}

// A name and the fields given, then ones up to 26 fields (25 weights and the
// divider) unless the line is meant to be short.
std::string PresetFields(const std::string& fields)
{
    // Fields are counted by commas. "1,2,x" is 3 fields, so 23 ones follow and the line holds the
    // name plus 26 fields. "1,,1" counts its empty field too, so the blank stays where the reader
    // meets it.
    const int count = 1 + int(std::count(fields.begin(), fields.end(), ','));
    return "Bad," + fields + Ones(26 - count);
}

std::vector<MalformedCase> MalformedFileTable()
{
    using K = TFileKind;
    // An 8-bit 2 x 1 bitmap: a full colour table of 256 four-byte zero entries, then one row of
    // pixels 1 and 2 padded to four bytes. It is 14 + 40 + 1024 + 4 = 1082 bytes, so
    // SetsPictureTableCutShort's cut to 300 stops inside the table.
    const Bytes good8 = Bmp(Info40(2, 1, 8), TBytes().Append(Zeros(1024)).U8({1, 2, 0, 0}).Get());
    // A valid 3 x 2 RGB PNG. PngDataCutShort removes its last 20 bytes: IEND's 12 and the final 8
    // of the IDAT chunk.
    const Bytes goodRgb = TPng().Header(3, 2, 8, 2).Data(9, 2).End().Get();
    // The signature and a 25-byte IHDR chunk, 33 bytes in all. PngHeaderCutShort cuts this to 20,
    // ending right after the width.
    const Bytes rgbHeaderOnly = TPng().Header(3, 2, 8, 2).Get();
    // Rows whose message is null must open. SetsSkipSmallest's N of 58 is its whole bitmap, and 66
    // and 246 likewise hold 12 and 192 pixel bytes. BmpColourTableCutShort declares 100 entries,
    // 400 bytes, and gives 396. 65536 x 65536 is 2^32, zero in 32-bit arithmetic, yet the message
    // still reports the size. IniValuesOutOfRange expects each channel's low eight bits: -1, 0x1FF
    // and $FFFFFFFF give FF and 300 gives 2C, hence 0xFF2CFFFF.
    return {
        // The tileset file: the grid, the length N, then a bitmap file.
        {"SetsEmpty", K::Tileset, "t.sets", {}, EndsEarly},
        {"SetsGridCutShort", K::Tileset, "t.sets", Zeros(10), EndsEarly},
        {"SetsLengthMissing", K::Tileset, "t.sets", Zeros(24), EndsEarly},
        {"SetsLengthNegative", K::Tileset, "t.sets", Sets(-1, good8), EndsEarly},
        {"SetsLengthMostNegative", K::Tileset, "t.sets", Sets(INT_MIN, good8), EndsEarly},
        {"SetsLengthOnePastTheEnd", K::Tileset, "t.sets", Sets(std::int32_t(good8.size() + 1), good8), EndsEarly},
        {"SetsLengthHuge", K::Tileset, "t.sets", Sets(INT_MAX, good8), EndsEarly},
        {"SetsPictureNotABitmap", K::Tileset, "t.sets", Sets(Text("ABCD")), NotValid},
        {"SetsPictureTwoPlanes", K::Tileset, "t.sets", Sets(Bmp(Info40(1, 1, 24, 0, 0, 2), Zeros(4))), NotValid},
        {"SetsPictureTableCutShort", K::Tileset, "t.sets", Sets(Cut(good8, 300)), EndsEarly},
        {"SetsPictureTooLarge", K::Tileset, "t.sets", Sets(Bmp(Info40(16385, 16385, 32), Zeros(8))),
         ": Picture size 16385 x 16385 is not supported (at most 268435456 pixels)"},
        // Grid numbers at the ends of the range open as they are (W, H, cell
        // size, skip, rows, columns, N, then a 24-bit bitmap of N bytes).
        {"SetsSkipSmallest", K::Tileset, "t.sets",
         TBytes().I32(16).I32(16).I32(16).I32(INT_MIN).I32(16).I32(30).I32(58)
             .Append(Bmp(Info40(1, 1, 24), Zeros(4))).Get(), nullptr},
        {"SetsCellSizeLargest", K::Tileset, "t.sets",
         TBytes().I32(1).I32(1).I32(INT_MAX).I32(0).I32(1).I32(4).I32(66)
             .Append(Bmp(Info40(4, 1, 24), Zeros(12))).Get(), nullptr},
        {"SetsCellsLargerThanThePicture", K::Tileset, "t.sets",
         TBytes().I32(16384).I32(16384).I32(16384).I32(-16383).I32(8).I32(8).I32(246)
             .Append(Bmp(Info40(8, 8, 24), Zeros(192))).Get(), nullptr},
        // The margin block after the picture: "MRGN", its length 4, the margin.
        {"SetsMarginCutShort", K::Tileset, "t.sets", TBytes().Append(Sets(good8)).Append(Text("MRGN")).I32(4).Get(),
         EndsEarly},
        {"SetsMarginLengthCutShort", K::Tileset, "t.sets",
         TBytes().Append(Sets(good8)).Append(Text("MRGN")).U8({4, 0}).Get(), EndsEarly},
        {"SetsMarginOfAnotherLength", K::Tileset, "t.sets",
         TBytes().Append(Sets(good8)).Append(Text("MRGN")).I32(2).U16(1).Get(), EndsEarly},
        {"SetsMarginNegativeLength", K::Tileset, "t.sets",
         TBytes().Append(Sets(good8)).Append(Text("MRGN")).I32(-1).I32(1).Get(), EndsEarly},
        {"SetsMarginLargest", K::Tileset, "t.sets",
         TBytes().Append(Sets(good8)).Append(Text("MRGN")).I32(4).I32(INT_MAX).Get(), nullptr},
        {"SetsMarginSmallest", K::Tileset, "t.sets",
         TBytes().Append(Sets(good8)).Append(Text("MRGN")).I32(4).I32(INT_MIN).Get(), nullptr},

        // Bitmap files.
        {"BmpOneByte", K::Tileset, "b.bmp", Text("B"), NotValid},
        {"BmpWrongSignature", K::Tileset, "b.bmp", TBytes().Append(Text("MB")).Append(Zeros(60)).Get(), NotValid},
        {"BmpFileHeaderCutShort", K::Tileset, "b.bmp", Cut(good8, 9), EndsEarly},
        {"BmpInfoHeaderSizeMissing", K::Tileset, "b.bmp", Cut(good8, 14), EndsEarly},
        {"BmpInfoHeaderSizeZero", K::Tileset, "b.bmp", Bmp(TBytes().U32(0).Get(), Zeros(60)), NotValid},
        {"BmpInfoHeaderSize20", K::Tileset, "b.bmp", Bmp(TBytes().U32(20).Get(), Zeros(60)), NotValid},
        {"BmpInfoHeaderSizeHuge", K::Tileset, "b.bmp", Bmp(TBytes().U32(0xFFFFFFFFu).Get(), Zeros(60)), NotValid},
        {"BmpInfoHeaderCutShort", K::Tileset, "b.bmp", Cut(good8, 14 + 20), EndsEarly},
        {"BmpV5HeaderCutShort", K::Tileset, "b.bmp", Bmp(TBytes().U32(124).Append(Zeros(56)).Get(), {}), EndsEarly},
        {"BmpCoreHeaderCutShort", K::Tileset, "b.bmp", Bmp(TBytes().U32(12).U16(1).U16(1).Get(), {}), EndsEarly},
        {"BmpZeroPlanes", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 24, 0, 0, 0), Zeros(4)), NotValid},
        {"BmpBitCountZero", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 0), Zeros(4)), NotValid},
        {"BmpBitCountTwo", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 2), Zeros(20)), NotValid},
        {"BmpBitCount64", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 64), Zeros(8)), NotValid},
        {"BmpUnknownCompression", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 24, 9), Zeros(4)), NotValid},
        {"BmpRunLengthOnTrueColour", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 24, 1), Zeros(4)), NotValid},
        {"BmpJpegInside", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 24, 4), Zeros(4)), NotValid},
        {"BmpPngInside", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 32, 5), Zeros(4)), NotValid},
        {"BmpBitFieldsOnEightBits", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 8, 3), Zeros(1040)), NotValid},
        {"BmpRle4OnEightBits", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 8, 2), Zeros(1030)), NotValid},
        {"BmpNegativeWidth", K::Tileset, "b.bmp", Bmp(Info40(-1, 1, 24), Zeros(4)), NotValid},
        {"BmpMostNegativeHeight", K::Tileset, "b.bmp", Bmp(Info40(1, INT_MIN, 24), Zeros(4)), NotValid},
        {"BmpWidthTimesHeightOverflows", K::Tileset, "b.bmp", Bmp(Info40(65536, 65536, 32), Zeros(4)),
         ": Picture size 65536 x 65536 is not supported (at most 268435456 pixels)"},
        {"BmpHugeWidth", K::Tileset, "b.bmp", Bmp(Info40(INT_MAX, 2, 1), Zeros(8)),
         ": Picture size 2147483647 x 2 is not supported (at most 268435456 pixels)"},
        {"BmpHugeTopDownHeight", K::Tileset, "b.bmp", Bmp(Info40(2, -INT_MAX, 24), Zeros(8)),
         ": Picture size 2 x 2147483647 is not supported (at most 268435456 pixels)"},
        {"BmpCoreHeaderHuge", K::Tileset, "b.bmp",
         Bmp(TBytes().U32(12).U16(65535).U16(65535).U16(1).U16(24).Get(), Zeros(4)),
         ": Picture size 65535 x 65535 is not supported (at most 268435456 pixels)"},
        {"BmpColourTableLongerThanTheFile", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 8, 0, 0xFFFFFFFFu), Zeros(64)),
         EndsEarly},
        {"BmpColourTableCutShort", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 8, 0, 100), Zeros(396)), EndsEarly},
        {"BmpCoreColourTableCutShort", K::Tileset, "b.bmp",
         Bmp(TBytes().U32(12).U16(1).U16(1).U16(1).U16(8).Get(), Zeros(30)), EndsEarly},
        {"BmpMasksCutShort", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 16, 3), Zeros(7)), EndsEarly},
        {"BmpMasksAllZero", K::Tileset, "b.bmp", Bmp(Info40(1, 1, 32, 3), TBytes().Append(Masks(0, 0, 0)).U32(7).Get()),
         NotValid},
        {"BmpMasksOverlapping", K::Tileset, "b.bmp",
         Bmp(Info40(1, 1, 16, 3), TBytes().Append(Masks(0xF800, 0x0FE0, 0x001F)).U32(7).Get()), NotValid},
        {"BmpMaskNotOneRun", K::Tileset, "b.bmp",
         Bmp(Info40(1, 1, 16, 3), TBytes().Append(Masks(0xF00F, 0x07E0, 0)).U32(7).Get()), NotValid},
        {"BmpMaskPastThePixel", K::Tileset, "b.bmp",
         Bmp(Info40(1, 1, 16, 3), TBytes().Append(Masks(0xF0000, 0x07E0, 0x1F)).U32(7).Get()), NotValid},
        // Tolerated: runs and deltas past the edges are clipped.
        {"BmpRle8RunPastTheRightEdge", K::Tileset, "b.bmp",
         Bmp(Info40(2, 2, 8, 1, 2), TBytes().Append(Zeros(8)).U8({200, 1, 0, 0, 0, 1}).Get()), nullptr},
        {"BmpRle8DeltaPastTheBottom", K::Tileset, "b.bmp",
         Bmp(Info40(2, 2, 8, 1, 2), TBytes().Append(Zeros(8)).U8({1, 1, 0, 2, 0, 250, 2, 1, 0, 1}).Get()), nullptr},
        {"BmpRle4AbsoluteRunPastTheEdge", K::Tileset, "b.bmp",
         Bmp(Info40(3, 1, 4, 2, 2), TBytes().Append(Zeros(8)).U8({0, 9, 0x11, 0x11, 0x11, 0x11, 0x10, 0, 0, 1}).Get()),
         nullptr},

        // PNG files.
        {"PngEmpty", K::Tileset, "p.png", {}, ": Not a PNG file"},
        {"PngWrongSignature", K::Tileset, "p.png", TBytes().Append(Text("\x89PNG\r\n\x1A\r")).Append(Zeros(30)).Get(), ": Not a PNG file"},
        {"PngSignatureOnly", K::Tileset, "p.png", TPng().Get(), EndsEarly},
        {"PngHeaderCutShort", K::Tileset, "p.png", Cut(rgbHeaderOnly, 20), EndsEarly},
        {"PngHeaderBadCrc", K::Tileset, "p.png", TPng().Header(3, 2, 8, 2, false).Data(9, 2).End().Get(), ": IHDR: CRC error"},
        {"PngZeroWidth", K::Tileset, "p.png", TPng().Header(0, 2, 8, 2).Data(0, 2).End().Get(), ": Invalid IHDR data"},
        {"PngBitDepthThree", K::Tileset, "p.png", TPng().Header(3, 2, 3, 0).Data(2, 2).End().Get(), ": Invalid IHDR data"},
        {"PngColourTypeOne", K::Tileset, "p.png", TPng().Header(3, 2, 8, 1).Data(3, 2).End().Get(), ": Invalid IHDR data"},
        {"PngDataBeforeHeader", K::Tileset, "p.png", TPng().Data(9, 2).Header(3, 2, 8, 2).End().Get(), ": IDAT: Missing IHDR before IDAT"},
        {"PngPaletteMissing", K::Tileset, "p.png", TPng().Header(3, 2, 8, 3).Data(3, 2).End().Get(), ": IDAT: Missing PLTE before IDAT"},
        {"PngPaletteAfterData", K::Tileset, "p.png",
         TPng().Header(3, 2, 8, 3).Data(3, 2).Chunk("PLTE", Palette(4)).End().Get(), ": IDAT: Missing PLTE before IDAT"},
        {"PngPaletteTooLong", K::Tileset, "p.png",
         TPng().Header(3, 2, 4, 3).Chunk("PLTE", Palette(300)).Data(2, 2).End().Get(), ": PLTE: invalid"},
        {"PngDataBadCrc", K::Tileset, "p.png", TPng().Header(3, 2, 8, 2).Data(9, 2, false).End().Get(), ": IDAT: CRC error"},
        {"PngDataCutShort", K::Tileset, "p.png", Cut(goodRgb, goodRgb.size() - 20), EndsEarly},
        {"PngDataTooShort", K::Tileset, "p.png", TPng().Header(3, 2, 8, 2).Data(9, 1).End().Get(), ": Not enough image data"},
        {"PngDataNotDeflate", K::Tileset, "p.png", TPng().Header(3, 2, 8, 2).Chunk("IDAT", Text("garbage!")).End().Get(),
         ": IDAT: incorrect header check"},
        {"PngTooLarge", K::Tileset, "p.png", TPng().Header(16385, 16385, 8, 0).Data(1, 1).End().Get(),
         ": Picture size 16385 x 16385 is not supported (at most 268435456 pixels)"},
        {"PngWiderThanAnyPicture", K::Tileset, "p.png", TPng().Header(268435457, 1, 1, 0).Data(1, 1).End().Get(), ": Picture size 268435457 x 1 is not supported (at most 268435456 pixels)"},
        {"PngChunkLengthHuge", K::Tileset, "p.png", TPng().Header(3, 2, 8, 2).Declared("teXt", 0x7FFFFFFF).Get(), EndsEarly},
        {"PngChunkLengthOutOfRange", K::Tileset, "p.png", TPng().Header(3, 2, 8, 2).Declared("IDAT", 0x80000000u).Get(),
         ": PNG unsigned integer out of range"},

        // The colour settings file: anything it holds is read without a word.
        {"IniLinesWithoutEquals", K::ColourSettings, "", Text("[ColorsTS]\r\nForegroundColor_R\r\nForegroundColor_G255\r\n"
                                                          "BackgroundColor_B=12\r\n"),
         nullptr, 0x00000000, 0x0000000C},
        {"IniBlanksAroundEquals", K::ColourSettings, "",
         Text("[ColorsTS]\r\nForegroundColor_A = 255\r\nForegroundColor_R =1\r\nForegroundColor_G= 2\r\n"), nullptr, 0, 0},
        {"IniValuesNotIntegers", K::ColourSettings, "",
         Text("[ColorsTS]\r\nForegroundColor_A=ff\r\nForegroundColor_R=1.5\r\nForegroundColor_G=0x\r\nForegroundColor_B=$\r\n"
              "BackgroundColor_A=99999999999\r\nBackgroundColor_R=--1\r\n"),
         nullptr, 0, 0},
        {"IniValuesOutOfRange", K::ColourSettings, "",
         Text("[ColorsTS]\r\nForegroundColor_A=-1\r\nForegroundColor_R=300\r\nForegroundColor_G=0x1FF\r\n"
              "ForegroundColor_B=$FFFFFFFF\r\n"),
         nullptr, 0xFF2CFFFF, 0},
        {"IniBinaryGarbage", K::ColourSettings, "", Bytes{0, 0xFF, '[', 0, ']', '\n', 0x80, '=', '\r', 0x1A}, nullptr, 0,
         0},
        {"IniNoSectionLine", K::ColourSettings, "", Text("ForegroundColor_R=255\r\n[ColorsTS\r\nBackgroundColor_R=255\r\n"),
         nullptr, 0, 0},
        // "[=]", the line a key "[" with the value "]" once gave: what
        // follows it belongs to a section named "=".
        {"IniSectionNamedEquals", K::ColourSettings, "",
         Text("[ColorsTS]\r\nForegroundColor_R=255\r\n[=]\r\nBackgroundColor_R=255\r\n"), nullptr, 0x00FF0000, 0},

        // The presets file: the first field that is not a number stops the
        // reading with the message.
        {"PresetsWeightNotANumber", K::Presets, "", Presets(PresetFields("1,2,x")), "'x' is not a valid integer value"},
        {"PresetsWeightDecimal", K::Presets, "", Presets(PresetFields("1.5")), "'1.5' is not a valid integer value"},
        {"PresetsWeightWithBlank", K::Presets, "", Presets(PresetFields(" 1")), "' 1' is not a valid integer value"},
        {"PresetsWeightTooLarge", K::Presets, "", Presets(PresetFields("99999999999")),
         "'99999999999' is not a valid integer value"},
        {"PresetsWeightOf64KiB", K::Presets, "", Presets(PresetFields(std::string(65536, '7') + "x")),
         "'7777777777777777777777777777777777777777\u2026' is not a valid integer value"},
        {"PresetsWeightEmpty", K::Presets, "", Presets(PresetFields("1,,1")), "'' is not a valid integer value"},
        {"PresetsDividerNotANumber", K::Presets, "", Presets("Bad" + Ones(25) + ",$10"),
         "'$10' is not a valid integer value"},
        {"PresetsDividerMissing", K::Presets, "", Presets("Bad" + Ones(25)),
         "'' is not a valid integer value"},
        {"PresetsLastWeightMissing", K::Presets, "", Presets("Bad" + Ones(24)),
         "'' is not a valid integer value"},
        // Fewer than 25 fields: nothing is read, and nothing is said.
        {"PresetsTooFewFields", K::Presets, "", Presets("Short,1,2,3"), nullptr},

        // Palette files, every reader: the file and, in a text file, the line.
        {"GimpNoHeader", K::PaletteFile, "a.gpl", Text("255 0 0\n"),
         ", line 1: a GIMP palette starts with \"GIMP Palette\""},
        {"GimpChannelOutOfRange", K::PaletteFile, "a.gpl", Text("GIMP Palette\n# x\n12 300 4 Oops\n"),
         ", line 3: \"12 300 4 Oops\" is not a colour (red, green and blue, 0 to 255)"},
        {"GimpColumnsNotANumber", K::PaletteFile, "a.gpl", Text("GIMP Palette\r\nColumns: many\r\n"),
         ", line 2: \"Columns:\" takes a number from 0 to 256"},
        {"GimpNoColours", K::PaletteFile, "a.gpl", Text("GIMP Palette\nName: empty\n"),
         ": the palette holds no colours"},
        {"HexFiveDigits", K::PaletteFile, "h.hex", Text("ff0000\n12345\n"),
         ", line 2: \"12345\" is not a colour (six hexadecimal digits, RRGGBB)"},
        // A bad line is quoted by its first 40 characters only.
        {"HexLineOf64KiB", K::PaletteFile, "h.hex", Text(std::string(65536, 'a') + "\n"),
         ", line 1: \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u2026\" is not a colour (six hexadecimal digits, RRGGBB)"},
        {"HexEmpty", K::PaletteFile, "h.hex", {}, ": the palette holds no colours"},
        {"HexBinary", K::PaletteFile, "h.hex", Bytes{'f', 0, 'f'}, ": not a text file"},
        {"JascCutShort", K::PaletteFile, "j.pal", Text("JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n"),
         ", line 6: the file ends after 2 of 3 colours"},
        {"JascWrongVersion", K::PaletteFile, "j.pal", Text("JASC-PAL\n0200\n1\n1 2 3\n"),
         ", line 2: a JASC palette of version \"0100\" is expected"},
        {"RiffNoDataChunk", K::PaletteFile, "r.pal", RiffPalette("junk", RiffData(0x0300, 3)),
         ": the RIFF palette has no data chunk"},
        {"RiffCountBeyondTheChunk", K::PaletteFile, "r.pal", RiffPalette("data", RiffData(0x0300, 9)),
         ": the data chunk holds fewer colours than its count of 9"},
        {"RiffChunkPastTheEnd", K::PaletteFile, "r.pal", Cut(RiffPalette("data", RiffData(0x0300, 3)), 25),
         ": a chunk of the RIFF palette runs past the end of the file"},
        {"AdobeWrongSize", K::PaletteFile, "t.act", Zeros(700),
         ": an Adobe colour table is 768 or 772 bytes long, not 700"},
        {"AdobeCountZero", K::PaletteFile, "t.act", TBytes().Append(Zeros(768)).U8({0, 0, 0xFF, 0xFF}).Get(),
         ": the count of colours must be from 1 to 256, not 0"},
        {"PaintDotNetSixDigits", K::PaletteFile, "p.txt", Text(";x\nFF0000\n"),
         ", line 2: \"FF0000\" is not a colour (eight hexadecimal digits, AARRGGBB)"},
        {"PictureOfTooManyColours", K::PaletteFile, "many.png", ManyColoursPng(),
         ": the picture has more than 256 colours"},
        {"PictureNotAPng", K::PaletteFile, "x.png", Text("GIMP Palette\n1 2 3\n"), ": not a PNG picture"},
        {"PictureBadPng", K::PaletteFile, "x.png", TPng().Header(3, 2, 8, 2, false).Data(9, 2).End().Get(),
         ": IHDR: CRC error"},
        {"PictureBadBmp", K::PaletteFile, "x.bmp", Bmp(Info40(1, 1, 0), Zeros(4)), ": Bitmap image is not valid"},
        {"UnknownKind", K::PaletteFile, "x.doc", Text("hello"),
         ": not a palette file (.gpl, .hex, .pal, .act, .txt, .png, .bmp)"},

        // Tiled tilesets: the description's faults and its picture's.
        {"TsxMalformed", K::TiledTileset, "t.tsx", Text("<tileset tilewidth=\"8\""),
         ": malformed XML: Premature end of document. (line 1, column 22)"},
        {"TsxWidthOf64KiB", K::TiledTileset, "t.tsx",
         Text("<tileset tilewidth=\"" + std::string(65536, 'w') + "\" tileheight=\"8\"><image source=\"sheet.png\"/></tileset>"),
         ": the tileset's tilewidth \"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\u2026\" is not a whole number"},
        {"TsxNotATileset", K::TiledTileset, "t.tsx", Text("<?xml version=\"1.0\"?><map/>"),
         ": not a Tiled tileset: its first element is <map>, not <tileset>"},
        {"TsxCollection", K::TiledTileset, "t.tsx",
         Text(R"(<tileset tilewidth="8" tileheight="8" columns="0"><tile id="0"><image source="sheet.png"/></tile></tileset>)"),
         ": a collection of separate images, which Tessarel cannot open; only a tileset of one picture opens"},
        {"TsxPictureMissing", K::TiledTileset, "t.tsx",
         Text(R"(<tileset tilewidth="8" tileheight="8"><image source="gone.png"/></tileset>)"),
         ": its picture \"gone.png\" does not exist"},
        {"TsxPictureOutsideTheFolder", K::TiledTileset, "t.tsx",
         Text(R"(<tileset tilewidth="8" tileheight="8"><image source="../sheet.png"/></tileset>)"),
         ": the picture's path \"../sheet.png\" leaves the tileset's folder; the picture of a Tiled tileset must lie "
         "in it or below it"},
        {"TsxPictureAbsolute", K::TiledTileset, "t.tsx",
         Text(R"(<tileset tilewidth="8" tileheight="8"><image source="/etc/passwd"/></tileset>)"),
         ": the picture's path \"/etc/passwd\" is absolute; the picture of a Tiled tileset must lie in the tileset's "
         "folder or below it"},
        {"TsxSizeDisagrees", K::TiledTileset, "t.tsx",
         Text(R"(<tileset tilewidth="8" tileheight="8"><image source="sheet.png" width="32" height="25"/></tileset>)"),
         ": the tileset gives its picture as 32 x 25 pixels, but \"sheet.png\" is 32 x 24"},
        {"TsxTooManyTiles", K::TiledTileset, "t.tsx",
         Text(R"(<tileset tilewidth="8" tileheight="8" columns="4" tilecount="13"><image source="sheet.png"/></tileset>)"),
         ": the tileset's 4 columns and 4 rows of 8 x 8 tiles (spacing 0, margin 0) do not fit its picture of 32 x 24 "
         "pixels"},
        {"TsjMalformed", K::TiledTileset, "t.tsj", Text("{\"tilewidth\": }"),
         ": malformed JSON: object is missing after a comma (at byte 15)"},
        {"TsjNegativeMargin", K::TiledTileset, "t.tsj",
         Text(R"({"tilewidth": 8, "tileheight": 8, "margin": -2, "image": "sheet.png"})"),
         ": the tileset's margin is -2; it must be 0 or more"},
        {"TsjPictureNotAPicture", K::TiledTileset, "t.tsj",
         Text(R"({"tilewidth": 8, "tileheight": 8, "image": "t.tsj.png"})"),
         ": its picture \"t.tsj.png\": Not a PNG file"},
    };
}

// Runs one row through the window the way a user would, then checks it. Each check writes the
// row's bytes itself and compares them with the file afterwards, so a reader that wrote back to
// its file would be caught.
class MalformedFiles : public MainWindowTest {
protected:
    // The fake answers the file dialog from FileAnswers, so the Open action receives the queued
    // path. The action is found by its object name.
    void Open(const QString& path)
    {
        dialogs.FileAnswers << path;
        window->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
    }

    void CheckColourSettings(const MalformedCase& c)
    {
        // The window reads this file only while being made, so the file is written first and a new
        // window is built. Assigning to window destroys the previous one, and later rows keep
        // using the new window.
        const QString path = SiblingFile(QStringLiteral(".setPre"));
        filetest::WriteAll(path.toStdString(), c.bytes);
        window = MakeWindow();
        EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
        EXPECT_EQ(window->ForegroundColor(), c.foreground);
        EXPECT_EQ(window->BackgroundColor(), c.background);
        EXPECT_EQ(filetest::ReadAll(path.toStdString()), c.bytes) << "reading leaves the file alone";
        // The file is removed after closing so that no window made later in this test reads this
        // row's colours.
        window->close();
        QFile::remove(path);
    }

    void CheckPresets(const MalformedCase& c)
    {
        const QString path = SiblingFile(QStringLiteral(".Conv5Pre"));
        filetest::WriteAll(path.toStdString(), c.bytes);
        // A known picture with the cell at (3, 3) selected gives the dialog something it could
        // change. The cell's pixels and the undo position are kept to show that nothing was
        // applied.
        UsePicture(Gradient(24, 16));
        ClickTileset(3, 3);
        const TBitmap32 cell = Doc().CellBitmap();
        const int undoIndex = Doc().UndoHistory().UndoIndex();
        // Stands in for the dialog's exec. It chooses entry 1, the line under test, and activates
        // it as a click would, which makes the dialog read that preset, then cancels. It is
        // cleared after the action so later dialogs run unhandled.
        dialogs.OnExec = [](QDialog& dialog) {
            auto* presets = Child<QComboBox>(dynamic_cast<TfrmEFFConv5&>(dialog), "cboPresets");
            presets->setCurrentIndex(1);
            emit presets->activated(1);
            return int(QDialog::Rejected);
        };
        window->findChild<QAction*>(QStringLiteral("Convolve5x51"))->trigger();
        dialogs.OnExec = nullptr;
        if (c.message)
            EXPECT_EQ(dialogs.Stops, QStringList{path + QStringLiteral(", line 2: ") + QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
        // Compares every pixel of the cell with the copy taken before. Together with the undo
        // index, this shows the cancelled dialog applied nothing.
        EXPECT_TRUE(std::equal(cell.Bits(), cell.Bits() + cell.PixelCount(), Doc().CellBitmap().Bits()));
        EXPECT_EQ(Doc().UndoHistory().UndoIndex(), undoIndex);
        EXPECT_EQ(filetest::ReadAll(path.toStdString()), c.bytes);
        QFile::remove(path);
    }

    void CheckPaletteFile(const MalformedCase& c)
    {
        // A good palette loaded and picked from first.
        const std::string good = "GIMP Palette\n10 20 30\n40 50 60\n";
        const QString goodPath = TempPath(QStringLiteral("good.gpl"));
        filetest::WriteAll(goodPath.toStdString(), Text(good));
        auto* list = Control<QComboBox>("cboPal");
        // Goes through the list's Load Palette item: the path is queued for the file dialog, then
        // the item is selected and activated as a user's choice would be.
        const auto load = [&](const QString& path) {
            dialogs.FileAnswers << path;
            list->setCurrentIndex(LoadPaletteItem);
            emit list->activated(LoadPaletteItem);
        };
        load(goodPath);
        ASSERT_TRUE(dialogs.Stops.isEmpty());
        auto* picker = Control<TImage32>("imgGamma");
        // Clicking the picker sets a foreground colour from the good palette. A failed load that
        // disturbed anything would show in the picker's pixels, the list's item, the recent
        // palettes or that colour.
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(64, 40));
        const TBitmap32 shown = picker->Bitmap();
        const int item = list->currentIndex();
        const QStringList recent = window->RecentPalettes().Items();
        const TColor32 foreground = window->ForegroundColor();

        const QString path = TempPath(QString::fromLatin1(c.fileName));
        filetest::WriteAll(path.toStdString(), c.bytes);
        load(path);
        // Exactly one stop box, whose text is the bad file's path followed by the row's message.
        ASSERT_EQ(dialogs.Stops.size(), 1);
        EXPECT_EQ(dialogs.Stops[0].toStdString(), path.toStdString() + c.message);
        EXPECT_TRUE(std::equal(shown.Bits(), shown.Bits() + shown.PixelCount(), picker->Bitmap().Bits()));
        EXPECT_EQ(list->currentIndex(), item);
        EXPECT_EQ(window->RecentPalettes().Items(), recent);
        EXPECT_EQ(window->ForegroundColor(), foreground);
        EXPECT_EQ(filetest::ReadAll(path.toStdString()), c.bytes);
        QFile::remove(path);
    }

    void CheckTileset(const MalformedCase& c)
    {
        // A tileset of the program's own opened first, so that every part
        // of the window holds something a failed open could disturb.
        const QString good = TempPath(QStringLiteral("good.sets"));
        // The grid differs from the 8, 8, 8, 0, 2, 2 that Sets writes, so a bad .sets file whose
        // grid leaked into the document would fail the geometry check.
        WriteTilesetPicture(good.toStdString(), Gradient(24, 16), {8, 8, 8, 1, 2, 3});
        Open(good);
        ASSERT_TRUE(dialogs.Stops.isEmpty());
        const TBitmap picture = Doc().TilesetImage();
        const TTilesetGeometry grid = Doc().Geometry();
        const QString caption = window->windowTitle();
        const QStringList recent = window->RecentFiles().Items();

        const QString path = TempPath(QString::fromLatin1(c.fileName));
        filetest::WriteAll(path.toStdString(), c.bytes);
        // Built before opening. For a row that should open, it is only the path and goes unused.
        const std::string message = path.toStdString() + (c.message ? c.message : "");
        if (c.kind == TFileKind::TiledTileset) {
            // sheet.png at 32 x 24 is the picture the Tiled rows name. t.tsj.png holds text so
            // that TsjPictureNotAPicture reaches the PNG reader's own message.
            WriteTilesetPicture(TempPath(QStringLiteral("sheet.png")).toStdString(), Gradient(32, 24), {});
            filetest::WriteAll(TempPath(QStringLiteral("t.tsj.png")).toStdString(), Text("not a picture"));
        }
        Open(path);
        // A row that opens changes the document on purpose, so only the absence of a stop box and
        // the new caption are checked.
        if (!c.message) {
            EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
            EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.fileName) + QStringLiteral(" - Tessarel"));
            return;
        }
        ASSERT_EQ(dialogs.Stops.size(), 1);
        EXPECT_EQ(dialogs.Stops[0].toStdString(), message);
        // The picture is compared byte for byte with the copy taken after good.sets opened.
        EXPECT_TRUE(filetest::SameBytes(Doc().TilesetImage(), picture));
        EXPECT_EQ(Doc().Geometry(), grid);
        EXPECT_EQ(window->windowTitle(), caption);
        // The current file is still good.sets, so a later Save would not write over the bad file.
        EXPECT_EQ(Doc().CurrentFileName(), good);
        EXPECT_EQ(window->RecentFiles().Items(), recent);
        EXPECT_EQ(filetest::ReadAll(path.toStdString()), c.bytes);
    }
};

// One window for the whole table (a window per case would cost a process
// start each); every case starts from a good tileset opened afresh.
TEST_F(MalformedFiles, EachShowsItsMessageAndChangesNothing)
{
    // Rows run in table order against the window of the moment. Stops is cleared for each row so
    // that the checks count only that row's boxes.
    for (const MalformedCase& c : MalformedFileTable()) {
        SCOPED_TRACE(c.name);
        dialogs.Stops.clear();
        // Tileset and TiledTileset both fall to the last branch.
        if (c.kind == TFileKind::ColourSettings)
            CheckColourSettings(c);
        else if (c.kind == TFileKind::Presets)
            CheckPresets(c);
        else if (c.kind == TFileKind::PaletteFile)
            CheckPaletteFile(c);
        else
            CheckTileset(c);
    }
}

} // namespace
