#include "tileset/uGridDetect.h"

#include "tileset/uGridProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Cells (with their gap) wider than MaxPitch are not looked for, since the
// search costs the axis's length for every pitch tried; nor narrower than
// MinPitch: a pattern that repeats every two or three pixels is a dither or
// a texture, not cells.
constexpr int MaxPitch = 1024;
constexpr int MinPitch = 4;

// How far, in robust units of the spread at neighbouring lags, a periodic
// background profile must stand out (see FitByPeriod), and how many of its
// multiples are checked for a longer period.
constexpr double PeriodicZ = 5.0;
constexpr int MultiplesChecked = 64;

// The evidence, in standard errors, an axis needs when only grids with the
// other axis's skip and margin are tried.
constexpr double SharedThreshold = 2.5;

// How many standard errors `hits` of `lines` stand above a share q of
// them, from the likelihood ratio (the signed root of the binomial's
// deviance), which stays honest for rare events and few lines where the
// normal approximation claims far too much.
double Stronger(int hits, int lines, double q)
{
    const double a = double(hits) / lines;
    if (a <= q || q <= 0 || q >= 1)
        return 0;
    double divergence = a * std::log(a / q);
    if (a < 1)
        divergence += (1 - a) * std::log((1 - a) / (1 - q));
    return std::sqrt(2 * lines * divergence);
}

// How one axis divides into cells.
struct TAxisFit {
    int Pitch = 0;
    int Cell = 0;
    int Skip = 0;
    int Margin = 0;
    int Count = 0;
    double Evidence = 0; // how far the lines stand out, in standard errors
    bool Single = true;  // no period: the whole axis is one cell
    bool Loose = false;  // a pitch a pixel longer or shorter fits as well
};

// The axis as one cell: what every fit answers when it finds no period.
TAxisFit SingleCell(int length)
{
    TAxisFit single;
    single.Pitch = single.Cell = length;
    single.Count = 1;
    return single;
}

// How many whole cells of `cell` pixels, one every `pitch`, fit in `length`
// after `margin`.
int CellsThatFit(int length, int cell, int pitch, int margin)
{
    return length - margin >= cell ? (length - margin - cell) / pitch + 1 : 0;
}

// Whether cells along one axis fill it exactly from its first
// pixel to its last.
bool FillsAxis(int cell, int skip, int margin, int count, int length)
{
    return margin == 0 && count * cell + (count - 1) * skip == length;
}

// Whether every column from `end` to the far edge is background: a sheet
// enlarged (to a power of two, say) past its last cell is padded so, and
// the padding is part of the sheet, not a reason to refuse its cells.
bool PaddedPast(const TAxisProfile& p, int end)
{
    for (int x = std::max(0, end); x < p.Length; ++x)
        if (p.Empty[std::size_t(x)] < p.Across)
            return false;
    return true;
}

// Whether cells of `pitch` fill the axis up to padding: the pitch divides
// it, or the columns past the last whole period are padding.
bool DividesUpToPadding(const TAxisProfile& p, int pitch)
{
    return p.Length % pitch == 0 || PaddedPast(p, p.Length - p.Length % pitch);
}

// The edge energy of lines placed where cells meet without a gap must be
// this many times the mean of all boundaries.
constexpr double MinEdgeContrast = 1.25;

// Mean edge energy on the lines of (pitch, offset) against the mean of all
// boundaries: cells drawn apart meet in a sharper edge than a photo's blocks.
double EdgeContrast(const TAxisProfile& p, int pitch, int offset)
{
    std::uint64_t all = 0;
    for (int x = 1; x < p.Length; ++x)
        all += p.Energy[std::size_t(x)];
    std::uint64_t onLines = 0;
    int lines = 0;
    for (int x = offset == 0 ? pitch : offset; x < p.Length; x += pitch, ++lines)
        onLines += p.Energy[std::size_t(x)];
    if (lines == 0 || all == 0)
        return 0;
    return (double(onLines) / lines) / (double(all) / (p.Length - 1));
}

// The skip and margin an axis must share with the other, when that one has
// been found already.
struct TShared {
    int Skip = 0;
    int Margin = 0;
};

// How often strokes continue across the lines of (pitch, offset) between
// low and high: the mean share of pixel pairs continued, and the lines.
struct TLineCut {
    double Continued = 0;
    double Touching = 0; // share of the lines touching a blank column
    int Lines = 0;
};

// The cut of the lines of (pitch, offset) strictly between low and high,
// leaving out those of (exceptPitch, exceptOffset) when given.
TLineCut CutOf(const TAxisProfile& p, int low, int high, int pitch, int offset, int exceptPitch = 0,
               int exceptOffset = 0)
{
    TLineCut cut;
    std::int64_t crossed = 0;
    int touching = 0;
    for (int x = offset == 0 ? pitch : offset; x < high; x += pitch) {
        if (x <= low || (exceptPitch > 0 && (x - exceptOffset) % exceptPitch == 0))
            continue;
        crossed += p.Cross[std::size_t(x)];
        touching += p.Blank[std::size_t(x) - 1] || p.Blank[std::size_t(x)];
        ++cut.Lines;
    }
    if (cut.Lines > 0) {
        cut.Continued = double(crossed) / (double(cut.Lines) * p.Samples);
        cut.Touching = double(touching) / cut.Lines;
    }
    return cut;
}

// The largest part of a pitch tried: its eighth.
constexpr int MaxPart = 8;

// The mean share of pixel pairs strokes continue across, over every
// boundary between low and high: what a line at random shows.
double ContinuedAnywhere(const TAxisProfile& p, int low, int high)
{
    std::int64_t crossedAll = 0;
    for (int x = low + 1; x < high; ++x)
        crossedAll += p.Cross[std::size_t(x)];
    return double(crossedAll) / (double(std::max(1, high - low - 1)) * p.Samples);
}

// The offset within two pixels of `offset` whose lines strokes cross least:
// the lines found may stand a pixel or two beside the cleanest.
int CleanestOffsetNear(const TAxisProfile& p, int low, int high, int pitch, int offset)
{
    int cleanest = offset;
    double least = CutOf(p, low, high, pitch, offset).Continued;
    for (int shift = -2; shift <= 2; ++shift) {
        const int r = ((offset + shift) % pitch + pitch) % pitch;
        const TLineCut cut = CutOf(p, low, high, pitch, r);
        if (cut.Lines >= 1 && cut.Continued < least) {
            least = cut.Continued;
            cleanest = r;
        }
    }
    return cleanest;
}

// Takes the smallest part of the pitch (a half, a third, ... an eighth)
// whose added lines are crossed about as seldom as the lines found (within a
// quarter of the way to a line at random) and touch blank columns about as
// often, when the lines found are clean at all. Whether it took one.
bool SplitPitch(const TAxisProfile& p, int low, int high, double all, int& pitch, int& offset)
{
    const TLineCut current = CutOf(p, low, high, pitch, offset);
    if (current.Lines < 3 || current.Continued > 0.5 * all)
        return false;
    for (int k = 2; k <= MaxPart && pitch / k >= MinPitch; ++k) {
        if (pitch % k != 0)
            continue;
        const int part = pitch / k;
        const TLineCut added = CutOf(p, low, high, part, offset % part, pitch, offset);
        if (added.Lines >= 3 && added.Continued <= current.Continued + 0.25 * (all - current.Continued) &&
            added.Touching >= current.Touching - 0.25) {
            pitch = part;
            offset = CleanestOffsetNear(p, low, high, pitch, offset % part);
            return true;
        }
    }
    return false;
}

