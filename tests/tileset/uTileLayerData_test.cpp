/*
 * Checks the layer-data codec through round trips and refusals: each base64 compression is encoded
 * into a whitespace template and decoded with the exact tile count, CSV text keeps its separators
 * and line breaks, and bad input is refused. MessageOf runs a step and returns its error text, and
 * the tests treat "(no error)" as a step that succeeded. The zstd and zlib cases also build tiny
 * streams that inflate to a million tiles, to check that decoding stops at the layer's size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/uTileLayerData.h"

namespace {

using namespace filetest;

// Six tiles, including one with the top bit set and the largest 32-bit value, so every bit of a
// tile number must survive the trip.
const std::vector<std::uint32_t> Tiles = {0, 1, 2, 0x80000003u, 0xFFFFFFFFu, 7};

TEST(TileLayerData, EveryFormatReadsBackWhatItWrites_KeepingTheSpacesAround)
{
    for (const auto& [encoding, compression] : std::vector<std::pair<const char*, const char*>>{
             {"base64", ""}, {"base64", "zlib"}, {"base64", "gzip"}, {"base64", "zstd"}}) {
        SCOPED_TRACE(std::string(encoding) + " " + compression);
        const TLayerDataFormat format = LayerDataFormat(encoding, compression);
        // The template's leading and trailing whitespace must frame the result; the last argument
        // is -1 here, where the bomb cases below pass 19 and 9.
        const std::string text = EncodeLayerData(Tiles, "\n   AAAA\n  ", format, -1);
        EXPECT_TRUE(text.starts_with("\n   ") && text.ends_with("\n  ")) << text;
        EXPECT_EQ(DecodeLayerData(text, format, 6), Tiles);
        // The count must match exactly: one tile fewer (5) or one more (7) than the data holds are
        // both refused.
        EXPECT_NE(MessageOf([&] { DecodeLayerData(text, format, 5); }), "(no error)");
        EXPECT_NE(MessageOf([&] { DecodeLayerData(text, format, 7); }), "(no error)");
    }
}

TEST(TileLayerData, CsvKeepsEveryCharacterBetweenTheNumbers)
{
    const TLayerDataFormat csv = LayerDataFormat("csv", "");
    // A trailing comma, a line break and spaces around a comma must all be accepted between the
    // numbers.
    const std::string text = "\n0,1,2,\n3 , 4,5\n";
    EXPECT_EQ(DecodeLayerData(text, csv, 6), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    // The new numbers take the old numbers' places, with every other character kept; 2147483650 is
    // above the signed 32-bit range, so numbers are written unsigned.
    EXPECT_EQ(EncodeLayerData({10, 0, 2147483650u, 3, 4, 55}, text, csv, -1), "\n10,0,2147483650,\n3 , 4,55\n");
}

TEST(TileLayerData, RefusesWhatItCannotRead)
{
    const TLayerDataFormat csv = LayerDataFormat("csv", "");
    const TLayerDataFormat zlib = LayerDataFormat("base64", "zlib");
    const TLayerDataFormat zstd = LayerDataFormat("base64", "zstd");
    // A few bytes of zstd that make a million empty tiles, for a layer of
    // four, and the same in zlib.
    const std::vector<std::uint32_t> million(1000000, 0);
    // Built by the encoder itself at high levels, so the text stays small while it expands far
    // past the layer of four tiles.
    const std::string bombText = EncodeLayerData(million, "", zstd, 19);
    const std::string zlibBomb = EncodeLayerData(million, "", zlib, 9);
    const struct {
        std::function<void()> Step;
        const char* Message;
    } cases[] = {
        {[] { LayerDataFormat("xml", ""); }, "the data's encoding \"xml\" is not one Tessarel reads"},
        {[] { LayerDataFormat("base64", "lzma"); }, "the data's compression \"lzma\" is not one Tessarel reads"},
        {[] { LayerDataFormat("csv", "zlib"); }, "CSV data cannot be compressed"},
        {[&] { DecodeLayerData("1,2,3", csv, 4); }, "the data holds 3 tiles, but the layer has 4"},
        {[&] { DecodeLayerData("1,2,3,4,5", csv, 4); }, "the data holds 5 tiles, but the layer has 4 (or more)"},
        {[&] { DecodeLayerData("1,,2", csv, 3); }, "where a tile number should be"},
        {[&] { DecodeLayerData("4294967296", csv, 1); }, "where a tile number should be"},
        {[&] { DecodeLayerData("1;2", csv, 2); }, "where a comma should be"},
        {[&] { DecodeLayerData("AAA*", zlib, 1); }, "the data is not base64"},
        {[&] { DecodeLayerData("AAAAAA==", zlib, 1); }, "the zlib data is damaged"},
        {[&] { DecodeLayerData(bombText, zstd, 4); }, "the zstd data decompresses to more than the 4 tiles the layer has"},
        {[&] { DecodeLayerData(zlibBomb, zlib, 4); }, "the zlib data decompresses to more than the 4 tiles"},
        {[&] { DecodeLayerData("", csv, MaxLayerTiles + 1); }, "Tessarel reads at most"},
    };
    // Matched as substrings, so a message may carry more context around the expected words.
    for (const auto& c : cases)
        EXPECT_NE(MessageOf(c.Step).find(c.Message), std::string::npos) << c.Message << "\n" << MessageOf(c.Step);
}

} // namespace
