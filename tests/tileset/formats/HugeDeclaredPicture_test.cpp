// A few bytes declaring a 16384 x 16384 picture: a bitmap or tileset file
// still opens at that size with the rows it does not supply black, and a
// PNG whose image data stops early is refused, each without taking the
// picture's size in memory.
#include "tests/tileset/formats/HugeDeclaredPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/uMessageText.h"
#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uFileFormats.h"

namespace {

using namespace filetest;

struct HugeCase {
    const char* name;
    const char* fileName;
    std::function<Bytes()> bytes;
    std::size_t size;
    const char* message; // none: opens
};

class HugeDeclaredPicture : public testing::TestWithParam<HugeCase> {};

TEST_P(HugeDeclaredPicture, CostsLittleMemory)
{
    const HugeCase& c = GetParam();
    TTempDir dir;
    const std::string path = dir.Path(c.fileName);
    const Bytes bytes = c.bytes();
    ASSERT_EQ(bytes.size(), c.size);
    WriteAll(path, bytes);

    hugefiles::ResetPeak();
    const long before = hugefiles::PeakKiB();
    ASSERT_GT(before, 0);
    std::string message = "(no error)";
    TTilesetPicture read;
    try {
        read = ReadTilesetPicture(path);
    } catch (const ETessarel& e) {
        message = e.what();
    }
    const long grown = hugefiles::PeakKiB() - before;
    // The whole picture would be 1 GiB (768 MiB for the PNG's 24 bits).
    // Under AddressSanitizer its shadow of the block, an eighth of it, is
    // written, so the bound leaves room for that.
    EXPECT_LT(grown, 256 * 1024) << "KiB";

    if (c.message) {
        EXPECT_EQ(message, FileReadFailure(path, c.message));
        return;
    }
    ASSERT_EQ(message, "(no error)");
    ASSERT_EQ(read.Picture.Width(), hugefiles::Side);
    ASSERT_EQ(read.Picture.Height(), hugefiles::Side);
    EXPECT_EQ(read.Picture.BitsPerPixel(), 32);
    // The bytes supplied fill the bottom row from the left; the rest is black.
    EXPECT_EQ(read.Picture.PixelRGB(0, hugefiles::Side - 1), 0x404040u);
    EXPECT_EQ(read.Picture.PixelRGB(1, hugefiles::Side - 1), 0x404040u);
    EXPECT_EQ(read.Picture.PixelRGB(hugefiles::Side - 1, hugefiles::Side - 1), 0u);
    EXPECT_EQ(read.Picture.PixelRGB(0, 0), 0u);
    EXPECT_EQ(read.Picture.PixelRGB(hugefiles::Side / 2, hugefiles::Side / 2), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HugeDeclaredPicture,
    testing::Values(HugeCase{"Bitmap", "huge.bmp", hugefiles::BmpFile, 90, nullptr},
                    HugeCase{"TilesetFile", "huge.sets", hugefiles::SetsFile, 90, nullptr},
                    HugeCase{"BitmapWithAlpha", "huge_alpha.bmp", hugefiles::AlphaBmpFile, 158, nullptr},
                    HugeCase{"Png", "huge.png", hugefiles::PngFile, 113, "Not enough image data"}),
    [](const testing::TestParamInfo<HugeCase>& info) { return std::string(info.param.name); });

} // namespace
