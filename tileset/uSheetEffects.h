#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "tileset/TTilesetGeometry.h"

// A change made to a picture's pixels as 32-bit colours, as the editor makes
// it to a cell: an effect, or the same move on a bitmap of opacities.
using TPixelChange = std::function<void(TBitmap32&)>;

// The effect, and when it moves pixels (a turn, a flip) that same move, so
// that a picture with alpha keeps every pixel's opacity with its colour.
// Without Moves the opacity of every pixel stays where it was.
struct TSheetChange {
    TPixelChange Effect;
    TPixelChange Moves;
};

// The change on the whole picture as one bitmap (every pixel opaque), drawn
// back in the picture's own format. An effect may change the picture's size
// (a quarter turn); a picture with alpha then starts fully transparent.
TBitmap ChangeWholePicture(const TBitmap& picture, const TSheetChange& change);

// Runs cell(i) for i in 0..count-1, perhaps on several threads; a failed
// item's message at its index. The batch tool hands in its ParallelFor.
using TCellRunner = std::function<std::vector<std::optional<std::string>>(
    std::size_t count, const std::function<void(std::size_t)>& cell)>;
// One cell after the other, in this thread; a failure ends the run.
std::vector<std::optional<std::string>> RunCellsInTurn(std::size_t count, const std::function<void(std::size_t)>& cell);

// The change on each whole cell of the grid (SheetCells, which decides the
// failures) on its own. Cells are cut as the editor cuts them (every pixel
// opaque) and drawn back in order, so where cells overlap (a negative skip)
// the later one shows; what lies outside the cells keeps its pixels. An
// effect that changes a cell's size fails with "A quarter turn of each cell
// needs square cells", as does a failure of any cell with its message;
// nothing is returned then. `done` runs after each cell, on the thread that
// changed it. Cells are held a batch at a time, about the picture's size in
// all.
TBitmap ChangeEachCell(const TBitmap& picture, const TTilesetGeometry& grid, const TSheetChange& change,
                       const TCellRunner& run = RunCellsInTurn, const std::function<void()>& done = {});

// The pixels a grid leaves over at the right and at the bottom of a
// picture, past its last whole cells, the gap after them and the margin
// that closes the sheet (as much of it as that gap does not already give):
// a sheet that ends with its last cell, or with its gap and margin, leaves
// none. None either for a grid that lays out no cell (SheetGridProblem) or
// holds no whole cell of the picture.
struct TGridLeftover {
    std::int64_t Right = 0;
    std::int64_t Bottom = 0;
    bool Any() const { return Right > 0 || Bottom > 0; }
};
TGridLeftover GridLeftover(const TBitmap& picture, const TTilesetGeometry& grid);
