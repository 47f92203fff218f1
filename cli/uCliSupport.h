#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tileset/TTilesetGeometry.h"

// A wrong command line: the message goes to stderr with a pointer to --help,
// and the tool ends with status 2.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command line after the command name: positional words, and options that
// take a value or stand alone. Only the options a command declares are
// accepted.
class TArguments {
public:
    TArguments(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
               const std::set<std::string>& flags);

    const std::vector<std::string>& Positional() const { return positional_; }
    bool Has(const std::string& option) const;
    std::optional<std::string> Value(const std::string& option) const;
    // The option's value as an integer; absent: the fallback.
    int Integer(const std::string& option, int fallback) const;
    // Every option given with its value, in the order of the command line,
    // repeated options each time (Value gives the last).
    const std::vector<std::pair<std::string, std::string>>& ValuesInOrder() const { return ordered_; }
    // Exactly n positional words, or at least n when atLeast.
    void ExpectPositional(std::size_t n, const char* what, bool atLeast = false) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::vector<std::pair<std::string, std::string>> ordered_;
    std::set<std::string> flags_;
};

int ParseInteger(const std::string& text, const std::string& option);

// A --grid as given:
// - "W,H,CELL,SKIP,ROWS,COLS[,MARGIN]": the six values in the order a
//   tileset file stores them, and the margin (0 when left out) (Six);
// - "WxH", "WxH+SKIP" or "WxH+SKIP@MARGIN": cells of W x H pixels SKIP apart
//   after MARGIN pixels, the rows and columns filling the picture (Fill; CELL
//   is the larger side);
// - "auto": the grid the picture shows (uGridDetect), found per file;
//   "auto:WxH" the rest of it for cells of W x H pixels (uGridForTile), the
//   cell size then in Grid.
// A grid that holds no cell of any picture (SheetGridProblem, which also
// refuses a negative margin) is refused,
// a cell side of 0 or less naming the value.
struct TGridOption {
    enum class TKind { Six, Fill, Auto };
    TKind Kind = TKind::Six;
    TTilesetGeometry Grid;
    bool TileSizeGiven = false; // auto:WxH
};
TGridOption ParseGrid(const std::string& text);
// A cell size "WxH" given to `option`, as CellWidth and CellHeight.
TTilesetGeometry ParseTileSize(const std::string& text, const std::string& option);
std::vector<int> ParseIntegerList(const std::string& text, const std::string& option);

// Runs work(i) for i in 0..count-1 on every core, one item per thread at a
// time. A failure of one item does not stop the others; failed[i] holds its
// message.
std::vector<std::optional<std::string>> ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work);

// A progress line on stderr for work that takes longer than a second, shown
// only when stderr is a terminal.
class TProgress {
public:
    TProgress(std::string label, std::size_t total);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;
    // One more item done; callable from any thread.
    void Step();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