// Takes the smallest multiple of the pitch whose cleanest lines strokes
// cross far less than the other lines of the pitch (at least half the way
// from them to a line at random, and by one pixel pair in twenty), those
// others not touching blank columns. Whether it took one.
bool MultiplyPitch(const TAxisProfile& p, int low, int high, double all, int& pitch, int& offset)
{
    for (int k = 2; k * pitch <= std::min(MaxPitch, high - low); ++k) {
        const int multiple = k * pitch;
        int bestOffset = -1;
        TLineCut best;
        for (int r = 0; r < multiple; ++r) {
            const TLineCut cut = CutOf(p, low, high, multiple, r);
            if (cut.Lines >= 3 && (bestOffset < 0 || cut.Continued < best.Continued)) {
                best = cut;
                bestOffset = r;
            }
        }
        if (bestOffset < 0)
            continue;
        const TLineCut rest = CutOf(p, low, high, pitch, offset, multiple, bestOffset);
        if (rest.Lines >= 3 && best.Continued <= 0.75 * all &&
            rest.Continued >= best.Continued + 0.5 * (all - best.Continued) &&
            rest.Continued >= best.Continued + 0.05 && (rest.Touching < 0.5 || rest.Touching <= best.Touching - 0.25)) {
            pitch = multiple;
            offset = bestOffset;
            return true;
        }
    }
    return false;
}

// The lines between cells are where strokes end: sprites and tiles are
// drawn within their cells, so a pixel pair across a line between cells
// seldom continues one stroke, while inside a cell most do. A pitch found
// by where lines suit can be a multiple of the true one (every second line
// standing out less than the others) or a part of it (boundaries inside
// the cells with sharp edges or much background, as texture or sprites
// narrower than their cells give); this tells them apart, parts first,
// then multiples, each time from the pitch reached.
void RefinePitch(const TAxisProfile& p, int low, int high, int& pitch, int& offset)
{
    const double all = ContinuedAnywhere(p, low, high);
    while (SplitPitch(p, low, high, all, pitch, offset)) {
    }
    while (MultiplyPitch(p, low, high, all, pitch, offset)) {
    }
}

// Each entry 1..n-1 of `values` (one per boundary) as its rank among them
// all, 0 to 1 with ties sharing, so that a few extreme values weigh no more
// than any other; 0.5 at both ends.
template <typename T>
std::vector<double> RanksOf(const std::vector<T>& values, int n)
{
    std::vector<T> sorted(values.begin() + 1, values.begin() + n);
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> rank(std::size_t(n) + 1, 0.5);
    for (int x = 1; x < n; ++x) {
        const auto [low, high] = std::equal_range(sorted.begin(), sorted.end(), values[std::size_t(x)]);
        rank[std::size_t(x)] = (double(low - sorted.begin()) + double(high - low) / 2) / double(n - 1);
    }
    return rank;
}

// The width of the run of columns `inRun` holds that each boundary touches
// (the wider of the runs on its two sides, 0 for none).
template <typename TInRun>
std::vector<int> RunWidths(int n, TInRun inRun)
{
    std::vector<int> run(std::size_t(n) + 1, 0), columnRun(std::size_t(n), 0);
    for (int x = 0; x < n;) {
        int end = x;
        while (end < n && inRun(end))
            ++end;
        for (int i = x; i < end; ++i)
            columnRun[std::size_t(i)] = end - x;
        x = end == x ? x + 1 : end;
    }
    for (int x = 1; x < n; ++x)
        run[std::size_t(x)] = std::max(columnRun[std::size_t(x) - 1], columnRun[std::size_t(x)]);
    return run;
}

// Columns with content before each x (0..n), so that a period's content is
// one lookup.
template <typename THolds>
std::vector<int> ContentBefore(int n, THolds holds)
{
    std::vector<int> content(std::size_t(n) + 1, 0);
    for (int x = 0; x < n; ++x)
        content[std::size_t(x) + 1] = content[std::size_t(x)] + (holds(x) ? 1 : 0);
    return content;
}

// Whether content lies in three periods of four (two at least) of the
// periods of (pitch, offset) that reach into low..high: a sheet whose last
// cells are still empty counts as one.
bool MostPeriodsFilled(const std::vector<int>& content, int n, int pitch, int offset, int low, int high)
{
    int periods = 0, filled = 0;
    for (int start = offset; start + pitch <= n; start += pitch) {
        if (start + pitch <= low || start >= high)
            continue;
        ++periods;
        filled += content[std::size_t(start + pitch)] > content[std::size_t(start)];
    }
    return periods >= 2 && filled * 4 >= periods * 3;
}

// The spread of a rank spread evenly over 0 to 1.
const double RankSpread = std::sqrt(1.0 / 12);
// At most one line in this many may miss a suitable boundary.
constexpr int MissedLines = 5;
// Evidence counted as nearly as strong: lines at the picture's edge this
// strong are preferred, and a grid of more lines must keep this much.
constexpr double NearlyAsStrong = 0.8;

// The boundaries of one axis, what the lines of every candidate grid are
// judged against, between the first and last column with content (a blank
// border would make any line there look like a gap).
struct TBoundaries {
    int Low = 0;  // the first column with content
    int High = 0; // one past the last
    // A boundary suits a grid line when a blank column touches it, or its
    // energy or background is higher than both neighbours'.
    std::vector<char> Suits;
    std::vector<double> EnergyRank; // of its edge energy
    std::vector<double> EmptyRank;  // of the background in its two columns
    std::vector<double> CleanRank;  // of how few strokes cross it
    std::vector<int> Run;           // the blank run it touches
    std::vector<int> Content;       // see ContentBefore
    double BlankShare = 0;          // of boundaries within the content, those touching a blank column
};

// The boundaries of the axis, or nothing when its content is too narrow to
// hold a grid.
std::optional<TBoundaries> ReadBoundaries(const TAxisProfile& p)
{
    const int n = p.Length;
    TBoundaries b;
    while (b.Low < n && p.Blank[std::size_t(b.Low)])
        ++b.Low;
    b.High = n;
    while (b.High > b.Low && p.Blank[std::size_t(b.High) - 1])
        --b.High;
    if (b.High - b.Low < 4)
        return std::nullopt;
    // How much background the two columns beside each boundary hold:
    // sprites leave more of it at their cells' edges than in their middles.
    std::vector<std::int64_t> empty(std::size_t(n) + 1, 0);
    for (int x = 1; x < n; ++x)
        empty[std::size_t(x)] = std::int64_t(p.Empty[std::size_t(x) - 1]) + p.Empty[std::size_t(x)];
    b.Suits.assign(std::size_t(n) + 1, 0);
    for (int x = 1; x < n; ++x) {
        const std::size_t i = std::size_t(x);
        const bool edge = p.Energy[i] > p.Energy[i - 1] && p.Energy[i] > p.Energy[i + 1];
        const bool clear = empty[i] >= empty[i - 1] && empty[i] >= empty[i + 1] &&
                           (empty[i] > empty[i - 1] || empty[i] > empty[i + 1]);
        b.Suits[i] = char(p.Blank[i - 1] || p.Blank[i] || edge || clear);
    }
    b.EnergyRank = RanksOf(p.Energy, n);
    b.EmptyRank = RanksOf(empty, n);
    // Fewer crossings rank higher.
    b.CleanRank = RanksOf(p.Cross, n);
    for (int x = 1; x < n; ++x)
        b.CleanRank[std::size_t(x)] = 1 - b.CleanRank[std::size_t(x)];
    // A line in an empty stretch wider than a cell says nothing about the grid.
    b.Run = RunWidths(n, [&](int x) { return bool(p.Blank[std::size_t(x)]); });
    b.Content = ContentBefore(n, [&](int x) { return !p.Blank[std::size_t(x)]; });
    int touching = 0;
    for (int x = b.Low + 1; x < b.High; ++x)
        touching += p.Blank[std::size_t(x) - 1] || p.Blank[std::size_t(x)];
    b.BlankShare = double(touching) / (b.High - b.Low - 1);
    return b;
}

