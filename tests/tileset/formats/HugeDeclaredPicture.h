#pragma once
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Small files that declare a 16384 x 16384 picture: a 90-byte bitmap and
// tileset file whose few pixel bytes fill part of the bottom row (and a
// 158-byte bitmap with an alpha channel), and a
// 113-byte PNG whose image data stops in the first rows. Shared by the test
// that keeps their cost in memory small and by the program that measures it.
namespace hugefiles {

// The process's peak resident memory in KiB, or -1 where it cannot be read.
inline long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The peak starts again from what the process holds now.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

constexpr int Side = 16384;

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

inline void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// A 32-bit bitmap file of `pixelBytes` bytes of pixels (0x40 each).
inline std::vector<std::uint8_t> Bitmap(std::size_t pixelBytes)
{
    std::vector<std::uint8_t> out{'B', 'M'};
    Put32(out, std::uint32_t(54 + pixelBytes));
    Put32(out, 0);
    Put32(out, 54);
    for (const std::uint32_t v : {40u, std::uint32_t(Side), std::uint32_t(Side)})
        Put32(out, v);
    out.insert(out.end(), {1, 0, 32, 0});
    out.insert(out.end(), 24, 0);
    out.insert(out.end(), pixelBytes, 0x40);
    return out;
}

inline std::vector<std::uint8_t> BmpFile() { return Bitmap(36); }

// The same with a BITMAPV4HEADER declaring an alpha channel (0x40 too): the
// picture keeps an opacity, and the rows not supplied are transparent.
inline std::vector<std::uint8_t> AlphaBmpFile()
{
    constexpr std::uint32_t HeaderSize = 108, PixelBytes = 36;
    std::vector<std::uint8_t> out{'B', 'M'};
    Put32(out, 14 + HeaderSize + PixelBytes);
    Put32(out, 0);
    Put32(out, 14 + HeaderSize);
    for (const std::uint32_t v : {HeaderSize, std::uint32_t(Side), std::uint32_t(Side)})
        Put32(out, v);
    out.insert(out.end(), {1, 0, 32, 0});
    Put32(out, 3); // bit fields
    out.insert(out.end(), 20, 0);
    for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x73524742u})
        Put32(out, mask);
    out.insert(out.end(), 36 + 12, 0);
    out.insert(out.end(), PixelBytes, 0x40);
    return out;
}

inline std::vector<std::uint8_t> SetsFile()
{
    const std::vector<std::uint8_t> picture = Bitmap(8);
    std::vector<std::uint8_t> out;
    for (const std::uint32_t v : {16u, 16u, 16u, 0u, 16u, 16u, std::uint32_t(picture.size())})
        Put32(out, v);
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

inline void Chunk(std::vector<std::uint8_t>& out, const char* kind, const std::vector<std::uint8_t>& data)
{
    PutBig32(out, std::uint32_t(data.size()));
    std::vector<std::uint8_t> body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// 8-bit RGB; the image data is the first 56 bytes of the compressed rows.
inline std::vector<std::uint8_t> PngFile()
{
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, Side);
    PutBig32(header, Side);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", header);
    const std::vector<std::uint8_t> rows(std::size_t(64) * (1 + 3 * Side), 0);
    std::vector<std::uint8_t> packed(compressBound(uLong(rows.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 9);
    packed.resize(56);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

} // namespace hugefiles
