/*
 * Tests the conversion between editor cells and clipboard images in both directions, and the
 * decoding of picture bytes offered on the clipboard. A 4 x 3 sample cell is copied out with
 * CellToClipboardImage, checked for format and colours, and pasted back with ClipboardImageToCell.
 * The paste must take the source image's size and colours, and drop the cell's opacity unless the
 * image carries real transparency. Parameterised suites run the paste over many QImage formats and
 * the decoding over several MIME types and encoders. Other tests cover null, garbage and
 * translucent input, how opacity survives a copy, a PNG trip and a paste, and how
 * ReadClipboardPicture tells "nothing offered" from "offered but broken".
 */
#include "editor/uClipboardImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include <string>
#include <vector>

#include <QBuffer>
#include <QMetaEnum>
#include <QMimeData>

#include "tests/TestNames.h"

namespace {

// A 4 x 3 cell drawn by letters; alpha bytes vary so that dropping them shows.
TBitmap32 SampleCell()
{
    // Rows are y and columns x; each letter picks an RGB value in the switch below, and 'K' or any
    // unlisted letter falls to the default black.
    const char* art[] = {
        "RGBW",
        "KRYC",
        "MWKB",
    };
    TBitmap32 cell(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            TColor32 rgb = 0;
            switch (art[y][x]) {
            case 'R': rgb = 0xFF0000; break;
            case 'G': rgb = 0x00FF00; break;
            case 'B': rgb = 0x0000FF; break;
            case 'W': rgb = 0xFFFFFF; break;
            case 'Y': rgb = 0xFFFF00; break;
            case 'C': rgb = 0x00FFFF; break;
            case 'M': rgb = 0x803070; break;
            default: rgb = 0x000000; break;
            }
            // The alpha byte is the pixel's row-major index times 20, so it runs from 0 at (0,0)
            // to 220 at (3,2), index 11; it never overflows a byte, and every pixel's alpha
            // differs.
            const TColor32 alpha = TColor32((x + 4 * y) * 20) << 24;
            cell.SetPixel(x, y, alpha | rgb);
        }
    return cell;
}

// Asserts equal sizes, then checks each pixel of `actual` against `expected` with its alpha forced
// to 0xFF, so expected's own alpha byte is ignored while actual must be fully opaque; a failed
// ASSERT returns only from this helper.
void ExpectOpaqueCopyOf(const TBitmap32& actual, const TBitmap32& expected)
{
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            EXPECT_EQ(actual.Pixel(x, y), 0xFF000000u | expected.Pixel(x, y)) << x << "," << y;
}

// SetPixel's alpha byte is not treated as opacity: the copy is RGB32 with no alpha channel, and
// each pixel keeps only the cell's low 24 bits, e.g. (0,0), red with alpha 0, reads 0xFFFF0000.
TEST(ClipboardImage, CellToClipboardImage_OpaqueImageWithCellColours)
{
    const TBitmap32 cell = SampleCell();
    const QImage image = CellToClipboardImage(cell);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_FALSE(image.hasAlphaChannel());
    ASSERT_EQ(image.width(), 4);
    ASSERT_EQ(image.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixel(x, y), 0xFF000000u | (cell.Pixel(x, y) & 0x00FFFFFFu)) << x << "," << y;
}

// A default cell and a 5 x 0 cell both hold no pixels, and either gives a null image rather than
// an empty one.
TEST(ClipboardImage, CellToClipboardImage_EmptyCell_GivesNullImage)
{
    EXPECT_TRUE(CellToClipboardImage(TBitmap32()).isNull());
    EXPECT_TRUE(CellToClipboardImage(TBitmap32(5, 0)).isNull());
}

TEST(ClipboardImage, CopyThenPaste_RestoresColoursWithAlpha255)
{
    const TBitmap32 cell = SampleCell();
    // The target starts at 1 x 1, so the check also proves the paste resizes it to the image's 4 x
    // 3.
    TBitmap32 pasted(1, 1);
    ASSERT_TRUE(ClipboardImageToCell(CellToClipboardImage(cell), pasted));
    ExpectOpaqueCopyOf(pasted, cell);
}

// One target QImage format and the colours it can store without loss, so converting back must give
// the same values.
struct FormatCase {
    QImage::Format format;
    std::vector<TColor32> colours; // colours the format holds exactly
};

class ClipboardImageFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ClipboardImageFormats, ClipboardImageToCell_TakesSizeAndColours_AnyFormat)
{
    const std::vector<TColor32>& colours = GetParam().colours;
    // A 32 x 8 picture pasted over a 16 x 16 cell.
    TBitmap32 expected(32, 8);
    // Diagonal stripes four pixels wide: the colour index is (x / 4 + y) mod count, so with eight
    // primaries pixel (9,2) takes index 4, 0x0000FF.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            expected.SetPixel(x, y, colours[std::size_t(x / 4 + y) % colours.size()]);
    // Threshold dithering maps each exact colour to itself in the Indexed8 and Mono conversions
    // instead of spreading error to neighbours; the ASSERT then confirms Qt really produced the
    // requested format.
    const QImage source = CellToClipboardImage(expected).convertToFormat(GetParam().format, Qt::ThresholdDither);
    ASSERT_EQ(source.format(), GetParam().format);
    // A 16 x 16 cell of one colour, so any pixel or size the paste failed to replace would show.
    TBitmap32 cell(16, 16, 0xFF123456u);
    ASSERT_TRUE(ClipboardImageToCell(source, cell));
    ExpectOpaqueCopyOf(cell, expected);
}

