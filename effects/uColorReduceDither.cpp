#include "effects/uColorReduceDither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "effects/uColorReducePalettes.h"

namespace {

// One share of an error-diffusion kernel, for a scan from left to right:
// DX columns ahead, DY rows down.
struct TWeight {
    int DX;
    int DY;
    int Weight;
};

// The published kernels; their weights add up to their divisors.
constexpr TWeight FloydSteinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
constexpr TWeight Stucki[] = {{1, 0, 8},  {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8},  {1, 1, 4},
                              {2, 1, 2},  {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2},  {2, 2, 1}};
constexpr TWeight Sierra3[] = {{1, 0, 5},  {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5},
                               {1, 1, 4},  {2, 1, 2}, {-1, 2, 2}, {0, 2, 3},  {1, 2, 2}};
constexpr TWeight JarvisJudiceNinke[] = {{1, 0, 7},  {2, 0, 5},  {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7},  {1, 1, 5},
                                         {2, 1, 3},  {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5},  {1, 2, 3},  {2, 2, 1}};
constexpr TWeight StevensonArce[] = {{2, 0, 32},  {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30},  {3, 1, 16},  {-2, 2, 12},
                                     {0, 2, 26},  {2, 2, 12},  {-3, 3, 5},  {-1, 3, 12}, {1, 3, 12},  {3, 3, 5}};
constexpr TWeight Burkes[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};

template <std::size_t N>
constexpr int RowsBelow(const TWeight (&weights)[N])
{
    int rows = 0;
    for (const TWeight& w : weights)
        rows = std::max(rows, w.DY);
    return rows;
}

// The widest kernel reaches three columns to either side.
constexpr int Margin = 3;

constexpr int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// sum / divisor rounded to the nearest integer, halves away from zero.
constexpr int RoundedShare(int sum, int divisor)
{
    return sum >= 0 ? (sum + divisor / 2) / divisor : -((-sum + divisor / 2) / divisor);
}

// The palette's channels side by side, for matching and for the error.
struct TChannels {
    explicit TChannels(const std::vector<TColor32>& palette)
    {
        for (const TColor32 c : palette) {
            R.push_back(RedComponent(c));
            G.push_back(GreenComponent(c));
            B.push_back(BlueComponent(c));
        }
    }
    std::vector<int> R, G, B;
};

class TNearestExact {
public:
    explicit TNearestExact(const TChannels& palette) : p_(palette), n_(int(palette.R.size())) {}
    int operator()(int r, int g, int b) const
    {
        int best = 0;
        int bestDistance = 1 << 30;
        for (int i = 0; i < n_; ++i) {
            const int d = std::abs(r - p_.R[std::size_t(i)]) + std::abs(g - p_.G[std::size_t(i)]) +
                          std::abs(b - p_.B[std::size_t(i)]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

private:
    const TChannels& p_;
    int n_;
};

class TNearestByCell {
public:
    explicit TNearestByCell(const TChannels& palette) : exact_(palette), cells_(32 * 32 * 32, -1) {}
    int operator()(int r, int g, int b)
    {
        std::int16_t& entry = cells_[std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
        if (entry < 0)
            entry = std::int16_t(exact_(r, g, b));
        return entry;
    }

private:
    TNearestExact exact_;
    std::vector<std::int16_t> cells_;
};

// The exact nearest entry by a metric, found fast: the colour cube is cut
// into 32 x 32 x 32 cells of 8 levels a side, and the first time a cell is
// met, the entries that can be nearest to some colour in it are listed
// (every entry whose least distance to the cell is within the smallest
// greatest distance of any entry). A colour is then compared with its
// cell's few candidates only, in the palette's order, so a tie still goes
// to the lowest index.
template <typename Metric>
class TNearestByCandidates {
public:
    explicit TNearestByCandidates(const TChannels& palette) : metric_(palette), cells_(32 * 32 * 32) {}
    int operator()(int r, int g, int b)
    {
        TCell& cell = cells_[std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
        if (cell.Count == 0)
            List(r >> 3, g >> 3, b >> 3, cell);
        if (cell.Count == 1)
            return pool_[cell.Start];
        return metric_.Nearest(r, g, b, pool_.data() + cell.Start, cell.Count);
    }

private:
    struct TCell {
        std::uint32_t Start = 0;
        std::uint32_t Count = 0;
    };
    void List(int cr, int cg, int cb, TCell& cell)
    {
        const int n = metric_.Size();
        least_.resize(std::size_t(n));
        auto bound = std::numeric_limits<typename Metric::TDistance>::max();
        const auto box = metric_.Box(cr * 8, cg * 8, cb * 8, cr * 8 + 7, cg * 8 + 7, cb * 8 + 7);
        for (int i = 0; i < n; ++i) {
            const auto [least, greatest] = metric_.Range(box, i);
            least_[std::size_t(i)] = least;
            bound = std::min(bound, greatest);
        }
        cell.Start = std::uint32_t(pool_.size());
        for (int i = 0; i < n; ++i)
            if (least_[std::size_t(i)] <= Metric::Widened(bound))
                pool_.push_back(std::uint8_t(i));
        cell.Count = std::uint32_t(pool_.size()) - cell.Start;
    }

    Metric metric_;
    std::vector<TCell> cells_;
    std::vector<std::uint8_t> pool_;
    std::vector<typename Metric::TDistance> least_;
};

// The least and the greatest squared distance from `entry` to a point of
// the box from `lo` to `hi`, in three coordinates.
template <typename T>
std::pair<T, T> DistanceRange(const T (&lo)[3], const T (&hi)[3], const T (&entry)[3])
{
    T least = 0, greatest = 0;
    for (int c = 0; c < 3; ++c) {
        const T below = std::max({lo[c] - entry[c], entry[c] - hi[c], T(0)});
        const T across = std::max(std::abs(entry[c] - lo[c]), std::abs(entry[c] - hi[c]));
        least += below * below;
        greatest += across * across;
    }
    return {least, greatest};
}

// Squared distance of red, green and blue, in whole numbers.
class TSquaredRgb {
public:
    using TDistance = int;
    struct TBox {
        int Lo[3];
        int Hi[3];
    };
    explicit TSquaredRgb(const TChannels& palette) : p_(palette) {}
    int Size() const { return int(p_.R.size()); }
    static TBox Box(int r0, int g0, int b0, int r1, int g1, int b1) { return {{r0, g0, b0}, {r1, g1, b1}}; }
    std::pair<int, int> Range(const TBox& box, int i) const
    {
        const int entry[3] = {p_.R[std::size_t(i)], p_.G[std::size_t(i)], p_.B[std::size_t(i)]};
        return DistanceRange(box.Lo, box.Hi, entry);
    }
    static int Widened(int bound) { return bound; }
    int Nearest(int r, int g, int b, const std::uint8_t* candidates, std::uint32_t count) const
    {
        int best = candidates[0];
        int bestDistance = std::numeric_limits<int>::max();
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::size_t i = candidates[k];
            const int dr = r - p_.R[i], dg = g - p_.G[i], db = b - p_.B[i];
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = int(i);
            }
        }
        return best;
    }

private:
    const TChannels& p_;
};

// The OKLab space's transform, in its two steps: the cone responses of a
// colour (the cube roots, each growing with every channel), then L, a and b
// as sums of them.
struct TCones {
    double L, M, S;
};

const std::array<double, 256>& LinearLevels()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> levels{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            levels[std::size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return levels;
    }();
    return table;
}

TCones ConesOf(int r8, int g8, int b8)
{
    const auto& linear = LinearLevels();
    const double r = linear[std::size_t(r8)], g = linear[std::size_t(g8)], b = linear[std::size_t(b8)];
    return {std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b),
            std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b),
            std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b)};
}

constexpr double LabOfCones[3][3] = {{0.2104542553, 0.7936177850, -0.0040720468},
                                     {1.9779984951, -2.4285922050, 0.4505937099},
                                     {0.0259040371, 0.7827717662, -0.8086757660}};

// Squared distance in OKLab.
class TOkLabDistance {
public:
    using TDistance = float;
    struct TBox {
        float Lo[3];
        float Hi[3];
    };
    explicit TOkLabDistance(const TChannels& palette)
    {
        for (std::size_t i = 0; i < palette.R.size(); ++i)
            lab_.push_back(ToOkLab(Color32(palette.R[i], palette.G[i], palette.B[i], 0)));
    }
    int Size() const { return int(lab_.size()); }
    // The cones grow with every channel, so over the cell each lies between
    // its values at the two far corners; L, a and b then lie within the
    // sums of those bounds.
    static TBox Box(int r0, int g0, int b0, int r1, int g1, int b1)
    {
        const TCones lo = ConesOf(r0, g0, b0), hi = ConesOf(r1, g1, b1);
        const double low[3] = {lo.L, lo.M, lo.S}, high[3] = {hi.L, hi.M, hi.S};
        TBox box{};
        for (int k = 0; k < 3; ++k) {
            double a = 0, b = 0;
            for (int c = 0; c < 3; ++c) {
                const double w = LabOfCones[k][c];
                a += w * (w >= 0 ? low[c] : high[c]);
                b += w * (w >= 0 ? high[c] : low[c]);
            }
            box.Lo[k] = float(a);
            box.Hi[k] = float(b);
        }
        return box;
    }
    std::pair<float, float> Range(const TBox& box, int i) const
    {
        const float entry[3] = {lab_[std::size_t(i)].L, lab_[std::size_t(i)].A, lab_[std::size_t(i)].B};
        return DistanceRange(box.Lo, box.Hi, entry);
    }
    // Room for the rounding of floats, so that no entry that may be nearest
    // is left out.
    static float Widened(float bound) { return bound * 1.0001f + 1e-6f; }
    int Nearest(int r, int g, int b, const std::uint8_t* candidates, std::uint32_t count) const
    {
        const TOkLab c = ToOkLab(Color32(r, g, b, 0));
        int best = candidates[0];
        float bestDistance = std::numeric_limits<float>::max();
        for (std::uint32_t k = 0; k < count; ++k) {
            const TOkLab& e = lab_[candidates[k]];
            const float dl = c.L - e.L, da = c.A - e.A, db = c.B - e.B;
            const float d = dl * dl + da * da + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = candidates[k];
            }
        }
        return best;
    }

private:
    std::vector<TOkLab> lab_;
};

