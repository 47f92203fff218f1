// The recovery copy: its file format, the store that keeps it up to date on
// a thread of its own, and what a program that died leaves for the next
// start, down to a program killed at random moments while it saves.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <algorithm>
#include <bit>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/TTilesetDocument.h"
#include "editor/uRecovery.h"
#include "tests/editor/RecoveryScript.h"
#include "tests/platform/FileTestHelpers.h"

namespace {

using namespace filetest;

// --- comparing states ---------------------------------------------------------

// Size, pixel format, masks, every byte of every row and the colour table
// (a table is written out padded with black to its full length).
testing::AssertionResult SamePicture(const TBitmap& a, const TBitmap& b)
{
    // Size and bits per pixel are checked first, since the row comparison below takes its length
    // from a's stride alone.
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitsPerPixel() != b.BitsPerPixel())
        return testing::AssertionFailure()
               << "picture " << a.Width() << " x " << a.Height() << " at " << a.BitsPerPixel() << " bits against "
               << b.Width() << " x " << b.Height() << " at " << b.BitsPerPixel();
    if (a.Masks() != b.Masks())
        return testing::AssertionFailure() << "colour masks differ";
    // memcmp over the whole stride also compares padding bytes, which Patterned fills, so a round
    // trip must keep them.
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Stride())) != 0)
            return testing::AssertionFailure() << "picture row " << y << " differs";
    const auto& pa = a.Palette();
    const auto& pb = b.Palette();
    // The shorter table is read as black past its end, so 5 written entries match a table padded
    // to any longer length with zeros.
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i)
        if ((i < pa.size() ? pa[i] : 0) != (i < pb.size() ? pb[i] : 0))
            return testing::AssertionFailure() << "colour table entry " << i << " differs";
    return testing::AssertionSuccess();
}

// Compares two recovery states field by field and names the first one that differs.
testing::AssertionResult SameState(const TRecoveryState& a, const TRecoveryState& b)
{
    if (a.FileName != b.FileName)
        return testing::AssertionFailure()
               << "file name \"" << a.FileName.toStdString() << "\" against \"" << b.FileName.toStdString() << "\"";
    if (a.Grid != b.Grid)
        return testing::AssertionFailure() << "grid differs";
    if (a.CellRect != b.CellRect)
        return testing::AssertionFailure() << "cell rectangle differs";
    // Compares the scale's bit patterns, so a NaN matches itself and 0.0 and -0.0 count as
    // different.
    if (std::bit_cast<std::uint32_t>(a.Scale) != std::bit_cast<std::uint32_t>(b.Scale))
        return testing::AssertionFailure() << "scale " << a.Scale << " against " << b.Scale;
    if (a.CellEdited != b.CellEdited)
        return testing::AssertionFailure() << "one cell holds edits, the other none";
    if (a.PictureFileName != b.PictureFileName)
        return testing::AssertionFailure() << "picture's file \"" << a.PictureFileName.toStdString() << "\" against \""
                                           << b.PictureFileName.toStdString() << "\"";
    if (a.Cell.Width() != b.Cell.Width() || a.Cell.Height() != b.Cell.Height())
        return testing::AssertionFailure() << "cell " << a.Cell.Width() << " x " << a.Cell.Height() << " against "
                                           << b.Cell.Width() << " x " << b.Cell.Height();
    // Widths and heights already match here, so a's pixel count bounds both buffers; an empty cell
    // skips the memcmp.
    if (a.Cell.PixelCount() != 0 &&
        std::memcmp(a.Cell.Bits(), b.Cell.Bits(), a.Cell.PixelCount() * sizeof(TColor32)) != 0)
        return testing::AssertionFailure() << "cell pixels differ";
    // The presence of an opacity plane must agree before any pixel's opacity is compared.
    if (a.Cell.HasOpacity() != b.Cell.HasOpacity())
        return testing::AssertionFailure() << "one cell has opacity, the other none";
    for (int y = 0; y < a.Cell.Height(); ++y)
        for (int x = 0; x < a.Cell.Width(); ++x)
            if (a.Cell.Opacity(x, y) != b.Cell.Opacity(x, y))
                return testing::AssertionFailure() << "cell opacity differs at " << x << ", " << y;
    return SamePicture(a.Picture, b.Picture);
}

// --- states to write ----------------------------------------------------------

std::uint32_t Mix(std::uint32_t x)
{
    // Scrambles an integer with multiplies and xor-shifts so that neighbouring inputs give
    // unrelated bits; it is deterministic, so every run builds the same patterns.
    x = x * 2654435761u + 0x6A09E667u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    return x ^ (x >> 13);
}

// Every byte of every row, padding included, set from its place.
TBitmap Patterned(int width, int height, int bitsPerPixel, int paletteSize = 0)
{
    // Each byte of each row, padding up to Stride included, is the low byte of Mix(y * 1000 + x).
    TBitmap picture(width, height, bitsPerPixel);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Stride(); ++x)
            row[x] = std::uint8_t(Mix(std::uint32_t(y * 1000 + x)));
    }
    if (paletteSize > 0) {
        std::vector<TColor32> palette;
        for (int i = 0; i < paletteSize; ++i)
            palette.push_back(Mix(std::uint32_t(i) + 77) & 0x00FFFFFFu);
        picture.SetPalette(palette);
    }
    return picture;
}

