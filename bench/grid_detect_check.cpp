// How well the grid detection does on sheets whose grid is known: the real
// sheets listed in grid_sheets.txt (game data that Debian packages install)
// and sheets generated here. Prints a line per sheet (true grid, the grid
// found alone, time), then per package and for the tuning and held-out sets
// how many were exact, wrong or none.
//
// The held-out packages are named in the list; no rule, threshold or
// constant of the detection is ever chosen by looking at them, so their
// figure is what a sheet never seen before can expect.
//
//   tessarel_grid_detect_check [--tuning-only] [LIST] [ROOT]
//
// --tuning-only leaves the held-out sheets out, for working on the rules
// without seeing them. LIST defaults to the file beside this source; ROOT is put before every
// path of the list (default: none, the installed files).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/EError.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uGridDetect.h"
#include "tileset/uGridForTile.h"

namespace {

// The --grid order with the margin last; "none" for a picture without grid.
std::string Text(const std::optional<TDetectedGrid>& g)
{
    if (!g)
        return "none";
    std::ostringstream out;
    out << g->CellWidth << "," << g->CellHeight << "," << std::max(g->CellWidth, g->CellHeight) << "," << g->Skip
        << "," << g->Rows << "," << g->Cols << "," << g->Margin;
    return out.str();
}

struct TCase {
    std::string Name;
    std::string Expected; // Text() of the true grid
    TBitmap Picture;
};

// Exact, wrong or none, for sheets with a grid; none or a grid for
// pictures without one.
struct TTally {
    int Sheets = 0, Exact = 0, Wrong = 0;
    int Gridless = 0, GridlessRight = 0;
    double SlowestMs = 0;
    void Add(const TTally& o)
    {
        Sheets += o.Sheets, Exact += o.Exact, Wrong += o.Wrong;
        Gridless += o.Gridless, GridlessRight += o.GridlessRight;
        SlowestMs = std::max(SlowestMs, o.SlowestMs);
    }
};

void Count(TTally& tally, const std::string& expected, const std::string& got)
{
    if (expected == "none") {
        ++tally.Gridless;
        tally.GridlessRight += got == "none";
    } else {
        ++tally.Sheets;
        tally.Exact += got == expected;
        tally.Wrong += got != expected && got != "none";
    }
}

// The best of three runs, so that a page fault of the first does not count.
template <typename TDetect>
std::optional<TDetectedGrid> Timed(TDetect detect, double& ms)
{
    std::optional<TDetectedGrid> found;
    ms = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        found = detect();
        ms = std::min(ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return found;
}

std::string Verdict(const std::string& expected, const std::string& got)
{
    return got == expected ? "ok" : got == "none" ? "NONE" : "WRONG";
}

// One line: the grid found alone and, for a sheet with a grid, the one
// found with its true tile size.
void Run(const TCase& c, const char* group, TTally& alone, TTally& hinted)
{
    double ms = 0;
    const std::optional<TDetectedGrid> found = Timed([&] { return DetectGrid(c.Picture); }, ms);
    const std::vector<TDetectedGrid> candidates = DetectGridCandidates(c.Picture);
    const std::string second = candidates.size() > 1 ? " or " + Text(candidates[1]) : "";
    const std::string got = Text(found);
    Count(alone, c.Expected, got);
    alone.SlowestMs = std::max(alone.SlowestMs, ms);
    std::string withTile = "-";
    if (c.Expected != "none") {
        int w = 0, h = 0;
        std::sscanf(c.Expected.c_str(), "%d,%d", &w, &h);
        double hintMs = 0;
        withTile = Text(Timed([&] { return DetectGridForTile(c.Picture, w, h); }, hintMs));
        Count(hinted, c.Expected, withTile);
        hinted.SlowestMs = std::max(hinted.SlowestMs, hintMs);
    }
    std::printf("%-9s %-64s %5dx%-5d %-24s %-24s %5.2f %8.2f ms %-5s %-24s %-5s%s\n", group, c.Name.c_str(),
                c.Picture.Width(), c.Picture.Height(), c.Expected.c_str(), got.c_str(),
                found ? found->Confidence : 0.0, ms, Verdict(c.Expected, got).c_str(), withTile.c_str(),
                c.Expected == "none" ? "" : Verdict(c.Expected, withTile).c_str(), second.c_str());
}

// ------------------------------------------------------- generated sheets

struct TSheetSpec {
    const char* Name;
    int CellWidth, CellHeight, Skip, Margin, Cols, Rows;
    // FramedSprites: sprites on transparency inside opaque lines in GapColour.
    enum { Tiles, Sprites, NoisyTiles, FramedSprites } Kind;
    bool Transparent;         // background (gaps and around sprites) fully transparent
    std::uint32_t GapColour;  // otherwise the colour of gaps and margin
};

// Cells of random colours with a little texture (Tiles), with noise
// (NoisyTiles), or sprites smaller than the cell on the background.
TBitmap Generate(const TSheetSpec& s, std::mt19937& random)
{
    const int w = 2 * s.Margin + s.Cols * s.CellWidth + (s.Cols - 1) * s.Skip;
    const int h = 2 * s.Margin + s.Rows * s.CellHeight + (s.Rows - 1) * s.Skip;
    TBitmap sheet = s.Transparent ? TBitmap::Transparent(w, h) : TBitmap(w, h, 32);
    const auto put = [&](int x, int y, std::uint32_t rgb, std::uint8_t opacity) {
        sheet.SetPixelRGB(x, y, rgb);
        if (sheet.HasAlpha())
            sheet.SetOpacity(x, y, opacity);
    };
    const auto inLine = [&](int at, int cell) { return at < s.Margin || (at - s.Margin) % (cell + s.Skip) >= cell; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(x, y, s.GapColour,
                s.Kind == TSheetSpec::FramedSprites && (inLine(x, s.CellWidth) || inLine(y, s.CellHeight)) ? 255 : 0);
    std::uniform_int_distribution<int> byte(0, 255), noise(-12, 12);
    const auto clampByte = [](int v) { return std::uint32_t(std::clamp(v, 0, 255)); };
    for (int row = 0; row < s.Rows; ++row)
        for (int col = 0; col < s.Cols; ++col) {
            const int x0 = s.Margin + col * (s.CellWidth + s.Skip), y0 = s.Margin + row * (s.CellHeight + s.Skip);
            const int r = byte(random), g = byte(random), b = byte(random);
            // A sprite: an ellipse of random size inside the cell.
            const double rx = (s.CellWidth / 2.0 - 1) * (0.5 + byte(random) / 512.0);
            const double ry = (s.CellHeight / 2.0 - 1) * (0.5 + byte(random) / 512.0);
            // A detail in another shade: a rectangle somewhere in the cell.
            std::uniform_int_distribution<int> across(0, s.CellWidth - 1), down(0, s.CellHeight - 1);
            int dx1 = across(random), dx2 = across(random), dy1 = down(random), dy2 = down(random);
            if (dx1 > dx2)
                std::swap(dx1, dx2);
            if (dy1 > dy2)
                std::swap(dy1, dy2);
            for (int y = 0; y < s.CellHeight; ++y)
                for (int x = 0; x < s.CellWidth; ++x) {
                    const int shade = x >= dx1 && x <= dx2 && y >= dy1 && y <= dy2 ? 40 : 0;
                    std::uint32_t rgb = (clampByte(r + shade) << 16) | (clampByte(g - shade) << 8) | clampByte(b);
                    if (s.Kind == TSheetSpec::NoisyTiles)
                        rgb = (clampByte(r + noise(random)) << 16) | (clampByte(g + noise(random)) << 8) |
                              clampByte(b + noise(random));
                    if (s.Kind == TSheetSpec::Sprites || s.Kind == TSheetSpec::FramedSprites) {
                        const double dx = (x + 0.5 - s.CellWidth / 2.0) / rx, dy = (y + 0.5 - s.CellHeight / 2.0) / ry;
                        if (dx * dx + dy * dy > 1)
                            continue;
                    }
                    put(x0 + x, y0 + y, rgb, 255);
                }
        }
    return sheet;
}

std::vector<TCase> GeneratedCases()
{
    std::mt19937 random(20261217);
    const TSheetSpec specs[] = {
        {"tiles 16x16", 16, 16, 0, 0, 12, 9, TSheetSpec::Tiles, false, 0},
        {"tiles 32x24", 32, 24, 0, 0, 8, 10, TSheetSpec::Tiles, false, 0},
        {"tiles 8x8", 8, 8, 0, 0, 40, 30, TSheetSpec::Tiles, false, 0},
        {"tiles 16x16 skip 1 black", 16, 16, 1, 0, 10, 8, TSheetSpec::Tiles, false, 0x000000},
        {"tiles 24x24 skip 2 margin 2 magenta", 24, 24, 2, 2, 7, 5, TSheetSpec::Tiles, false, 0xFF00FF},
        {"tiles 30x30 skip 1 margin 1 grey", 30, 30, 1, 1, 12, 6, TSheetSpec::Tiles, false, 0x808080},
        {"tiles 48x32 skip 4 margin 4 white", 48, 32, 4, 4, 5, 7, TSheetSpec::Tiles, false, 0xFFFFFF},
        {"tiles 16x16 skip 2 transparent", 16, 16, 2, 0, 9, 9, TSheetSpec::Tiles, true, 0},
        {"tiles 20x20 skip 1 margin 1 transparent", 20, 20, 1, 1, 10, 6, TSheetSpec::Tiles, true, 0},
        {"noisy tiles 16x16", 16, 16, 0, 0, 16, 12, TSheetSpec::NoisyTiles, false, 0},
        {"noisy tiles 32x32 skip 1 black", 32, 32, 1, 0, 8, 8, TSheetSpec::NoisyTiles, false, 0},
        {"sprites 32x32 transparent", 32, 32, 0, 0, 10, 6, TSheetSpec::Sprites, true, 0},
        {"sprites 24x32 transparent", 24, 32, 0, 0, 12, 4, TSheetSpec::Sprites, true, 0},
        {"sprites 32x32 on blue", 32, 32, 0, 0, 8, 8, TSheetSpec::Sprites, false, 0x3050A0},
        {"strip 32x32 x 1 column", 32, 32, 0, 0, 1, 12, TSheetSpec::Tiles, false, 0},
        {"strip 48x48 x 1 row sprites", 48, 48, 0, 0, 10, 1, TSheetSpec::Sprites, true, 0},
        {"sprites 64x32 framed by green lines, 2 rows", 64, 32, 1, 1, 3, 2, TSheetSpec::FramedSprites, true, 0x00FF00},
        {"tiles 64x64 4096 x 4096", 64, 64, 0, 0, 64, 64, TSheetSpec::Tiles, false, 0},
        // Strips far longer than the longest pitch looked for.
        {"strip 6x8 skip 1 grey, 131067 wide", 6, 8, 1, 0, 18724, 1, TSheetSpec::Tiles, false, 0x808080},
        {"strip 8x6 skip 1 grey, 131067 tall", 8, 6, 1, 0, 1, 18724, TSheetSpec::Tiles, false, 0x808080},
    };
    std::vector<TCase> cases;
    for (const TSheetSpec& s : specs) {
        TDetectedGrid truth{s.CellWidth, s.CellHeight, s.Skip, s.Rows, s.Cols, s.Margin, 0};
        cases.push_back({s.Name, Text(truth), Generate(s, random)});
    }
    // Pictures without a grid: noise, a smooth gradient with noise (as a
    // photo's sky), one sprite, one colour.
    std::uniform_int_distribution<int> byte(0, 255), small(-6, 6);
    TBitmap noise(640, 480, 24), sky(800, 600, 24);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            noise.SetPixelRGB(x, y, TColor32(byte(random)) << 16 | TColor32(byte(random)) << 8 | TColor32(byte(random)));
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const int v = y * 200 / 600 + small(random);
            sky.SetPixelRGB(x, y, TColor32(std::clamp(v, 0, 255)) << 8 | TColor32(std::clamp(v + 40, 0, 255)));
        }
    cases.push_back({"noise 640x480", "none", noise});
    cases.push_back({"gradient with noise 800x600", "none", sky});
    const TSheetSpec one = {"one sprite", 120, 90, 0, 0, 1, 1, TSheetSpec::Sprites, true, 0};
    cases.push_back({"one sprite", "none", Generate(one, random)});
    cases.push_back({"one colour", "none", TBitmap(300, 200, 24)});
    // Grey lines farther apart than the longest pitch looked for, on white,
    // across a wide strip and down a tall one: a part of their distance is
    // no cell.
    for (const int pitch : {1500, 2048}) {
        TBitmap wide(10 * pitch, 64, 24), tall(64, 10 * pitch, 24);
        for (int y = 0; y < wide.Height(); ++y)
            for (int x = 0; x < wide.Width(); ++x) {
                const TColor32 colour = x % pitch == pitch - 1 ? 0x808080u : 0xFFFFFFu;
                wide.SetPixelRGB(x, y, colour);
                tall.SetPixelRGB(y, x, colour);
            }
        cases.push_back({"lines " + std::to_string(pitch) + " apart across a strip", "none", wide});
        cases.push_back({"lines " + std::to_string(pitch) + " apart down a strip", "none", tall});
    }
    return cases;
}

void PrintTally(const std::string& name, const TTally& alone, const TTally& hinted)
{
    const auto share = [](int part, int all) { return all ? 100.0 * part / all : 0.0; };
    std::printf("%-22s %6d %6d %5.1f%% %6d %6d %8d %5.1f%% %6d %6d/%-6d\n", name.c_str(), alone.Sheets, alone.Exact,
                share(alone.Exact, alone.Sheets), alone.Wrong, alone.Sheets - alone.Exact - alone.Wrong,
                hinted.Exact, share(hinted.Exact, hinted.Sheets), hinted.Wrong, alone.GridlessRight,
                alone.Gridless);
}

} // namespace

int main(int argc, char* argv[])
{
    const bool tuningOnly = argc > 1 && std::string(argv[1]) == "--tuning-only";
    if (tuningOnly) {
        --argc;
        ++argv;
    }
    const std::string list = argc > 1 ? argv[1] : TESSAREL_GRID_SHEETS;
    const std::string root = argc > 2 ? argv[2] : "";
    std::printf("%-9s %-64s %11s %-24s %-24s %5s %11s %-5s %-24s\n", "set", "sheet", "size", "true grid",
                "found alone", "conf", "time", "", "found with its tile size");
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "Cannot open %s\n", list.c_str());
        return 1;
    }
    std::set<std::string> heldOut;
    std::vector<std::string> packages; // in the order of the list
    std::map<std::string, TTally> alone, hinted;
    int missing = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string package, path, expected;
        fields >> package;
        if (package == "held-out:") {
            for (std::string name; fields >> name;)
                heldOut.insert(name);
            continue;
        }
        fields >> path >> expected;
        if (tuningOnly && heldOut.count(package))
            continue;
        TCase c{package + ":" + path, expected, {}};
        try {
            c.Picture = ReadTilesetPicture(root + path).Picture;
        } catch (const ETessarel& e) {
            std::printf("%-9s %-64s missing (%s)\n", "", c.Name.c_str(), e.what());
            ++missing;
            continue;
        }
        if (!alone.count(package))
            packages.push_back(package);
        Run(c, heldOut.count(package) ? "held-out" : "tuning", alone[package], hinted[package]);
    }
    TTally generated, generatedHinted;
    for (const TCase& c : GeneratedCases())
        Run(c, "generated", generated, generatedHinted);

    std::printf("\n%-22s %6s %6s %6s %6s %6s %8s %6s %6s %13s\n", "", "sheets", "found", "alone", "wrong", "none",
                "with", "tile", "wrong", "none in");
    std::printf("%-22s %6s %6s %6s %6s %6s %8s %6s %6s %13s\n", "package", "", "exact", "", "", "", "exact", "",
                "", "gridless");
    for (const bool held : {false, true}) {
        TTally setAlone, setHinted;
        for (const std::string& package : packages)
            if (heldOut.count(package) == (held ? 1u : 0u)) {
                PrintTally(package, alone[package], hinted[package]);
                setAlone.Add(alone[package]);
                setHinted.Add(hinted[package]);
            }
        PrintTally(held ? "= held-out set" : "= tuning set", setAlone, setHinted);
        std::printf("\n");
    }
    PrintTally("generated", generated, generatedHinted);
    TTally all = generated, allHinted = generatedHinted;
    for (const std::string& package : packages) {
        all.Add(alone[package]);
        allHinted.Add(hinted[package]);
    }
    std::printf("\nslowest detection:          %.2f ms alone, %.2f ms with the tile size\n", all.SlowestMs,
                allHinted.SlowestMs);
    if (missing)
        std::printf("missing pictures:           %d (make bench installs the packages)\n", missing);
    return 0;
}
