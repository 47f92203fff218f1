#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/formats/TFileFormat.h"

// Windows bitmap files (.bmp) in and out of TBitmap, keeping the file's own
// pixel format.
//
// Reading accepts the 12-byte older header and the 40, 52, 56, 108 and
// 124-byte information headers; 1, 4, 8, 16, 24 and 32 bits per pixel;
// uncompressed, bit-field, RLE8 and RLE4 data; bottom-up and top-down rows.
// The pixel data starts where the file header's offset field says when that
// points into the file at or after the headers, masks and colour table (an
// old-style header's table then fills the room before it); otherwise, as
// in tileset files, which hold 0 there, directly after them. Pixel data cut
// short is no error; the rows not supplied stay zero (black) and cost no
// memory.
//
// Opacity: a 16- or 32-bit file with bit fields whose alpha mask is set (in
// a header of 56 bytes or more, such as BITMAPV4HEADER and V5, or as the
// fourth mask of BI_ALPHABITFIELDS) gives a 32-bit picture with alpha, every
// pixel's colour as stored and its opacity from that field, as long as one
// pixel at least is less than opaque; rows not supplied are then
// transparent black. A file whose every pixel is opaque gives exactly the
// picture read without the alpha field. An alpha mask that overlaps a
// colour mask, reaches past the pixel or is not one run of bits is ignored,
// as is every mask of an uncompressed (BI_RGB) file.
//
// Failures: no "BM", a plane count other than 1, a format this codec cannot
// hold, or colour masks that are all empty, overlap, are not one run of
// bits each or reach past the pixel -> "Bitmap image is not valid"; a
// header or colour table cut short -> "Stream read error"; a size that
// cannot be held -> the CheckBitmapSize message. Nothing is allocated for
// the pixels before the size has been checked.

// Where the pixel data of a bitmap starts.
enum class TBmpPixelStart {
    // Where the offset field says, as above: what a .bmp file's readers do.
    OffsetField,
    // Directly after the headers, masks and colour table, whatever the
    // offset field holds: the bitmap inside a tileset file, whose layout
    // has no use for the field (files with 0 there exist).
    AfterTable,
};

// An empty buffer gives an empty picture (0 x 0), the counterpart of
// EncodeBmp writing nothing for one.
TBitmap DecodeBmp(std::span<const std::uint8_t> bytes, TBmpPixelStart start = TBmpPixelStart::OffsetField);
// DecodeBmp's failures name the file (FileReadFailure).
TBitmap LoadBmpFile(const std::string& path);

enum class TBmpForm {
    // 14-byte file header, 40-byte information header, masks for bit fields,
    // colour table, rows bottom-up: what a .bmp file gets. A picture with
    // alpha of which a pixel is less than opaque gets instead the 108-byte
    // BITMAPV4HEADER with bit fields, masks R 00FF0000, G 0000FF00,
    // B 000000FF, A FF000000 and colour space sRGB, and its rows as they lie
    // (blue, green, red, opacity); the pixels follow the header directly.
    Standard,
    // As Standard, except that a picture unchanged since it was read from a
    // run-length-encoded file is written as those file bytes again, with
    // the file header's offset field 0 (the tileset file's form).
    KeepRunLength,
};

// An empty picture (width or height 0) gives no bytes at all.
std::vector<std::uint8_t> EncodeBmp(const TBitmap& picture, TBmpForm form = TBmpForm::Standard);
// The same bytes appended to `out`, for containers that carry a bitmap file.
void AppendBmp(std::vector<std::uint8_t>& out, const TBitmap& picture, TBmpForm form);
// The same bytes as pieces in file order, for writing a file without
// building it in memory first: `head` receives the headers, masks and colour
// table (or the whole file, for a kept run-length encoding), and the pieces
// refer to it and to the picture's rows, bottom row first. Both must outlive
// the pieces.
std::vector<std::span<const std::uint8_t>> BmpPieces(const TBitmap& picture, TBmpForm form,
                                                     std::vector<std::uint8_t>& head);
// Written atomically; "Cannot create file <path>" leaves an old file intact.
void SaveBmpFile(const std::string& path, const TBitmap& picture);

// The .bmp file: the picture in its own pixel format, no grid settings.
class TBmpFormat final : public TFileFormat {
public:
    std::string_view Name() const override;
    std::span<const std::string_view> Extensions() const override;
    TTilesetPicture Read(std::span<const std::uint8_t> bytes) const override;
    std::vector<std::uint8_t> Write(const TBitmap& picture, const TTilesetGeometry& grid) const override;
    void Save(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid) const override;
};