// Every pixel with all 32 bits, alpha included.
TBitmap32 PatternedCell(int width, int height)
{
    // y * 4099 + x gives every pixel its own input, and all 32 bits of the mixed value are kept,
    // so a lost alpha byte would show.
    TBitmap32 cell(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cell.SetPixel(x, y, Mix(std::uint32_t(y * 4099 + x)));
    return cell;
}

// Builds a state from a file name, picture, grid, cell rectangle and cell, leaving every other
// field at its default.
TRecoveryState State(QString name, TBitmap picture, TTilesetGeometry grid, TRect rect, TBitmap32 cell)
{
    return {std::move(name), std::move(picture), grid, rect, std::move(cell)};
}

TBitmap Picture565()
{
    TBitmap picture = Patterned(5, 3, 16);
    // Masks for the 5-6-5 layout: red in the top five bits, green in the middle six, blue in the
    // low five.
    picture.SetMasks({0xF800, 0x07E0, 0x001F});
    return picture;
}

// The int32 extremes, used so grid and rectangle values must survive at both ends of their range.
constexpr std::int32_t Least = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();

// A named way to build one round-trip state; `make` builds it anew for each test.
struct TRoundTrip {
    const char* name;
    std::function<TRecoveryState()> make;
};

const std::vector<TRoundTrip>& RoundTrips()
{
    // Built once; the name of each case becomes its test's name.
    static const std::vector<TRoundTrip> cases = {
        {"NothingAtAll", [] { return TRecoveryState{}; }},
        {"TrueColour24_OddGrid",
         [] {
             return State(QStringLiteral("/home/ana/tiles.sets"), Patterned(13, 7, 24), {5, 3, 4, 1, 2, 2},
                          {5, 3, 10, 6}, PatternedCell(5, 3));
         }},
        {"TrueColour32_ExtremeGrid_NonAsciiName",
         [] {
             // The name mixes accented letters, CJK, a character beyond the BMP (a surrogate pair
             // in QString), a combining mark and an embedded NUL followed by more text, so the
             // name must be stored by length and not end at a zero.
             return State(QStringLiteral("/tmp/\u00c9t\u00e9 \u65e5\u672c\u8a9e \U0001F600 \u0301\u0000x.sets"),
                          Patterned(9, 9, 32), {Least, Most, 0, -7, Least, Most}, {Least, -1, Most, 0},
                          PatternedCell(64, 64));
         }},
        {"Indexed8_ShortTable_EmptyCell",
         [] {
             // An 8-bit picture whose table has only 5 entries, and an empty cell.
             return State(QStringLiteral("a.bmp"), Patterned(6, 4, 8, 5), {2, 2, 2, 0, 3, 2}, {0, 0, 2, 2}, {});
         }},
        {"Indexed4",
         [] {
             return State({}, Patterned(7, 5, 4, 16), {3, 5, 3, 2, 1, 1}, {5, 0, 8, 5}, PatternedCell(3, 5));
         }},
        {"Indexed1",
         [] {
             // A 17-pixel row at 1 bit each needs three bytes, so the last byte is mostly padding.
             return State({}, Patterned(17, 2, 1, 2), {1, 1, 1, 0, 17, 2}, {16, 1, 17, 2}, PatternedCell(1, 1));
         }},
        {"HighColour565",
         [] {
             // A cell one pixel wide and 300 tall.
             return State(QStringLiteral("x"), Picture565(), {1, 3, 1, 0, 5, 1}, {4, 0, 5, 3}, PatternedCell(1, 300));
         }},
        {"CellWithTransparentPixels",
         [] {
             TBitmap32 cell = PatternedCell(9, 4);
             // Opacity set on two corner pixels only, to 0 and 128.
             cell.SetOpacity(0, 0, 0);
             cell.SetOpacity(8, 3, 128);
             return State(QStringLiteral("see-through.sets"), Patterned(9, 4, 24), {9, 4, 9, 0, 1, 1},
                          {0, 0, 9, 4}, std::move(cell));
         }},
        {"CellWithoutPicture",
         [] {
             // A name of one space, with no picture at all.
             return State(QStringLiteral(" "), TBitmap(), {16, 16, 16, 0, 0, 0}, {}, PatternedCell(16, 16));
         }},
        {"GridWithMargin",
         [] {
             // A grid with a seventh value, the margin.
             return State(QStringLiteral("m.sets"), Patterned(9, 4, 24), {3, 3, 3, 1, 2, 2, 1}, {0, 0, 4, 4},
                          PatternedCell(4, 4));
         }},
        {"GridWithMargin_CellWithTransparentPixels",
         [] {
             TBitmap32 cell = PatternedCell(2, 3);
             cell.SetOpacity(1, 2, 7);
             // The same with its seventh value at the int32 minimum and an opacity plane as well.
             return State(QStringLiteral("m.sets"), Patterned(9, 4, 32), {2, 3, 2, 0, 1, 4, Least}, {0, 0, 2, 3},
                          std::move(cell));
         }},
        {"GridWithMargin_EmptyCell",
         [] { return State({}, Patterned(5, 5, 8, 3), {2, 2, 2, 0, 2, 2, Most}, {}, {}); }},
        // The cell editor's scale and a cell without edits, alone and after
        // the other blocks.
        {"Scale",
         [] {
             TRecoveryState state = State({}, Patterned(2, 2, 24), {1, 1, 1, 0, 2, 2}, {0, 0, 1, 1}, PatternedCell(1, 1));
             // Any scale within the accepted range, here not a round number.
             state.Scale = 13.31f;
             return state;
         }},
        {"CellWithoutEdits",
         [] {
             TRecoveryState state = State({}, Patterned(2, 2, 24), {1, 1, 1, 0, 2, 2}, {0, 0, 1, 1}, PatternedCell(1, 1));
             state.CellEdited = false;
             return state;
         }},
        {"EveryBlock",
         [] {
             TBitmap32 cell = PatternedCell(3, 2);
             cell.SetOpacity(2, 1, 9);
             TRecoveryState state = State(QStringLiteral("all.sets"), Patterned(9, 4, 24), {3, 2, 3, 0, 2, 1, 2},
                                          {2, 2, 5, 4}, std::move(cell));
             // The smallest accepted scale, together with every block after the picture in one
             // file.
             state.Scale = 0.001f;
             state.CellEdited = false;
             state.PictureFileName = QStringLiteral("/home/ana/\u65e5\u672c.png");
             return state;
         }},
        {"PictureShownWithoutAFileName",
         [] {
             TRecoveryState state = State({}, Patterned(2, 2, 8, 2), {1, 1, 1, 0, 2, 2}, {}, {});
             state.PictureFileName = QStringLiteral("/tmp/shown.png");
             return state;
         }},
        {"LargestScale",
         [] {
             // The largest accepted scale, with no picture and no cell.
             TRecoveryState state = State({}, TBitmap(), {1, 1, 1, 0, 0, 0}, {}, {});
             state.Scale = 50.0f;
             return state;
         }},
    };
    return cases;
}

class RecoveryRoundTrip : public testing::TestWithParam<TRoundTrip> {};

TEST_P(RecoveryRoundTrip, DecodesToTheStateEncoded)
{
    // Encodes, decodes and requires the same state back.
    const TRecoveryState state = GetParam().make();
    const Bytes bytes = EncodeRecovery(state);
    EXPECT_TRUE(SameState(DecodeRecovery(bytes), state));
}

INSTANTIATE_TEST_SUITE_P(States, RecoveryRoundTrip, testing::ValuesIn(RoundTrips()),
                         [](const testing::TestParamInfo<TRoundTrip>& info) { return std::string(info.param.name); });

TEST(RecoveryFormat, FileNameOfEveryPlaneComesBackAsIs)
{
    QString name;
    // Code points at the edges of UTF-8's one-, two-, three- and four-byte forms, up to the last
    // valid one, plus a newline.
    for (char32_t c :
         {U'a', U'\u00ff', U'\u0100', U'\u07ff', U'\u0800', U'\ufffd', U'\U00010000', U'\U0010ffff', U'\n'})
        name += QString::fromUcs4(&c, 1);
    TRecoveryState state;
    state.FileName = name;
    EXPECT_EQ(DecodeRecovery(EncodeRecovery(state)).FileName, name);
}

// --- damaged files ------------------------------------------------------------

const std::string Damaged = "The recovery file is damaged";
// Messages DecodeRecovery throws; the damaged cases compare them whole.
const std::string CutShort = "The recovery file is cut short";
const std::string NotRecovery = "Not a Tessarel recovery file";

// The header of a file with this payload: the checksum fits unless said
// otherwise.
Bytes WithHeader(const Bytes& payload, std::uint32_t version = 1,
                 std::uint64_t length = std::numeric_limits<std::uint64_t>::max(), bool goodChecksum = true)
{
    // The max value marks "not given", meaning the payload's real length.
    if (length == std::numeric_limits<std::uint64_t>::max())
        length = payload.size();
    // zlib's crc32 over the payload, with the lowest bit flipped when a wrong checksum is wanted.
    const std::uint32_t crc = std::uint32_t(crc32(0, payload.data(), uInt(payload.size()))) ^ (goodChecksum ? 0 : 1);
    TBytes out;
    // Header layout: 8 magic bytes, version, checksum, then the 64-bit payload length as two
    // 32-bit halves, low first; 24 bytes before the payload.
    out.U8({'T', 'S', 'R', 'E', 'C', 'O', 'V', 0x1A})
        .U32(version)
        .U32(crc)
        .U32(std::uint32_t(length))
        .U32(std::uint32_t(length >> 32))
        .Append(payload);
    return out.Get();
}

// A payload made field by field: the name's bytes (with their length unless
// one is given), a grid and rectangle of zeros, the cell's size and as many
// pixels as it says (or `cellPixels`), and the picture's bytes (with their
// length unless one is given).
struct TPayload {
    // Raw bytes, written as they are, so invalid UTF-8 can be planted.
    std::string name;
    // -1 means the name's real size.
    std::int64_t nameLength = -1;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    // -1 means width times height; any other count lets the pixels present disagree with the size
    // declared.
    std::int64_t cellPixels = -1;
    Bytes picture;
    // The max value means the picture's real size.
    std::uint64_t pictureLength = std::numeric_limits<std::uint64_t>::max();
    // The blocks after the picture.
    Bytes tail;

    Bytes Get() const
    {
        TBytes out;
        // Written as 32 bits, so 0xFFFFFFFF can be declared.
        out.U32(nameLength < 0 ? std::uint32_t(name.size()) : std::uint32_t(nameLength));
        for (const char c : name)
            out.U8({static_cast<unsigned char>(c)});
        // 40 zero bytes stand for the grid and rectangle, then the cell's width and height as
        // signed values.
        out.Zeros(40).I32(cellWidth).I32(cellHeight);
        // Four bytes a pixel; the product is taken in 64 bits, so 16384 x 16384 cannot overflow,
        // and cases declaring huge cells pass a small cellPixels to keep the file small.
        out.Zeros(4 * std::size_t(cellPixels < 0 ? std::int64_t(cellWidth) * cellHeight : cellPixels));
        const std::uint64_t length =
            pictureLength == std::numeric_limits<std::uint64_t>::max() ? picture.size() : pictureLength;
        // The picture's length in two halves, low first, then its bytes and the blocks that follow
        // it.
        out.U32(std::uint32_t(length)).U32(std::uint32_t(length >> 32)).Append(picture).Append(tail);
        return out.Get();
    }
};

// A bitmap file header declaring a picture and holding none of its pixels.
Bytes BmpHeader(std::int32_t width, std::int32_t height, int bitsPerPixel)
{
    // A 14-byte file header ("BM", a size of 54, reserved zero, pixels at offset 54), then a
    // 40-byte info header: its size, width, height, one plane, bits per pixel, no compression, and
    // zeros for the remaining fields.
    TBytes out;
    out.U8({'B', 'M'}).U32(54).U32(0).U32(54);
    out.U32(40).I32(width).I32(height).U16(1).U16(std::uint32_t(bitsPerPixel)).U32(0).U32(0).Zeros(16);
    return out.Get();
}

// One damaged file: the test's name, how to build its bytes, and the message it must be refused
// with.
struct TDamage {
    const char* name;
    std::function<Bytes()> bytes;
    std::string message;
};

// A small valid file, the base for damage that changes or cuts real bytes.
Bytes SmallFile()
{
    return EncodeRecovery(
        State(QStringLiteral("t.sets"), Patterned(3, 2, 24), {1, 1, 1, 0, 3, 2}, {1, 1, 2, 2}, PatternedCell(2, 1)));
}

// Takes the bytes by value and returns the changed copy; at() throws if the offset is past the
// end.
Bytes Changed(Bytes bytes, std::size_t at, std::uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}

const std::vector<TDamage>& Damages()
{
    // Each case is built anew for its test from the helpers above.
    static const std::vector<TDamage> cases = {
        {"Empty", [] { return Bytes(); }, NotRecovery},
        {"WrongMagic", [] { return Changed(SmallFile(), 0, 'X'); }, NotRecovery},
        {"ASetsFile", [] { return Bytes(28, 0); }, NotRecovery},
        {"HeaderCutShort",
         [] {
             Bytes b = SmallFile();
             // 20 bytes stop inside the 24-byte header: the magic reads correctly, so this is "cut
             // short", not "not a recovery file".
             b.resize(20);
             return b;
         },
         CutShort},
        {"LaterVersion", [] { return WithHeader(TPayload{}.Get(), 2); }, "Recovery file version 2 is not supported"},
        {"VersionZero", [] { return WithHeader(TPayload{}.Get(), 0); }, "Recovery file version 0 is not supported"},
        {"WrongChecksum",
         [] { return WithHeader(TPayload{}.Get(), 1, std::numeric_limits<std::uint64_t>::max(), false); }, Damaged},
        {"AByteChanged",
         [] {
             Bytes b = SmallFile();
             // One bit flipped mid-file: the checksum no longer fits, so it is refused as damaged
             // before any field is read.
             b[b.size() / 2] ^= 0x10;
             return b;
         },
         Damaged},
        {"PayloadLongerThanTheFile", [] { return WithHeader(TPayload{}.Get(), 1, 1000); }, CutShort},
        {"PayloadLengthAbsurd", [] { return WithHeader(TPayload{}.Get(), 1, std::uint64_t(1) << 63); }, CutShort},
        {"BytesAfterThePayload",
         [] {
             Bytes b = SmallFile();
             // A single byte beyond the length the header declares is refused, not ignored.
             b.push_back(0);
             return b;
         },
         Damaged},
        {"BytesAfterThePicture",
         [] {
             TPayload p;
             p.picture = {1};
             // The picture's length says none, so its one byte is left over after it.
             p.pictureLength = 0;
             return WithHeader(p.Get());
         },
         Damaged},
        {"NameLongerThanTheFile",
         [] {
             TPayload p;
             p.name = "abc";
             // The declared 1000 bytes run past the payload's end, with only 3 present.
             p.nameLength = 1000;
             return WithHeader(p.Get());
         },
         Damaged},
        {"NameLengthAbsurd",
         [] {
             TPayload p;
             // The largest 32-bit length is refused as damaged, the same as a length that merely
             // runs past the end.
             p.nameLength = 0xFFFFFFFF;
             return WithHeader(p.Get());
         },
         Damaged},
        {"NameNotUtf8",
         [] {
             TPayload p;
             // 0xFF and 0xFE never occur in UTF-8.
             p.name = "a\xff\xfe";
             return WithHeader(p.Get());
         },
         Damaged},
        {"NameHalfACharacter",
         [] {
             TPayload p;
             // The first two bytes of a three-byte UTF-8 sequence, with the third missing.
             p.name = "\xe6\x97";
             return WithHeader(p.Get());
         },
         Damaged},
        {"CellWidthNegative",
         [] {
             TPayload p;
             p.cellWidth = -1;
             p.cellHeight = 1;
             // No pixels are written, as width times height would be -1; the size check refuses
             // first, and its limit of 268435456 is 16384 x 16384.
             p.cellPixels = 0;
             return WithHeader(p.Get());
         },
         "Picture size -1 x 1 is not supported (at most 268435456 pixels)"},
        {"CellBeyondTheLargestPicture",
         [] {
             TPayload p;
             p.cellWidth = 65536;
             p.cellHeight = 65536;
             // 65536 x 65536 is beyond the limit; no pixels are written for it.
             p.cellPixels = 0;
             return WithHeader(p.Get());
         },
         "Picture size 65536 x 65536 is not supported (at most 268435456 pixels)"},
        {"LargestCellWithoutItsPixels",
         [] {
             TPayload p;
             p.cellWidth = 16384;
             p.cellHeight = 16384;
             // 16384 x 16384 is exactly at the limit and passes the size check, so the single
             // pixel present makes it damaged, not too large.
             p.cellPixels = 1;
             return WithHeader(p.Get());
         },
         Damaged},
        {"CellShortOfPixels",
         [] {
             TPayload p;
             p.cellWidth = 3;
             p.cellHeight = 3;
             // 3 x 3 declares 9 pixels, but only 8 follow.
             p.cellPixels = 8;
             return WithHeader(p.Get());
         },
         Damaged},
        {"PictureLongerThanTheFile",
         [] {
             TPayload p;
             p.picture = {'B', 'M'};
             // The picture claims 3 bytes, but only 2 follow and nothing after.
             p.pictureLength = 3;
             return WithHeader(p.Get());
         },
         Damaged},
        {"PictureLengthAbsurd",
         [] {
             TPayload p;
             // A length near 2^62 must be refused by comparing it with the bytes left.
             p.pictureLength = std::uint64_t(1) << 62;
             return WithHeader(p.Get());
         },
         Damaged},
        {"PictureNotABitmap",
         [] {
             TPayload p;
             // Bytes without a bitmap header are refused by the bitmap reader with its own
             // message.
             p.picture = {'a', 'b', 'c', 'd'};
             return WithHeader(p.Get());
         },
         "Bitmap image is not valid"},
        {"PictureBeyondTheLargest",
         [] {
             TPayload p;
             // The picture is held to the same size limit as the cell.
             p.picture = BmpHeader(65536, 65536, 24);
             return WithHeader(p.Get());
         },
         "Picture size 65536 x 65536 is not supported (at most 268435456 pixels)"},
        {"PictureHeaderCutShort",
         [] {
             TPayload p;
             p.picture = BmpHeader(2, 2, 24);
             // The 54-byte header is cut to 30.
             p.picture.resize(30);
             return WithHeader(p.Get());
         },
         Damaged},
        // The blocks after the picture: the cell's opacity (tag 1, a byte a
        // pixel), then the margin (tag 2, four bytes), nothing else.
        {"MarginCutShort",
         [] {
             TPayload p;
             // The margin tag followed by 2 of its 4 bytes.
             p.tail = {2, 1, 0};
             return WithHeader(p.Get());
         },
         Damaged},
        {"BytesAfterTheMargin",
         [] {
             TPayload p;
             // One byte more than the margin's four.
             p.tail = {2, 1, 0, 0, 0, 0};
             return WithHeader(p.Get());
         },
         Damaged},
        {"MarginBeforeTheOpacity",
         [] {
             TPayload p;
             p.cellWidth = 1;
             p.cellHeight = 1;
             // A 1 x 1 cell, then the margin block before the opacity block with its one byte;
             // together with the cases below, blocks must come in rising tag order, each at most
             // once.
             p.tail = {2, 1, 0, 0, 0, 1, 0x80};
             return WithHeader(p.Get());
         },
         Damaged},
        {"UnknownBlock",
         [] {
             TPayload p;
             p.tail = {5, 1, 0, 0, 0};
             return WithHeader(p.Get());
         },
         Damaged},
        // The scale (tag 3, an IEEE single from 0.001 to 50), then the
        // cell's state (tag 4, the byte 0).
        {"ScaleZero",
         [] {
             TPayload p;
             // A scale of zero is below the smallest accepted, 0.001.
             p.tail = {3, 0, 0, 0, 0};
             return WithHeader(p.Get());
         },
         Damaged},
        {"ScaleNotANumber",
         [] {
             TPayload p;
             p.tail = {3, 0, 0, 0xC0, 0x7F};
             return WithHeader(p.Get());
         },
         Damaged},
        {"ScaleAboveTheLargest",
         [] {
             TPayload p;
             p.tail = {3, 0, 0, 0x4C, 0x42}; // 51
             return WithHeader(p.Get());
         },
         Damaged},
        {"ScaleNegative",
         [] {
             TPayload p;
             p.tail = {3, 0, 0, 0x80, 0xBF}; // -1
             return WithHeader(p.Get());
         },
         Damaged},
        {"ScaleCutShort",
         [] {
             TPayload p;
             // Three of the scale's four bytes.
             p.tail = {3, 0, 0, 0x80};
             return WithHeader(p.Get());
         },
         Damaged},
        {"CellStateOtherThanZero",
         [] {
             TPayload p;
             // The cell-state byte may only be 0.
             p.tail = {4, 1};
             return WithHeader(p.Get());
         },
         Damaged},
        {"CellStateCutShort",
         [] {
             TPayload p;
             // The cell-state tag with no byte after it.
             p.tail = {4};
             return WithHeader(p.Get());
         },
         Damaged},
        {"CellStateBeforeTheScale",
         [] {
             TPayload p;
             // The cell-state block before the scale block, out of order.
             p.tail = {4, 0, 3, 0, 0, 0x80, 0x3F};
             return WithHeader(p.Get());
         },
         Damaged},
        {"ScaleBeforeTheMargin",
         [] {
             TPayload p;
             // The scale block before the margin block, out of order.
             p.tail = {3, 0, 0, 0x80, 0x3F, 2, 1, 0, 0, 0};
             return WithHeader(p.Get());
         },
         Damaged},
        // The picture's file name (tag 5), last: a name of one character at
        // least.
        {"PictureFileNameEmpty",
         [] {
             TPayload p;
             // A picture file name of length zero is refused.
             p.tail = {5, 0, 0, 0, 0};
             return WithHeader(p.Get());
         },
         Damaged},
        {"PictureFileNameCutShort",
         [] {
             TPayload p;
             // Length 3, with only 2 bytes present.
             p.tail = {5, 3, 0, 0, 0, 'a', 'b'};
             return WithHeader(p.Get());
         },
         Damaged},
        {"PictureFileNameNotUtf8",
         [] {
             TPayload p;
             // 0xFF can never occur in UTF-8.
             p.tail = {5, 1, 0, 0, 0, 0xFF};
             return WithHeader(p.Get());
         },
         Damaged},
        {"PictureFileNameBeforeTheScale",
         [] {
             TPayload p;
             // The picture file name block before the scale block, out of order.
             p.tail = {5, 1, 0, 0, 0, 'a', 3, 0, 0, 0x80, 0x3F};
             return WithHeader(p.Get());
         },
         Damaged},
        {"ScaleTwice",
         [] {
             TPayload p;
             // The same block twice is refused, even in order.
             p.tail = {3, 0, 0, 0x80, 0x3F, 3, 0, 0, 0x80, 0x3F};
             return WithHeader(p.Get());
         },
         Damaged},
        {"BlockTagZero",
         [] {
             TPayload p;
             // Tag 0 names no block.
             p.tail = {0};
             return WithHeader(p.Get());
         },
         Damaged},
    };
    return cases;
}

class RecoveryDamaged : public testing::TestWithParam<TDamage> {};

TEST_P(RecoveryDamaged, RefusedWithItsMessage)
{
    // MessageOf runs the call and returns the message it threw, or "(no error)" when nothing was
    // thrown.
    EXPECT_EQ(MessageOf([] { DecodeRecovery(GetParam().bytes()); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Files, RecoveryDamaged, testing::ValuesIn(Damages()),
                         [](const testing::TestParamInfo<TDamage>& info) { return std::string(info.param.name); });

// A copy of an older program has neither block: it keeps no scale, and its
// cell counts as holding edits. A state that says no more than such a copy
// is written as one.
TEST(RecoveryFormat, CopyWithoutScaleOrCellStateReadsAsTheOlderCopiesDid)
{
    TPayload p;
    p.cellWidth = 1;
    p.cellHeight = 1;
    // A payload ending right after the picture decodes with Scale 0 and CellEdited true.
    const TRecoveryState older = DecodeRecovery(WithHeader(p.Get()));
    EXPECT_EQ(older.Scale, 0.0f);
    EXPECT_TRUE(older.CellEdited);

    TRecoveryState state = State({}, TBitmap(), {}, {}, PatternedCell(1, 1));
    // The size of a state that needs neither block; each block added below grows the file by a
    // known amount.
    const std::size_t plain = EncodeRecovery(state).size();
    state.Scale = 2.0f;
    // The scale block is a tag byte plus a 4-byte float.
    EXPECT_EQ(EncodeRecovery(state).size(), plain + 5);
    state.CellEdited = false;
    // The cell-state block adds a tag and its byte 0, two bytes more.
    EXPECT_EQ(EncodeRecovery(state).size(), plain + 7);
    // A scale no zoom command gives is left out rather than refused later.
    for (const float unusable : {0.0005f, 51.0f, std::numeric_limits<float>::quiet_NaN()}) {
        state.Scale = unusable;
        // CellEdited is still false from above, so the 2 bytes are its block alone: an
        // out-of-range or NaN scale is dropped on encoding and decodes as 0.
        EXPECT_EQ(EncodeRecovery(state).size(), plain + 2) << unusable;
        EXPECT_EQ(DecodeRecovery(EncodeRecovery(state)).Scale, 0.0f) << unusable;
    }
}

TEST(RecoveryFormat, EveryShorterPrefixIsRefusedOnOneLine)
{
    const Bytes whole = SmallFile();
    ASSERT_NO_THROW(DecodeRecovery(whole));
    // Every prefix, from empty to one byte short, must throw, and with a message on one line, with
    // no newline in it.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // A span over the first `length` bytes of the valid file.
        const std::string message = MessageOf([&] { DecodeRecovery(std::span(whole.data(), length)); });
        EXPECT_NE(message, "(no error)") << "cut at " << length;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "cut at " << length;
    }
}

TEST(RecoveryFormat, ForgedChecksumStillMeetsEveryCheck)
{
    // Each byte of the payload changed in turn, with the checksum made to
    // fit: the file decodes to something or is refused, never worse.
    const Bytes whole = SmallFile();
    // The payload starts after the 24-byte header.
    const Bytes payload(whole.begin() + 24, whole.end());
    for (std::size_t at = 0; at < payload.size(); ++at) {
        Bytes changed = payload;
        // Flips four bits of one byte; WithHeader recomputes the checksum, so the parser's own
        // checks alone stand between the bytes and the decoded state.
        changed[at] ^= 0xA5;
        try {
            // Only the decoder's own exception is caught; any other exception or a crash fails the
            // test.
            DecodeRecovery(WithHeader(changed));
        } catch (const ETessarel&) {
        }
    }
}

// --- the store ------------------------------------------------------------------

// Reports of a store's failures; read once the store is idle.
struct TReports {
    // Written on the store's thread by the callback, so the test reads them only after
    // WaitForIdle.
    int count = 0;
    QString last;
    // The callback captures this object, so it must outlive the store; each test declares it
    // first, and locals are destroyed in reverse order.
    TRecoveryStore::TFailureReport Callback()
    {
        return [this](const QString& reason) {
            ++count;
            last = reason;
        };
    }
};

TRecoveryState Numbered(int n)
{
    // Each n gives a different picture width, rectangle and cell, so states are told apart.
    return State(QStringLiteral("/work/%1.sets").arg(n), Patterned(8 + n, 4, 24), {4, 4, 4, 0, 2, 1}, {n, 0, n + 4, 4},
                 PatternedCell(n, 2));
}

// Holds the saves of one file at their first step until let go, counting
// them. The store's thread calls it; the test waits on it.
class TSaveGate {
public:
    explicit TSaveGate(std::string path) : path_(std::move(path))
    {
        // Installs a process-wide hook for saves; it returns false, so no step is made to fail,
        // and it only blocks the Open step of this one path.
        SetSaveFaultForTesting([this](const std::string& path, TSaveStep step, int) {
            if (path != path_ || step != TSaveStep::Open)
                return false;
            std::unique_lock lock(mutex_);
            ++saves_;
            changed_.notify_all();
            // Counts the save and wakes the waiting test, then holds the store's thread until
            // Open; once open, later saves pass straight through and are still counted.
            changed_.wait(lock, [this] { return open_; });
            return false;
        });
    }
    // Clears the hook; the tests' guards open the gate and wait for idle before this runs.
    ~TSaveGate() { SetSaveFaultForTesting({}); }
    TSaveGate(const TSaveGate&) = delete;
    TSaveGate& operator=(const TSaveGate&) = delete;

    // Blocks until at least `saves` saves have reached the Open step.
    void WaitUntilHeld(int saves)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return saves_ >= saves; });
    }
    void Open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int Saves()
    {
        const std::lock_guard lock(mutex_);
        return saves_;
    }

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int saves_ = 0;
    bool open_ = false;
};