using TNearestSquared = TNearestByCandidates<TSquaredRgb>;
using TNearestOkLab = TNearestByCandidates<TOkLabDistance>;

struct TMonochrome {
    int operator()(int r, int g, int b) const { return MonochromeIndex(r, g, b); }
};
struct TGrayScale {
    int operator()(int r, int g, int b) const { return GrayScaleIndex(r, g, b); }
};
struct TNetscape {
    int operator()(int r, int g, int b) const { return NetscapeIndex(r, g, b); }
};

// Asks once a row whether to go on, and tells how far the rows have come.
class TRowProgress {
public:
    TRowProgress(const TReduceProgress& report, int height) : report_(report), height_(height) {}
    bool Row(int y) const { return !report_ || report_(int(std::int64_t(y) * 100 / std::max(height_, 1))); }

private:
    const TReduceProgress& report_;
    int height_;
};

struct TJob {
    const TBitmap& Source;
    TBitmap& Out;
    const TChannels& Palette;
    const TRowProgress& Progress;
    // The index that fully transparent pixels take, or -1 when every pixel
    // is matched by its colour.
    int Transparent;
    // Whether a colour read by ReadPixels32 is a fully transparent pixel.
    bool Skipped(TColor32 c) const { return Transparent >= 0 && (c >> 24) == 0; }
};

