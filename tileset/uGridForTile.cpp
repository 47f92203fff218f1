#include "tileset/uGridForTile.h"

#include "tileset/uGridProfiles.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Gaps and margins wider than this are not looked for; sheets keep them to a
// few pixels.
constexpr int MaxGap = 16;

// A line counts when it is tight in this share of the lines at least: a row
// of empty cells leaves some lines among blank space.
constexpr double TightShare = 0.5;

// A column is of the lines' colour when this share of it is: lines often
// stop where the last cells of a sheet are left out, and padding takes the
// rest.
constexpr double LineShare = 0.25;

// How one axis with a skip and margin looks: whether its lines and margin
// are one colour throughout, which, how many columns they explain, and how
// many of them are tight.
struct TAxisLines {
    bool Fits = false;
    bool Seen = false; // it has lines or a margin at all
    std::uint32_t Colour = 0;
    int Columns = 0;
    int Lines = 0;
    int Tight = 0;
};

int CellsThatFit(int length, int cell, int pitch, int margin)
{
    return length - margin >= cell ? (length - margin - cell) / pitch + 1 : 0;
}

// The gap columns [from, to) and the margin [0, margin) of one axis.
struct TSpan {
    int From, To;
};

TAxisLines LinesOf(const TAxisProfile& p, int cell, int skip, int margin)
{
    TAxisLines result;
    const int n = p.Length;
    const int count = CellsThatFit(n, cell, cell + skip, margin);
    if (count < 1)
        return result;
    std::vector<TSpan> spans;
    if (margin > 0)
        spans.push_back({0, margin});
    if (skip > 0)
        for (int k = 0; k + 1 < count; ++k) {
            const int from = margin + k * (cell + skip) + cell;
            spans.push_back({from, from + skip});
        }
    result.Fits = true;
    if (spans.empty())
        return result;
    result.Seen = true;
    // The lines' colour: the one most of their columns are blank in.
    const auto lineLike = [&](int x) { return p.Same[std::size_t(x)] >= LineShare * p.Across; };
    std::vector<std::uint32_t> colours;
    for (const TSpan& s : spans)
        for (int x = s.From; x < s.To; ++x)
            if (lineLike(x))
                colours.push_back(p.BlankColour[std::size_t(x)]);
    if (colours.empty()) {
        result.Fits = false;
        return result;
    }
    std::sort(colours.begin(), colours.end());
    std::uint32_t best = colours[0];
    std::size_t bestRun = 0;
    for (std::size_t i = 0; i < colours.size();) {
        std::size_t j = i;
        while (j < colours.size() && colours[j] == colours[i])
            ++j;
        if (j - i > bestRun)
            best = colours[i], bestRun = j - i;
        i = j;
    }
    result.Colour = best;
    const auto inColour = [&](int x) {
        return x >= 0 && x < n && lineLike(x) && p.BlankColour[std::size_t(x)] == best;
    };
    const auto blank = [&](int x) { return x < 0 || x >= n || p.Gapish(x); };
    // Whether column x is clearly not of the line at `line`: another
    // colour, or that colour in less than half as many pixels (a column
    // crossing the lines the other way holds some of it).
    const auto differs = [&](int x, int line) {
        return !inColour(x) || 2 * p.Same[std::size_t(x)] < p.Same[std::size_t(line)];
    };
    for (const TSpan& s : spans) {
        bool line = true, empty = true;
        for (int x = s.From; x < s.To; ++x) {
            line = line && inColour(x);
            empty = empty && blank(x);
        }
        if (line) {
            ++result.Lines;
            result.Columns += s.To - s.From;
            // Tight: a column beside the line holds something else. The
            // picture's edge is no such column.
            const bool before = s.From > 0 && differs(s.From - 1, s.From);
            const bool after = s.To < n && differs(s.To, s.To - 1);
            result.Tight += s.From == 0 ? after : (before || after);
        } else if (!(empty && blank(s.From - 1) && blank(s.To))) {
            // Neither a line nor empty space (padding, an empty cell): the
            // cells would cut through content.
            result.Fits = false;
            return result;
        }
    }
    // The margin, when there is one, must be a tight line of its own; and
    // without lines between cells, blank space before the first is a margin
    // only when the same lies after the last.
    const int end = margin + count * cell + (count - 1) * skip;
    if (margin > 0 && !(inColour(0) && differs(margin, margin - 1)))
        result.Fits = false;
    if (margin > 0 && skip == 0 && n - end != margin)
        result.Fits = false;
    // Plain cells that fill the axis exactly, two or more, outweigh lines of
    // the background (blank space) that leave content over after the last
    // cell; ruled lines of a colour of their own do not yield.
    if (best == p.Background && n % cell == 0 && n / cell >= 2)
        for (int x = end + margin; x < n; ++x)
            if (!blank(x))
                result.Fits = false;
    if (result.Lines == 0 || result.Tight < TightShare * result.Lines)
        result.Fits = false;
    return result;
}

} // namespace

std::optional<TDetectedGrid> DetectGridForTile(const TBitmap& picture, int cellWidth, int cellHeight)
{
    if (cellWidth < 1 || cellHeight < 1 || cellWidth > picture.Width() || cellHeight > picture.Height())
        return std::nullopt;
    TAxisProfile across, down;
    MakeProfiles(picture, across, down);
    TDetectedGrid grid{cellWidth, cellHeight, 0, 0, 0, 0, 0.5};
    int bestColumns = 0;
    const int maxSkip = std::min(MaxGap, std::max(cellWidth, cellHeight) / 2);
    for (int skip = 0; skip <= maxSkip; ++skip)
        for (int margin = 0; margin <= MaxGap; ++margin) {
            if (skip == 0 && margin == 0)
                continue;
            const TAxisLines x = LinesOf(across, cellWidth, skip, margin);
            const TAxisLines y = LinesOf(down, cellHeight, skip, margin);
            // Both axes must allow it, one at least show it, and their lines
            // be of one colour.
            if (!x.Fits || !y.Fits || !(x.Seen || y.Seen))
                continue;
            if (x.Seen && y.Seen && x.Colour != y.Colour)
                continue;
            const int columns = x.Columns + y.Columns;
            if (columns > bestColumns) {
                bestColumns = columns;
                grid.Skip = skip;
                grid.Margin = margin;
                const int lines = x.Lines + y.Lines, tight = x.Tight + y.Tight;
                grid.Confidence = 0.5 + 0.5 * double(tight) / lines;
            }
        }
    grid.Cols = CellsThatFit(picture.Width(), cellWidth, cellWidth + grid.Skip, grid.Margin);
    grid.Rows = CellsThatFit(picture.Height(), cellHeight, cellHeight + grid.Skip, grid.Margin);
    if (grid.Cols < 1 || grid.Rows < 1)
        return std::nullopt;
    return grid;
}
