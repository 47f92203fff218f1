#pragma once
#include <string>
#include <vector>

#include "platform/TBitmap32.h"

// A small picture drawn as text, one character a pixel, each character
// turned into a colour by colourOf.
template <typename ColourOf>
TBitmap32 AsciiPicture(const std::vector<std::string>& rows, ColourOf colourOf)
{
    TBitmap32 b(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixel(x, y, colourOf(rows[std::size_t(y)][std::size_t(x)]));
    return b;
}
