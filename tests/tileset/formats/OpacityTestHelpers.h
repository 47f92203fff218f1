#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/formats/uFileFormats.h"

// Shared by the tests of pictures with transparency in and out of files.
namespace opacitytest {

// Every pixel row by row from the top as 0xOORRGGBB: the opacity on top of
// the colour (255 for a picture without alpha).
inline std::vector<TColor32> Pixels(const TBitmap& picture)
{
    std::vector<TColor32> out;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            out.push_back(picture.PixelRGB(x, y) | (TColor32(picture.Opacity(x, y)) << 24));
    return out;
}

// The picture written in every format and read back keeps its size, its
// alpha and every pixel's colour and opacity, also the colours of fully
// transparent pixels.
inline void ExpectKeptByEveryFormat(const TBitmap& picture)
{
    const TTilesetGeometry grid{2, 2, 2, 0, 1, 1};
    for (const TFileFormat& format : FileFormats()) {
        if (format.PictureApart())
            continue; // its picture is a PNG file of its own
        SCOPED_TRACE(std::string(format.Name()));
        const TBitmap back = format.Read(format.Write(picture, grid)).Picture;
        EXPECT_EQ(back.HasAlpha(), picture.HasAlpha());
        EXPECT_EQ(back.Width(), picture.Width());
        EXPECT_EQ(back.Height(), picture.Height());
        EXPECT_EQ(Pixels(back), Pixels(picture));
    }
}

} // namespace opacitytest
