#include "tileset/formats/uBmpFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/EError.h"
#include "platform/uMessageText.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uLittleEndian.h"

namespace {

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t CoreHeaderSize = 12;
// BITMAPV4HEADER: the information header with the four masks inside, which
// a picture with transparency is written with.
constexpr std::size_t V4HeaderSize = 108;
constexpr std::uint32_t ColourSpaceSrgb = 0x73524742; // "sRGB"
constexpr std::uint32_t OpacityMask = 0xFF000000u;

[[noreturn]] void NotValid() { RaiseError("Bitmap image is not valid"); }

struct InfoHeader {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: rows top-down
    int planes = 0;
    int bpp = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t colorsUsed = 0;
    TBitMasks masks;
    bool masksInHeader = false;
    std::uint32_t alphaMask = 0; // headers of 56 bytes or more
};

InfoHeader ReadInfoHeader(TLittleEndianReader& in)
{
    InfoHeader h;
    h.size = in.U32();
    if (h.size == CoreHeaderSize) {
        h.width = in.U16();
        h.height = in.U16();
        h.planes = in.U16();
        h.bpp = in.U16();
        return h;
    }
    if (h.size != 40 && h.size != 52 && h.size != 56 && h.size != 108 && h.size != 124)
        NotValid();
    // Taken whole, so that the fields not used here (resolutions, the colour
    // space of the larger headers) are stepped over with it.
    TLittleEndianReader info(in.Take(h.size - 4));
    h.width = info.I32();
    h.height = info.I32();
    h.planes = info.U16();
    h.bpp = info.U16();
    h.compression = info.U32();
    info.Skip(12); // image size, resolutions
    h.colorsUsed = info.U32();
    if (h.size >= 52) {
        info.Skip(4); // colours important
        h.masks = {info.U32(), info.U32(), info.U32()};
        h.masksInHeader = true;
    }
    if (h.size >= 56)
        h.alphaMask = info.U32();
    return h;
}

void CheckFormat(const InfoHeader& h)
{
    if (h.planes != 1)
        NotValid();
    switch (h.bpp) {
    case 1:
    case 24:
        if (h.compression != BI_RGB)
            NotValid();
        break;
    case 4:
        if (h.compression != BI_RGB && h.compression != BI_RLE4)
            NotValid();
        break;
    case 8:
        if (h.compression != BI_RGB && h.compression != BI_RLE8)
            NotValid();
        break;
    case 16:
    case 32:
        if (h.compression != BI_RGB && h.compression != BI_BITFIELDS && h.compression != BI_ALPHABITFIELDS)
            NotValid();
        break;
    default:
        NotValid();
    }
    if (h.width < 0 || h.height == std::numeric_limits<std::int32_t>::min())
        NotValid();
}

// Each mask one run of bits inside the pixel, no two sharing a bit, and not
// all of them empty; anything else describes no colour a pixel could have.
bool MasksUsable(const TBitMasks& m, int bpp)
{
    const std::uint32_t pixelBits = bpp >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bpp) - 1;
    for (const std::uint32_t mask : {m.Red, m.Green, m.Blue}) {
        if ((mask & ~pixelBits) != 0)
            return false;
        if (mask != 0 && !std::has_single_bit((mask >> std::countr_zero(mask)) + std::uint64_t(1)))
            return false;
    }
    if ((m.Red & m.Green) != 0 || (m.Red & m.Blue) != 0 || (m.Green & m.Blue) != 0)
        return false;
    return (m.Red | m.Green | m.Blue) != 0;
}

// An alpha mask counts when it is one run of bits inside the pixel that no
// colour mask shares; any other is taken for no alpha at all, as every
// alpha mask was before pictures kept an opacity.
bool AlphaMaskUsable(std::uint32_t alpha, const TBitMasks& m, int bpp)
{
    const std::uint32_t pixelBits = bpp >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bpp) - 1;
    return alpha != 0 && (alpha & ~pixelBits) == 0 && (alpha & (m.Red | m.Green | m.Blue)) == 0 &&
           std::has_single_bit((alpha >> std::countr_zero(alpha)) + std::uint64_t(1));
}