template <typename Match>
bool MapNearest(const TJob& job, Match& match)
{
    const int width = job.Source.Width();
    std::vector<TColor32> line(static_cast<std::size_t>(width));
    for (int y = 0; y < job.Source.Height(); ++y) {
        if (!job.Progress.Row(y))
            return false;
        ReadPixels32(job.Source, 0, y, width, line.data());
        std::uint8_t* out = job.Out.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const TColor32 c = line[std::size_t(x)];
            out[x] = job.Skipped(c) ? std::uint8_t(job.Transparent)
                                    : std::uint8_t(match(RedComponent(c), GreenComponent(c), BlueComponent(c)));
        }
    }
    return true;
}

template <const auto& Weights, int Divisor, typename Match>
bool Diffuse(const TJob& job, Match& match)
{
    constexpr int Rows = RowsBelow(Weights) + 1;
    const int width = job.Source.Width();
    const std::size_t span = std::size_t(width + 2 * Margin) * 3;
    // The errors owed to the row being scanned and to the rows below it,
    // each weighted sum kept whole until its pixel takes it.
    std::vector<int> store(span * Rows, 0);
    std::array<int*, Rows> rows{};
    for (int i = 0; i < Rows; ++i)
        rows[std::size_t(i)] = store.data() + span * std::size_t(i);
    std::vector<TColor32> line(static_cast<std::size_t>(width));
    const TChannels& p = job.Palette;

    for (int y = 0; y < job.Source.Height(); ++y) {
        if (!job.Progress.Row(y))
            return false;
        ReadPixels32(job.Source, 0, y, width, line.data());
        std::uint8_t* out = job.Out.ScanLine(y);
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        for (int i = 0; i < width; ++i) {
            const int x = forward ? i : width - 1 - i;
            const int* owed = rows[0] + std::size_t(x + Margin) * 3;
            const TColor32 c = line[std::size_t(x)];
            // A transparent pixel takes no error and passes none on.
            if (job.Skipped(c)) {
                out[x] = std::uint8_t(job.Transparent);
                continue;
            }
            const int r = Clamp255(RedComponent(c) + RoundedShare(owed[0], Divisor));
            const int g = Clamp255(GreenComponent(c) + RoundedShare(owed[1], Divisor));
            const int b = Clamp255(BlueComponent(c) + RoundedShare(owed[2], Divisor));
            const int index = match(r, g, b);
            out[x] = std::uint8_t(index);
            const int er = r - p.R[std::size_t(index)];
            const int eg = g - p.G[std::size_t(index)];
            const int eb = b - p.B[std::size_t(index)];
            for (const TWeight& w : Weights) {
                int* to = rows[std::size_t(w.DY)] + std::size_t(x + step * w.DX + Margin) * 3;
                to[0] += er * w.Weight;
                to[1] += eg * w.Weight;
                to[2] += eb * w.Weight;
            }
        }
        int* finished = rows[0];
        for (int i = 0; i + 1 < Rows; ++i)
            rows[std::size_t(i)] = rows[std::size_t(i) + 1];
        rows[Rows - 1] = finished;
        std::fill_n(finished, span, 0);
    }
    return true;
}

