// Opens one of the small files that declare a 16384 x 16384 picture the way
// the program opens a tileset and prints the peak memory the process took
// while reading it.
//
//   tessarel_peak_memory bmp|sets|png
#include <iostream>
#include <string>

#include <QTemporaryDir>

#include "platform/EError.h"
#include "tests/tileset/formats/HugeDeclaredPicture.h"
#include "tileset/formats/uFileFormats.h"

int main(int argc, char** argv)
{
    // No argument reads as an empty kind, which falls to the usage message.
    const std::string kind = argc > 1 ? argv[1] : "";
    std::vector<std::uint8_t> bytes;
    if (kind == "bmp")
        bytes = hugefiles::BmpFile();
    else if (kind == "sets")
        bytes = hugefiles::SetsFile();
    else if (kind == "png")
        bytes = hugefiles::PngFile();
    else {
        std::cerr << "usage: tessarel_peak_memory bmp|sets|png\n";
        return 2;
    }
    // The temporary folder is removed with dir when main returns; the file is named after the kind
    // so that its extension matches its bytes.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QString::fromStdString("huge." + kind)).toStdString();
    // The stream is a temporary, so the file is closed before the read below opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    // Reset after the bytes are built and written, so the peak measured is the read's.
    hugefiles::ResetPeak();
    const long before = hugefiles::PeakKiB();
    std::string result;
    try {
        const TTilesetPicture read = ReadTilesetPicture(path);
        result = std::to_string(read.Picture.Width()) + " x " + std::to_string(read.Picture.Height()) + " at " +
                 std::to_string(read.Picture.BitsPerPixel()) + " bits";
    } catch (const ETessarel& e) {
        // A refused read is a result too: its message is printed in quotes instead of a size.
        result = std::string("\"") + e.what() + "\"";
    }
    const long peak = hugefiles::PeakKiB();
    // The figures are KiB, shown as whole MiB by integer division.
    std::cout << kind << ": " << bytes.size() << " bytes, read as " << result << "; peak " << peak / 1024
              << " MiB (" << (peak - before) / 1024 << " MiB above the start)\n";
    return 0;
}