std::uint32_t PixelValue(const std::uint8_t* row, int x, int bpp)
{
    if (bpp == 16)
        return std::uint32_t(row[2 * x]) | (std::uint32_t(row[2 * x + 1]) << 8);
    const std::uint8_t* p = row + 4 * std::size_t(x);
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// A 16- or 32-bit picture read with its alpha field, the file having
// supplied the rows from `firstRow` up to `endRow` (the others are zero): the
// picture with alpha its colours and that field give, when a pixel is less
// than opaque; otherwise the picture as it is. The rows not supplied stay
// transparent black without being touched, and so cost no memory here
// either.
TBitmap WithMaskedOpacity(const TBitmap& picture, std::uint32_t alphaMask, int firstRow, int endRow)
{
    const int bpp = picture.BitsPerPixel();
    bool any = firstRow > 0 || endRow < picture.Height();
    for (int y = firstRow; y < endRow && !any; ++y)
        for (int x = 0; x < picture.Width() && !any; ++x)
            any = MaskedChannel(PixelValue(picture.ScanLine(y), x, bpp), alphaMask) != 255;
    if (!any)
        return picture;
    TBitmap result = TBitmap::Transparent(picture.Width(), picture.Height());
    std::vector<TColor32> line(std::size_t(picture.Width()));
    for (int y = firstRow; y < endRow; ++y) {
        ReadPixels32(picture, 0, y, picture.Width(), line.data());
        const std::uint8_t* row = picture.ScanLine(y);
        std::uint8_t* out = nullptr;
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor32 c = (line[std::size_t(x)] & 0x00FFFFFFu) |
                               (TColor32(MaskedChannel(PixelValue(row, x, bpp), alphaMask)) << 24);
            if (c == 0)
                continue;
            if (!out)
                out = result.ScanLine(y);
            std::memcpy(out + 4 * std::size_t(x), &c, 4); // little-endian: B, G, R, opacity
        }
    }
    return result;
}

std::int64_t Stride(std::int64_t width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// Run-length data, rows counted from the first one in the file. Runs past
// the right edge are clipped; data that ends early leaves the rest zero.
// Returns the position just after the data used.
std::size_t DecodeRle(std::span<const std::uint8_t> bytes, std::size_t pos, TBitmap& picture, bool topDown)
{
    const bool four = picture.BitsPerPixel() == 4;
    const std::int64_t width = picture.Width(), height = picture.Height();
    std::uint8_t* const base = picture.ScanLine(0);
    const std::size_t stride = std::size_t(picture.Stride());
    std::int64_t x = 0, y = 0;
    const auto put = [&](std::int64_t px, unsigned index) {
        if (px >= width)
            return;
        std::uint8_t* row = base + std::size_t(topDown ? y : height - 1 - y) * stride;
        if (!four) {
            row[px] = std::uint8_t(index);
        } else {
            std::uint8_t& b = row[px >> 1];
            b = (px & 1) ? std::uint8_t((b & 0xF0) | (index & 15)) : std::uint8_t((b & 0x0F) | (index << 4));
        }
    };
    const std::size_t end = bytes.size();
    while (end - pos >= 2 && y < height) {
        const unsigned count = bytes[pos], value = bytes[pos + 1];
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(x + i, four ? ((i & 1) ? value & 15 : value >> 4) : value);
            x += count;
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (end - pos < 2)
                return end;
            x += bytes[pos];
            y += bytes[pos + 1];
            pos += 2;
        } else { // absolute run of `value` pixels, padded to a whole word
            const std::size_t dataBytes = four ? (value + 1) / 2 : value;
            const std::size_t padded = (dataBytes + 1) & ~std::size_t(1);
            const std::size_t available = std::min(padded, end - pos);
            for (unsigned i = 0; i < value; ++i) {
                const std::size_t at = pos + (four ? i / 2 : i);
                if (at >= pos + available)
                    break;
                put(x + i, four ? ((i & 1) ? bytes[at] & 15 : bytes[at] >> 4) : bytes[at]);
            }
            x += value;
            pos += available;
        }
    }
    return pos;
}

} // namespace