constexpr std::array<std::array<int, 8>, 8> Bayer8 = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// The distance between neighbouring levels of the palette, which the Bayer
// threshold spreads over: a palette of n greys has n levels, any other about
// the cube root of its size per channel.
int OrderedSpread(const std::vector<TColor32>& palette)
{
    const bool greys = std::all_of(palette.begin(), palette.end(), [](TColor32 c) {
        return RedComponent(c) == GreenComponent(c) && GreenComponent(c) == BlueComponent(c);
    });
    const double levels = greys ? double(palette.size()) : std::cbrt(double(palette.size()));
    if (levels <= 1.0)
        return 0;
    return std::min(255, int(std::lround(255.0 / (levels - 1.0))));
}

template <typename Match>
bool MapOrdered(const TJob& job, Match& match, int spread)
{
    const int width = job.Source.Width();
    std::vector<TColor32> line(static_cast<std::size_t>(width));
    for (int y = 0; y < job.Source.Height(); ++y) {
        if (!job.Progress.Row(y))
            return false;
        ReadPixels32(job.Source, 0, y, width, line.data());
        std::uint8_t* out = job.Out.ScanLine(y);
        const auto& thresholds = Bayer8[std::size_t(y & 7)];
        for (int x = 0; x < width; ++x) {
            // Thresholds centred on 0, from just above -spread/2 to just
            // below +spread/2.
            const int offset = (2 * thresholds[std::size_t(x & 7)] + 1 - 64) * spread / 128;
            const TColor32 c = line[std::size_t(x)];
            if (job.Skipped(c)) {
                out[x] = std::uint8_t(job.Transparent);
                continue;
            }
            out[x] = std::uint8_t(match(Clamp255(RedComponent(c) + offset), Clamp255(GreenComponent(c) + offset),
                                        Clamp255(BlueComponent(c) + offset)));
        }
    }
    return true;
}

