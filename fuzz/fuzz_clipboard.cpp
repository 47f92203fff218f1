// A picture offered on the clipboard by another program, under one of the
// MIME types the program looks for, pasted into the cell.
#include <QMimeData>
#include <QtGlobal>
#include <array>

#include "editor/uClipboardImage.h"
#include "fuzz/FuzzSupport.h"

// Qt's image readers complain about damaged pictures on the console; at
// thousands of inputs a second that would bury libFuzzer's own report.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the MIME type, the rest are the picture bytes.
    static const std::array<QString, 4> types = {QStringLiteral("image/png"), QStringLiteral("image/bmp"),
                                                 QStringLiteral("image/x-bmp"), QStringLiteral("image/x-MS-bmp")};
    const fuzz::Bytes bytes(data + 1, size - 1);
    if (fuzz::TooLarge(fuzz::DeclaredBmpPixels(bytes)) || fuzz::TooLarge(fuzz::DeclaredPngPixels(bytes)))
        return 0;
    QMimeData offered;
    offered.setData(types[data[0] % types.size()],
                    QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    const TClipboardPicture picture = ReadClipboardPicture(&offered);
    fuzz::Require(picture.Failed == picture.Image.isNull(), "a picture offered is either loaded or reported");
    TBitmap32 cell(2, 2);
    try {
        const bool pasted = ClipboardImageToCell(picture.Image, cell);
        fuzz::Require(pasted == !picture.Image.isNull(), "a loaded picture is pasted");
        if (pasted)
            fuzz::Require(cell.Width() == picture.Image.width() && cell.Height() == picture.Image.height(),
                          "the cell takes the picture's size");
    } catch (const ETessarel&) {
    }
    return 0;
}