class RecoveryStore : public testing::Test {
protected:
    QString Folder() const { return QString::fromStdString(dir_.Path("recovery")); }
    std::vector<std::string> Files() const { return FilesIn(dir_.Path("recovery")); }
    static std::string NameOf(const QString& path) { return QFileInfo(path).fileName().toStdString(); }

    TTempDir dir_;
};

TEST_F(RecoveryStore, WritesNothingBeforeTheFirstSubmit)
{
    TRecoveryStore store(Folder());
    store.WaitForIdle();
    EXPECT_FALSE(QDir(Folder()).exists());
}

TEST_F(RecoveryStore, SubmittedStateIsWrittenWithItsLock)
{
    TReports reports;
    TRecoveryStore store(Folder(), reports.Callback());
    store.Submit(Numbered(1));
    store.Submit(Numbered(2));
    store.WaitForIdle();
    EXPECT_TRUE(SameState(LoadRecovery(store.FilePath()), Numbered(2)));
    EXPECT_EQ(Files(), (std::vector<std::string>{NameOf(store.FilePath()), NameOf(store.FilePath()) + ".lock"}));
    EXPECT_EQ(reports.count, 0);
}

TEST_F(RecoveryStore, DiscardLeavesAnEmptyFolder_AndTheStoreGoesOn)
{
    TRecoveryStore store(Folder());
    store.Submit(Numbered(1));
    store.WaitForIdle();
    store.Discard();
    store.WaitForIdle();
    EXPECT_EQ(Files(), std::vector<std::string>{});
    store.Submit(Numbered(3));
    store.WaitForIdle();
    EXPECT_TRUE(SameState(LoadRecovery(store.FilePath()), Numbered(3)));
}

