#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/TBitmap.h"

// The fast way in and out for 8-bit RGB and RGBA PNG files, the kind large
// pictures are saved as. Writing filters the rows and deflates them in
// pieces on every core (libdeflate), and joins the pieces into the one zlib
// stream a PNG holds; reading inflates the whole stream at once. The files
// are plain PNG files.

// Which rows EncodeTruecolourPng takes and what it writes.
enum class TTruecolourRows {
    Bgr,  // 24-bit BGR rows, written as RGB
    Bgrx, // 32-bit rows whose fourth byte means nothing, written as RGB
    Bgra, // 32-bit rows with opacity, written as RGBA
};

// A PNG file of the picture's rows: 8 bits a sample, not interlaced, each
// row's filter chosen as libpng chooses it (the smallest sum of the filtered
// bytes taken as signed), IDAT chunks of at most 1 MiB. `compressionLevel`
// (0 to 9) is the zlib level; each takes the libdeflate level of the same
// number, which is faster and makes no larger a file. `threads` 0 takes
// every core. Nothing when the deflate stream cannot be joined (a fault of
// this code: the caller writes the file another way).
std::optional<std::vector<std::uint8_t>> EncodeTruecolourPng(const TBitmap& picture, TTruecolourRows rows,
                                                             int compressionLevel, int threads = 0);

// An 8-bit RGB or RGBA file, not interlaced, whose chunks up to its image
// data are whole with right checksums, without a transparency chunk or a
// critical chunk other than IHDR before its image data, and whose image
// data is one zlib stream of exactly its rows with a right Adler-32 and
// known filters: 24-bit BGR rows, or for RGBA with `keepOpacity` 32-bit
// BGRA rows as stored (a picture with alpha), without it the colours alone.
// Nothing for any other file, also a damaged one: the caller reads those
// with libpng, which says what is wrong. The size must have passed
// CheckBitmapSize.
std::optional<TBitmap> DecodeTruecolourPng(std::span<const std::uint8_t> bytes, bool keepOpacity);
