// Pictures without transparency are written byte for byte as they were
// before pictures could carry an opacity: tests/data/golden/ holds what the
// writers made of the samples then.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/FileTestHelpers.h"
#include "tests/tileset/formats/OpaqueSamples.h"
#include "tileset/formats/uFileFormats.h"

namespace {

using namespace filetest;

std::string Golden(const std::string& name)
{
    return std::string(TESSAREL_TEST_DATA) + "/golden/" + name;
}

class OpaqueGolden : public testing::TestWithParam<const char*> {};

TEST_P(OpaqueGolden, EverySampleIsWrittenAsBefore)
{
    const std::string extension = GetParam();
    TTempDir dir;
    for (const golden::TSample& sample : golden::OpaqueSamples()) {
        SCOPED_TRACE(sample.Name);
        const Bytes expected = ReadAll(Golden(sample.Name + extension));
        ASSERT_FALSE(expected.empty()) << "missing golden file";
        const std::string path = dir.Path(sample.Name + extension);
        WriteTilesetPicture(path, sample.Picture, golden::Grid());
        EXPECT_EQ(ReadAll(path), expected);
        EXPECT_EQ(FormatForPath(path).Write(sample.Picture, golden::Grid()), expected);
        EXPECT_FALSE(ReadTilesetPicture(path).Picture.HasAlpha());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OpaqueGolden, testing::Values(".bmp", ".png", ".sets"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param + 1); });

// A picture given alpha whose every pixel stays opaque writes the same PNG:
// the colours alone, as 8-bit RGB.
TEST(OpaqueGoldenPng, OpaquePictureWithAlpha_WritesTheSamePng)
{
    for (golden::TSample sample : golden::OpaqueSamples()) {
        if (sample.Picture.BitsPerPixel() < 16)
            continue; // an indexed picture is written with its table
        SCOPED_TRACE(sample.Name);
        sample.Picture.EnableAlpha();
        EXPECT_EQ(FormatForPath("x.png").Write(sample.Picture, golden::Grid()),
                  ReadAll(Golden(std::string(sample.Name) + ".png")));
    }
}

} // namespace