// How far the lines of (pitch, offset) stand out from boundaries at random,
// in standard errors: by their edge energy, by the background beside them,
// and by touching blank columns, taken together; 0 when they do not fit at
// all (a fifth of them off suitable boundaries, or content in too few
// periods). Inline: the search calls it for every pitch and offset.
inline double LineEvidence(const TAxisProfile& p, const TBoundaries& b, int pitch, int offset)
{
    const int n = p.Length;
    int lines = 0, hits = 0, blanks = 0;
    double energy = 0, clear = 0;
    // Most grids fail on their first few lines; no more lines than this
    // can miss in any grid that fits.
    const int allowed = ((b.High - b.Low) / pitch + 1) / MissedLines;
    for (int x = offset == 0 ? pitch : offset; x < n; x += pitch) {
        const std::size_t i = std::size_t(x);
        if (x <= b.Low || x >= b.High || b.Run[i] >= pitch)
            continue;
        ++lines;
        hits += b.Suits[i];
        if (lines - hits > allowed)
            return 0.0;
        blanks += p.Blank[i - 1] || p.Blank[i];
        energy += b.EnergyRank[i];
        clear += b.EmptyRank[i];
    }
    // One line alone can fall anywhere by chance.
    if (lines < 2 || lines - hits > lines / MissedLines)
        return 0.0;
    if (!MostPeriodsFilled(b.Content, n, pitch, offset, b.Low, b.High))
        return 0.0;
    const double root = std::sqrt(double(lines));
    // Sharp edges and clear columns by chance are common: two lines on
    // them prove nothing.
    const double byEnergy = lines >= 3 ? (energy / lines - 0.5) / RankSpread * root : 0;
    const double byClear = lines >= 3 ? (clear / lines - 0.5) / RankSpread * root : 0;
    const double byBlank = Stronger(blanks, lines, b.BlankShare);
    // The three are different views of the same lines: together they
    // count as the length of the vector of those that speak for them.
    const auto part = [](double z) { return z > 0 ? z * z : 0.0; };
    return std::sqrt(part(byEnergy) + part(byClear) + part(byBlank));
}

// How far the lines of (pitch, offset) are cleaner than boundaries at
// random, in standard errors: by the rank of how few strokes cross them.
double CleanEvidence(const TBoundaries& b, int pitch, int offset)
{
    int lines = 0;
    double sum = 0;
    for (int x = offset == 0 ? pitch : offset; x < b.High; x += pitch) {
        if (x <= b.Low)
            continue;
        ++lines;
        sum += b.CleanRank[std::size_t(x)];
    }
    return lines < 3 ? 0.0 : (sum / lines - 0.5) / RankSpread * std::sqrt(double(lines));
}

// A pitch and offset of lines with their evidence; pitch 0 for none.
struct TPitchChoice {
    int Pitch = 0;
    int Offset = 0;
    double Evidence = 0;
};

// The pitch and offset whose lines stand out most (see LineEvidence), of
// all tried; lines at the picture's edge that do nearly as well are taken,
// since sheets begin with a cell far more often than not.
TPitchChoice ChoosePitch(const TAxisProfile& p, const TBoundaries& b)
{
    const int n = p.Length;
    TPitchChoice best;
    for (int pitch = MinPitch; pitch <= std::min(n / 2, MaxPitch); ++pitch)
        for (int offset = 0; offset < pitch; ++offset) {
            const double evidence = LineEvidence(p, b, pitch, offset);
            if (evidence > best.Evidence)
                best = {pitch, offset, evidence};
        }
    if (best.Pitch != 0 && best.Offset != 0 && LineEvidence(p, b, best.Pitch, 0) >= NearlyAsStrong * best.Evidence)
        best.Offset = 0;
    return best;
}

// The pitch chosen, corrected to a part or a multiple of it by the strokes
// that cross its lines (see RefinePitch) when the new lines keep the
// evidence: their own (or how clean they are, up to the old), at least what
// a weak grid had and, for more lines, nearly all of it.
void CorrectPitch(const TAxisProfile& p, const TBoundaries& b, TPitchChoice& choice)
{
    const TPitchChoice found = choice;
    RefinePitch(p, b.Low, b.High, choice.Pitch, choice.Offset);
    if (choice.Pitch == found.Pitch && choice.Offset == found.Offset)
        return;
    const double refined = std::max(LineEvidence(p, b, choice.Pitch, choice.Offset),
                                    std::min(found.Evidence, CleanEvidence(b, choice.Pitch, choice.Offset)));
    const double hardly = std::min(found.Evidence, SharedThreshold);
    const double needed = choice.Pitch < found.Pitch ? std::max(hardly, NearlyAsStrong * found.Evidence) : hardly;
    if (refined >= needed)
        choice.Evidence = refined;
    else
        choice = found;
}

// With the other axis's skip and margin, only lines where cells begin are
// tried: the margin, then every pitch; so few candidates that weaker
// evidence (SharedThreshold) is enough.
TAxisFit FitWithShared(const TAxisProfile& p, const TBoundaries& b, const TShared& shared)
{
    const int n = p.Length;
    int bestPitch = 0;
    double bestEvidence = 0;
    for (int pitch = std::max(MinPitch, shared.Skip + 1); pitch <= std::min(n / 2, MaxPitch); ++pitch) {
        const double evidence = LineEvidence(p, b, pitch, shared.Margin % pitch);
        if (evidence > bestEvidence) {
            bestEvidence = evidence;
            bestPitch = pitch;
        }
    }
    if (bestPitch == 0 || bestEvidence < SharedThreshold)
        return SingleCell(n);
    TAxisFit fit;
    fit.Single = false;
    fit.Pitch = bestPitch;
    fit.Evidence = bestEvidence;
    fit.Skip = shared.Skip;
    fit.Margin = shared.Margin;
    fit.Cell = bestPitch - fit.Skip;
    fit.Count = CellsThatFit(n, fit.Cell, bestPitch, fit.Margin);
    return fit.Count < 2 ? SingleCell(n) : fit;
}

// Whether column x is a gap: blank, or, when `mostly`, seven tenths of one
// colour (a line between cells that something crosses in a part of the
// sheet laid out otherwise).
bool IsGapColumn(const TAxisProfile& p, int x, bool mostly)
{
    return mostly ? p.Gapish(x) : bool(p.Blank[std::size_t(x)]);
}

// The residues of a pitch (column modulo the pitch) whose columns are gaps
// in three periods of four, in the colour of the first such column.
struct TGapResidues {
    std::vector<char> Gap;
    std::vector<std::uint32_t> Colour;
};

TGapResidues FindGapResidues(const TAxisProfile& p, int pitch, bool mostly)
{
    TGapResidues residues{std::vector<char>(std::size_t(pitch), 0), std::vector<std::uint32_t>(std::size_t(pitch), 0)};
    std::vector<int> columns(std::size_t(pitch), 0), gaps(std::size_t(pitch), 0);
    for (int x = 0; x < p.Length; ++x) {
        const std::size_t r = std::size_t(x % pitch);
        ++columns[r];
        if (!IsGapColumn(p, x, mostly))
            continue;
        if (gaps[r] == 0)
            residues.Colour[r] = p.BlankColour[std::size_t(x)];
        gaps[r] += residues.Colour[r] == p.BlankColour[std::size_t(x)];
    }
    for (std::size_t r = 0; r < std::size_t(pitch); ++r)
        residues.Gap[r] = char(gaps[r] > 0 && gaps[r] * 4 >= columns[r] * 3);
    return residues;
}

// Whether the gap of `length` columns at residue `first` has content (or
// another colour) right beside it in at least half its whole instances: a
// gap between cells does; background around sprites reaches further in
// some periods than in others.
bool GapBetweenCells(const TAxisProfile& p, int pitch, int first, int length, std::uint32_t colour, bool mostly)
{
    const int n = p.Length;
    const auto edge = [&](int x) { return !IsGapColumn(p, x, mostly) || p.BlankColour[std::size_t(x)] != colour; };
    int instances = 0, bounded = 0;
    for (int g = first - pitch; g < n; g += pitch) {
        if (g - 1 < 0 || g + length >= n)
            continue;
        ++instances;
        bounded += edge(g - 1) && edge(g + length);
    }
    return instances > 0 && bounded * 2 >= instances;
}