const std::vector<TColor32> kPrimaries = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                          0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
// Greys with equal channels, the only colours Grayscale8 keeps exactly.
const std::vector<TColor32> kGreys = {0x000000, 0xFFFFFF, 0x808080, 0x333333};
const std::vector<TColor32> kBlackWhite = {0x000000, 0xFFFFFF};

// Each case's test name comes from its format's enum key, with everything up to the first
// underscore dropped.
INSTANTIATE_TEST_SUITE_P(
    ClipboardImage, ClipboardImageFormats,
    ::testing::Values(FormatCase{QImage::Format_RGB32, kPrimaries}, FormatCase{QImage::Format_ARGB32, kPrimaries},
                      FormatCase{QImage::Format_ARGB32_Premultiplied, kPrimaries},
                      FormatCase{QImage::Format_RGB888, kPrimaries}, FormatCase{QImage::Format_RGBA8888, kPrimaries},
                      FormatCase{QImage::Format_RGB16, kPrimaries}, FormatCase{QImage::Format_Indexed8, kPrimaries},
                      FormatCase{QImage::Format_Grayscale8, kGreys}, FormatCase{QImage::Format_Mono, kBlackWhite}),
    [](const auto& info) {
        // "Format_RGB32" gives "RGB32".
        const std::string key = QMetaEnum::fromType<QImage::Format>().valueToKey(int(info.param.format));
        // find takes the first underscore, so "Format_ARGB32_Premultiplied" gives
        // "ARGB32_Premultiplied".
        return key.substr(key.find('_') + 1);
    });

// ARGB32 is not premultiplied, so even the pixel of alpha 0 keeps its colour; the paste returns
// each colour with alpha 0xFF, e.g. (200,100,50) becomes 0xFFC86432.
TEST(ClipboardImage, ClipboardImageToCell_TranslucentPixel_KeepsItsColour)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 0));
    image.setPixel(1, 0, qRgba(10, 20, 30, 128));
    // An empty cell: the paste must size it 2 x 1 by itself.
    TBitmap32 cell;
    ASSERT_TRUE(ClipboardImageToCell(image, cell));
    EXPECT_EQ(cell.Pixel(0, 0), 0xFFC86432u);
    EXPECT_EQ(cell.Pixel(1, 0), 0xFF0A141Eu);
}

// A null image is refused with false, and the cell must keep its size and every pixel, compared
// against a fresh sample cell.
TEST(ClipboardImage, ClipboardImageToCell_NullImage_LeavesCellAlone)
{
    TBitmap32 cell = SampleCell();
    EXPECT_FALSE(ClipboardImageToCell(QImage(), cell));
    const TBitmap32 sample = SampleCell();
    ASSERT_EQ(cell.Width(), sample.Width());
    ASSERT_EQ(cell.Height(), sample.Height());
    // Compares the raw pixel words, alpha bytes included, over the whole PixelCount.
    EXPECT_TRUE(std::equal(cell.Bits(), cell.Bits() + cell.PixelCount(), sample.Bits()));
}

