#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/formats/TFileFormat.h"

// PNG files in and out of the tileset picture.
//
// Reading the colours: grey and palette images of 1, 2, 4 or 8 bits become
// a palette picture of 1, 4 or 8 bits per pixel (2-bit data widens to 4;
// grey gets a grey ramp), 16-bit samples are cut to 8, truecolour becomes 24
// bits per pixel. Every pixel keeps its stored colour, also where the file
// marks it transparent.
//
// A palette image's picture remembers the file's palette, opacities and bit
// depth (TBitmap::SourcePalette), which EncodePng writes again.
//
// Reading with the opacity as well (Keep, what opening a PNG file does): a
// file that says how transparent its pixels are (an alpha channel, grey or
// truecolour, 8 or 16 bits; a tRNS colour key for grey or truecolour; tRNS
// opacities for palette entries) gives a 32-bit picture with alpha holding
// every pixel's colour as stored and its opacity (a colour key's pixels get
// 0, the others 255; palette entries beyond the tRNS chunk are opaque), as
// long as one pixel at least is less than opaque. When every pixel is
// opaque, the file gives exactly the picture the colours alone give, so an
// opaque picture is the same however its file was written.
//
// Failures: not a PNG -> "Not a PNG file"; damaged data -> the PNG
// library's message (a palette image without a palette: "IDAT: Missing
// PLTE before IDAT"); a pixel whose palette index lies beyond the palette ->
// "Bitmap image is not valid"; data cut short -> "Stream read error"; a size
// that cannot be held -> the CheckBitmapSize message, before the pixels are
// allocated.
enum class TPngOpacity { Drop, Keep };
// Whether the bytes start with the PNG signature.
bool IsPngData(std::span<const std::uint8_t> bytes);
TBitmap DecodePng(std::span<const std::uint8_t> bytes, TPngOpacity opacity = TPngOpacity::Drop);
// DecodePng through libpng alone, which DecodePng leaves 8-bit RGB and RGBA
// files to only when they are damaged or unusual: the same picture or the
// same failure, for tests and the fuzz target to compare against.
TBitmap DecodePngWithLibpng(std::span<const std::uint8_t> bytes, TPngOpacity opacity = TPngOpacity::Drop);
// A missing or unreadable file: "Cannot open file <path>"; DecodePng's
// failures name the file (FileReadFailure).
TBitmap LoadPngImage(const std::string& path, TPngOpacity opacity = TPngOpacity::Drop);

// A picture read from an indexed PNG (TBitmap::SourcePalette) whose every
// pixel is still an entry of that file's palette, colour and opacity (a
// fully transparent pixel may take a fully transparent entry): an indexed
// PNG again, of the file's bit depth, palette and transparency chunk (up to
// its last entry less than opaque), whatever the picture's own pixel format.
// Otherwise as follows.
// A picture with alpha of which a pixel at least is less than opaque: 8-bit
// RGBA, every pixel's colour as it lies (also under an opacity of 0).
// Otherwise, with or without alpha: fewer than 16 bits per pixel, a palette
// image of the same bit depth whose palette is the colour table filled up
// with black to 2^bpp entries (black is what the picture shows for an index
// beyond its table, and so every index in the rows is valid), with a
// transparency chunk only when the picture has a transparent entry
// (TransparentIndex: that entry 0, those before it 255); deeper, 8-bit RGB
// without alpha. Not interlaced; `compressionLevel` is the zlib level (0 to
// 9). Truecolour pictures of 1 MiB or more are written by
// EncodeTruecolourPng (on every core, a file no larger), smaller ones and
// palette images by libpng.
std::vector<std::uint8_t> EncodePng(const TBitmap& picture, int compressionLevel);
// The picture as an indexed PNG when it has at most 256 distinct colours
// (with their opacity: a picture with alpha, or with a transparent entry,
// gives a transparency chunk for the entries less than opaque, which come
// first): the smallest bit depth that holds them (1, 2, 4 or 8), entries in
// the order the rows first show them. Nothing for a picture of more colours.
std::optional<std::vector<std::uint8_t>> EncodeIndexedPng(const TBitmap& picture, int compressionLevel);
// Written atomically; "Cannot create file <path>" leaves an old file intact.
// An empty picture cannot be a PNG and fails with "Cannot save an empty
// picture as PNG" before anything is written.
void SavePngImage(const std::string& path, const TBitmap& picture, int compressionLevel);

// The .png file; no grid settings.
class TPngFormat final : public TFileFormat {
public:
    // Saving takes the highest zlib level: the smallest file.
    static constexpr int CompressionLevel = 9;

    std::string_view Name() const override;
    std::span<const std::string_view> Extensions() const override;
    TTilesetPicture Read(std::span<const std::uint8_t> bytes) const override;
    std::vector<std::uint8_t> Write(const TBitmap& picture, const TTilesetGeometry& grid) const override;
    bool TakesCompressionLevel() const override { return true; }
    void SaveAtLevel(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid,
                     int compressionLevel) const override;
};