// The skip and margin of the grid of fit.Pitch whose lines fall at
// `offset`, from the gap columns those lines touch: a gap between cells is
// the skip and the cells begin after it; blank space around sprites gives
// skip 0. False when the lines do not hold up: no gap and no sharp edges,
// or gaps all round the pitch.
bool ReadSkipAndMargin(const TAxisProfile& p, int offset, TAxisFit& fit)
{
    const int pitch = fit.Pitch;
    // The gap residue at the lines or just before them, wholly blank
    // columns first, then columns mostly of one colour.
    TGapResidues residues;
    bool mostly = false;
    int start = -1;
    for (const bool relaxed : {false, true}) {
        mostly = relaxed;
        residues = FindGapResidues(p, pitch, mostly);
        for (const int r : {offset % pitch, (offset + pitch - 1) % pitch})
            if (start < 0 && residues.Gap[std::size_t(r)])
                start = r;
        if (start >= 0)
            break;
    }
    if (start < 0) {
        // Cells meet without a gap: edges or background placed the lines, and
        // the edges must stand out from those of the picture at large.
        if (EdgeContrast(p, pitch, offset) < MinEdgeContrast)
            return false;
        fit.Margin = offset;
        return true;
    }
    // The whole run of gap residues of that colour around it.
    const std::uint32_t colour = residues.Colour[std::size_t(start)];
    const auto same = [&](int r) {
        const std::size_t i = std::size_t((r % pitch + pitch) % pitch);
        return residues.Gap[i] && residues.Colour[i] == colour;
    };
    int first = start, length = 1;
    while (length < pitch && same(first - 1)) {
        --first;
        ++length;
    }
    while (length < pitch && same(first + length))
        ++length;
    if (length == pitch)
        return false;
    first = (first % pitch + pitch) % pitch;
    // A gap that the picture's edge cuts in two is blank space around
    // sprites too: sheets begin with a cell or with a whole gap.
    const bool cut = first + length > pitch;
    if (!cut && GapBetweenCells(p, pitch, first, length, colour, mostly)) {
        fit.Skip = length;
        fit.Margin = (first + length) % pitch;
    } else {
        // Lines may stand anywhere in the blank run: at the picture's
        // edge when it is one of those places, else in its middle.
        const int last = first + length; // boundaries first..last touch the run
        fit.Margin = (first == 0 || last >= pitch) ? 0 : (first + length / 2) % pitch;
    }
    return true;
}

// Fits one axis from its profile: the pitch whose lines stand out most,
// corrected by the strokes that cross them, then the skip and margin from
// the gaps its lines touch. Given what the other axis found, only grids
// with the same skip and margin are tried instead.
TAxisFit FitAxis(const TAxisProfile& p, const std::optional<TShared>& shared = std::nullopt)
{
    const int n = p.Length;
    const std::optional<TBoundaries> boundaries = ReadBoundaries(p);
    if (!boundaries)
        return SingleCell(n);
    if (shared)
        return FitWithShared(p, *boundaries, *shared);
    TPitchChoice choice = ChoosePitch(p, *boundaries);
    if (choice.Pitch == 0)
        return SingleCell(n);
    CorrectPitch(p, *boundaries, choice);
    TAxisFit fit;
    fit.Single = false;
    fit.Pitch = choice.Pitch;
    fit.Evidence = choice.Evidence;
    if (!ReadSkipAndMargin(p, choice.Offset, fit))
        return SingleCell(n);
    fit.Cell = fit.Pitch - fit.Skip;
    fit.Count = CellsThatFit(n, fit.Cell, fit.Pitch, fit.Margin);
    return fit.Count < 2 ? SingleCell(n) : fit;
}

// Whether no content touches the boundary x from both sides; or, when
// `nearly`, whether strokes continue across at most one of its pixel pairs
// in twenty (drawings that meet there in a pixel or two, in other colours).
bool Uncrossed(const TAxisProfile& p, int x, bool nearly)
{
    return nearly ? p.Cross[std::size_t(x)] * 20 <= p.Samples : p.Touch[std::size_t(x)] == 0;
}

// Whether the lines every `step` pixels strictly between low and high are
// all uncrossed (see Uncrossed), leaving out those in a stretch of
// background at least `pitch` wide, which say nothing; `lines` counts them.
bool AllUncrossed(const TAxisProfile& p, const std::vector<int>& run, int low, int high, int step, int pitch,
                  bool nearly, int& lines)
{
    lines = 0;
    for (int x = step; x < high; x += step) {
        if (x <= low || run[std::size_t(x)] >= pitch)
            continue;
        ++lines;
        if (!Uncrossed(p, x, nearly))
            return false;
    }
    return true;
}

// How unlikely it is, in standard errors, that all `lines` lines of `pitch`
// are uncrossed when the boundaries within the content (outside stretches
// of background at least `pitch` wide) are uncrossed only as often as they
// are.
double UncrossedEvidence(const TAxisProfile& p, const std::vector<int>& run, int low, int high, int pitch, int lines,
                         bool nearly)
{
    int boundaries = 0, untouched = 0;
    for (int x = low + 1; x < high; ++x) {
        if (run[std::size_t(x)] >= pitch)
            continue;
        ++boundaries;
        untouched += Uncrossed(p, x, nearly);
    }
    return boundaries > 0 ? Stronger(lines, lines, double(untouched) / boundaries) : 0;
}

// Sprites drawn apart on a background, few of them or widely spaced (a strip
// of frames, the first cells of a sheet filled), give too few lines for the
// profiles to stand out; but sprites sit within their cells, so no sprite
// reaches across a line between cells. Tried only for pitches that divide
// the axis exactly, as the cells of a packed strip do, so few that lines
// no content crosses are strong evidence: the pitch kept is the one whose
// lines within the content are all untouched, with content in three periods
// in four, and that stands out most from boundaries at random (in standard
// errors, from how many boundaries within the content no content crosses).
// Lines in a stretch of background wider than the pitch say nothing.
// With `nearly`, lines that are nearly uncrossed serve as untouched ones
// (see FitByNearlyUncrossedLines).
TAxisFit FitBySpriteGaps(const TAxisProfile& p, bool nearly = false)
{
    const int n = p.Length;
    const auto holds = [&](int x) { return p.Empty[std::size_t(x)] < p.Across; };
    int low = 0, high = n;
    while (low < n && !holds(low))
        ++low;
    while (high > low && !holds(high - 1))
        --high;
    if (high - low < 2 * MinPitch)
        return SingleCell(n);
    const std::vector<int> run = RunWidths(n, [&](int x) { return !holds(x); });
    const std::vector<int> content = ContentBefore(n, holds);
    TAxisFit best = SingleCell(n);
    // Pitches that divide the axis first; those that leave padding after
    // the last cell only when none does, since an empty last cell looks
    // like padding too.
    for (const bool padded : {false, true}) {
        if (padded && !best.Single)
            break;
        for (int pitch = MinPitch; pitch <= std::min(n / 2, MaxPitch); ++pitch) {
            if (padded ? n % pitch == 0 || !DividesUpToPadding(p, pitch) : n % pitch != 0)
                continue;
            int lines = 0, nearLines = 0;
            if (!AllUncrossed(p, run, low, high, pitch, pitch, nearly, lines) || lines < 2 ||
                !MostPeriodsFilled(content, n, pitch, 0, low, high))
                continue;
            const double evidence = UncrossedEvidence(p, run, low, high, pitch, lines, nearly);
            if (evidence <= best.Evidence)
                continue;
            // Sprites spaced so widely that a pitch a pixel longer or shorter
            // misses them as well pin the pitch down only by dividing the axis.
            best.Loose = padded || AllUncrossed(p, run, low, high, pitch - 1, pitch, nearly, nearLines) ||
                         AllUncrossed(p, run, low, high, pitch + 1, pitch, nearly, nearLines);
            best.Single = false;
            best.Pitch = best.Cell = pitch;
            best.Count = n / pitch;
            best.Evidence = evidence;
        }
    }
    return best;
}

