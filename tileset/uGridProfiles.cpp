#include "tileset/uGridProfiles.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A pixel as the profiles compare it: colour and opacity, every fully
// transparent pixel the same whatever colour it keeps.
inline std::uint32_t Key(std::uint32_t argb, bool hasAlpha)
{
    if (!hasAlpha)
        return argb | 0xFF000000u;
    return (argb >> 24) == 0 ? 0 : argb;
}

inline std::uint32_t Difference(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += std::uint32_t(d < 0 ? -d : d);
    }
    return sum;
}

// Neighbouring pixels closer than this in colour and opacity (summed over
// the four channels) continue one stroke.
constexpr std::uint32_t Continuous = 24;

// The energies are sums over many pixels; on a large picture every few rows
// and columns give the same peaks at a fraction of the cost. This many rows
// (columns) at most are sampled; the blank test takes every pixel.
constexpr int EnergySamples = 1024;

// A profile of `length` columns of `across` pixels each, all blank until a
// pixel says otherwise, with nothing counted yet.
TAxisProfile EmptyProfile(int length, int across)
{
    const std::size_t n = std::size_t(length);
    TAxisProfile p;
    p.Length = length;
    p.Across = across;
    p.Blank.assign(n, 1);
    p.BlankColour.assign(n, 0);
    p.Same.assign(n, 0);
    p.Empty.assign(n, 0);
    p.Energy.assign(n + 1, 0);
    p.Cross.assign(n + 1, 0);
    p.Touch.assign(n + 1, 0);
    p.Samples = 0;
    return p;
}

// The background: full transparency in a picture with alpha, else the
// colour of the top-left pixel, where sheets show their background.
std::uint32_t BackgroundOf(const TBitmap& picture)
{
    std::uint32_t background = 0;
    if (!picture.HasAlpha())
        ReadPixels32(picture, 0, 0, 1, &background);
    return Key(background, picture.HasAlpha());
}

// Adds one pixel pair across a boundary: its colour difference to the edge
// energy, and whether both pixels hold content, and whether they continue
// one stroke, to the boundary's counts.
inline void AddPair(std::uint32_t a, std::uint32_t b, std::uint32_t background, std::uint64_t& energy, int& cross,
                    int& touch)
{
    const std::uint32_t d = Difference(a, b);
    const bool both = a != background && b != background;
    energy += d;
    cross += both && d <= Continuous;
    touch += both;
}

// Adds one row of pixels to the column profile: which of each column's
// pixels have its first row's colour and which are background, and, for a
// sampled row, the pixel pairs across each boundary between columns.
void AddRowToColumns(const std::vector<std::uint32_t>& row, bool sampled, TAxisProfile& across)
{
    const int w = across.Length;
    for (int x = 0; x < w; ++x) {
        const std::uint32_t p = row[std::size_t(x)];
        across.Same[std::size_t(x)] += p == across.BlankColour[std::size_t(x)];
        across.Empty[std::size_t(x)] += p == across.Background;
    }
    if (!sampled)
        return;
    ++across.Samples;
    for (int x = 1; x < w; ++x)
        AddPair(row[std::size_t(x) - 1], row[std::size_t(x)], across.Background, across.Energy[std::size_t(x)],
                across.Cross[std::size_t(x)], across.Touch[std::size_t(x)]);
}

// The row profile's entries for row y: whether it is blank, its pixels of
// its first pixel's colour and of the background, and the pixel pairs (every
// colStep-th) across the boundary with the row above.
void ProfileRow(const std::vector<std::uint32_t>& row, const std::vector<std::uint32_t>& above, int y, int colStep,
                TAxisProfile& down)
{
    const int w = down.Across;
    const std::size_t i = std::size_t(y);
    const std::uint32_t colour = row[0];
    int same = 0, empty = 0;
    for (int x = 0; x < w; ++x) {
        same += row[std::size_t(x)] == colour;
        empty += row[std::size_t(x)] == down.Background;
    }
    down.Same[i] = same;
    down.Empty[i] = empty;
    down.Blank[i] = char(same == w);
    down.BlankColour[i] = colour;
    if (y > 0)
        for (int x = 0; x < w; x += colStep)
            AddPair(above[std::size_t(x)], row[std::size_t(x)], down.Background, down.Energy[i], down.Cross[i],
                    down.Touch[i]);
}

} // namespace

void MakeProfiles(const TBitmap& picture, TAxisProfile& across, TAxisProfile& down)
{
    const int w = picture.Width(), h = picture.Height();
    const bool hasAlpha = picture.HasAlpha();
    across = EmptyProfile(w, h);
    down = EmptyProfile(h, w);
    across.Background = down.Background = BackgroundOf(picture);
    const int rowStep = std::max(1, h / EnergySamples), colStep = std::max(1, w / EnergySamples);
    std::vector<std::uint32_t> row(std::size_t(w), 0), previous(std::size_t(w), 0);
    for (int y = 0; y < h; ++y) {
        ReadPixels32(picture, 0, y, w, row.data());
        for (std::uint32_t& p : row)
            p = Key(p, hasAlpha);
        // A column's blank colour is its first pixel's.
        if (y == 0)
            across.BlankColour = row;
        AddRowToColumns(row, y % rowStep == 0, across);
        ProfileRow(row, previous, y, colStep, down);
        std::swap(row, previous);
    }
    for (int x = 0; x < w; ++x)
        across.Blank[std::size_t(x)] = char(across.Same[std::size_t(x)] == h);
    down.Samples = (w + colStep - 1) / colStep;
}