// Saves the image in the named format into an in-memory byte array through a QBuffer; a failed
// save is a non-fatal expectation and returns whatever bytes were written.
QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// The MIME type handed to DecodeClipboardData (nullptr for none) and the Qt writer that produces
// the bytes.
struct DecodeCase {
    const char* mime;
    const char* writer;
};

class DecodeClipboardFormats : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeClipboardFormats, DecodeClipboardData_LoadsOfferedPicture)
{
    const TBitmap32 cell = SampleCell();
    const QByteArray bytes = Encode(CellToClipboardImage(cell), GetParam().writer);
    // The type is only a hint: the nullptr case must still decode PNG bytes with no type given.
    const QImage image = DecodeClipboardData(bytes, GetParam().mime);
    ASSERT_FALSE(image.isNull());
    TBitmap32 pasted;
    ASSERT_TRUE(ClipboardImageToCell(image, pasted));
    ExpectOpaqueCopyOf(pasted, cell);
}

// Three spellings of the bitmap MIME type, each fed real BMP bytes, and one case with no type at
// all.
INSTANTIATE_TEST_SUITE_P(ClipboardImage, DecodeClipboardFormats,
                         ::testing::Values(DecodeCase{"image/png", "PNG"}, DecodeCase{"image/bmp", "BMP"},
                                           DecodeCase{"image/x-bmp", "BMP"}, DecodeCase{"image/x-MS-bmp", "BMP"},
                                           DecodeCase{nullptr, "PNG"}),
                         [](const auto& info) {
                             // The MIME type is turned into an identifier by IdentifierName, or
                             // "NoType" when null, then joined to the writer's name.
                             return (info.param.mime ? IdentifierName(info.param.mime) : std::string("NoType")) +
                                    "_" + info.param.writer;
                         });

TEST(ClipboardImage, DecodeClipboardData_Garbage_GivesNullImage)
{
    const QByteArray png = Encode(CellToClipboardImage(SampleCell()), "PNG");
    // Truncated data must give a null image, never a partial one: half a PNG, its 8-byte signature
    // alone, and a BMP cut inside its header.
    const std::vector<std::pair<std::string, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a picture at all")},
        {"truncated png", png.left(png.size() / 2)},
        {"png signature only", png.left(8)},
        {"bmp header only", Encode(CellToClipboardImage(SampleCell()), "BMP").left(20)},
    };
    // Each input is tried under both a PNG and a BMP type, and its name is streamed into any
    // failure message.
    for (const auto& [name, bytes] : cases) {
        EXPECT_TRUE(DecodeClipboardData(bytes, "image/png").isNull()) << name;
        EXPECT_TRUE(DecodeClipboardData(bytes, "image/bmp").isNull()) << name;
    }
}

// ---- Opacity ---------------------------------------------------------------

// The sample cell with an opacity for each pixel, from clear to opaque.
TBitmap32 SeeThroughCell()
{
    // The levels cover both ends and their neighbours, 0, 1, 254 and 255, plus values between.
    TBitmap32 cell = SampleCell();
    const std::uint8_t levels[] = {0, 1, 64, 128, 200, 254, 255, 0, 17, 99, 255, 3};
    for (int i = 0; i < 12; ++i)
        cell.SetOpacity(i % 4, i / 4, levels[i]);
    return cell;
}

// Asserts equal sizes, then compares Opacity pixel by pixel.
void ExpectSameOpacity(const TBitmap32& actual, const TBitmap32& expected)
{
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            EXPECT_EQ(actual.Opacity(x, y), expected.Opacity(x, y)) << x << "," << y;
}