TBitmap DecodeBmp(std::span<const std::uint8_t> bytes, TBmpPixelStart start)
{
    if (bytes.empty())
        return TBitmap();
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        NotValid();
    TLittleEndianReader in(bytes);
    in.Skip(10);
    const std::uint64_t offset = in.U32();
    const InfoHeader h = ReadInfoHeader(in);
    CheckFormat(h);
    const bool core = h.size == CoreHeaderSize;

    TBitMasks masks = TBitmap::DefaultMasks(h.bpp);
    // Only bit fields say where the alpha lies: for plain RGB the masks of a
    // larger header mean nothing, the alpha mask no more than the others.
    std::uint32_t alphaMask = 0;
    if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
        if (h.masksInHeader) {
            masks = h.masks;
            alphaMask = h.alphaMask;
        } else {
            TLittleEndianReader fields(in.Take(h.compression == BI_ALPHABITFIELDS ? 16 : 12));
            masks = {fields.U32(), fields.U32(), fields.U32()};
            if (h.compression == BI_ALPHABITFIELDS)
                alphaMask = fields.U32();
        }
        if (!MasksUsable(masks, h.bpp))
            NotValid();
        if (!AlphaMaskUsable(alphaMask, masks, h.bpp))
            alphaMask = 0;
    }

    // The offset field counts only when it points into the file at or after
    // the headers and the colour table: tileset files hold 0 there, and some
    // writers put nonsense in it. An old-style header has no count of its
    // table entries; the room the offset leaves is the only measure, as long
    // as it holds one entry at least (a palette picture without a table
    // cannot be, so such an offset is taken for nonsense too).
    const std::uint64_t tableStart = in.Position();
    const auto offsetUsable = [&](std::uint64_t tableEnd) {
        return start == TBmpPixelStart::OffsetField && offset >= tableEnd && offset < bytes.size();
    };
    const std::uint64_t entrySize = core ? 3 : 4;
    std::uint64_t entries = h.colorsUsed;
    if (h.bpp <= 8 && (core || entries == 0))
        entries = std::uint64_t(1) << h.bpp;
    if (core && h.bpp <= 8 && offsetUsable(tableStart + entrySize))
        entries = std::min(entries, (offset - tableStart) / entrySize);
    // Deeper pictures may still carry a colour table (a display hint); it is
    // stepped over.
    const std::span<const std::uint8_t> table = in.Take(entries * entrySize);
    const std::size_t tableEnd = in.Position();
    const std::size_t pixelStart = offsetUsable(tableEnd) ? std::size_t(offset) : tableEnd;

    const bool topDown = h.height < 0;
    const std::int64_t height = topDown ? -h.height : h.height;
    CheckBitmapSize(h.width, height);
    // The common case, 8-bit blue, green, red and alpha, is the picture's own
    // layout with alpha: the rows are taken as they are.
    const bool opacityInPlace =
        alphaMask == OpacityMask && h.bpp == 32 && masks == TBitmap::DefaultMasks(32);
    TBitmap picture = opacityInPlace ? TBitmap::Transparent(int(h.width), int(height))
                                     : TBitmap(int(h.width), int(height), h.bpp);
    if (h.bpp <= 8) {
        std::vector<TColor32> palette(std::size_t(std::min<std::uint64_t>(entries, std::uint64_t(1) << h.bpp)));
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const std::uint8_t* e = table.data() + i * entrySize;
            palette[i] = (TColor32(e[2]) << 16) | (TColor32(e[1]) << 8) | e[0];
        }
        picture.SetPalette(std::move(palette));
    } else if (masks != TBitmap::DefaultMasks(h.bpp)) {
        picture.SetMasks(masks);
    }
    if (picture.Empty()) {
        picture.DropAlpha();
        return picture;
    }

    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        const std::size_t used = DecodeRle(bytes, pixelStart, picture, topDown);
        // Kept so that a tileset file can store the picture in this form
        // again while nothing has changed it. That form has no offset, so
        // the data must follow the table directly: a gap is left out.
        auto kept = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.begin() + std::ptrdiff_t(tableEnd));
        kept->insert(kept->end(), bytes.begin() + std::ptrdiff_t(pixelStart), bytes.begin() + std::ptrdiff_t(used));
        picture.SetSourceEncoding(std::move(kept));
        return picture;
    }

    // Rows in the file have the same layout and padding as in the picture.
    const std::span<const std::uint8_t> rest = bytes.subspan(pixelStart);
    const std::size_t stride = std::size_t(Stride(h.width, h.bpp));
    const std::size_t rows = std::size_t(height);
    std::uint8_t* const base = picture.ScanLine(0);
    // Counting a row cut short.
    const std::size_t suppliedRows = stride == 0 ? rows : std::min(rows, (rest.size() + stride - 1) / stride);
    if (topDown) {
        std::memcpy(base, rest.data(), std::min(rest.size(), stride * rows));
    } else {
        // Rows a short file does not supply stay zero; they are never
        // written, so they cost no memory either.
        for (std::size_t i = 0; i < rows && i * stride < rest.size(); ++i)
            std::memcpy(base + (rows - 1 - i) * stride, rest.data() + i * stride,
                        std::min(stride, rest.size() - i * stride));
    }
    // A picture whose every pixel is opaque is the picture read without its
    // alpha, exactly; rows not supplied are transparent black.
    if (opacityInPlace) {
        if (!AnyTransparent(picture))
            picture.DropAlpha();
        return picture;
    }
    if (alphaMask != 0)
        return topDown ? WithMaskedOpacity(picture, alphaMask, 0, int(suppliedRows))
                       : WithMaskedOpacity(picture, alphaMask, int(rows - suppliedRows), int(rows));
    return picture;
}

TBitmap LoadBmpFile(const std::string& path)
{
    const TFileBytes bytes = ReadFileContent(path);
    try {
        return DecodeBmp(bytes);
    } catch (const ETessarel& e) {
        RaiseError(FileReadFailure(path, e.what()));
    }
}

