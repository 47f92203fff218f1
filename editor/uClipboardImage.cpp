/*
 * Converts between the cell bitmap and QImage, and pulls a picture out of clipboard MIME data.
 * Only the low 24 bits of each cell colour travel; going out, alpha comes from the opacity plane,
 * and coming in, it goes back into that plane while the cell's own alpha byte is set to 255.
 */
#include "editor/uClipboardImage.h"

#include <QMimeData>
#include <cstdint>
#include <string>

#include "platform/TBitmap.h"

QImage CellToClipboardImage(const TBitmap32& cell)
{
    if (cell.Empty())
        return {};
    // Straight alpha, so a transparent pixel keeps its colour on the way.
    QImage image(cell.Width(), cell.Height(), cell.HasOpacity() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < cell.Height(); ++y) {
        const TColor32* in = cell.ScanLine(y);
        const std::uint8_t* opacity = cell.OpacityLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < cell.Width(); ++x)
            out[x] = (TColor32(opacity ? opacity[x] : 255) << 24) | (in[x] & 0x00FFFFFFu);
    }
    return image;
}

bool ClipboardImageToCell(const QImage& image, TBitmap32& cell)
{
    if (image.isNull())
        return false;
    CheckBitmapSize(image.width(), image.height());
    // Straight (not premultiplied) colours, so a translucent pixel keeps its
    // colour rather than being darkened; the alpha byte is then forced opaque
    // and the alpha kept apart as the opacity.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return false;
    // Alpha is taken from the source format, not from the converted copy, which always has an
    // alpha channel after conversion to ARGB32.
    const bool withAlpha = image.hasAlphaChannel();
    TBitmap32 pasted(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        TColor32* out = pasted.ScanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            out[x] = 0xFF000000u | in[x];
            if (withAlpha)
                pasted.SetOpacity(x, y, std::uint8_t(qAlpha(in[x])));
        }
    }
    // The picture is built in a separate bitmap and assigned at the end, so a failure while
    // building leaves the cell untouched.
    cell.Assign(pasted);
    return true;
}

QImage DecodeClipboardData(const QByteArray& data, const char* format)
{
    if (data.isEmpty())
        return {};
    // "image/x-bmp" names the reader "bmp".
    std::string name = format ? format : "";
    // "image/x-bmp" loses "image/" and then "x-" to give "bmp", while "image/x-MS-bmp" gives
    // "MS-bmp"; an empty name lets Qt guess the format.
    if (name.rfind("image/", 0) == 0)
        name.erase(0, 6);
    if (name.rfind("x-", 0) == 0)
        name.erase(0, 2);
    QImage image;
    if (!image.loadFromData(data, name.empty() ? nullptr : name.c_str()))
        return {};
    return image;
}

TClipboardPicture ReadClipboardPicture(const QMimeData* data)
{
    TClipboardPicture picture;
    if (!data)
        return picture;
    // Qt's own image wins; otherwise only the first listed format present is decoded, and no later
    // one is tried even if that decoding fails.
    if (data->hasImage()) {
        picture.Image = qvariant_cast<QImage>(data->imageData());
        picture.Failed = picture.Image.isNull();
        return picture;
    }
    for (const char* format : {"image/png", "image/bmp", "image/x-bmp", "image/x-MS-bmp"}) {
        const QString mime = QString::fromLatin1(format);
        if (!data->hasFormat(mime))
            continue;
        picture.Image = DecodeClipboardData(data->data(mime), format);
        picture.Failed = picture.Image.isNull();
        break;
    }
    return picture;
}
