/*
 * Parses the batch tool's command line and runs its per-item work. TArguments sorts the words into
 * positional words, value options and flags, and throws EUsage for any option a command did not
 * declare. ParseInteger backs every numeric value, and ParseShortGrid, ParseTileSize and ParseGrid
 * build on it to turn grid text into a TTilesetGeometry before any file is read. ParallelFor
 * spreads items over threads and records each item's failure instead of stopping. TProgress turns
 * Step calls from those threads into a throttled line on stderr.
 */
#include "cli/uCliSupport.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/EError.h"
#include "tileset/uSheetTools.h"

TArguments::TArguments(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
                       const std::set<std::string>& flags)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A word is positional when it is shorter than two characters, does not start with '-', or
        // is a dash followed by a digit, so a negative number such as "-3" passes as a positional
        // word rather than an unknown option.
        if (word.size() < 2 || word[0] != '-' || (word[1] >= '0' && word[1] <= '9')) {
            positional_.push_back(word);
            continue;
        }
        if (valueOptions.contains(word)) {
            if (i + 1 >= words.size())
                throw EUsage("option " + word + " needs a value");
            // Advancing i consumes the value word, so it is never read as an option even when it
            // starts with '-'. A repeated option overwrites its entry in values_ but appends to
            // ordered_ each time.
            values_[word] = words[++i];
            ordered_.emplace_back(word, words[i]);
        } else if (flags.contains(word)) {
            flags_.insert(word);
        } else {
            throw EUsage("unknown option " + word);
        }
    }
}

bool TArguments::Has(const std::string& option) const
{
    return flags_.contains(option) || values_.contains(option);
}

std::optional<std::string> TArguments::Value(const std::string& option) const
{
    const auto it = values_.find(option);
    return it == values_.end() ? std::nullopt : std::optional(it->second);
}

int TArguments::Integer(const std::string& option, int fallback) const
{
    const auto text = Value(option);
    return text ? ParseInteger(*text, option) : fallback;
}

void TArguments::ExpectPositional(std::size_t n, const char* what, bool atLeast) const
{
    if (positional_.size() < n || (!atLeast && positional_.size() > n))
        throw EUsage(std::string("expected ") + what);
}

int ParseInteger(const std::string& text, const std::string& option)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading '-' but no '+' or spaces. The ptr != end test refuses trailing
    // text such as "12px", and an out-of-range number comes back as an error.
    if (error != std::errc() || ptr != end || text.empty())
        throw EUsage(option + ": '" + text + "' is not a valid integer value");
    return value;
}

std::vector<int> ParseIntegerList(const std::string& text, const std::string& option)
{
    std::vector<int> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // For the last entry comma is npos, so comma - start wraps to a huge count that substr
        // clamps to the rest of the text. Empty entries, as in "1,,2" or a trailing comma, reach
        // ParseInteger as "" and are refused.
        values.push_back(ParseInteger(text.substr(start, comma - start), option));
        if (comma == std::string::npos)
            return values;
        start = comma + 1;
    }
}

namespace {

// The short form WxH[+SKIP[@MARGIN]].
TTilesetGeometry ParseShortGrid(const std::string& text)
{
    // Each separator is found at its first occurrence. For "16x24+1@2": x=2, plus=5, at=7, which
    // gives width "16", height "24", skip "1" and margin "2".
    const std::size_t x = text.find('x'), plus = text.find('+'), at = text.find('@');
    const auto part = [&text](std::size_t from, std::size_t to) {
        return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    };
    TTilesetGeometry grid;
    grid.CellWidth = ParseInteger(part(0, x), "--grid");
    // The height ends at '+', or at '@' when there is no '+', or at the end of the text when there
    // is neither.
    grid.CellHeight = ParseInteger(part(x + 1, plus != std::string::npos ? plus : at), "--grid");
    grid.Skip = plus == std::string::npos ? 0 : ParseInteger(part(plus + 1, at), "--grid");
    if (at != std::string::npos) {
        // An '@' with no '+', as in "16x16@2", or an '@' placed before the '+' is refused.
        if (plus == std::string::npos || at < plus)
            throw EUsage("--grid: a margin follows the skip, as in WxH+SKIP@MARGIN");
        grid.Margin = ParseInteger(part(at + 1, std::string::npos), "--grid");
    }
    for (const auto& [name, value] : {std::pair{"width", grid.CellWidth}, std::pair{"height", grid.CellHeight}})
        if (value < 1)
            throw EUsage(std::string("--grid: a cell ") + name + " of " + std::to_string(value) +
                         " is no cell; it must be at least 1 pixel");
    // The larger side becomes CellSize, so 16x24 gives 24.
    grid.CellSize = std::max(grid.CellWidth, grid.CellHeight);
    return grid;
}

} // namespace