template <typename Match>
bool MapWith(const TJob& job, Match match, TDitherMode dither, const std::vector<TColor32>& palette)
{
    switch (dither) {
    case TDitherMode::Nearest:
        return MapNearest(job, match);
    case TDitherMode::FloydSteinberg:
        return Diffuse<FloydSteinberg, 16>(job, match);
    case TDitherMode::Stucki:
        return Diffuse<Stucki, 42>(job, match);
    case TDitherMode::Sierra:
        return Diffuse<Sierra3, 32>(job, match);
    case TDitherMode::JaJuNI:
        return Diffuse<JarvisJudiceNinke, 48>(job, match);
    case TDitherMode::SteveArche:
        return Diffuse<StevensonArce, 200>(job, match);
    case TDitherMode::Burkes:
        return Diffuse<Burkes, 32>(job, match);
    case TDitherMode::Ordered:
        return MapOrdered(job, match, OrderedSpread(palette));
    }
    return MapNearest(job, match);
}

} // namespace

TOkLab ToOkLab(TColor32 rgb)
{
    const TCones cones = ConesOf(RedComponent(rgb), GreenComponent(rgb), BlueComponent(rgb));
    const double c[3] = {cones.L, cones.M, cones.S};
    float lab[3];
    for (int k = 0; k < 3; ++k)
        lab[k] = float(LabOfCones[k][0] * c[0] + LabOfCones[k][1] * c[1] + LabOfCones[k][2] * c[2]);
    return {lab[0], lab[1], lab[2]};
}

TBitmap MapToPalette(const TBitmap& source, const std::vector<TColor32>& givenPalette, TColorMatch match,
                     TDitherMode dither, const TReduceProgress& progress)
{
    // The direct rules give indices into their own palettes only.
    const std::vector<TColor32>& chosen = match == TColorMatch::Monochrome  ? MonochromePalette()
                                          : match == TColorMatch::GrayScale ? GrayScalePalette()
                                          : match == TColorMatch::Netscape  ? NetscapePalette()
                                                                            : givenPalette;
    if (chosen.empty())
        return TBitmap();
    // An 8-bit picture holds no more entries.
    const std::vector<TColor32> palette(chosen.begin(), chosen.begin() + std::min<std::ptrdiff_t>(256, std::ssize(chosen)));
    TBitmap out(source.Width(), source.Height(), 8);
    // Fully transparent pixels take an entry of their own after the palette
    // when there is room for one, else entry 0.
    int transparent = -1;
    if (TransparentPixelCount(source) > 0) {
        transparent = palette.size() < 256 ? int(palette.size()) : 0;
        std::vector<TColor32> table = palette;
        if (palette.size() < 256)
            table.push_back(0);
        out.SetPalette(std::move(table));
        if (palette.size() < 256)
            out.SetTransparentIndex(transparent);
    } else {
        out.SetPalette(palette);
    }
    // Matching only ever picks an entry of the palette itself.
    const TChannels channels(palette);
    const TRowProgress rows(progress, source.Height());
    const TJob job{source, out, channels, rows, transparent};
    bool done = false;
    switch (match) {
    case TColorMatch::NearestByCell:
        done = MapWith(job, TNearestByCell(channels), dither, palette);
        break;
    case TColorMatch::NearestExact:
        done = MapWith(job, TNearestExact(channels), dither, palette);
        break;
    case TColorMatch::NearestSquared:
        done = MapWith(job, TNearestSquared(channels), dither, palette);
        break;
    case TColorMatch::NearestOkLab:
        done = MapWith(job, TNearestOkLab(channels), dither, palette);
        break;
    case TColorMatch::Monochrome:
        done = MapWith(job, TMonochrome(), dither, palette);
        break;
    case TColorMatch::GrayScale:
        done = MapWith(job, TGrayScale(), dither, palette);
        break;
    case TColorMatch::Netscape:
        done = MapWith(job, TNetscape(), dither, palette);
        break;
    }
    if (!done)
        return TBitmap();
    if (progress)
        progress(100);
    return out;
}