// Sprites drawn side by side may meet here and there (a shadow, a tail, a
// tile meant to join its neighbour), so that a few pixel pairs of a line
// between cells hold content on both sides; but the strokes seldom continue
// across it, while they do across the middle of a drawing (see Uncrossed).
// Lines of that kind refine what lines no content touches found: a part of
// that pitch whose lines are all nearly uncrossed, standing out as much, is
// the cell (the lines in between were touched only where drawings meet).
// Where untouched lines give nothing, nearly uncrossed ones serve only when
// `alone` is set: no other view found a grid, or the axis is one cell whose
// partner is known. Either way they must stand out by SharedThreshold at
// least, since lines so tolerant are weaker evidence. On a sheet whose
// profiles found a grid they never add a pitch of their own: tiles that
// fill their cells meet in sharp edges that strokes do not cross either,
// and a multiple of the true pitch would pass as well.
TAxisFit FitByNearlyUncrossedLines(const TAxisProfile& p, bool alone)
{
    const TAxisFit strict = FitBySpriteGaps(p);
    if (strict.Single && !alone)
        return strict;
    const TAxisFit nearly = FitBySpriteGaps(p, true);
    if (nearly.Single || nearly.Evidence < SharedThreshold)
        return strict;
    if (strict.Single)
        return nearly;
    return strict.Pitch % nearly.Pitch == 0 && nearly.Pitch < strict.Pitch && nearly.Evidence >= strict.Evidence
               ? nearly
               : strict;
}

// The evidence, in standard errors summed over both axes, below which a grid
// is not believed: set so that photos, noise and single sprites give none.
constexpr double Threshold = 5.0;
// Evidence a strip of square cells gains: such strips are common, and a
// chance pitch seldom equals the picture's other side.
constexpr double StripBonus = 3.0;
// Evidence a grid gains whose cells fill the picture exactly: a chance pitch
// seldom divides the picture's sides.
constexpr double FillBonus = 2.0;

// Lines ruled between cells: sheets often draw a line of one colour, a
// pixel or two wide, around every cell, so that its pixels can be counted
// by eye. Such a line is a column (row) at least half of whose pixels have
// the colour of its first pixel, neither transparent nor the background
// (whose stretches between sprites come in any width), the drawings
// covering the rest. Runs of ruled columns all of one width, at most a
// quarter of their distance apart, on one lattice that begins within the
// first pitch (and, when it stops short of the far edge by more than a
// pitch, leaving room for a label, has three places at least), with at
// most a quarter of its places missing and no ruled column off it, give
// the skip (their width), the pitch and the margin (cells begin after
// them); the evidence is how far the lattice's places stand out from
// columns at random by being ruled. A chance pattern seldom rules both
// axes in one colour on lattices that agree in width and margin, which
// the caller checks.
struct TRuledLines {
    int Pitch = 0;
    int Skip = 0;
    int Margin = 0;
    int Count = 0;
    double Evidence = 0;
};