TTilesetGeometry ParseTileSize(const std::string& text, const std::string& option)
{
    // Only the plain WxH form is accepted here; any '+' or '@' is refused before parsing starts.
    if (text.find('x') == std::string::npos || text.find_first_of("+@") != std::string::npos)
        throw EUsage(option + " takes the cell size as WxH");
    try {
        return ParseShortGrid(text);
    } catch (const EUsage& e) {
        // The short grid's own message names --grid.
        std::string message = e.what();
        // Replaces the leading six characters "--grid" with this option's name, so an error reads,
        // for example, "--grid auto:WxH: a cell width of 0 ...".
        if (message.starts_with("--grid"))
            message = option + message.substr(6);
        throw EUsage(message);
    }
}

TGridOption ParseGrid(const std::string& text)
{
    TGridOption option;
    if (text == "auto") {
        option.Kind = TGridOption::TKind::Auto;
        return option;
    }
    if (text.starts_with("auto:")) {
        option.Kind = TGridOption::TKind::Auto;
        // substr(5) drops the "auto:" prefix.
        option.Grid = ParseTileSize(text.substr(5), "--grid auto:WxH");
        option.TileSizeGiven = true;
        return option;
    }
    TTilesetGeometry& grid = option.Grid;
    // Any 'x' selects the short form; everything else must be the comma list.
    if (text.find('x') != std::string::npos) {
        option.Kind = TGridOption::TKind::Fill;
        grid = ParseShortGrid(text);
    } else {
        const std::vector<int> v = ParseIntegerList(text, "--grid");
        if (v.size() != 6 && v.size() != 7)
            throw EUsage("--grid takes six values W,H,CELL,SKIP,ROWS,COLS and an optional MARGIN, a short form "
                         "WxH, WxH+SKIP or WxH+SKIP@MARGIN, or auto");
        grid.CellWidth = v[0];
        grid.CellHeight = v[1];
        grid.CellSize = v[2];
        grid.Skip = v[3];
        grid.Rows = v[4];
        grid.Cols = v[5];
        grid.Margin = v.size() == 7 ? v[6] : 0;
    }
    // A grid that can hold no cell of any picture is a mistake on the
    // command line, found before any file is read.
    if (const auto problem = SheetGridProblem(grid))
        throw EUsage("--grid: the grid's " + *problem);
    return option;
}

std::vector<std::optional<std::string>> ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work)
{
    // There is one slot per item. Only the thread that drew index i writes failed[i], so the slots
    // need no lock.
    std::vector<std::optional<std::string>> failed(count);
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // The atomic next++ hands out each index exactly once. A thread stops after it draws an
        // index of count or more.
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (const ETessarel& e) {
                failed[i] = e.what();
            } catch (const std::bad_alloc&) {
                failed[i] = "Not enough memory to complete the operation";
            } catch (const std::exception& e) {
                failed[i] = std::string("Internal error: ") + e.what();
            }
        }
    };
    // The pool has at most count threads, and at least one even when hardware_concurrency reports
    // 0. Count 3 on 8 cores gives 3 threads: two jthreads plus the caller. Count 0 gives no
    // threads, and the caller's worker returns at once.
    const std::size_t threads =
        std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    // The calling thread works too. When the function returns, the jthread destructors join the
    // pool, so failed is complete by the time the caller sees it.
    worker();
    return failed;
}

struct TProgress::TState {
    std::string label;
    std::size_t total = 0;
    std::atomic<std::size_t> done{0};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown{};
    bool shown = false;
    // Whether stderr is a terminal is checked only once, when the progress object is built.
    bool terminal = isatty(STDERR_FILENO) == 1;
    std::mutex mutex;
};

TProgress::TProgress(std::string label, std::size_t total) : state_(std::make_unique<TState>())
{
    state_->label = std::move(label);
    state_->total = total;
}

TProgress::~TProgress()
{
    // Overwrites the progress line with spaces, the label's width plus 32 columns for the counts,
    // then returns the cursor to the start of the line.
    if (state_->shown)
        std::fprintf(stderr, "\r%*s\r", int(state_->label.size()) + 32, "");
}

void TProgress::Step()
{
    TState& s = *state_;
    // The counter advances without the lock, even when nothing is ever shown.
    const std::size_t done = ++s.done;
    if (!s.terminal)
        return;
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const std::lock_guard lock(s.mutex);
    // Nothing appears during the first second, and after that at most once every 100 ms. The mutex
    // keeps concurrent callers from interleaving their output.
    if (now - s.start < seconds(1) || now - s.lastShown < milliseconds(100))
        return;
    s.lastShown = now;
    s.shown = true;
    std::fprintf(stderr, "\r%s: %zu of %zu", s.label.c_str(), done, s.total);
    std::fflush(stderr);
}
