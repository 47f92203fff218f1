#include "effects/uColorReduceOctree.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <queue>
#include <tuple>

namespace {

constexpr int Depth = TColorHistogram::Bits;

struct TNode {
    std::uint64_t Count = 0;
    std::uint64_t Red = 0;
    std::uint64_t Green = 0;
    std::uint64_t Blue = 0;
    std::array<std::int32_t, 8> Child{-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t Parent = -1;
    int Level = 0;
    int Children = 0;
    // Children that are not leaves; a node none of whose children are inner
    // nodes can be merged.
    int InnerChildren = 0;
    bool Leaf = false;
};

TColor32 MeanColour(std::uint64_t count, std::uint64_t r, std::uint64_t g, std::uint64_t b)
{
    const auto mean = [count](std::uint64_t sum) { return int((sum + count / 2) / count); };
    return Color32(mean(r), mean(g), mean(b), 0);
}

// A group of pixels: how many, and the sums of their colours.
using TCluster = TColorHistogram::TCell;

// What joining two groups costs: the growth of the summed squared distance
// of their pixels to their mean.
double JoiningCost(const TCluster& a, const TCluster& b)
{
    const double na = double(a.Count), nb = double(b.Count);
    const double dr = double(a.Red) / na - double(b.Red) / nb;
    const double dg = double(a.Green) / na - double(b.Green) / nb;
    const double db = double(a.Blue) / na - double(b.Blue) / nb;
    return na * nb / (na + nb) * (dr * dr + dg * dg + db * db);
}

// Joins the two groups that cost least until no more than maxColours are
// left. It runs only for the last few joins the tree cannot make, so
// looking at every pair is cheap.
void PairOff(std::vector<TCluster>& clusters, int maxColours)
{
    while (int(clusters.size()) > maxColours) {
        std::size_t bestA = 0, bestB = 1;
        double best = -1.0;
        for (std::size_t a = 0; a < clusters.size(); ++a)
            for (std::size_t b = a + 1; b < clusters.size(); ++b) {
                const double cost = JoiningCost(clusters[a], clusters[b]);
                if (best < 0.0 || cost < best) {
                    best = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        clusters[bestA].Count += clusters[bestB].Count;
        clusters[bestA].Red += clusters[bestB].Red;
        clusters[bestA].Green += clusters[bestB].Green;
        clusters[bestA].Blue += clusters[bestB].Blue;
        clusters.erase(clusters.begin() + std::ptrdiff_t(bestB));
    }
}

// Rounds of k-means over the occupied cells: each cell goes to the entry
// nearest its mean colour, and each entry moves to the mean of the pixels of
// its cells. The tree cuts the cube at fixed boundaries; these rounds let the
// colours settle where the pixels are. More rounds gain nothing measurable.
constexpr int RefiningRounds = 4;

void Refine(std::vector<TColor32>& palette, const std::vector<TColorHistogram::TCell>& cells)
{
    struct TSample {
        int R, G, B;
        std::size_t Cell;
    };
    std::vector<TSample> samples;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].Count > 0) {
            const TColor32 mean = MeanColour(cells[i].Count, cells[i].Red, cells[i].Green, cells[i].Blue);
            samples.push_back({RedComponent(mean), GreenComponent(mean), BlueComponent(mean), i});
        }
    struct TEntry {
        int R, G, B;
        std::size_t Index;
    };
    std::vector<TEntry> entries(palette.size());
    for (int round = 0; round < RefiningRounds; ++round) {
        for (std::size_t e = 0; e < palette.size(); ++e)
            entries[e] = {RedComponent(palette[e]), GreenComponent(palette[e]), BlueComponent(palette[e]), e};
        // Sorted by red, the search for the nearest entry can stop once red
        // alone is farther than the best found.
        std::sort(entries.begin(), entries.end(),
                  [](const TEntry& a, const TEntry& b) { return std::tie(a.R, a.Index) < std::tie(b.R, b.Index); });
        std::vector<TCluster> sums(palette.size());
        for (const TSample& s : samples) {
            const auto start = std::lower_bound(entries.begin(), entries.end(), s.R,
                                                [](const TEntry& e, int red) { return e.R < red; });
            int bestDistance = 1 << 30;
            std::size_t best = 0;
            const auto consider = [&](const TEntry& e) {
                const int dr = s.R - e.R, dg = s.G - e.G, db = s.B - e.B;
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestDistance || (d == bestDistance && e.Index < best)) {
                    bestDistance = d;
                    best = e.Index;
                }
            };
            for (auto it = start; it != entries.end() && (it->R - s.R) * (it->R - s.R) <= bestDistance; ++it)
                consider(*it);
            for (auto it = start; it != entries.begin() && (s.R - std::prev(it)->R) * (s.R - std::prev(it)->R) <= bestDistance;
                 --it)
                consider(*std::prev(it));
            const TColorHistogram::TCell& cell = cells[s.Cell];
            sums[best].Count += cell.Count;
            sums[best].Red += cell.Red;
            sums[best].Green += cell.Green;
            sums[best].Blue += cell.Blue;
        }
        for (std::size_t e = 0; e < palette.size(); ++e)
            if (sums[e].Count > 0)
                palette[e] = MeanColour(sums[e].Count, sums[e].Red, sums[e].Green, sums[e].Blue);
    }
}

} // namespace