std::optional<TRuledLines> FitRuledLines(const TAxisProfile& p, std::uint32_t colour)
{
    const int n = p.Length;
    const auto ruled = [&](int x) {
        return p.BlankColour[std::size_t(x)] == colour && p.Same[std::size_t(x)] * 2 >= p.Across;
    };
    std::vector<int> starts;
    int width = 0, ruledColumns = 0;
    for (int x = 0; x < n;) {
        if (!ruled(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < n && ruled(end))
            ++end;
        if (width != 0 && end - x != width)
            return std::nullopt;
        width = end - x;
        ruledColumns += width;
        starts.push_back(x);
        x = end;
    }
    if (starts.size() < 2)
        return std::nullopt;
    int pitch = n;
    for (std::size_t i = 1; i < starts.size(); ++i)
        pitch = std::min(pitch, starts[i] - starts[i - 1]);
    for (std::size_t i = 1; i < starts.size(); ++i)
        if ((starts[i] - starts[i - 1]) % pitch != 0)
            return std::nullopt;
    const int places = (starts.back() - starts.front()) / pitch + 1;
    if (width * 4 > pitch || pitch - width < MinPitch || pitch > MaxPitch ||
        (places - int(starts.size())) * 4 > places || starts.front() >= pitch ||
        (n - starts.back() - width >= pitch && places < 3))
        return std::nullopt;
    TRuledLines lines;
    lines.Pitch = pitch;
    lines.Skip = width;
    lines.Margin = (starts.front() + width) % pitch;
    const int cell = pitch - width;
    lines.Count = n - lines.Margin >= cell ? (n - lines.Margin - cell) / pitch + 1 : 0;
    lines.Evidence = Stronger(int(starts.size()), places, double(ruledColumns) / n);
    if (lines.Count < 1)
        return std::nullopt;
    return lines;
}

// The grid of lines ruled between cells in one colour across and down, or
// nothing: the colours tried are those of the ruled columns.
std::optional<TDetectedGrid> FitRuledGrid(const TAxisProfile& across, const TAxisProfile& down)
{
    std::vector<std::uint32_t> colours;
    for (int x = 0; x < across.Length && colours.size() < 8; ++x) {
        const std::uint32_t colour = across.BlankColour[std::size_t(x)];
        if (colour != 0 && colour != across.Background && across.Same[std::size_t(x)] * 2 >= across.Across &&
            std::find(colours.begin(), colours.end(), colour) == colours.end())
            colours.push_back(colour);
    }
    for (const std::uint32_t colour : colours) {
        const auto x = FitRuledLines(across, colour), y = FitRuledLines(down, colour);
        if (!x || !y || x->Skip != y->Skip || x->Margin != y->Margin || x->Count * y->Count < 2)
            continue;
        const double evidence = x->Evidence + y->Evidence;
        if (evidence < Threshold)
            continue;
        TDetectedGrid grid;
        grid.CellWidth = x->Pitch - x->Skip;
        grid.CellHeight = y->Pitch - y->Skip;
        grid.Skip = x->Skip;
        grid.Margin = x->Margin;
        grid.Cols = x->Count;
        grid.Rows = y->Count;
        grid.Confidence = evidence / (evidence + Threshold);
        return grid;
    }
    return std::nullopt;
}

// Whether the lines of a grid along one axis are crossed by content about
// as much as any boundary is (at least half as much): sprites sit within
// their cells, so such a grid is wrong when another grid's lines are
// crossed by none.
bool CutThrough(const TAxisProfile& p, int cell, int skip, int margin)
{
    std::int64_t all = 0, onLines = 0;
    int boundaries = 0, lines = 0;
    for (int x = 1; x < p.Length; ++x) {
        if (p.Empty[std::size_t(x) - 1] == p.Across && p.Empty[std::size_t(x)] == p.Across)
            continue;
        ++boundaries;
        all += p.Touch[std::size_t(x)];
        if (x > margin && (x - margin) % (cell + skip) == 0) {
            ++lines;
            onLines += p.Touch[std::size_t(x)];
        }
    }
    return lines > 0 && all > 0 && double(onLines) / lines >= 0.5 * double(all) / boundaries;
}

// Makes the axes the profiles found agree on one skip and margin, as a grid
// has. One axis found, the other not, or not in agreement: the other (the
// weaker) is searched again with the found one's skip and margin. A weak
// period that still disagrees is no period, and neither is a weak period
// whose lines content crosses as much as any boundary (sprites of one tall
// row, their parts lining up by chance): that axis is one cell.
void ReconcileAxes(TAxisFit& x, TAxisFit& y, const TAxisProfile& across, const TAxisProfile& down)
{
    const auto retry = [](TAxisFit& weaker, const TAxisFit& found, const TAxisProfile& profile) {
        const TAxisFit again = FitAxis(profile, TShared{found.Skip, found.Margin});
        if (!again.Single)
            weaker = again;
    };
    if (x.Single != y.Single || x.Skip != y.Skip || x.Margin != y.Margin) {
        if (y.Single || (!x.Single && x.Evidence >= y.Evidence))
            retry(y, x, down);
        else
            retry(x, y, across);
    }
    if (!x.Single && !y.Single && (x.Skip != y.Skip || x.Margin != y.Margin)) {
        TAxisFit& weaker = x.Evidence < y.Evidence ? x : y;
        if (weaker.Evidence < SharedThreshold)
            weaker = TAxisFit{};
    }
    const auto cutsDrawings = [](TAxisFit& fit, const TAxisProfile& p) {
        if (!fit.Single && fit.Evidence < SharedThreshold && CutThrough(p, fit.Cell, fit.Skip, fit.Margin))
            fit = TAxisFit{};
    };
    cutsDrawings(x, across);
    cutsDrawings(y, down);
}

// The grid of the two axes' fits, its confidence from their evidence.
TDetectedGrid GridOf(const TAxisFit& x, const TAxisFit& y, double evidence)
{
    TDetectedGrid grid;
    grid.CellWidth = x.Cell;
    grid.CellHeight = y.Cell;
    grid.Skip = x.Skip;
    grid.Margin = x.Margin;
    grid.Cols = x.Count;
    grid.Rows = y.Count;
    grid.Confidence = evidence / (evidence + Threshold);
    return grid;
}

// The grid the profiles of both axes show, or nothing: both axes fitted,
// made to agree, and believed when their evidence together passes
// Threshold, a strip of square cells or cells that fill the picture
// exactly gaining a little.
std::optional<TDetectedGrid> FitGrid(const TBitmap& picture, const TAxisProfile& across, const TAxisProfile& down)
{
    TAxisFit x = FitAxis(across), y = FitAxis(down);
    ReconcileAxes(x, y, across, down);
    if (x.Single && y.Single)
        return std::nullopt;
    // A strip of cells: the other axis gives the skip and the margin.
    const auto spread = [](TAxisFit& one, const TAxisFit& other, int length) {
        one.Skip = other.Skip;
        one.Margin = other.Margin;
        one.Cell = length - 2 * other.Margin;
        one.Count = 1;
    };
    if (x.Single)
        spread(x, y, picture.Width());
    else if (y.Single)
        spread(y, x, picture.Height());
    if (x.Skip != y.Skip || x.Margin != y.Margin || x.Cell < 1 || y.Cell < 1)
        return std::nullopt;
    // A strip of square cells: the one cell's side is the other axis's.
    const double square = (x.Single && x.Cell == y.Cell) || (y.Single && y.Cell == x.Cell) ? StripBonus : 0;
    const double exact = FillsAxis(x.Cell, x.Skip, x.Margin, x.Count, picture.Width()) &&
                                 FillsAxis(y.Cell, y.Skip, y.Margin, y.Count, picture.Height())
                             ? FillBonus
                             : 0;
    const double evidence = x.Evidence + y.Evidence + std::max(square, exact);
    if (evidence < Threshold)
        return std::nullopt;
    return GridOf(x, y, evidence);
}

// The grid of sprites drawn apart, from the lines no sprite crosses; or
// nothing. An axis without such lines is one cell. `alone`: the profiles
// found no grid (see FitByNearlyUncrossedLines).
std::optional<TDetectedGrid> FitSpriteGrid(const TBitmap& picture, const TAxisProfile& across,
                                           const TAxisProfile& down, bool alone)
{
    const TAxisFit x = FitByNearlyUncrossedLines(across, alone), y = FitByNearlyUncrossedLines(down, alone);
    if (x.Single && y.Single)
        return std::nullopt;
    // A strip's cells are seldom more than twice as long as wide: a longer
    // one cell is more likely rows that this view does not part.
    if ((x.Single && picture.Width() > 2 * y.Cell) || (y.Single && picture.Height() > 2 * x.Cell))
        return std::nullopt;
    // A strip of square cells gains as a strip does; cells that fill the
    // picture exactly, as these do, only when that did not decide the pitch.
    const bool square = (x.Single && picture.Width() == y.Cell) || (y.Single && picture.Height() == x.Cell);
    const double evidence = x.Evidence + y.Evidence + (square ? StripBonus : x.Loose || y.Loose ? 0 : FillBonus);
    if (evidence < Threshold)
        return std::nullopt;
    return GridOf(x, y, evidence);
}

// Lines of a multiple of the pitch crossed by content a quarter as much as
// every other line of the pitch, all of which are crossed: tall (wide)
// sprites reaching across the lines in between. The cells become that
// multiple, the smallest first.
void TakeMultipleOverTallSprites(int& cell, int& count, const TAxisProfile& p)
{
    const auto touch = [&](int x) { return std::int64_t(p.Touch[std::size_t(x)]); };
    for (int k = 2; k <= count / 2; ++k) {
        if (count % k != 0)
            continue;
        std::int64_t onMultiple = 0, onRest = 0;
        int multipleLines = 0, restLines = 0, restTouched = 0;
        for (int x = cell; x < p.Length; x += cell) {
            if (p.Empty[std::size_t(x) - 1] == p.Across && p.Empty[std::size_t(x)] == p.Across)
                continue;
            if ((x / cell) % k == 0) {
                ++multipleLines;
                onMultiple += touch(x);
            } else {
                ++restLines;
                onRest += touch(x);
                restTouched += touch(x) > 0;
            }
        }
        if (multipleLines >= 1 && restLines >= 2 && restTouched == restLines &&
            4 * onMultiple * restLines <= onRest * multipleLines) {
            cell *= k;
            count /= k;
            return;
        }
    }
}

// An axis that is one cell, that does not fill the picture, or whose lines
// content crosses as much as any boundary takes the pitch of lines no
// content crosses (see FitByNearlyUncrossedLines), the other axis being
// known so that SharedThreshold serves; square cells gain as strips do.
void TakeUncrossedLines(int& cell, int& count, int otherCell, const TAxisProfile& p)
{
    if (count > 1 && cell * count == p.Length && !CutThrough(p, cell, 0, 0))
        return;
    const TAxisFit fit = FitByNearlyUncrossedLines(p, count == 1);
    // Square cells are common, and a chance pitch seldom equals the other's.
    const bool square = fit.Cell == otherCell;
    if (fit.Single || fit.Cell == cell || fit.Evidence + (square ? StripBonus : 0) < SharedThreshold)
        return;
    cell = fit.Cell;
    count = fit.Count;
}

// A grid the profiles found without skip or margin may be wrong where
// sprites are drawn apart: a pitch that is a part of the true one, its
// lines cutting tall sprites; a strip whose few lines between rows did not
// stand out; or a pitch that does not fill the picture. The content that
// crosses its lines corrects it, an axis at a time.
void RefineByGaps(TDetectedGrid& grid, const TBitmap& picture, const TAxisProfile& across, const TAxisProfile& down)
{
    if (grid.Skip != 0 || grid.Margin != 0)
        return;
    if (grid.CellWidth * grid.Cols == picture.Width() && grid.CellHeight * grid.Rows == picture.Height()) {
        TakeMultipleOverTallSprites(grid.CellHeight, grid.Rows, down);
        TakeMultipleOverTallSprites(grid.CellWidth, grid.Cols, across);
    }
    if (grid.CellWidth * grid.Cols == picture.Width())
        TakeUncrossedLines(grid.CellHeight, grid.Rows, grid.CellWidth, down);
    if (grid.CellHeight * grid.Rows == picture.Height())
        TakeUncrossedLines(grid.CellWidth, grid.Cols, grid.CellHeight, across);
}

// Whether content lies outside the cells along one axis, for cells packed
// without skip: before the margin or past the last cell. A packed sheet's
// drawings are all in its cells, and its cells begin at its first pixel
// unless a blank border comes first, so such a grid puts its lines inside
// the drawings. (Sheets with a skip often keep lines or labels around
// their cells.)
bool ContentOutside(const TAxisProfile& p, int cell, int count, int margin)
{
    const auto holds = [&](int x) { return p.Empty[std::size_t(x)] < p.Across && !p.Blank[std::size_t(x)]; };
    for (int x = 0; x < std::min(margin, p.Length); ++x)
        if (holds(x))
            return true;
    for (int x = margin + count * cell; x < p.Length; ++x)
        if (holds(x))
            return true;
    return false;
}

// A profile to test for periods, with its mean and the sum of its squared
// deviations, the same for every lag.
struct TPeriodProfile {
    std::vector<double> Values;
    double Mean = 0;
    double Total = 0;
    explicit TPeriodProfile(const std::vector<int>& values) : Values(values.begin(), values.end())
    {
        for (const double v : Values)
            Mean += v;
        Mean /= double(std::max<std::size_t>(1, Values.size()));
        for (const double v : Values)
            Total += (v - Mean) * (v - Mean);
    }
};

// How strongly a profile repeats with a period of `lag`: the F statistic of
// its mean over one period (the share of its variance that the mean at each
// residue explains, per residue, against the share left, per value). About
// 1 for a profile without that period, and higher the more the period
// explains. `sum` and `count` are room for the residues.
double PeriodStatistic(const TPeriodProfile& f, int lag, std::vector<double>& sum, std::vector<int>& count)
{
    const int n = int(f.Values.size());
    if (f.Total <= 0)
        return 0;
    sum.assign(std::size_t(lag), 0);
    count.assign(std::size_t(lag), 0);
    for (int x = 0, r = 0; x < n; ++x) {
        sum[std::size_t(r)] += f.Values[std::size_t(x)];
        ++count[std::size_t(r)];
        if (++r == lag)
            r = 0;
    }
    double between = 0;
    for (int r = 0; r < lag; ++r) {
        const double m = sum[std::size_t(r)] / count[std::size_t(r)];
        between += count[std::size_t(r)] * (m - f.Mean) * (m - f.Mean);
    }
    const double share = std::min(between / f.Total, 0.999999);
    return (share / (lag - 1)) / ((1 - share) / (n - lag));
}

// A packed sheet of many cells whose drawings nearly fill them (glyphs,
// characters, tiles on transparency) need show no line that stands out;
// but how much of each column is background, taken over many rows,
// repeats with the cells. Tried for pitches that divide the axis exactly:
// a pitch is periodic when the statistic of its period (on a log scale)
// stands out from those of the lags between half and twice it, where no
// multiple of it lies, by a robust measure of their spread, and exceeds
// every one of them clearly; a profile that only drifts, as a photo's,
// gives neighbouring lags about the same statistic. Of the pitches that
// pass, the one whose period explains most per residue is the cell: a
// multiple of it has more residues for the same share, a part of it
// explains less. The evidence is how far it stands out, in units of that
// spread.
TAxisFit FitByPeriod(const TAxisProfile& p)
{
    TAxisFit single;
    const int n = p.Length;
    single.Pitch = single.Cell = n;
    single.Count = 1;
    const TPeriodProfile background(p.Empty);
    std::vector<double> sum;
    std::vector<int> count;
    const auto logStatistic = [&](int lag) {
        return std::log(std::max(1e-9, PeriodStatistic(background, lag, sum, count)));
    };
    TAxisFit best = single;
    double bestStatistic = 0;
    for (int pitch = MinPitch; pitch <= std::min(n / 2, MaxPitch); ++pitch) {
        if (n % pitch != 0)
            continue;
        const double statistic = logStatistic(pitch);
        if (statistic < 1)
            continue;
        std::vector<double> others;
        const int step = std::max(1, pitch / 24);
        for (int lag = std::max(MinPitch, pitch / 2 + 1); lag <= std::min(2 * pitch - 1, n / 2); lag += step)
            if (lag != pitch)
                others.push_back(logStatistic(lag));
        if (others.size() < 3)
            continue;
        std::sort(others.begin(), others.end());
        const double median = others[others.size() / 2];
        std::vector<double> deviation;
        for (const double v : others)
            deviation.push_back(std::fabs(v - median));
        std::sort(deviation.begin(), deviation.end());
        const double spread = std::max(1.4826 * deviation[deviation.size() / 2], 0.05);
        const double z = (statistic - median) / spread;
        if (z < PeriodicZ || statistic < others.back() + 1 || (best.Evidence > 0 && statistic <= bestStatistic))
            continue;
        best.Single = false;
        best.Pitch = best.Cell = pitch;
        best.Count = n / pitch;
        best.Evidence = z;
        bestStatistic = statistic;
    }
    // A profile whose period is longer than the pitches tried, or does not
    // fill the axis, also repeats in part at a fraction of it (its special
    // columns all fall on one residue): the period found is then a part of
    // the cells, and no cell. A multiple whose period explains more per
    // residue than the pitch itself shows it; the pitch's own multiples
    // explain less, having more residues for the same share. Parts worth
    // checking explain a fair share, so the multiples are few.
    if (!best.Single)
        for (int k = 2; k <= MultiplesChecked && std::int64_t(k) * best.Pitch <= n / 2; ++k)
            if (logStatistic(k * best.Pitch) > bestStatistic)
                return single;
    return best;
}

// A grid of cells packed without skip whose pitch is a pixel off (lines
// placed by edges a pixel inside the cells) ends short of the picture's
// sides or past them and puts the cells at a margin. When one pixel more or
// less on each axis gives cells that fill the picture exactly, from its
// first pixel to its last, in the same number of rows and columns, that is
// the grid: a chance pitch seldom divides both sides.
void SnapToPictureSize(TDetectedGrid& grid, const TBitmap& picture)
{
    if (grid.Skip != 0 || (grid.Margin == 0 && grid.CellWidth * grid.Cols == picture.Width() &&
                           grid.CellHeight * grid.Rows == picture.Height()))
        return;
    const auto snapped = [](int cell, int count, int length) {
        return length % count == 0 && std::abs(length / count - cell) <= 1 ? length / count : 0;
    };
    const int width = snapped(grid.CellWidth, grid.Cols, picture.Width());
    const int height = snapped(grid.CellHeight, grid.Rows, picture.Height());
    if (width == 0 || height == 0)
        return;
    grid.CellWidth = width;
    grid.CellHeight = height;
    grid.Margin = 0;
}

// The grid found, corrected by the period of the background along each axis
// (see FitByPeriod): the lines of cells that nearly fill them stand out
// less than the period of many rows. An axis takes that period when the
// grid found has none there, or one that does not fill the picture exactly,
// or whose pitch is neither a multiple nor a part of it (sheets often
// arrange their cells in groups whose background repeats as a group, and
// drawings may repeat within a cell, so a related pitch that fills the
// picture stays). The other axis then keeps the grid found if that fills the
// picture without skip or margin, takes its own period, or is one cell,
// believed only when that cell is at most twice as long as the other's.
std::optional<TDetectedGrid> ApplyPeriods(const std::optional<TDetectedGrid>& found, const TBitmap& picture,
                                          const TAxisProfile& across, const TAxisProfile& down)
{
    TAxisFit x = FitByPeriod(across), y = FitByPeriod(down);
    const auto keeps = [&](const TAxisFit& period, int cell, int count, int length) {
        if (!found || period.Single)
            return false;
        const int pitch = cell + found->Skip;
        return count > 1 && FillsAxis(cell, found->Skip, found->Margin, count, length) &&
               (pitch % period.Pitch == 0 || period.Pitch % pitch == 0);
    };
    if (keeps(x, found ? found->CellWidth : 0, found ? found->Cols : 0, picture.Width()))
        x = TAxisFit{};
    if (keeps(y, found ? found->CellHeight : 0, found ? found->Rows : 0, picture.Height()))
        y = TAxisFit{};
    if (x.Single && y.Single)
        return found;
    // The axis without a period of its own, from the grid found when that
    // is packed.
    const auto packedFound = [&](int cell, int count, int length) {
        return found && found->Skip == 0 && FillsAxis(cell, 0, found->Margin, count, length);
    };
    TDetectedGrid grid;
    grid.CellWidth = x.Single ? picture.Width() : x.Cell;
    grid.Cols = x.Single ? 1 : x.Count;
    grid.CellHeight = y.Single ? picture.Height() : y.Cell;
    grid.Rows = y.Single ? 1 : y.Count;
    if (x.Single && packedFound(found->CellWidth, found->Cols, picture.Width())) {
        grid.CellWidth = found->CellWidth;
        grid.Cols = found->Cols;
    }
    if (y.Single && packedFound(found->CellHeight, found->Rows, picture.Height())) {
        grid.CellHeight = found->CellHeight;
        grid.Rows = found->Rows;
    }
    // Else the profiles' lines of a packed grid that fills the axis, the
    // other axis's period being packed too: so few candidates that the
    // shared threshold serves.
    const auto packedLines = [](int& cell, int& count, const TAxisProfile& p) {
        const TAxisFit fit = FitAxis(p, TShared{0, 0});
        if (!fit.Single && fit.Cell * fit.Count == p.Length) {
            cell = fit.Cell;
            count = fit.Count;
        }
    };
    if (grid.Cols == 1 && !y.Single)
        packedLines(grid.CellWidth, grid.Cols, across);
    if (grid.Rows == 1 && !x.Single)
        packedLines(grid.CellHeight, grid.Rows, down);
    if ((grid.Cols == 1 && grid.CellWidth > 2 * grid.CellHeight) ||
        (grid.Rows == 1 && grid.CellHeight > 2 * grid.CellWidth))
        return found;
    const double evidence = x.Evidence + y.Evidence;
    grid.Confidence = std::max(0.5, evidence / (evidence + Threshold));
    return grid;
}


// Whether the skip and margin of a grid are lines between the cells and not
// blank space around centred sprites, which can look the same in most
// places: every gap between two neighbouring cells, across and down, is
// columns (rows) of one colour, the same everywhere, and tight in half of
// them at least (a column beside holds something else, where blank space
// around sprites reaches on); the margin is of that colour before the
// first cells and after the last, whatever follows it (padding, labels).
bool SkipAndMarginHold(const TDetectedGrid& grid, const TAxisProfile& across, const TAxisProfile& down)
{
    if (grid.Skip == 0 && grid.Margin == 0)
        return true;
    std::optional<std::uint32_t> colour;
    int gaps = 0, tight = 0;
    const auto ofColour = [&](const TAxisProfile& p, int x) {
        if (x < 0 || x >= p.Length || !p.Gapish(x))
            return false;
        if (!colour)
            colour = p.BlankColour[std::size_t(x)];
        return p.BlankColour[std::size_t(x)] == *colour;
    };
    const auto span = [&](const TAxisProfile& p, int from, int to) {
        for (int x = from; x < to; ++x)
            if (!ofColour(p, x))
                return false;
        return true;
    };
    // The margin at the far edge, after the last cell: there must be room
    // for it on both axes, but a sheet whose last column (row) of cells is
    // not full leaves it out there, so one far edge showing it is enough.
    int farEdges = 0;
    const auto axisHolds = [&](const TAxisProfile& p, int cell, int count) {
        const int pitch = cell + grid.Skip;
        const int end = grid.Margin + count * pitch - grid.Skip;
        if (grid.Margin > 0 && (!span(p, 0, grid.Margin) || end + grid.Margin > p.Length))
            return false;
        farEdges += grid.Margin == 0 || (end + grid.Margin <= p.Length && span(p, end, end + grid.Margin));
        for (int k = 1; k < count && grid.Skip > 0; ++k) {
            const int from = grid.Margin + k * pitch - grid.Skip;
            if (!span(p, from, from + grid.Skip))
                return false;
            ++gaps;
            tight += !ofColour(p, from - 1) || !ofColour(p, from + grid.Skip);
        }
        return true;
    };
    if (!axisHolds(across, grid.CellWidth, grid.Cols) || !axisHolds(down, grid.CellHeight, grid.Rows) ||
        farEdges == 0)
        return false;
    return gaps == 0 || tight * 2 >= gaps;
}

// Packed cells half or twice as long along one axis whose lines stand out
// (by edges, background and blank columns, and by how seldom strokes cross
// them) nearly as much as the grid's own: drawings of two halves, or pairs
// of cells alike, leave the pitch in doubt. The likelier of such grids,
// with its confidence scaled by how nearly it does; nothing when none
// comes near or the grid has a skip or margin, which settle the pitch.
std::optional<TDetectedGrid> NearlyAsLikely(const TDetectedGrid& grid, const TAxisProfile& across,
                                            const TAxisProfile& down)
{
    if (grid.Skip != 0 || grid.Margin != 0)
        return std::nullopt;
    std::optional<TDetectedGrid> second;
    double bestShare = NearlyAsStrong;
    const auto tryAxis = [&](const TAxisProfile& p, int cell, int count, bool acrossAxis) {
        const std::optional<TBoundaries> b = ReadBoundaries(p);
        if (!b || count < 2)
            return;
        const auto score = [&](int pitch) {
            return LineEvidence(p, *b, pitch, 0) + std::max(0.0, CleanEvidence(*b, pitch, 0));
        };
        const double own = score(cell);
        if (own <= 0)
            return;
        for (const int other : {cell % 2 == 0 ? cell / 2 : 0, count >= 4 ? 2 * cell : 0}) {
            if (other < MinPitch || other > std::min(p.Length / 2, MaxPitch))
                continue;
            const double share = score(other) / own;
            if (share < bestShare)
                continue;
            bestShare = share;
            TDetectedGrid g = grid;
            (acrossAxis ? g.CellWidth : g.CellHeight) = other;
            (acrossAxis ? g.Cols : g.Rows) = CellsThatFit(p.Length, other, other, 0);
            g.Confidence = std::max(0.5, grid.Confidence * std::min(share, 1.0) - 0.01);
            second = g;
        }
    };
    tryAxis(across, grid.CellWidth, grid.Cols, true);
    tryAxis(down, grid.CellHeight, grid.Rows, false);
    return second;
}
} // namespace

