// Palette files. The first byte chooses the file name, and with it the
// reader where the content does not say; the rest is the file.
#include <array>
#include <string_view>
#include <vector>

#include "colours/uPaletteFiles.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr std::array<std::string_view, 7> Names = {"f.gpl", "f.hex", "f.pal", "f.act", "f.txt", "f.png", "f.bmp"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view name = Names[data[0] % Names.size()];
    const fuzz::Bytes bytes(data + 1, size - 1);
    if (fuzz::TooLarge(fuzz::DeclaredPngPixels(bytes)) || fuzz::TooLarge(fuzz::DeclaredBmpPixels(bytes)))
        return 0;
    TPaletteFile palette;
    try {
        palette = DecodePaletteFile(bytes, name);
    } catch (const ETessarel&) {
        return 0;
    }
    fuzz::Require(!palette.Colours.empty() && palette.Colours.size() <= MaxPaletteColours, "1 to 256 colours");
    for (const TColor32 c : palette.Colours)
        fuzz::Require((c >> 24) == 0, "colours are 0x00RRGGBB");
    // Every written format reads back the same colours (the picture strip
    // each colour once, which a picture's palette already is).
    for (const std::string_view written : {"w.gpl", "w.hex", "w.pal", "w.act"}) {
        const std::vector<std::uint8_t> file = EncodePaletteFile(palette.Colours, palette.Name, written);
        fuzz::Require(DecodePaletteFile(file, written).Colours == palette.Colours, "a written palette reads back");
    }
    return 0;
}