TColorHistogram::TColorHistogram(int exactLimit)
    : cells_(std::size_t(Cells)), exactLimit_(std::max(exactLimit, 0)),
      seen_(std::bit_ceil(std::size_t(exactLimit_) * 2 + 2), 0)
{
}

int TColorHistogram::CellOf(TColor32 rgb)
{
    const int r = RedComponent(rgb) >> (8 - Bits);
    const int g = GreenComponent(rgb) >> (8 - Bits);
    const int b = BlueComponent(rgb) >> (8 - Bits);
    return (r << (2 * Bits)) | (g << Bits) | b;
}

void TColorHistogram::Add(const TColor32* pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        const TColor32 rgb = pixels[i] & 0x00FFFFFFu;
        TCell& cell = cells_[std::size_t(CellOf(rgb))];
        ++cell.Count;
        cell.Red += RedComponent(rgb);
        cell.Green += GreenComponent(rgb);
        cell.Blue += BlueComponent(rgb);
        if (!overflow_ && rgb != last_) {
            last_ = rgb;
            AddDistinct(rgb);
        }
    }
}

void TColorHistogram::AddDistinct(TColor32 rgb)
{
    const std::uint32_t key = rgb + 1;
    const std::size_t mask = seen_.size() - 1;
    std::size_t slot = (std::size_t(key) * 2654435761u) & mask;
    while (seen_[slot] != 0) {
        if (seen_[slot] == key)
            return;
        slot = (slot + 1) & mask;
    }
    if (int(distinct_.size()) == exactLimit_) {
        overflow_ = true;
        distinct_.clear();
        return;
    }
    seen_[slot] = key;
    distinct_.push_back(rgb);
}

std::vector<TColor32> OctreePalette(const TColorHistogram& histogram, int maxColours)
{
    maxColours = std::max(maxColours, 1);
    if (histogram.FewColours() && int(histogram.DistinctColours().size()) <= maxColours)
        return histogram.DistinctColours();

    std::vector<TNode> nodes(1);
    int leaves = 0;
    const auto& cells = histogram.CellTable();
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const TColorHistogram::TCell& cell = cells[index];
        if (cell.Count == 0)
            continue;
        const int r = int(index >> (2 * Depth)) & ((1 << Depth) - 1);
        const int g = int(index >> Depth) & ((1 << Depth) - 1);
        const int b = int(index) & ((1 << Depth) - 1);
        std::int32_t at = 0;
        for (int level = 0;; ++level) {
            TNode& node = nodes[std::size_t(at)];
            node.Count += cell.Count;
            node.Red += cell.Red;
            node.Green += cell.Green;
            node.Blue += cell.Blue;
            if (level == Depth)
                break;
            const int shift = Depth - 1 - level;
            const int branch = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
            std::int32_t next = node.Child[std::size_t(branch)];
            if (next < 0) {
                next = std::int32_t(nodes.size());
                nodes[std::size_t(at)].Child[std::size_t(branch)] = next;
                ++nodes[std::size_t(at)].Children;
                TNode child;
                child.Parent = at;
                child.Level = level + 1;
                child.Leaf = child.Level == Depth;
                if (child.Leaf)
                    ++leaves;
                else
                    ++nodes[std::size_t(at)].InnerChildren;
                nodes.push_back(child);
            }
            at = next;
        }
    }

    // Merge the lightest mergeable node first: colours few pixels use give
    // way before the ones many pixels show. Ties go to the deeper node, then
    // to the earlier one, so the palette never depends on the heap's order.
    using TEntry = std::tuple<std::uint64_t, int, std::int32_t>;
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> mergeable;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i].Leaf && nodes[i].InnerChildren == 0)
            mergeable.emplace(nodes[i].Count, Depth - nodes[i].Level, std::int32_t(i));
    while (leaves > maxColours && !mergeable.empty()) {
        const std::int32_t at = std::get<2>(mergeable.top());
        TNode& node = nodes[std::size_t(at)];
        // A node of many children would leave fewer colours than allowed
        // (at the top of the tree, a single one): the few leaves left are
        // paired off below instead.
        if (leaves - (node.Children - 1) < maxColours)
            break;
        mergeable.pop();
        node.Leaf = true;
        leaves -= node.Children - 1;
        if (node.Parent >= 0) {
            TNode& parent = nodes[std::size_t(node.Parent)];
            if (--parent.InnerChildren == 0)
                mergeable.emplace(parent.Count, Depth - parent.Level, node.Parent);
        }
    }

    std::vector<TCluster> clusters;
    std::vector<std::int32_t> stack{0};
    while (!stack.empty()) {
        const TNode& node = nodes[std::size_t(stack.back())];
        stack.pop_back();
        if (node.Leaf) {
            clusters.push_back({node.Count, node.Red, node.Green, node.Blue});
            continue;
        }
        for (int branch = 7; branch >= 0; --branch)
            if (node.Child[std::size_t(branch)] >= 0)
                stack.push_back(node.Child[std::size_t(branch)]);
    }
    PairOff(clusters, maxColours);

    std::vector<TColor32> palette;
    for (const TCluster& c : clusters)
        palette.push_back(MeanColour(c.Count, c.Red, c.Green, c.Blue));
    Refine(palette, cells);
    return palette;
}