std::vector<TDetectedGrid> DetectGridCandidates(const TBitmap& picture)
{
    if (picture.Width() < 4 || picture.Height() < 4)
        return {};
    TAxisProfile across, down;
    MakeProfiles(picture, across, down);
    if (auto ruled = FitRuledGrid(across, down))
        return {*ruled};
    auto grid = FitGrid(picture, across, down);
    auto sprites = FitSpriteGrid(picture, across, down, !grid);
    if (!grid || (sprites && *sprites != *grid &&
                  (CutThrough(across, grid->CellWidth, grid->Skip, grid->Margin) ||
                   CutThrough(down, grid->CellHeight, grid->Skip, grid->Margin))))
        grid = sprites;
    else
        RefineByGaps(*grid, picture, across, down);
    const auto outside = [&](const TDetectedGrid& g) {
        return g.Skip == 0 && (ContentOutside(across, g.CellWidth, g.Cols, g.Margin) ||
                               ContentOutside(down, g.CellHeight, g.Rows, g.Margin));
    };
    // Cells from the first pixel that leave drawings past the last are
    // wrong as found, and cells a pixel larger would only stretch over
    // them; cells at a margin may be a pitch a pixel off, which snapping to
    // the picture's size puts right, and are judged after that.
    if (grid && grid->Margin == 0 && outside(*grid))
        grid = std::nullopt;
    if (grid)
        SnapToPictureSize(*grid, picture);
    if (grid && outside(*grid))
        grid.reset();
    // A strip's cells are seldom more than twice as long as wide: a longer
    // one cell is more likely rows (columns) whose lines no view parted.
    if (grid && ((grid->Rows == 1 && grid->CellHeight > 2 * grid->CellWidth) ||
                 (grid->Cols == 1 && grid->CellWidth > 2 * grid->CellHeight)))
        grid.reset();
    grid = ApplyPeriods(grid, picture, across, down);
    if (!grid || !SkipAndMarginHold(*grid, across, down))
        return {};
    std::vector<TDetectedGrid> candidates{*grid};
    if (const auto second = NearlyAsLikely(*grid, across, down))
        candidates.push_back(*second);
    return candidates;
}

std::optional<TDetectedGrid> DetectGrid(const TBitmap& picture)
{
    const std::vector<TDetectedGrid> candidates = DetectGridCandidates(picture);
    if (candidates.empty())
        return std::nullopt;
    return candidates.front();
}

TTilesetGeometry GeometryOf(const TDetectedGrid& grid)
{
    TTilesetGeometry g;
    g.CellWidth = grid.CellWidth;
    g.CellHeight = grid.CellHeight;
    g.CellSize = std::max(grid.CellWidth, grid.CellHeight);
    g.Skip = grid.Skip;
    g.Cols = grid.Cols;
    g.Rows = grid.Rows;
    g.Margin = grid.Margin;
    return g;
}
