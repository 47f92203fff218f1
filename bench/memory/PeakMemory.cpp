// Opens one of the small files that declare a 16384 x 16384 picture the way
// the program opens a tileset and prints the peak memory the process took
// while reading it.
//
//   tessarel_peak_memory bmp|sets|png
#include <fstream>
#include <iostream>
#include <string>

#include <QTemporaryDir>

#include "platform/EError.h"
#include "tests/tileset/formats/HugeDeclaredPicture.h"
#include "tileset/formats/uFileFormats.h"

namespace {

long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv)
{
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
    QTemporaryDir dir;
    const std::string path = dir.filePath(QString::fromStdString("huge." + kind)).toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    ResetPeak();
    const long before = PeakKiB();
    std::string result;
    try {
        const TTilesetPicture read = ReadTilesetPicture(path);
        result = std::to_string(read.Picture.Width()) + " x " + std::to_string(read.Picture.Height()) + " at " +
                 std::to_string(read.Picture.BitsPerPixel()) + " bits";
    } catch (const ETessarel& e) {
        result = std::string("\"") + e.what() + "\"";
    }
    const long peak = PeakKiB();
    std::cout << kind << ": " << bytes.size() << " bytes, read as " << result << "; peak " << peak / 1024
              << " MiB (" << (peak - before) / 1024 << " MiB above the start)\n";
    return 0;
}