std::vector<std::uint8_t> EncodeBmp(const TBitmap& picture, TBmpForm form)
{
    std::vector<std::uint8_t> out;
    AppendBmp(out, picture, form);
    return out;
}

void AppendBmp(std::vector<std::uint8_t>& out, const TBitmap& picture, TBmpForm form)
{
    std::vector<std::uint8_t> head;
    const auto pieces = BmpPieces(picture, form, head);
    std::size_t total = 0;
    for (const auto& piece : pieces)
        total += piece.size();
    out.reserve(out.size() + total);
    for (const auto& piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
}

std::vector<std::span<const std::uint8_t>> BmpPieces(const TBitmap& picture, TBmpForm form,
                                                     std::vector<std::uint8_t>& head)
{
    head.clear();
    if (picture.Empty())
        return {};
    if (form == TBmpForm::KeepRunLength && picture.SourceEncoding() &&
        picture.SourceEncoding()->size() >= FileHeaderSize) {
        const auto& source = *picture.SourceEncoding();
        head.assign(source.begin(), source.end());
        Poke32(head, 2, std::uint32_t(source.size()));
        Poke32(head, 10, 0);
        return {head};
    }
    const int bpp = picture.BitsPerPixel();
    // Transparency needs the header that declares an alpha mask; every
    // other picture gets the 40-byte header, with the masks after it when
    // they are not the default ones.
    const bool withOpacity = AnyTransparent(picture);
    const std::size_t infoSize = withOpacity ? V4HeaderSize : InfoHeaderSize;
    const bool bitFields = withOpacity || ((bpp == 16 || bpp == 32) && picture.Masks() != TBitmap::DefaultMasks(bpp));
    const bool masksAfter = bitFields && !withOpacity;
    const std::size_t tableEntries = bpp <= 8 ? std::size_t(1) << bpp : 0;
    const std::size_t headers = FileHeaderSize + infoSize + (masksAfter ? 12 : 0) + 4 * tableEntries;
    const std::size_t stride = std::size_t(picture.Stride());
    const std::size_t rows = std::size_t(picture.Height());
    const std::size_t total = headers + stride * rows;

    head.reserve(headers);
    head.push_back('B');
    head.push_back('M');
    Append32(head, std::uint32_t(total));
    Append32(head, 0); // reserved
    Append32(head, std::uint32_t(headers));

    Append32(head, std::uint32_t(infoSize));
    Append32(head, std::uint32_t(picture.Width()));
    Append32(head, std::uint32_t(picture.Height()));
    Append16(head, 1); // planes
    Append16(head, std::uint32_t(bpp));
    Append32(head, bitFields ? BI_BITFIELDS : BI_RGB);
    Append32(head, std::uint32_t(stride * rows));
    head.insert(head.end(), 16, 0); // resolutions, colours used, colours important
    if (withOpacity) {
        for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, OpacityMask})
            Append32(head, mask);
        Append32(head, ColourSpaceSrgb);
        head.insert(head.end(), 36 + 12, 0); // end points and gamma, unused for sRGB
    }

    if (masksAfter) {
        Append32(head, picture.Masks().Red);
        Append32(head, picture.Masks().Green);
        Append32(head, picture.Masks().Blue);
    }
    const auto& palette = picture.Palette();
    for (std::size_t i = 0; i < tableEntries; ++i) {
        const TColor32 c = i < palette.size() ? palette[i] : 0;
        head.insert(head.end(), {BlueComponent(c), GreenComponent(c), RedComponent(c), 0});
    }
    // The rows are kept top-down with the file's own padding, so each is
    // written as it lies, bottom row first.
    std::vector<std::span<const std::uint8_t>> pieces;
    pieces.reserve(1 + rows);
    pieces.emplace_back(head);
    for (std::size_t i = 0; i < rows; ++i)
        pieces.emplace_back(picture.ScanLine(int(rows - 1 - i)), stride);
    return pieces;
}

void SaveBmpFile(const std::string& path, const TBitmap& picture)
{
    std::vector<std::uint8_t> head;
    SaveFileAtomically(path, BmpPieces(picture, TBmpForm::Standard, head));
}

std::string_view TBmpFormat::Name() const { return "Bitmap"; }

std::span<const std::string_view> TBmpFormat::Extensions() const
{
    static constexpr std::array<std::string_view, 1> extensions = {".bmp"};
    return extensions;
}

TTilesetPicture TBmpFormat::Read(std::span<const std::uint8_t> bytes) const
{
    return {DecodeBmp(bytes), std::nullopt};
}

std::vector<std::uint8_t> TBmpFormat::Write(const TBitmap& picture, const TTilesetGeometry&) const
{
    return EncodeBmp(picture);
}

void TBmpFormat::Save(const std::string& path, const TBitmap& picture, const TTilesetGeometry&) const
{
    SaveBmpFile(path, picture);
}