TEST_F(RecoveryStore, StatesSubmittedDuringASaveAreWrittenAsTheNewestOnly)
{
    TRecoveryStore store(Folder());
    TSaveGate gate(store.FilePath().toStdString());
    // Destroyed before the gate and the store, even after a failed ASSERT, so the held thread is
    // let go and finishes before the hook is cleared.
    const auto release = qScopeGuard([&] {
        gate.Open();
        store.WaitForIdle();
    });
    store.Submit(Numbered(1));
    gate.WaitUntilHeld(1);
    // Submit returns while the store's thread is held in a save.
    for (int n = 2; n <= 5; ++n)
        store.Submit(Numbered(n));
    gate.Open();
    store.WaitForIdle();
    // Exactly two saves: the held one of state 1, then one of state 5; states 2 to 4 were replaced
    // while they waited.
    EXPECT_EQ(gate.Saves(), 2);
    EXPECT_TRUE(SameState(LoadRecovery(store.FilePath()), Numbered(5)));
}

TEST_F(RecoveryStore, DiscardDuringASaveDropsWhatWaits_AndRemovesTheFileAfterIt)
{
    TRecoveryStore store(Folder());
    TSaveGate gate(store.FilePath().toStdString());
    const auto release = qScopeGuard([&] {
        gate.Open();
        store.WaitForIdle();
    });
    store.Submit(Numbered(1));
    gate.WaitUntilHeld(1);
    store.Submit(Numbered(2));
    store.Discard();
    gate.Open();
    store.WaitForIdle();
    // Discard drops state 2 before it is saved, and removes the file once the held save of state 1
    // has finished.
    EXPECT_EQ(gate.Saves(), 1);
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(RecoveryStore, SubmitAfterDiscardWins)
{
    TRecoveryStore store(Folder());
    TSaveGate gate(store.FilePath().toStdString());
    const auto release = qScopeGuard([&] {
        gate.Open();
        store.WaitForIdle();
    });
    store.Submit(Numbered(1));
    gate.WaitUntilHeld(1);
    store.Discard();
    store.Submit(Numbered(2));
    gate.Open();
    store.WaitForIdle();
    // A Submit after Discard is saved, not dropped by it.
    EXPECT_TRUE(SameState(LoadRecovery(store.FilePath()), Numbered(2)));
}

TEST_F(RecoveryStore, PictureWrittenAfterSubmitLeavesTheSubmittedOneAlone)
{
    TRecoveryStore store(Folder());
    TSaveGate gate(store.FilePath().toStdString());
    const auto release = qScopeGuard([&] {
        gate.Open();
        store.WaitForIdle();
    });
    const TRecoveryState submitted = Numbered(4);
    // The store is handed `edited` while `submitted` keeps the same contents to compare against.
    TRecoveryState edited = submitted;
    store.Submit(edited);
    gate.WaitUntilHeld(1);
    // The picture is written while the store's thread holds a share of it.
    for (int y = 0; y < edited.Picture.Height(); ++y)
        std::memset(edited.Picture.ScanLine(y), 0x5A, std::size_t(edited.Picture.Stride()));
    // The cell is cleared too, so a cell shared with the store's copy would show.
    edited.Cell.Clear(0x12345678u);
    gate.Open();
    store.WaitForIdle();
    // Writing `edited` separated its pixels from `submitted`, and the file still holds the state
    // as it was at Submit.
    EXPECT_FALSE(edited.Picture.SharesPixelsWith(submitted.Picture));
    EXPECT_TRUE(SameState(LoadRecovery(store.FilePath()), submitted));
}

// A document's states after the first hand over only the tiles Replace
// Cell wrote: while the store's thread saves, Replace Cell writes the
// document's picture where it lies (nothing shares it), and the copy still
// holds the picture as the document has it, tiles cut short at the right
// and bottom edges, changes made around a Discard included.
TEST_F(RecoveryStore, DocumentStatesHandOverWrittenTiles_ReplaceCellCopiesNothing)
{
    TTilesetDocument document;
    // 1800 bytes a row and 120 rows: the last tile column and row are short.
    document.SetTilesetImage(Patterned(600, 120, 24));
    document.SetGeometry({16, 16, 16, 0, 37, 7});
    // Selects a cell, fills it with one colour, marks it edited and writes it back into the
    // document's picture.
    const auto replaceCell = [&](int x, int y, TColor32 colour) {
        document.SelectCell(x, y);
        document.CellForTesting().Clear(colour);
        document.CellEdited();
        document.ReplaceCell();
    };
    TRecoveryStore store(Folder());
    TSaveGate gate(store.FilePath().toStdString());
    const auto release = qScopeGuard([&] {
        gate.Open();
        store.WaitForIdle();
    });
    // The first state is submitted; the gate then holds the store's thread inside its save.
    store.Submit(document.RecoveryState());
    gate.WaitUntilHeld(1);
    replaceCell(5, 5, 0x00112233u);
    store.Submit(document.RecoveryState());
    // The address of row 0, taken before another Replace Cell, to show that the picture is written
    // in place.
    const std::uint8_t* before = std::as_const(document.TilesetImage()).ScanLine(0);
    replaceCell(590, 110, 0x00445566u);
    EXPECT_EQ(std::as_const(document.TilesetImage()).ScanLine(0), before) << "Replace Cell copied the picture";
    store.Submit(document.RecoveryState());
    // Changes before and after this Discard must all reach the final copy.
    store.Discard();
    replaceCell(300, 60, 0x00778899u);
    store.Submit(document.RecoveryState());
    gate.Open();
    store.WaitForIdle();
    // The saved picture must equal the document's byte for byte, padding and edge tiles included.
    EXPECT_TRUE(SamePicture(LoadRecovery(store.FilePath()).Picture, document.TilesetImage()));
}

TEST_F(RecoveryStore, DestroyedWithoutDiscardLeavesTheCopyWithoutItsLock)
{
    QString path;
    {
        // Destroyed without Discard: the newest state, 2, must still be written, and the lock
        // released.
        TRecoveryStore store(Folder());
        path = store.FilePath();
        store.Submit(Numbered(1));
        store.Submit(Numbered(2));
    }
    EXPECT_EQ(Files(), std::vector<std::string>{NameOf(path)});
    EXPECT_TRUE(SameState(LoadRecovery(path), Numbered(2)));
    // Still this process's own: the next start offers it, not this one.
    EXPECT_EQ(FindOrphanedRecoveries(Folder()), std::vector<QString>{});
}

TEST_F(RecoveryStore, DestroyedAfterDiscardLeavesNothing)
{
    {
        // Discard before destruction: neither the copy nor its lock remains.
        TRecoveryStore store(Folder());
        store.Submit(Numbered(1));
        store.Discard();
    }
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(RecoveryStore, FolderUnderARegularFile_ReportedOnce_NothingThrown)
{
    // A regular file where a folder is needed makes creating the folder fail.
    WriteAll(dir_.Path("plain"), {1, 2, 3});
    const QString folder = QString::fromStdString(dir_.Path("plain")) + QStringLiteral("/recovery");
    TReports reports;
    TRecoveryStore store(folder, reports.Callback());
    // Failures go to the callback, never out of Submit, and two submits give one report.
    EXPECT_NO_THROW(store.Submit(Numbered(1)));
    store.WaitForIdle();
    EXPECT_NO_THROW(store.Submit(Numbered(2)));
    store.Discard();
    store.WaitForIdle();
    EXPECT_EQ(reports.count, 1);
    EXPECT_EQ(reports.last, QStringLiteral("Cannot create folder ") + folder);
}

TEST_F(RecoveryStore, FailedSaveReportedOnce_ThenNoMoreTries_DiscardStillCleansUp)
{
    TReports reports;
    TRecoveryStore store(Folder(), reports.Callback());
    // Open, then the first write fails.
    TFailingSaves failing(1, NameOf(store.FilePath()));
    store.Submit(Numbered(1));
    store.WaitForIdle();
    // Steps recorded up to the failure; no save is tried after it.
    const std::size_t steps = failing.Steps().size();
    store.Submit(Numbered(2));
    store.Submit(Numbered(3));
    store.WaitForIdle();
    EXPECT_EQ(failing.Steps().size(), steps) << "no save was tried after the failure";
    EXPECT_EQ(reports.count, 1);
    EXPECT_EQ(reports.last, QStringLiteral("Cannot create file ") + store.FilePath());
    store.Discard();
    store.WaitForIdle();
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(RecoveryStore, FailureAfterAGoodSaveKeepsTheLastWholeCopyUntilDiscard)
{
    TReports reports;
    TRecoveryStore store(Folder(), reports.Callback());
    store.Submit(Numbered(1));
    store.WaitForIdle();
    {
        // Fails the first step of the next save and only of it; the hook goes at the end of the
        // block.
        TFailingSaves failing(0, NameOf(store.FilePath()));
        store.Submit(Numbered(2));
        store.WaitForIdle();
    }
    EXPECT_EQ(reports.count, 1);
    // The copy from the good save is kept whole.
    EXPECT_TRUE(SameState(LoadRecovery(store.FilePath()), Numbered(1)));
    store.Discard();
    store.WaitForIdle();
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

// 200 x 200 at 32 bits: three writes of a save.
TRecoveryState Large(int n)
{
    // The height grows with n, so Large(1) and Large(2) differ in size.
    return State(QStringLiteral("large %1").arg(n), Patterned(200, 200 + n, 32), {8, 8, 8, 0, 25, 25}, {0, 0, 8, 8},
                 PatternedCell(8, 8));
}

TEST_F(RecoveryStore, SaveFailingAtEachStepKeepsThePreviousCopy_ReportedOnce)
{
    int steps = 0;
    {
        TRecoveryStore store(Folder());
        // -1 counts the steps of a save without failing any of them.
        TFailingSaves counting(-1, NameOf(store.FilePath()));
        store.Submit(Large(2));
        store.WaitForIdle();
        steps = int(counting.Steps().size());
        store.Discard();
        store.WaitForIdle();
    }
    ASSERT_EQ(steps, 5) << "open, three writes, commit";
    // Fails each step in turn: the previous copy keeps its exact bytes, one report is made, and
    // only the copy and its lock remain, so no partial file is left behind.
    for (int failAt = 0; failAt < steps; ++failAt) {
        SCOPED_TRACE("failing at step " + std::to_string(failAt));
        TReports reports;
        TRecoveryStore store(Folder(), reports.Callback());
        store.Submit(Large(1));
        store.WaitForIdle();
        const Bytes before = ReadAll(store.FilePath().toStdString());
        {
            TFailingSaves failing(failAt, NameOf(store.FilePath()));
            store.Submit(Large(2));
            store.WaitForIdle();
        }
        EXPECT_EQ(reports.count, 1);
        EXPECT_EQ(reports.last, QStringLiteral("Cannot create file ") + store.FilePath());
        EXPECT_EQ(ReadAll(store.FilePath().toStdString()), before);
        EXPECT_EQ(Files(), (std::vector<std::string>{NameOf(store.FilePath()), NameOf(store.FilePath()) + ".lock"}));
        store.Discard();
        store.WaitForIdle();
    }
}

TEST_F(RecoveryStore, TwoStoresOfOneFolderNeverShareAFile)
{
    TRecoveryStore first(Folder());
    TRecoveryStore second(Folder());
    // Two stores in one folder get their own files, and each holds its own state.
    EXPECT_NE(first.FilePath(), second.FilePath());
    first.Submit(Numbered(1));
    second.Submit(Numbered(2));
    first.WaitForIdle();
    second.WaitForIdle();
    EXPECT_TRUE(SameState(LoadRecovery(first.FilePath()), Numbered(1)));
    EXPECT_TRUE(SameState(LoadRecovery(second.FilePath()), Numbered(2)));
}

// --- orphans --------------------------------------------------------------------

// A recovery copy as a program that died without its lock leaves it.
QString PlantOrphan(const QString& folder, const QString& name, int n, const QDateTime& modified)
{
    // Writes an encoded state with no lock beside it and sets its modification time; the file must
    // be open for setFileTime.
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    WriteAll(path.toStdString(), EncodeRecovery(Numbered(n)));
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(modified, QFileDevice::FileModificationTime);
    return path;
}

TEST_F(RecoveryStore, OrphansOldestFirst_OtherFilesLeftAlone)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString newer = PlantOrphan(Folder(), QStringLiteral("recovery-1-a.tsrecovery"), 1, now.addSecs(-60));
    const QString older = PlantOrphan(Folder(), QStringLiteral("recovery-2-b.tsrecovery"), 2, now.addSecs(-3600));
    const QString oldest = PlantOrphan(Folder(), QStringLiteral("recovery-3-c.tsrecovery"), 3, now.addDays(-3));
    WriteAll(dir_.Path("recovery/notes.txt"), {1});
    QDir().mkpath(Folder() + QStringLiteral("/recovery-4-d.tsrecovery"));
    // Oldest first by modification time; notes.txt and a folder whose name matches the pattern are
    // not listed.
    EXPECT_EQ(FindOrphanedRecoveries(Folder()), (std::vector<QString>{oldest, older, newer}));
    EXPECT_TRUE(SameState(LoadRecovery(older), Numbered(2)));
    for (const QString& path : {newer, older, oldest})
        RemoveRecovery(path);
    EXPECT_EQ(Files(), std::vector<std::string>{"notes.txt"});
}

TEST_F(RecoveryStore, MissingFolderHasNoOrphans)
{
    EXPECT_EQ(FindOrphanedRecoveries(Folder()), std::vector<QString>{});
}

TEST_F(RecoveryStore, OwnLiveStoreIsNoOrphan)
{
    TRecoveryStore store(Folder());
    store.Submit(Numbered(1));
    store.WaitForIdle();
    // A store alive in this process holds its lock, so its copy is not offered.
    EXPECT_EQ(FindOrphanedRecoveries(Folder()), std::vector<QString>{});
    EXPECT_TRUE(QFile::exists(store.FilePath() + QStringLiteral(".lock")));
}

TEST_F(RecoveryStore, LockLeftByAnEarlierProgramWithThisProcessNumberIsStale)
{
    TRecoveryStore store(Folder());
    store.Submit(Numbered(1));
    store.WaitForIdle();
    // What a program that had this number and died left: its lock names
    // this process, but no one holds it.
    const QString name = QStringLiteral("recovery-%1-dead.tsrecovery").arg(QCoreApplication::applicationPid());
    // A copy named with this process's number, as an earlier program with the same number would
    // leave it.
    const QString path = PlantOrphan(Folder(), name, 7, QDateTime::currentDateTime());
    {
        QFile lock(store.FilePath() + QStringLiteral(".lock"));
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        // The lock gets this store's own lock content, so it names this process, yet no one holds
        // it; it must count as stale.
        WriteAll((path + QStringLiteral(".lock")).toStdString(), [&] {
            const QByteArray content = lock.readAll();
            return Bytes(content.begin(), content.end());
        }());
    }
    EXPECT_EQ(FindOrphanedRecoveries(Folder()), std::vector<QString>{path});
    RemoveRecovery(path);
    // Only the planted copy and its lock are removed; the live store's files stay.
    EXPECT_EQ(Files(), (std::vector<std::string>{NameOf(store.FilePath()), NameOf(store.FilePath()) + ".lock"}));
}

TEST_F(RecoveryStore, RemoveRecoveryTakesTheFileItsLockAndCutShortSaves_Twice)
{
    const QString path =
        PlantOrphan(Folder(), QStringLiteral("recovery-9-x.tsrecovery"), 1, QDateTime::currentDateTime());
    // A file named like the copy plus a suffix, as a cut-short save leaves; it goes with the copy
    // and its lock.
    WriteAll((path + QStringLiteral(".Ab3_-z")).toStdString(), {1, 2});
    WriteAll((path + QStringLiteral(".lock")).toStdString(), {});
    RemoveRecovery(path);
    EXPECT_EQ(Files(), std::vector<std::string>{});
    // A second call on files already gone does not throw.
    EXPECT_NO_THROW(RemoveRecovery(path));
}

TEST_F(RecoveryStore, DamagedCopyRefusedOnOneLineNamingIt)
{
    const QString path =
        PlantOrphan(Folder(), QStringLiteral("recovery-9-x.tsrecovery"), 1, QDateTime::currentDateTime());
    Bytes bytes = ReadAll(path.toStdString());
    // One byte dropped, so the message must name the path and say "cut short".
    bytes.resize(bytes.size() - 1);
    WriteAll(path.toStdString(), bytes);
    EXPECT_EQ(MessageOf([&] { LoadRecovery(path); }),
              "Cannot restore " + path.toStdString() + ": The recovery file is cut short");
    // A missing file gives its own one-line message.
    EXPECT_EQ(MessageOf([&] { LoadRecovery(path + QStringLiteral("-missing")); }),
              "Cannot open file " + path.toStdString() + "-missing");
}

TEST(RecoveryFolder, UnderTheApplicationsOwnFolder)
{
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmoor"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessarel"));
    // The names are restored before any check, so a failed expectation cannot leave them changed.
    const QString folder = DefaultRecoveryFolder();
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
    // The folder ends with the organisation's and application's names followed by "recovery".
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Quillmoor/Tessarel/recovery"))) << folder.toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
}

TEST(RecoveryFolder, InTheStateFolderTheEnvironmentNames)
{
    // Qt's test mode redirects standard paths, so XDG_STATE_HOME would have no effect.
    if (QStandardPaths::isTestModeEnabled())
        GTEST_SKIP() << "test mode puts every folder under ~/.qttest";
    const QByteArray before = qgetenv("XDG_STATE_HOME");
    // Records whether the variable existed, so it can be restored or unset afterwards.
    const bool had = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/tmp/tessarel-state-check");
    const QString folder = DefaultRecoveryFolder();
    if (had)
        qputenv("XDG_STATE_HOME", before);
    else
        qunsetenv("XDG_STATE_HOME");
    EXPECT_TRUE(folder.startsWith(QStringLiteral("/tmp/tessarel-state-check/"))) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/recovery"))) << folder.toStdString();
}

// --- a program that dies ----------------------------------------------------------

// What the child said: the last change it submitted, the last one it knew
// to be written (0: none), and whether it finished the session.
struct TChildReport {
    // The last number seen on a "submitted" line.
    int submitted = 0;
    int written = 0;
    bool done = false;
    // The child reported a failure of its own.
    bool failed = false;
};

TChildReport ParseChild(const QByteArray& output)
{
    TChildReport report;
    for (const QByteArray& line : output.split('\n')) {
        // Only lines of two words or more count, and later numbers overwrite earlier ones, so the
        // last line of each kind wins.
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() < 2)
            continue;
        if (words[0] == "submitted")
            report.submitted = words[1].toInt();
        else if (words[0] == "written")
            report.written = words[1].toInt();
        else if (words[0] == "done")
            report.done = true;
        else if (words[0] == "failed")
            report.failed = true;
    }
    return report;
}