// With opacity set, the copy gains an alpha channel that equals each pixel's opacity, while the
// RGB stays the cell's, even at opacity 0, where (0,0) must still read as red.
TEST(ClipboardImage, CellToClipboardImage_OpacityBecomesTheImagesAlpha_ColoursKept)
{
    const TBitmap32 cell = SeeThroughCell();
    const QImage image = CellToClipboardImage(cell);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.hasAlphaChannel());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(qAlpha(image.pixel(x, y)), cell.Opacity(x, y)) << x << "," << y;
            EXPECT_EQ(image.pixel(x, y) & 0x00FFFFFFu, cell.Pixel(x, y) & 0x00FFFFFFu) << x << "," << y;
        }
}

// One way for the copied image to reach the paste: directly, or written out in a format and read
// back.
struct OpacityTripCase {
    const char* name;
    const char* writer; // bytes in this format between copy and paste; nullptr: the image itself
};

class ClipboardOpacityTrips : public ::testing::TestWithParam<OpacityTripCase> {};

TEST_P(ClipboardOpacityTrips, CopyThenPaste_BringsBackOpacityAndColours)
{
    const TBitmap32 cell = SeeThroughCell();
    QImage image = CellToClipboardImage(cell);
    // The bytes are always decoded under "image/png", so this path only fits the PNG writer used
    // below.
    if (GetParam().writer)
        image = DecodeClipboardData(Encode(image, GetParam().writer), "image/png");
    // A 2 x 2 start, so the paste must resize to 4 x 3 as well as restore the opacity.
    TBitmap32 pasted(2, 2);
    ASSERT_TRUE(ClipboardImageToCell(image, pasted));
    ExpectOpaqueCopyOf(pasted, cell);
    ExpectSameOpacity(pasted, cell);
}

INSTANTIATE_TEST_SUITE_P(ClipboardImage, ClipboardOpacityTrips,
                         ::testing::Values(OpacityTripCase{"Image", nullptr}, OpacityTripCase{"Png", "PNG"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fully opaque ARGB, plain RGB32 and a copy of the opaque sample cell all carry no transparency,
// so the pasted cell must lose the opacity plane it had before, not keep it at 255.
TEST(ClipboardImage, PasteWithoutTransparency_GivesAnOpaqueCellWithoutAPlane)
{
    QImage opaqueAlpha(3, 2, QImage::Format_ARGB32);
    opaqueAlpha.fill(qRgba(9, 8, 7, 255));
    QImage noAlpha(3, 2, QImage::Format_RGB32);
    noAlpha.fill(qRgb(9, 8, 7));
    for (const QImage& image : {opaqueAlpha, noAlpha, CellToClipboardImage(SampleCell())}) {
        TBitmap32 cell = SeeThroughCell();
        ASSERT_TRUE(ClipboardImageToCell(image, cell));
        EXPECT_FALSE(cell.HasOpacity()) << "the cell's own transparency goes too";
    }
}

} // namespace

// ReadClipboardPicture reads a QMimeData; only data offered as a picture that will not decode sets
// Failed, while plain text or a null pointer gives a null image with Failed clear.
TEST(ClipboardImage, ReadClipboardPicture_TakesOfferedBytesAndFlagsOnlyBrokenOnes)
{
    QMimeData none;
    none.setText(QStringLiteral("just text"));
    const TClipboardPicture nothing = ReadClipboardPicture(&none);
    EXPECT_TRUE(nothing.Image.isNull());
    EXPECT_FALSE(nothing.Failed) << "no picture offered is not a failure";
    // A null pointer is accepted and treated like empty clipboard data.
    EXPECT_FALSE(ReadClipboardPicture(nullptr).Failed);

    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(QColor(1, 2, 3));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "PNG"));
    QMimeData offered;
    offered.setData(QStringLiteral("image/png"), png);
    const TClipboardPicture read = ReadClipboardPicture(&offered);
    EXPECT_FALSE(read.Failed);
    EXPECT_EQ(read.Image.size(), QSize(3, 2));

    QMimeData broken;
    // Starts with the bitmap signature but holds no valid header, so decoding is tried and fails.
    broken.setData(QStringLiteral("image/bmp"), QByteArray("BM nonsense"));
    const TClipboardPicture bad = ReadClipboardPicture(&broken);
    EXPECT_TRUE(bad.Failed);
    EXPECT_TRUE(bad.Image.isNull());
}
