#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The tile numbers of one layer (or one chunk of an infinite map's layer) of
// a Tiled map, as its data holds them: CSV text, or base64 of 32-bit
// little-endian numbers, uncompressed or compressed with zlib, gzip or zstd.
// Failures throw ETessarel with a text the caller puts after the map's and
// the layer's names.

enum class TLayerEncoding { Csv, Base64 };
enum class TLayerCompression { None, Zlib, Gzip, Zstd };

struct TLayerDataFormat {
    TLayerEncoding Encoding = TLayerEncoding::Csv;
    TLayerCompression Compression = TLayerCompression::None;
};

// The format the map's words name ("csv" or "base64"; "", "zlib", "gzip" or
// "zstd"). Refused: another encoding, another compression, or a compression
// with CSV.
TLayerDataFormat LayerDataFormat(std::string_view encoding, std::string_view compression);

// As many tiles as a layer or chunk may declare.
constexpr std::int64_t MaxLayerTiles = std::int64_t(1) << 26;

// The `count` numbers the text holds. Refused: a text that is not CSV or
// base64, data that does not decompress, and data that holds another count
// of numbers, among it data that decompresses to more than the count
// declares (which is never decompressed past that).
std::vector<std::uint32_t> DecodeLayerData(std::string_view text, const TLayerDataFormat& format, std::int64_t count);

// The numbers in the form of `original` (the text they were decoded from):
// CSV keeps every character between the numbers; base64 keeps the spaces
// and line breaks around it and compresses at `level` (-1: zstd's default,
// and the fastest deflate level for zlib and gzip).
std::string EncodeLayerData(const std::vector<std::uint32_t>& tiles, std::string_view original,
                            const TLayerDataFormat& format, int level);
