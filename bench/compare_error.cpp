// The error of a reduced picture against its original, for the side-by-side
// comparison: the mean squared error of red, green and blue (0 to 255 a
// channel, averaged over the channels) and in OKLab (L, a and b, averaged
// over the three), each over every pixel.
//   tessarel_compare_error ORIGINAL REDUCED   prints "RGB_MSE OKLAB_MSE"
#include <cstdio>
#include <string>
#include <vector>

#include "effects/uColorReduceDither.h"
#include "platform/EError.h"
#include "tileset/formats/uFileFormats.h"

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ORIGINAL REDUCED\n", argv[0]);
        return 2;
    }
    try {
        const TBitmap original = ReadTilesetPicture(argv[1]).Picture;
        const TBitmap reduced = ReadTilesetPicture(argv[2]).Picture;
        if (original.Width() != reduced.Width() || original.Height() != reduced.Height())
            RaiseError("The pictures differ in size");
        const int width = original.Width();
        std::vector<TColor32> a(static_cast<std::size_t>(width)), b(static_cast<std::size_t>(width));
        double rgb = 0, lab = 0;
        for (int y = 0; y < original.Height(); ++y) {
            ReadPixels32(original, 0, y, width, a.data());
            ReadPixels32(reduced, 0, y, width, b.data());
            for (std::size_t x = 0; x < std::size_t(width); ++x) {
                const double dr = double(RedComponent(a[x])) - RedComponent(b[x]);
                const double dg = double(GreenComponent(a[x])) - GreenComponent(b[x]);
                const double db = double(BlueComponent(a[x])) - BlueComponent(b[x]);
                rgb += dr * dr + dg * dg + db * db;
                const TOkLab p = ToOkLab(a[x]), q = ToOkLab(b[x]);
                lab += double(p.L - q.L) * (p.L - q.L) + double(p.A - q.A) * (p.A - q.A) +
                       double(p.B - q.B) * (p.B - q.B);
            }
        }
        const double samples = 3.0 * double(width) * double(original.Height());
        std::printf("%.3f %.7f\n", rgb / samples, lab / samples);
    } catch (const ETessarel& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