void WaitForLine(QProcess& child, const QByteArray& start)
{
    // Reads buffered lines and returns at the first one starting with `start`, otherwise waits up
    // to 30 s for more output; the lines read are consumed and not seen by a later readAll.
    for (;;) {
        while (child.canReadLine())
            if (child.readLine().startsWith(start))
                return;
        ASSERT_TRUE(child.waitForReadyRead(30000)) << "the child never said " << start.toStdString();
    }
}

// The scripted state after change n.
TRecoveryState ScriptState(int n)
{
    // Plays changes 1 to n in order from a fresh script.
    recoveryscript::TScript script;
    for (int i = 1; i <= n; ++i)
        script.Play(i);
    return script.State();
}

TEST_F(RecoveryStore, ProgramThatEndsWithoutDiscardLeavesAnOrphanWithItsNewestState)
{
    QProcess child;
    // The child plays 30 changes and exits without Discard.
    child.start(QStringLiteral(TESSAREL_RECOVERY_CHILD), {QStringLiteral("exit"), Folder(), QStringLiteral("30")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
    ASSERT_FALSE(ParseChild(child.readAll()).failed);
    // Exactly one copy is left, holding the state after change 30, and it goes with its files.
    const std::vector<QString> orphans = FindOrphanedRecoveries(Folder());
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_TRUE(SameState(LoadRecovery(orphans[0]), ScriptState(30)));
    RemoveRecovery(orphans[0]);
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(RecoveryStore, LiveProgramsCopyIsNoOrphanUntilItIsKilled)
{
    QProcess child;
    child.start(QStringLiteral(TESSAREL_RECOVERY_CHILD), {QStringLiteral("hold"), Folder(), QStringLiteral("10")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const auto kill = qScopeGuard([&] {
        child.kill();
        child.waitForFinished(10000);
    });
    // While the child is alive after its changes, its copy and lock exist but are not offered.
    WaitForLine(child, "done");
    EXPECT_EQ(FindOrphanedRecoveries(Folder()), std::vector<QString>{});
    ASSERT_EQ(Files().size(), 2u);
    const std::string lock = Files()[1];
    ASSERT_TRUE(lock.ends_with(".tsrecovery.lock"));
    // Killed, its lock remains but is held by no one.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    // A lock the dead program left without a copy beside it (it died
    // before its first save had finished) goes as well.
    QFile::copy(QString::fromStdString(dir_.Path("recovery/" + lock)),
                Folder() + QStringLiteral("/recovery-0-gone.tsrecovery.lock"));
    const std::vector<QString> orphans = FindOrphanedRecoveries(Folder());
    ASSERT_EQ(orphans.size(), 1u);
    // The copy holds the state after change 10; the stray lock is gone too, since the folder ends
    // empty.
    EXPECT_TRUE(SameState(LoadRecovery(orphans[0]), ScriptState(10)));
    RemoveRecovery(orphans[0]);
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

// The child plays the session, submitting after every change and waiting
// for the save after every fourth; it is killed at a random moment. What it
// left is one whole state: the last it knew to be written or a later one
// (a submitted change may be saved before the child says so), never an
// older or a torn one.
TEST_F(RecoveryStore, KilledAtRandomMomentsLeavesTheNewestWrittenStateOrALaterOne)
{
    // A seeded generator, so every test run uses the same kill delays.
    constexpr int Runs = 20;
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMs(0, 600);
    int killedMidway = 0;
    for (int run = 0; run < Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const QString folder = Folder() + QStringLiteral("/%1").arg(run);
        QProcess child;
        child.start(QStringLiteral(TESSAREL_RECOVERY_CHILD), {QStringLiteral("kill"), folder});
        ASSERT_TRUE(child.waitForStarted(10000));
        WaitForLine(child, "started");
        // Waits 0 to 600 ms after "started" before killing.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        const TChildReport report = ParseChild(child.readAll());
        ASSERT_FALSE(report.failed);
        // Counts runs killed before the session ended, recorded below as a test property.
        killedMidway += report.done ? 0 : 1;

        const std::vector<QString> orphans = FindOrphanedRecoveries(folder);
        // At most one copy, and one must exist once the child reported a change written.
        ASSERT_LE(orphans.size(), 1u);
        if (report.written > 0) {
            ASSERT_EQ(orphans.size(), 1u) << "change " << report.written << " was written";
        }
        if (!orphans.empty()) {
            const TRecoveryState left = LoadRecovery(orphans[0]);
            const int from = std::max(report.written, 1);
            // A change past the last reported submit may already be saved, hence +1; e.g. written
            // 8 and submitted 11 accept the states after changes 8 to 12.
            const int to = std::min(report.submitted + 1, recoveryscript::Changes);
            recoveryscript::TScript script;
            int matched = 0;
            // Plays the script once, stopping at the first state that matches; states before
            // `from` are played but not compared.
            for (int n = 1; n <= to && matched == 0; ++n) {
                script.Play(n);
                if (n >= from && SameState(left, script.State()))
                    matched = n;
            }
            EXPECT_NE(matched, 0) << "the copy is none of changes " << from << " to " << to;
            RemoveRecovery(orphans[0]);
        }
        // After removal the run's folder holds nothing.
        EXPECT_EQ(FilesIn(folder.toStdString()), std::vector<std::string>{});
    }
    RecordProperty("KilledBeforeTheLastChange", killedMidway);
}

} // namespace
