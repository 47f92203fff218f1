/*
 * The commands of the command-line tool. Each TCommand in the Commands() table pairs a name, a
 * help text, the options that take a value and those that stand alone, and the function that runs
 * it. RunCli picks the entry by the first word, parses the rest into TArguments and turns a usage
 * error into status 2 with the usage, and any other error into status 1. The commands keep one
 * order: options and output names are checked first (GridOption, OutputFormat,
 * RefuseOverwritingInputs), then the input is read with ReadTilesetPicture, its grid chosen by
 * GridFor, and the result written through SavePicture or WriteOutput. The file-wide
 * currentCommand, set by RunCli before a command runs, names the command in warnings and errors,
 * and HelpText fills the brace placeholders of the help from the format registries.
 */
#include "cli/uCliCommands.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "cli/uCliSupport.h"
#include "colours/uPaletteFiles.h"
#include "effects/G32_WConvolution.h"
#include "effects/uBitmapEffects.h"
#include "effects/uCellTransforms.h"
#include "effects/uColorReduceBitmap.h"
#include "effects/uColorRotate.h"
#include "effects/uConvolvePresets.h"
#include "platform/EError.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"
#include "tileset/formats/uTiledFormat.h"
#include "tileset/uExportSheet.h"
#include "tileset/uGridDetect.h"
#include "tileset/uGridForTile.h"
#include "tileset/uSheetArrange.h"
#include "tileset/uSheetEffects.h"
#include "tileset/uSheetTools.h"
#include "tileset/uTiledMaps.h"
#include "tileset/uTilesetGrid.h"

namespace {

// One row of the command table. ValueOptions and Flags are handed to TArguments to parse the words
// after the command, and Run gets the parsed arguments and returns the process's exit status.
struct TCommand {
    const char* Name;
    const char* Summary;
    // Printed after "Usage: tessarel-cli " and passed through HelpText, so it may hold the brace
    // placeholders HelpText fills.
    const char* Usage;
    std::set<std::string> ValueOptions;
    std::set<std::string> Flags;
    int (*Run)(const TArguments&);
};

// The count and the word that fits it: Plural(1, "pixel", "pixels") is "1 pixel", and Plural(0,
// "pixel", "pixels") is "0 pixels".
std::string Plural(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The command being run, for the messages on stderr.
std::string currentCommand;

// Only prints and returns, so the command goes on. The prefix is the one RunCli puts before
// errors, with "warning:" added.
void Warn(const std::string& message)
{
    std::cerr << "tessarel-cli: " + currentCommand + ": warning: " + message + "\n";
}

// A --grid that is given must be well formed before any file is read.
std::optional<TGridOption> GridOption(const TArguments& args)
{
    // No --grid gives nullopt, and GridFor then takes the file's own grid.
    const auto text = args.Value("--grid");
    return text ? std::optional(ParseGrid(*text)) : std::nullopt;
}

// The --grid order with the margin last.
std::string DetectedText(const TDetectedGrid& g)
{
    // Seven numbers, CELL being the larger side: cells of 32 x 24 with skip 1, 5 rows, 8 columns
    // and no margin read "32,24,32,1,5,8,0".
    return std::to_string(g.CellWidth) + "," + std::to_string(g.CellHeight) + "," +
           std::to_string(std::max(g.CellWidth, g.CellHeight)) + "," + std::to_string(g.Skip) + "," +
           std::to_string(g.Rows) + "," + std::to_string(g.Cols) + "," + std::to_string(g.Margin);
}

// Says how many pixels a grid given on the command line leaves over at the
// right and at the bottom of the picture (GridLeftover).
void WarnLeftover(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid)
{
    // GridLeftover gives the spare pixels at the right and at the bottom; a warning goes out only
    // when either is non-zero, and the grid is used regardless.
    const TGridLeftover left = GridLeftover(picture, grid);
    if (left.Any())
        Warn("the grid leaves " + Plural(std::size_t(left.Right), "pixel", "pixels") + " over at the right and " +
             std::to_string(left.Bottom) + " at the bottom of " + path);
}

// The grid to use on a file: --grid as given, filled out to the picture or
// found in it; else the file's own.
TTilesetGeometry GridFor(const std::optional<TGridOption>& option, const std::string& path, const TTilesetPicture& read)
{
    // Without --grid the file's grid is used as read, with no leftover warning; a picture that
    // keeps none gets a default-constructed TTilesetGeometry.
    if (!option)
        return read.Grid.value_or(TTilesetGeometry{});
    // The parsed grid as given; the kinds not matched below keep it unchanged.
    TTilesetGeometry grid = option->Grid;
    // The WxH forms: the cell size and skip come from the option, and the rows and columns from
    // how many cells SheetSize finds room for in the picture.
    if (option->Kind == TGridOption::TKind::Fill) {
        const TSheetSize size = SheetSize(read.Picture, grid);
        grid.Cols = size.Cols;
        grid.Rows = size.Rows;
    } else if (option->Kind == TGridOption::TKind::Auto && option->TileSizeGiven) {
        const std::optional<TDetectedGrid> found = DetectGridForTile(read.Picture, grid.CellWidth, grid.CellHeight);
        if (!found)
            RaiseError(path + ": cells of " + std::to_string(grid.CellWidth) + " x " +
                       std::to_string(grid.CellHeight) + " pixels do not fit in the picture");
        grid = GeometryOf(*found);
    } else if (option->Kind == TGridOption::TKind::Auto) {
        const std::optional<TDetectedGrid> found = DetectGrid(read.Picture);
        if (!found)
            RaiseError(path + ": no grid found in the picture; give it with --grid");
        grid = GeometryOf(*found);
    }
    // Filled and detected grids are checked against the picture the same way as a grid given in
    // full.
    WarnLeftover(path, read.Picture, grid);
    return grid;
}

// The format an output is written in: the one --format names, else the one
// its extension names; a name no format claims is refused before any work.
const TFileFormat& OutputFormat(const TArguments& args, const std::string& path)
{
    // The names offered in errors: each registered format's first extension without its dot, so
    // ".png" is offered as "png".
    std::string known;
    for (const TFileFormat& format : FileFormats())
        known += (known.empty() ? "" : ", ") + std::string(format.Extensions().front().substr(1));
    // --format wins over the extension. It is matched only against each format's first extension,
    // so a format's other extensions are not accepted as names here.
    if (const auto name = args.Value("--format")) {
        for (const TFileFormat& format : FileFormats())
            if ("." + *name == format.Extensions().front())
                return format;
        throw EUsage("--format takes one of " + known);
    }
    // The extension as the file system sees it: a name that is all extension
    // (".png") has none.
    const std::string ext = LowerExtension(std::filesystem::path(path).extension().string());
    const TFileFormat* format = FormatOfExtension(ext);
    // EUsage, so RunCli prints the usage after the message and returns 2.
    if (!format)
        throw EUsage(path + ": " + (ext.empty() ? std::string("a name without extension") : "the extension " + ext) +
                     " names no format this tool writes; it writes " + known +
                     " (by extension, or any name with --format)");
    return *format;
}

// Refuses, before anything is read, an output in `format` that would write
// over one of the command's inputs (RefuseWritingOverInputs); an input that
// is a Tiled tileset counts with its picture.
void RefuseOverwritingInputs(const TFileFormat& format, const std::string& path,
                             const std::vector<std::string>& inputs)
{
    // SavedPaths lists every path the output would write under that name, and InputFiles the paths
    // the inputs stand for; any overlap between the two is refused.
    RefuseWritingOverInputs(format.SavedPaths(path), InputFiles(inputs));
}

// The zlib level outputs that compress (PNG) are written with: 6, zlib's own
// balance of size and speed, unless --png-level says otherwise. (The editor
// writes 9.)
int PngLevel(const TArguments& args)
{
    // RunCli calls this for every command before it runs, so a level outside zlib's 0 to 9 is
    // refused before any work, whatever the command.
    const int level = args.Integer("--png-level", 6);
    if (level < 0 || level > 9)
        throw EUsage("--png-level takes 0 to 9");
    return level;
}

// Writes a picture atomically in the format of `format`; with
// --png-indexed a PNG of at most 256 colours is written indexed, in the
// fewest bits that hold them.
void SavePicture(const TArguments& args, const TFileFormat& format, const std::string& path, const TBitmap& picture,
                 const TTilesetGeometry& grid, const TKeptDescription* kept = nullptr)
{
    // Checked before anything is written, so a refusal leaves no file; --force lets the write
    // through. Callers without a kept description pass null.
    if (TileIdsWouldChange(kept, format, picture, grid) && !args.Has("--force"))
        RaiseError(path + ": the tiles of this tileset would get other numbers; their terrain, properties and "
                          "animations would no longer match. Give --force to write it anyway.");
    // Only when the format's first extension is ".png". When EncodeIndexedPng gives no result the
    // ordinary save below runs instead, so --png-indexed does not stop a write.
    if (args.Has("--png-indexed") && format.Extensions().front() == ".png") {
        if (const auto indexed = EncodeIndexedPng(picture, PngLevel(args))) {
            SaveFileAtomically(path, *indexed);
            return;
        }
    }
    // The grid, the compression level and the kept description, if any, go to the format's own
    // save.
    format.SaveKeeping(path, picture, grid, PngLevel(args), kept);
}

// Writes an output atomically in its format (OutputFormat), writing back
// the Tiled description it was read with, if any.
void WriteOutput(const TArguments& args, const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid,
                 const TKeptDescription* kept = nullptr)
{
    SavePicture(args, OutputFormat(args, path), path, picture, grid, kept);
}

// "entry 3" or "entries 0, 4".
std::string EntryList(const std::vector<std::size_t>& entries)
{
    // Callers pass only lists that are not empty; one entry takes the singular.
    std::string text = entries.size() == 1 ? "entry " : "entries ";
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(entries[i]);
    return text;
}

// What an indexed file holds: its bits per pixel, its palette and the
// entries it marks transparent.
std::string IndexedFileText(const TSourcePalette& palette)
{
    // Each palette entry's alpha sorts it: 0 is fully transparent, 1 to 254 partly transparent,
    // 255 is opaque and not listed. For entries opaque, alpha 0, alpha 128, the text ends "entry 1
    // fully transparent, entry 2 partly transparent".
    std::vector<std::size_t> clear, partly;
    for (std::size_t i = 0; i < palette.Entries.size(); ++i) {
        const int opacity = AlphaComponent(palette.Entries[i]);
        if (opacity == 0)
            clear.push_back(i);
        else if (opacity != 255)
            partly.push_back(i);
    }
    std::string text = "indexed, " + std::to_string(palette.BitDepth) + " bits per pixel, a palette of " +
                       Plural(palette.Entries.size(), "entry", "entries");
    if (!clear.empty())
        text += ", " + EntryList(clear) + " fully transparent";
    if (!partly.empty())
        text += ", " + EntryList(partly) + " partly transparent";
    return text;
}

// The report info prints for one file: the first line gives size, what the pixels are read as, the
// colour table and compression; with a grid, lines for the grid and its cells follow.
std::string Describe(const std::string& path, const TTilesetPicture& read, const std::optional<TTilesetGeometry>& grid)
{
    const TBitmap& p = read.Picture;
    std::ostringstream out;
    out << path << ": " << p.Width() << " x " << p.Height() << ", ";
    // An indexed file: what the file holds first, then what it is read as.
    if (p.SourcePalette())
        out << IndexedFileText(*p.SourcePalette()) << ", deflate; read as ";
    out << p.BitsPerPixel() << " bits per pixel";
    if (p.HasAlpha())
        out << " with alpha (" << Plural(std::size_t(TransparentPixelCount(p)), "fully transparent pixel",
                                          "fully transparent pixels")
            << ")";
    out << ", ";
    out << (p.Palette().empty() ? std::string("no colour table") : Plural(p.Palette().size(), "colour", "colours") +
                                                                     " in the colour table");
    // The first case that applies names the compression: an indexed source has already said
    // "deflate"; a format that takes a compression level is deflate; a kept source encoding is
    // RLE4 at 4 bits and RLE8 otherwise; alpha, or 16 or 32 bits with masks other than the
    // defaults, is bit fields; anything else stays uncompressed.
    std::string compression = "uncompressed";
    if (p.SourcePalette())
        compression.clear(); // said with the file
    else if (FormatForPath(path).TakesCompressionLevel())
        compression = "deflate";
    else if (p.SourceEncoding())
        compression = p.BitsPerPixel() == 4 ? "RLE4" : "RLE8";
    else if (p.HasAlpha() || ((p.BitsPerPixel() == 16 || p.BitsPerPixel() == 32) &&
                              p.Masks() != TBitmap::DefaultMasks(p.BitsPerPixel())))
        compression = "bit fields"; // a bitmap with transparency declares its alpha so
    out << (compression.empty() ? "" : ", " + compression) << "\n";
    if (grid) {
        const TTilesetGeometry& g = *grid;
        out << "  grid: width " << g.CellWidth << ", height " << g.CellHeight << ", cell size " << g.CellSize
            << ", skip " << g.Skip << ", rows " << g.Rows << ", columns " << g.Cols;
        if (g.Margin != 0)
            out << ", margin " << g.Margin;
        out << "\n";
        // A grid that SheetCells refuses for this picture puts its message into the report instead
        // of failing the file, so the rest of the description still prints.
        try {
            const TSheetSize size = SheetCells(p, g);
            out << "  cells: " << Plural(std::size_t(size.Cols), "column", "columns") << ", "
                << Plural(std::size_t(size.Rows), "row", "rows") << "\n";
        } catch (const ETessarel& e) {
            out << "  cells: " << e.what() << "\n";
        }
    }
    return out.str();
}

// Describes each file given, and with --detect-grid the grids its pixels show; the exit status is
// 1 when any file failed, 0 otherwise.
int Info(const TArguments& args)
{
    args.ExpectPositional(1, "one or more files", true);
    const std::optional<TGridOption> option = GridOption(args);
    const bool detect = args.Has("--detect-grid");
    const std::optional<std::string> tileText = args.Value("--tile");
    // --tile only narrows the detection, so without --detect-grid it is refused.
    if (tileText && !detect)
        throw EUsage("--tile goes with --detect-grid");
    // Parsed before any file is read, so a malformed size stops the command at once.
    const std::optional<TTilesetGeometry> tile =
        tileText ? std::optional(ParseTileSize(*tileText, "--tile")) : std::nullopt;
    const std::vector<std::string>& files = args.Positional();
    std::vector<std::string> reports(files.size());
    TProgress progress("info", files.size());
    // Each file is read and described on its own; ParallelFor gives back, per index, the message
    // of a failure, so a bad file spoils only its own report.
    const auto failed = ParallelFor(files.size(), [&](std::size_t i) {
        const TTilesetPicture read = ReadTilesetPicture(files[i]);
        // With --grid the grid is resolved for each file, so auto detects in every picture;
        // without it, the file's own grid, which may be none.
        reports[i] = Describe(files[i], read, option ? std::optional(GridFor(option, files[i], read)) : read.Grid);
        if (detect) {
            std::vector<TDetectedGrid> found;
            // Without --tile every candidate DetectGridCandidates returns is printed; with it, at
            // most the one grid found for that cell size.
            if (!tile)
                found = DetectGridCandidates(read.Picture);
            else if (const auto forTile = DetectGridForTile(read.Picture, tile->CellWidth, tile->CellHeight))
                found.push_back(*forTile);
            std::ostringstream line;
            line << std::fixed << std::setprecision(2) << "  detected: ";
            if (found.empty())
                line << "none\n";
            // A second grid that fits nearly as well on a line of its own,
            // so that the first line reads as it always has.
            for (std::size_t k = 0; k < found.size(); ++k)
                line << (k == 0 ? "" : "  or:       ") << DetectedText(found[k]) << " " << found[k].Confidence << "\n";
            reports[i] += line.str();
        }
        progress.Step();
    });
    int status = 0;
    // The reports are printed after all the work, in the order the files were given, so parallel
    // reading does not mix the output; a failure sets status 1 and the other reports still print.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (failed[i]) {
            // The file's name is put before the message only when the message does not already
            // begin with it.
            std::cerr << "tessarel-cli: info: " << (failed[i]->starts_with(files[i] + ": ") ? "" : files[i] + ": ")
                      << *failed[i] << "\n";
            status = 1;
        } else {
            std::cout << reports[i];
        }
    }
    return status;
}

// The --extrude value, checked before any file is read.
int Extrusion(const TArguments& args)
{
    // 0, no extrusion, when the option is absent; MaxExtrusion bounds it.
    const int extrusion = args.Integer("--extrude", 0);
    if (extrusion < 0 || extrusion > MaxExtrusion)
        throw EUsage("--extrude takes 0 to " + std::to_string(MaxExtrusion));
    return extrusion;
}

// Writes the sheet with each cell extruded by `extrusion` pixels (none:
// as it is) and the grid that goes with it, as the editor's export does.
void WriteExtruded(const TArguments& args, const std::string& path, const TBitmap& sheet,
                   const TTilesetGeometry& grid, int extrusion, const TKeptDescription* kept = nullptr)
{
    // SheetForExport moves the cells apart and widens the grid; the output keeps the extruded
    // grid, not the input's.
    const TExportedSheet exported = SheetForExport(sheet, grid, extrusion);
    WriteOutput(args, path, exported.Picture, exported.Grid, kept);
}

// Converts one file to another format, optionally with another grid or extruded cells.
int Convert(const TArguments& args)
{
    args.ExpectPositional(2, "an input and an output file");
    const std::optional<TGridOption> option = GridOption(args);
    const int extrusion = Extrusion(args);
    // This first check has only the output's name and runs before the input is read; the one below
    // repeats it once the input's kept description is known.
    RefuseOverwritingInputs(OutputFormat(args, args.Positional()[1]), args.Positional()[1], {args.Positional()[0]});
    const TTilesetPicture read = ReadTilesetPicture(args.Positional()[0]);
    // Extruding works on cells: with neither --grid nor a grid in the file there is nothing to
    // extrude, and nothing is written.
    if (extrusion > 0 && !option && !read.Grid)
        RaiseError(args.Positional()[0] + " keeps no grid to extrude: give one with --grid");
    // A Tiled tileset's picture goes where its description says: that file
    // must not be an input either.
    RefuseWritingOverInputs(OutputFormat(args, args.Positional()[1]).SavedPaths(args.Positional()[1], read.Kept.get()),
                            InputFiles({args.Positional()[0]}));
    // The kept description goes along so that the output can write it back.
    WriteExtruded(args, args.Positional()[1], read.Picture, GridFor(option, args.Positional()[0], read), extrusion,
                  read.Kept.get());
    return 0;
}

int Slice(const TArguments& args)
{
    args.ExpectPositional(2, "an input file and an output folder");
    const std::optional<TGridOption> option = GridOption(args);
    const TTilesetPicture read = ReadTilesetPicture(args.Positional()[0]);
    const TTilesetGeometry grid = GridFor(option, args.Positional()[0], read);
    // How many columns and rows of cells the grid gives in this picture; their count is the number
    // of files written.
    const TSheetSize size = SheetCells(read.Picture, grid);
    const std::filesystem::path folder(args.Positional()[1]);
    // Both numbers as wide as their largest, so that the names sort in the
    // order of the cells.
    const auto padded = [](int value, int largest) {
        std::string text = std::to_string(value);
        return std::string(std::to_string(largest).size() - text.size(), '0') + text;
    };
    // Row first, then column, each padded to the width of its largest index: in a sheet of 5 rows
    // and 20 columns, row 3, column 7 is "3_07.png". Ten rows, 0 to 9, pad to one digit.
    const auto cellName = [&](int col, int row) {
        return padded(row, size.Rows - 1) + "_" + padded(col, size.Cols - 1) + ".png";
    };
    std::error_code error;
    // create_directories reports through error instead of throwing; a path that exists as a file
    // fails the is_directory test.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        RaiseError("Cannot create folder " + folder.string());
    // No cell's file may take the place of a file the sheet was read from:
    // only an input in the folder under a cell's name could be one.
    for (const std::string& input : InputFiles({args.Positional()[0]})) {
        // Only an input named exactly as a cell of this sheet could be overwritten; at most nine
        // digits each keeps std::stoi within range.
        static const std::regex cellFile(R"(([0-9]{1,9})_([0-9]{1,9})\.png)");
        const std::string name = std::filesystem::path(input).filename().string();
        std::smatch match;
        if (!std::regex_match(name, match, cellFile))
            continue;
        const int row = std::stoi(match[1]), col = std::stoi(match[2]);
        // The name must also match the padding cellName gives, so "3_7.png" and "3_07.png" are
        // told apart.
        if (row < size.Rows && col < size.Cols && name == cellName(col, row))
            RefuseWritingOverInputs({(folder / name).string()}, {input});
    }
    // One listing of the folder for every cell's save, not one each.
    const TSaveFolderListing listing(folder.string());
    TProgress progress("slice", std::size_t(size.Count()));
    const auto failed = ParallelFor(std::size_t(size.Count()), [&](std::size_t i) {
        // Cell i lies at column i mod Cols and row i div Cols: with 8 columns, i = 19 is column 3,
        // row 2.
        const int col = int(i) % size.Cols, row = int(i) / size.Cols;
        const TBitmap cell = SheetCell(read.Picture, grid, col, row);
        const std::string name = cellName(col, row);
        // Each cell is saved as PNG, the format its ".png" name gives.
        SavePicture(args, FormatForPath(name), (folder / name).string(), cell, grid);
        progress.Step();
    });
    // The first failure in cell order is raised after every save has run, so the files of other
    // cells may already be written.
    for (const auto& message : failed)
        if (message)
            RaiseError(*message);
    return 0;
}

// Parses the --background colour, used by pack and arrange.
TColor32 ParseColour(const std::string& text)
{
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used, 16);
    } catch (const std::exception&) {
        used = 0;
    }
    // A failed parse leaves used at 0 and falls to the same usage error as a text of the wrong
    // length. "FF00FF" gives 0xFF00FF, with no alpha bits set.
    if (used != text.size() || text.size() != 6)
        throw EUsage("--background takes a colour as six hexadecimal digits RRGGBB");
    return TColor32(value);
}

// The pictures in the order of the numbers in their names when every name
// is ROW_COL.EXT as slice writes it (whatever the padding, so that a shell's
// sort of 0_10 before 0_2 does no harm); else in the order given.
std::vector<std::string> InCellOrder(std::vector<std::string> paths)
{
    // Each number may have at most nine digits; a name with longer numbers, or any name not of
    // this form, leaves the whole list in the order given.
    static const std::regex cellName(R"(([0-9]+)_([0-9]+)\.[^.]*)");
    std::vector<std::pair<std::pair<unsigned long long, unsigned long long>, std::string>> numbered;
    for (const std::string& path : paths) {
        const std::string name = std::filesystem::path(path).filename().string();
        std::smatch match;
        if (!std::regex_match(name, match, cellName) || match[1].length() > 9 || match[2].length() > 9)
            return paths;
        numbered.push_back({{std::stoull(match[1]), std::stoull(match[2])}, path});
    }
    // Sorted by row, then column: "0_10.png", "0_2.png", "1_0.png" become 0_2, 0_10, 1_0. The
    // stable sort keeps names with equal numbers, such as "0_02.png" and "0_2.bmp", in the order
    // given.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = numbered[i].second;
    return paths;
}

// Lays cell pictures out as one sheet, written to the first positional word.
int Pack(const TArguments& args)
{
    args.ExpectPositional(2, "an output file and one or more cell pictures", true);
    // Checked so that an absent --cols is refused before args.Integer could fall back to its
    // default of 1.
    if (!args.Has("--cols"))
        throw EUsage("--cols is required");
    const int cols = args.Integer("--cols", 1);
    const int skip = args.Integer("--skip", 0);
    const int margin = args.Integer("--margin", 0);
    const int extrusion = Extrusion(args);
    // Without --background the gaps and margin are 0, the help's 000000.
    const TColor32 background = args.Value("--background") ? ParseColour(*args.Value("--background")) : 0;
    const std::vector<std::string>& words = args.Positional();
    // The first positional word is the output, the rest the cells, put in cell order before the
    // overwrite check.
    const std::vector<std::string> inputs = InCellOrder({words.begin() + 1, words.end()});
    RefuseOverwritingInputs(OutputFormat(args, words[0]), words[0], inputs);
    std::vector<TBitmap> cells(inputs.size());
    TProgress progress("pack", inputs.size());
    // Each picture is read into its own slot; failures are raised afterwards, the first in input
    // order, with that file's name before the message.
    const auto failed = ParallelFor(inputs.size(), [&](std::size_t i) {
        cells[i] = ReadTilesetPicture(inputs[i]).Picture;
        progress.Step();
    });
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (failed[i])
            RaiseError(inputs[i] + ": " + *failed[i]);
    TTilesetGeometry grid;
    // PackSheet fills grid with the layout it made, which the output then keeps.
    const TBitmap sheet = PackSheet(cells, cols, skip, background, grid, margin);
    WriteExtruded(args, words[0], sheet, grid, extrusion);
    return 0;
}

// Lists groups of cells with equal pixels, and with --write saves the sheet without the repeats.
int Dupes(const TArguments& args)
{
    args.ExpectPositional(1, "one input file");
    const std::optional<TGridOption> option = GridOption(args);
    // The --write output is checked against the input before it is read, as the other commands
    // check theirs.
    if (const auto out = args.Value("--write"))
        RefuseOverwritingInputs(OutputFormat(args, *out), *out, {args.Positional()[0]});
    const TTilesetPicture read = ReadTilesetPicture(args.Positional()[0]);
    const TTilesetGeometry grid = GridFor(option, args.Positional()[0], read);
    // Each group is printed as one line of cell indices, counted row by row from 0.
    const std::vector<std::vector<int>> groups = DuplicateCells(read.Picture, grid);
    const TSheetSize size = SheetCells(read.Picture, grid);
    for (const std::vector<int>& group : groups) {
        for (std::size_t i = 0; i < group.size(); ++i)
            std::cout << (i ? " " : "") << group[i];
        std::cout << "\n";
    }
    const auto out = args.Value("--write");
    if (!out)
        return 0;
    // Each cell keeps the first of its group; the others map to it.
    std::vector<int> firstOf(std::size_t(size.Count()));
    for (int i = 0; i < size.Count(); ++i)
        firstOf[std::size_t(i)] = i;
    for (const std::vector<int>& group : groups)
        for (const int member : group)
            firstOf[std::size_t(member)] = group.front();
    // Only cells that are their own first are kept, in index order. With 5 cells and the group {1,
    // 3}, firstOf is 0, 1, 2, 1, 4; cells 0, 1, 2 and 4 are kept at places 0 to 3, and the map
    // printed is 0 0, 1 1, 2 2, 3 1, 4 3.
    std::vector<int> newIndex(std::size_t(size.Count()), -1);
    std::vector<TBitmap> kept;
    for (int i = 0; i < size.Count(); ++i)
        if (firstOf[std::size_t(i)] == i) {
            newIndex[std::size_t(i)] = int(kept.size());
            kept.push_back(SheetCell(read.Picture, grid, i % size.Cols, i / size.Cols));
        }
    TTilesetGeometry packedGrid;
    // The same columns, skip and margin as the input with a background of 0; no kept description
    // is passed, so the output carries only the new grid.
    const TBitmap sheet = PackSheet(kept, size.Cols, grid.Skip, 0, packedGrid, grid.Margin);
    WriteOutput(args, *out, sheet, packedGrid);
    std::cout << "map:\n";
    // Each old index looks its new one up through the first of its group, so a removed repeat
    // gives the place of the cell it equals.
    for (int i = 0; i < size.Count(); ++i)
        std::cout << i << " " << newIndex[std::size_t(firstOf[std::size_t(i)])] << "\n";
    return 0;
}

// Applies the change to the whole picture, or with --per-cell to each cell
// of the grid on its own (ChangeWholePicture, ChangeEachCell), and writes
// the result.
void ApplyEffect(const TArguments& args, const TSheetChange& change, const char* label)
{
    args.ExpectPositional(2, "an input and an output file");
    const std::optional<TGridOption> option = GridOption(args);
    std::vector<std::string> inputs = {args.Positional()[0]};
    // A --presets file is an input too, so the output must not write over it.
    if (const auto presets = args.Value("--presets"))
        inputs.push_back(*presets);
    RefuseOverwritingInputs(OutputFormat(args, args.Positional()[1]), args.Positional()[1], inputs);
    const TTilesetPicture read = ReadTilesetPicture(args.Positional()[0]);
    const TTilesetGeometry grid = GridFor(option, args.Positional()[0], read);
    TBitmap result;
    // Progress is shown only per cell, its total the cell count SheetCells gives.
    if (!args.Has("--per-cell")) {
        result = ChangeWholePicture(read.Picture, change);
    } else {
        TProgress progress(label, std::size_t(SheetCells(read.Picture, grid).Count()));
        result = ChangeEachCell(read.Picture, grid, change, ParallelFor, [&progress] { progress.Step(); });
    }
    // With the file's own grid, a Tiled tileset's description comes back whole.
    WriteOutput(args, args.Positional()[1], result, grid, option ? nullptr : read.Kept.get());
}

int Transform(const TArguments& args)
{
    // Exactly one of the three: counting them lets two, three or none fail the same way.
    const int chosen = int(args.Has("--invert")) + int(args.Has("--rotate")) + int(args.Has("--flip"));
    if (chosen != 1)
        throw EUsage("give one of --invert, --rotate and --flip");
    // moves is set only for turns and flips, which carry pixels to other places in the cell;
    // inverting changes colours where they are and leaves moves empty.
    TPixelChange effect, moves;
    if (args.Has("--invert")) {
        effect = [](TBitmap32& b) { InvertBitmap(&b, &b); };
    } else if (const auto degrees = args.Value("--rotate")) {
        // The conditional throw is an expression, so an unknown angle is refused while the turn is
        // chosen.
        const TTurn turn = *degrees == "90"    ? TTurn::Quarter
                           : *degrees == "180" ? TTurn::Half
                           : *degrees == "270" ? TTurn::ThreeQuarters
                                               : throw EUsage("--rotate takes 90, 180 or 270");
        effect = [turn](TBitmap32& b) { TurnCell(b, turn); };
        moves = effect;
    } else {
        const std::string axis = *args.Value("--flip");
        const TFlip flip = axis == "h"   ? TFlip::Horizontal
                           : axis == "v" ? TFlip::Vertical
                                         : throw EUsage("--flip takes h or v");
        effect = [flip](TBitmap32& b) { FlipCell(b, flip); };
        moves = effect;
    }
    ApplyEffect(args, {effect, moves}, "transform");
    return 0;
}

// The presets file the editor beside this tool uses.
std::string EditorPresetsFile()
{
    // /proc/self/exe names the running program. When read_symlink fails, error is set and self is
    // empty, so the result is the bare file name, found relative to the working directory.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "tessarel.Conv5Pre").string();
}

int Convolve(const TArguments& args)
{
    TConvolutionKernel kernel{};
    int divider = 1;
    // A preset and an explicit kernel are exclusive.
    if (const auto name = args.Value("--preset")) {
        if (args.Has("--kernel") || args.Has("--divider"))
            throw EUsage("give --preset or --kernel with --divider, not both");
        // The presets file given with --presets, else the one beside the program.
        const std::string file = args.Value("--presets").value_or(EditorPresetsFile());
        const TConvolvePresets presets(file);
        const std::vector<TPresetEntry> entries = presets.Entries();
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&name](const TPresetEntry& e) { return e.Name == *name; });
        if (entry == entries.end())
            RaiseError("There is no preset named " + *name + " in " + file);
        // ReadValues hands out index and value pairs: indices 0 to 24 are the weights, and any
        // later index sets the divider, the last such one winning. Its result says whether the
        // preset gave all 25 weights.
        const bool complete = presets.ReadValues(entry->Line, [&](int index, int value) {
            if (index < 25)
                kernel[std::size_t(index)] = value;
            else
                divider = value;
        });
        if (!complete)
            RaiseError("The preset " + *name + " has fewer than 25 weights");
    } else if (const auto weights = args.Value("--kernel")) {
        const std::vector<int> values = ParseIntegerList(*weights, "--kernel");
        if (values.size() != 25)
            throw EUsage("--kernel takes 25 weights, row by row");
        std::copy(values.begin(), values.end(), kernel.begin());
        // An explicit kernel has no divider of its own, so --divider is required with it.
        if (!args.Has("--divider"))
            throw EUsage("--kernel needs --divider");
        divider = args.Integer("--divider", 1);
    } else {
        throw EUsage("give --preset NAME or --kernel K0,...,K24 with --divider N");
    }
    // The divider reaches Convolve5x5 as a std::uint16_t, so it must lie within 1 to 65535; zero
    // is refused too.
    if (divider < 1 || divider > 65535)
        throw EUsage("the divider must lie between 1 and 65535");
    // The kernel is captured by reference; it is a local of this function, which outlasts the
    // ApplyEffect call.
    ApplyEffect(args, {[&kernel, divider](TBitmap32& b) { Convolve5x5(kernel, std::uint16_t(divider), b); }, {}},
                "convolve");
    return 0;
}

int ColorRotate(const TArguments& args)
{
    // --amount has no usable default, so its absence is refused.
    if (!args.Has("--amount"))
        throw EUsage("--amount is required");
    const int amount = args.Integer("--amount", 0);
    if (amount < 1 || amount > 100)
        throw EUsage("--amount takes a number of bits from 1 to 100");
    ApplyEffect(args,
                {[amount](TBitmap32& b) {
                     // The rotation works on a TBitmap: the cell is made one, its colour bits
                     // rotated, and WithAlphaOf joins the result with b's alpha.
                     TBitmap colours = CellPicture(b);
                     RotateBitmapColors(colours, amount);
                     b = WithAlphaOf(colours, b);
                 },
                 {}},
                "rotate-colours");
    return 0;
}

// Looks the text up among the names. An unknown text is a usage error listing every name in the
// order given: "x" against "h" and "v" for --flip gives "--flip takes one of h, v".
template <typename T>
T Named(const std::string& option, const std::string& text, std::initializer_list<std::pair<const char*, T>> names)
{
    std::string known;
    for (const auto& [name, value] : names) {
        if (text == name)
            return value;
        known += (known.empty() ? "" : ", ") + std::string(name);
    }
    throw EUsage(option + " takes one of " + known);
}

// A colour depth asked for with --bits (up to 8) is a table of at most
// 2^bits entries, the transparent one among them; a result that needs more
// is refused rather than written wider than asked.
void CheckFitsBits(const TBitmap& reduced, int bits)
{
    // Depths above 8 bits have no colour table, so there is nothing to hold to.
    if (bits > 8)
        return;
    // --bits 4 allows 1 << 4 = 16 entries: a result of at most 8 bits per pixel with 16 or fewer
    // table entries passes.
    const std::size_t most = std::size_t(1) << bits;
    const std::size_t entries = reduced.Palette().size();
    if (reduced.BitsPerPixel() <= 8 && entries <= most)
        return;
    // Deeper than 8 bits means the reduction kept no table of that size; otherwise the table has
    // too many entries, and the message says when one of them is for the transparent pixels.
    const std::string needs =
        reduced.BitsPerPixel() > 8
            ? "the reduced picture has no colour table that size holds (its mode keeps the colours, or its table "
              "is full and leaves no entry for the transparent pixels)"
            : "the reduced picture needs " + Plural(entries, "entry", "entries") +
                  (reduced.TransparentIndex() >= 0 ? " (one for the transparent pixels)" : "");
    RaiseError("--bits " + std::to_string(bits) + " holds " + Plural(most, "colour", "colours") + ", but " + needs +
               ". No file was written.");
}

// Reduces a picture's colours by a mode or to a palette file, with a dither, and saves it packed
// into the fewest bits that hold its table.
int Reduce(const TArguments& args)
{
    args.ExpectPositional(2, "an input and an output file");
    // --dither is always needed, and exactly one of --mode and --palette: the two Has results are
    // equal when both or neither are given.
    if (!args.Has("--dither") || args.Has("--mode") == args.Has("--palette"))
        throw EUsage("--dither and one of --mode or --palette are required");
    if (args.Has("--metric") && !args.Has("--palette"))
        throw EUsage("--metric goes with --palette");
    const TDitherMode dither = Named<TDitherMode>(
        "--dither", *args.Value("--dither"),
        {{"nearest", TDitherMode::Nearest}, {"floyd-steinberg", TDitherMode::FloydSteinberg},
         {"stucki", TDitherMode::Stucki}, {"sierra", TDitherMode::Sierra}, {"jajuni", TDitherMode::JaJuNI},
         {"stevenson-arce", TDitherMode::SteveArche}, {"burkes", TDitherMode::Burkes},
         {"ordered", TDitherMode::Ordered}});
    // PaletteFile stands for --palette; a --mode replaces it below.
    TColorReduction mode = TColorReduction::PaletteFile;
    TColorMetric metric = TColorMetric::Rgb;
    if (args.Has("--mode"))
        mode = Named<TColorReduction>(
            "--mode", *args.Value("--mode"),
            {{"none", TColorReduction::None}, {"windows20", TColorReduction::Windows20},
             {"windows256", TColorReduction::Windows256}, {"windowsgray", TColorReduction::WindowsGray},
             {"monochrome", TColorReduction::Monochrome}, {"grayscale", TColorReduction::GrayScale},
             {"netscape", TColorReduction::Netscape}, {"quantize", TColorReduction::Quantize},
             {"quantizewindows", TColorReduction::QuantizeWindows}, {"palette", TColorReduction::Palette}});
    if (args.Has("--metric"))
        metric = Named<TColorMetric>("--metric", *args.Value("--metric"),
                                     {{"rgb", TColorMetric::Rgb}, {"oklab", TColorMetric::OkLab}});
    // 8 when not given, but only a --bits given on the command line is held to its size by
    // CheckFitsBits.
    const int bits = args.Integer("--bits", 8);
    if (!std::set<int>{1, 2, 4, 8, 15, 16, 24, 32}.contains(bits))
        throw EUsage("--bits takes 1, 2, 4, 8, 15, 16, 24 or 32");
    const std::optional<TGridOption> option = GridOption(args);
    const TFileFormat& format = OutputFormat(args, args.Positional()[1]);
    std::vector<std::string> inputs = {args.Positional()[0]};
    if (const auto palette = args.Value("--palette"))
        inputs.push_back(*palette);
    // The palette file is an input as well, so the output must not write over it.
    RefuseOverwritingInputs(format, args.Positional()[1], inputs);
    // A bad palette file stops the command before the picture is read.
    const std::vector<TColor32> palette =
        args.Has("--palette") ? LoadPaletteFile(*args.Value("--palette")).Colours : std::vector<TColor32>();
    const TTilesetPicture read = ReadTilesetPicture(args.Positional()[0]);
    const TTilesetGeometry grid = GridFor(option, args.Positional()[0], read);
    TProgress progress("reduce", 100);
    int shown = 0;
    // The progress counts to 100. report steps it once for each percent not yet shown, so a jump
    // from 10 to 25 steps 15 times and a repeated percent steps none; it always returns true.
    const TReduceProgress report = [&](int percent) {
        for (; shown < percent; ++shown)
            progress.Step();
        return true;
    };
    // --palette goes through ReduceToPalette with the chosen metric; every mode goes through
    // ReduceBitmapColors with the bits and the picture's own colour table, which the "palette"
    // mode uses.
    const TBitmap reduced =
        mode == TColorReduction::PaletteFile
            ? ReduceToPalette(read.Picture, palette, dither, metric, report)
            : ReduceBitmapColors(read.Picture, mode, dither, bits, read.Picture.Palette(), report);
    // An empty result is refused before anything is written; for the "palette" mode it means the
    // picture has no colour table.
    if (reduced.Empty())
        RaiseError(mode == TColorReduction::Palette
                       ? "The reduced picture is empty: the picture has no colour table for the \"palette\" mode "
                         "to use. No file was written."
                       : "The reduced picture is empty. No file was written.");
    if (args.Has("--bits"))
        CheckFitsBits(reduced, bits);
    // In the fewest bits that hold the table, as the editor's export packs
    // it; a bitmap, a PNG and a tileset file all keep the table (every
    // writer does, so this is the export's own save).
    SavePicture(args, format, args.Positional()[1], PackIndexedPicture(reduced), grid,
                option ? nullptr : read.Kept.get());
    return 0;
}

int Palette(const TArguments& args)
{
    args.ExpectPositional(2, "an input and an output file");
    // MaxPaletteColours when not given; the message gives 256 as the top.
    const int colours = args.Integer("--colors", int(MaxPaletteColours));
    if (colours < 1 || colours > int(MaxPaletteColours))
        throw EUsage("--colors takes 1 to 256");
    const std::string& in = args.Positional()[0];
    const std::string& out = args.Positional()[1];
    // The output's format is checked before anything is read.
    CheckPaletteWriteName(out);
    // Only the one output path is checked against the input.
    RefuseWritingOverInputs({out}, InputFiles({in}));
    TBitmap picture;
    // A palette file becomes a one-row picture, one pixel a colour, so that ExtractPalette treats
    // both kinds of input the same way.
    if (IsPaletteFileName(in)) {
        // A palette file: its colours as a strip, one pixel each.
        const std::vector<TColor32> read = LoadPaletteFile(in).Colours;
        picture = TBitmap(int(read.size()), 1, 24);
        for (std::size_t i = 0; i < read.size(); ++i)
            picture.SetPixelRGB(int(i), 0, read[i]);
    } else {
        picture = ReadTilesetPicture(in).Picture;
    }
    bool quantised = false;
    const std::vector<TColor32> palette = ExtractPalette(picture, colours, &quantised);
    // With --colors given, quantising is what was asked for, so the warning goes out only without
    // it.
    if (quantised && !args.Has("--colors"))
        Warn(in + " has more than 256 colours: the palette holds 256 chosen by quantising");
    // The input's stem names the palette: "tiles" for "art/tiles.png".
    SavePaletteFile(out, palette, std::filesystem::path(in).stem().string());
    std::cout << out << ": " << Plural(palette.size(), "colour", "colours") << "\n";
    return 0;
}

// Maps follow their tileset: each map on its own, a failing one named and
// the others still done.
int Remap(const TArguments& args)
{
    args.ExpectPositional(1, "at least one map", true);
    const auto tilesetPath = args.Value("--tileset");
    // --tileset has no default.
    if (!tilesetPath)
        throw EUsage("--tileset is required");
    // Exactly one source of moves: a file, or a search by pixels in the old picture.
    if (args.Has("--moves") == args.Has("--from"))
        throw EUsage("give either --moves FILE or --from OLD_PICTURE");
    // The tileset is resolved once and used for every map.
    const TMapTileset tileset = MapTilesetOf(*tilesetPath);
    TCellMoves moves;
    if (const auto file = args.Value("--moves")) {
        moves = ReadCellMoves(ReadFileBytes(*file), *file);
    } else {
        const TPixelMoves found = TilesetMovesByPixels(*args.Value("--from"), *tilesetPath);
        // Each old cell found at several new places is warned about, naming every place; the moves
        // already give it the first.
        for (const TPixelMoves::TRepeat& repeat : found.Repeated) {
            std::string places;
            for (const std::int32_t place : repeat.NewIndices)
                places += (places.empty() ? "" : ", ") + std::to_string(place);
            Warn("old cell " + std::to_string(repeat.OldIndex) + " appears " + std::to_string(repeat.NewIndices.size()) +
                 " times in " + *tilesetPath + " (cells " + places + "); it takes cell " +
                 std::to_string(repeat.NewIndices.front()));
        }
        moves = found.Moves;
    }
    // --dry-run reports what would change and writes nothing.
    const bool write = !args.Has("--dry-run");
    int status = 0;
    for (const std::string& map : args.Positional()) {
        try {
            // A failing map is reported with the same prefix RunCli uses and sets status 1; the
            // maps after it are still done.
            const TMapRemap remap = UpdateMapFile(map, tileset, moves, write, !args.Has("--no-backup"));
            std::cout << MapUpdateSummary(map, remap, tileset, write) << "\n";
        } catch (const ETessarel& e) {
            std::cerr << "tessarel-cli: " + currentCommand + ": " + e.what() + "\n";
            status = 1;
        }
    }
    return status;
}

// "R,C:R,C" or "R,C:R,C:WxH": a block of W x H cells (1 x 1 when left out)
// at row R, column C, and the cell it goes to or is swapped with.
struct TBlockPair {
    // Column and row of the top-left cell and the block's size in cells.
    TCellBlock From;
    int ToCol = 0;
    int ToRow = 0;
};
TBlockPair ParseBlockPair(const std::string& text, const std::string& option)
{
    std::vector<std::string> parts;
    // Splits on every colon: a text without one is one part, and a colon at the end gives an empty
    // last part.
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    const auto cell = [&option](const std::string& part) {
        const std::vector<int> v = ParseIntegerList(part, option);
        if (v.size() != 2)
            throw EUsage(option + " takes ROW,COL:ROW,COL or ROW,COL:ROW,COL:WxH");
        return v;
    };
    // Two parts, or three with a block size; anything else is a usage error.
    if (parts.size() != 2 && parts.size() != 3)
        throw EUsage(option + " takes ROW,COL:ROW,COL or ROW,COL:ROW,COL:WxH");
    const std::vector<int> from = cell(parts[0]), to = cell(parts[1]);
    // The text gives ROW,COL but the block and target take the column first, so the two numbers
    // swap: "2,5:0,0" is the cell at column 5, row 2 going to column 0, row 0.
    TBlockPair pair{{from[1], from[0], 1, 1}, to[1], to[0]};
    if (parts.size() == 3) {
        // "3x2" gives a block 3 cells wide and 2 high.
        const std::size_t x = parts[2].find('x');
        if (x == std::string::npos)
            throw EUsage(option + ": the block's size is WxH");
        pair.From.Width = ParseInteger(parts[2].substr(0, x), option);
        pair.From.Height = ParseInteger(parts[2].substr(x + 1), option);
    }
    return pair;
}

// The anchor names --resize accepts, matched exactly.
constexpr std::pair<std::string_view, TSheetAnchor> SheetAnchors[] = {
    {"top-left", TSheetAnchor::TopLeft},       {"top", TSheetAnchor::Top},
    {"top-right", TSheetAnchor::TopRight},     {"left", TSheetAnchor::Left},
    {"centre", TSheetAnchor::Centre},          {"right", TSheetAnchor::Right},
    {"bottom-left", TSheetAnchor::BottomLeft}, {"bottom", TSheetAnchor::Bottom},
    {"bottom-right", TSheetAnchor::BottomRight}};

// "COLSxROWS" or "COLSxROWS@ANCHOR" (top-left when left out).
std::function<void(TArrangedSheet&, std::optional<TColor32>)> ParseResize(const std::string& text)
{
    // The x must come before any @: in "4x3@top", x is 1 and at is 3. Without an @, at is npos and
    // the rows take the rest of the text.
    const std::size_t at = text.find('@'), x = text.find('x');
    if (x == std::string::npos || x > at)
        throw EUsage("--resize takes COLSxROWS or COLSxROWS@ANCHOR");
    const int cols = ParseInteger(text.substr(0, x), "--resize");
    const int rows = ParseInteger(text.substr(x + 1, at == std::string::npos ? std::string::npos : at - x - 1),
                                  "--resize");
    TSheetAnchor anchor = TSheetAnchor::TopLeft;
    if (at != std::string::npos) {
        const std::string name = text.substr(at + 1);
        const auto* found = std::find_if(std::begin(SheetAnchors), std::end(SheetAnchors),
                                         [&name](const auto& a) { return a.first == name; });
        if (found == std::end(SheetAnchors))
            throw EUsage("--resize: the anchor is one of top-left, top, top-right, left, centre, right, "
                         "bottom-left, bottom, bottom-right");
        anchor = found->second;
    }
    // The step is built now and run after the picture is read; it holds its own copies of the
    // numbers.
    return [cols, rows, anchor](TArrangedSheet& s, std::optional<TColor32> background) {
        ResizeSheet(s, cols, rows, anchor, background);
    };
}

// Applies the arrangement operations in order to the cells of a sheet and writes the result, and
// with --moves the file of where each cell went.
int Arrange(const TArguments& args)
{
    args.ExpectPositional(2, "an input and an output file");
    const std::optional<TGridOption> option = GridOption(args);
    const std::optional<TColor32> background =
        args.Value("--background") ? std::optional(ParseColour(*args.Value("--background"))) : std::nullopt;
    // Every operation is read before any file is.
    using TStep = std::function<void(TArrangedSheet&, std::optional<TColor32>)>;
    std::vector<std::pair<std::string, TStep>> steps;
    // ValuesInOrder keeps the command line's order, which is the order the operations run in;
    // options that are no operation, such as --grid or --moves, are skipped here.
    for (const auto& [name, value] : args.ValuesInOrder()) {
        TStep step;
        if (name == "--swap") {
            const TBlockPair p = ParseBlockPair(value, name);
            // The second block has the size of the first and starts at the target cell.
            step = [p](TArrangedSheet& s, auto) { SwapCells(s, p.From, {p.ToCol, p.ToRow, p.From.Width, p.From.Height}); };
        } else if (name == "--move") {
            const TBlockPair p = ParseBlockPair(value, name);
            step = [p](TArrangedSheet& s, auto) { MoveCells(s, p.From, p.ToCol, p.ToRow); };
        } else if (name == "--insert-row" || name == "--insert-col" || name == "--delete-row" ||
                   name == "--delete-col") {
            const int n = ParseInteger(value, name);
            // Insertions fill the new cells with the background; deletions take none.
            step = name == "--insert-row"   ? TStep([n](TArrangedSheet& s, auto b) { InsertRow(s, n, b); })
                   : name == "--insert-col" ? TStep([n](TArrangedSheet& s, auto b) { InsertColumn(s, n, b); })
                   : name == "--delete-row" ? TStep([n](TArrangedSheet& s, auto) { DeleteRow(s, n); })
                                            : TStep([n](TArrangedSheet& s, auto) { DeleteColumn(s, n); });
        } else if (name == "--resize") {
            step = ParseResize(value);
        } else {
            continue;
        }
        steps.emplace_back(name + " " + value, step);
    }
    // A command without operations is refused before any file is read.
    if (steps.empty())
        throw EUsage("give one or more of --swap, --move, --insert-row, --insert-col, --delete-row, --delete-col "
                     "and --resize");
    const std::string& in = args.Positional()[0];
    const std::string& out = args.Positional()[1];
    const std::optional<std::string> moves = args.Value("--moves");
    RefuseOverwritingInputs(OutputFormat(args, out), out, {in});
    // The --moves file must not write over the input either.
    if (moves)
        RefuseWritingOverInputs({*moves}, InputFiles({in}));
    const TTilesetPicture read = ReadTilesetPicture(in);
    // Checked again with the kept description, which can place a tileset's picture elsewhere.
    RefuseWritingOverInputs(OutputFormat(args, out).SavedPaths(out, read.Kept.get()), InputFiles({in}));
    TArrangedSheet sheet = StartArrangement(read.Picture, GridFor(option, in, read));
    // A failing operation is reported with the option as given, such as "--delete-row 9: ...", and
    // nothing is written.
    for (const auto& [said, step] : steps) {
        try {
            step(sheet, background);
        } catch (const ETessarel& e) {
            RaiseError(said + ": " + e.what());
        }
    }
    // A Tiled tileset's description says what each tile number holds: any
    // cell that changes its number leaves it describing another tile.
    const TKeptDescription* kept = option ? nullptr : read.Kept.get();
    const auto* tiled = dynamic_cast<const TTiledFormat*>(&OutputFormat(args, out));
    bool renumbered = false;
    // Any i whose Places[i] is not i means the cells have other numbers.
    for (std::size_t i = 0; i < sheet.Places.size(); ++i)
        renumbered = renumbered || sheet.Places[i] != std::int32_t(i);
    // Refused only for an output in TTiledFormat that keeps the description, when the description
    // names tiles; --force lets it through.
    if (renumbered && tiled && tiled->Keeps(kept) && kept->NamesTiles && !args.Has("--force"))
        RaiseError(out + ": the tiles of this tileset would get other numbers; their terrain, properties and "
                         "animations would no longer match. Give --force to write it anyway.");
    WriteOutput(args, out, sheet.Picture, sheet.Grid, kept);
    // Written after the picture, so a failed save leaves no moves file.
    if (moves) {
        const std::string text = CellMovesText(sheet.Places);
        SaveFileAtomically(*moves, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    return 0;
}

// Built on first use; RunCli looks commands up in it and PrintOverview lists them in this order.
const std::vector<TCommand>& Commands()
{
    // The "{palette files read}" and "{palette files written}" in the usages of reduce and palette
    // are filled in by HelpText when they are shown.
    static const std::vector<TCommand> commands = {
        {"info", "describe pictures and tileset files", "info FILE... [--grid GRID] [--detect-grid [--tile WxH]]\n"
         "  Size, bits per pixel (with alpha, and how many pixels are fully\n"
         "  transparent, for a picture with transparency), colour-table entries and\n"
         "  compression of each file; for an indexed PNG first what the file holds\n"
         "  (bits per pixel, palette entries, the entries it marks transparent),\n"
         "  then what it is read as;\n"
         "  for a tileset file (or with --grid) also the grid and its cells.\n"
         "  Files are read in parallel; each is reported on its own.\n"
         "  --detect-grid adds the grid the pixels show, as\n"
         "  'detected: W,H,CELL,SKIP,ROWS,COLS,MARGIN CONFIDENCE' (confidence 0 to\n"
         "  1), or 'detected: none' when nothing convincing is found; when a second\n"
         "  grid fits nearly as well, a line 'or: W,H,...' gives it with its own.\n"
         "  --tile WxH gives the cell size: then only the skip, margin, rows and\n"
         "  columns are found (none when the cell does not fit in the picture).",
         {"--grid", "--tile"}, {"--detect-grid"}, Info},
        {"convert", "convert between .sets, .bmp, .png, .tsx and .tsj",
         "convert IN OUT [--grid GRID] [--extrude N] [--format F]\n"
         "  The formats follow the extensions: .sets, .bmp, .png and the Tiled\n"
         "  tilesets .tsx (XML) and .tsj (JSON); any other name is refused unless\n"
         "  --format (sets, bmp, png, tsx or tsj) names the format.\n"
         "  --grid sets the grid a tileset file keeps. A Tiled tileset OUT.tsx is\n"
         "  written with its picture as OUT.png beside it; from a Tiled tileset IN\n"
         "  of the same form, OUT keeps everything IN holds (terrain sets, tile\n"
         "  properties, animations, shapes) and, under IN's file name, the picture\n"
         "  goes where IN names it. A grid that would give the tiles other numbers\n"
         "  (other columns, fewer tiles) is refused unless --force.\n"
         "  --extrude N (0 to 16) moves the cells apart and repeats each cell's edge\n"
         "  pixels N pixels outward (corners: the corner pixel), so that a game\n"
         "  engine sampling the sheet with filtering shows no seams; the skip grows\n"
         "  by 2N and the margin by N, and a tileset file keeps that grid. The\n"
         "  input needs a grid: its own, or --grid.",
         {"--grid", "--extrude", "--png-level", "--format"}, {"--png-indexed", "--force"}, Convert},
        {"slice", "write every cell as a picture", "slice IN OUTDIR [--grid GRID]\n"
         "  Writes each cell of the grid as OUTDIR/ROW_COL.png, each number padded\n"
         "  with zeros to the width of the largest (0_07.png), so that the names\n"
         "  sort in the order of the cells.",
         {"--grid", "--png-level"}, {"--png-indexed"}, Slice},
        {"pack", "lay cell pictures out as a tileset",
         "pack OUT IN... --cols N [--skip S] [--margin M] [--extrude E] [--background RRGGBB]\n"
         "     [--format F]\n"
         "  Lays the pictures out row by row, N to a row, S pixels apart, after a\n"
         "  margin of M pixels (default 0) that also closes the right and bottom;\n"
         "  gaps and margin take the background colour (default 000000). A tileset\n"
         "  file keeps the grid.\n"
         "  When every name is ROW_COL.EXT (as slice writes them) the pictures go\n"
         "  in the order of those numbers, else in the order given.\n"
         "  --extrude E (0 to 16) then extrudes every cell as convert does: each\n"
         "  cell's edge pixels repeated E pixels outward, the skip 2E and the margin\n"
         "  E larger.",
         {"--cols", "--skip", "--margin", "--extrude", "--background", "--png-level", "--format"},
         {"--png-indexed"},
         Pack},
        {"arrange", "swap, move, insert and delete cells, resize the sheet",
         "arrange IN OUT [--grid GRID] OPERATION... [--background RRGGBB] [--moves FILE]\n"
         "  Rearranges the whole cells of the grid, the operations applied in the\n"
         "  order given; cells are named ROW,COL from 0,0 at the top-left:\n"
         "    --swap R,C:R,C[:WxH]     exchanges two blocks of W x H cells (1x1)\n"
         "    --move R,C:R,C[:WxH]     moves a block; the cells where it lands take\n"
         "                             the places it leaves, nothing is overwritten\n"
         "    --insert-row N, --insert-col N\n"
         "                             a new row or column before N (N = the count:\n"
         "                             at the end); the sheet grows by one cell\n"
         "    --delete-row N, --delete-col N\n"
         "                             deletes it; the sheet shrinks by one cell\n"
         "    --resize COLSxROWS[@ANCHOR]\n"
         "                             the sheet of COLS x ROWS cells, the old ones\n"
         "                             kept at the anchor: top-left (the default),\n"
         "                             top, top-right, left, centre, right,\n"
         "                             bottom-left, bottom, bottom-right\n"
         "  Gaps and margin stay. New cells are transparent (the picture gets\n"
         "  alpha), or with --background of that colour. --moves FILE writes where\n"
         "  every original cell went, one line each: the old index and the new one,\n"
         "  or - for a deleted cell (as remap --moves reads it). From a Tiled tileset\n"
         "  whose tiles carry terrain, properties or animations, an arrangement that\n"
         "  gives cells other numbers is refused unless --force.",
         {"--grid", "--swap", "--move", "--insert-row", "--insert-col", "--delete-row", "--delete-col", "--resize",
          "--background", "--moves", "--png-level", "--format"},
         {"--png-indexed", "--force"},
         Arrange},
        {"dupes", "find cells with identical pixels", "dupes IN [--grid GRID] [--write OUT] [--format F]\n"
         "  Prints each group of equal cells (cell indices, row by row from 0) on a\n"
         "  line. With --write, saves the tileset without the duplicates and prints\n"
         "  \"map:\" and each old index with its new one.",
         {"--grid", "--write", "--png-level", "--format"}, {"--png-indexed"}, Dupes},
        {"reduce", "reduce the colours of a picture",
         "reduce IN OUT (--mode M [--bits N] | --palette FILE [--metric rgb|oklab])\n"
         "       --dither D [--grid GRID]\n"
         "  The editor's colour reduction. Modes: none, windows20, windows256,\n"
         "  windowsgray, monochrome, grayscale, netscape, quantize, quantizewindows,\n"
         "  palette. Dithers: nearest, floyd-steinberg, stucki, sierra, jajuni,\n"
         "  stevenson-arce, burkes, ordered. --bits (1, 2, 4, 8, 15, 16, 24, 32;\n"
         "  default 8) sets how many colours quantize chooses (one fewer when\n"
         "  there are transparent pixels, which take an entry of their own).\n"
         "  --bits 1 to 8 given is also a promise: a result whose table needs more\n"
         "  entries than that many bits hold is refused, not written wider.\n"
         "  --palette reduces to the colours of a palette file\n"
         "  ({palette files read}, or a picture's distinct colours),\n"
         "  each pixel taking the exact nearest colour: by RGB distance (--metric rgb,\n"
         "  the default) or as seen, in the OKLab colour space (--metric oklab).\n"
         "  Fully transparent pixels stay transparent. The output format follows\n"
         "  its extension; a tileset file keeps the grid.",
         {"--mode", "--dither", "--bits", "--palette", "--metric", "--grid", "--png-level", "--format"},
         {"--png-indexed"}, Reduce},
        {"palette", "write the palette of a picture or convert a palette file",
         "palette IN OUT [--colors N]\n"
         "  The distinct colours of the picture IN in reading order (fully\n"
         "  transparent pixels left out), or N at most chosen by quantising when it\n"
         "  has more (default 256). IN may also be a palette file\n"
         "  ({palette files read}). OUT is written as its extension says:\n"
         "{palette files written}",
         {"--colors"}, {}, Palette},
        {"convolve", "filter with a 5 x 5 kernel",
         "convolve IN OUT (--preset NAME [--presets FILE] | --kernel K0,...,K24 --divider N)\n"
         "         [--per-cell] [--grid GRID]\n"
         "  The editor's 5 x 5 convolution on the whole picture, or with --per-cell on\n"
         "  each cell of the grid. A preset comes from the presets file beside the\n"
         "  editor (or FILE); a kernel is given row by row from the top.",
         {"--preset", "--presets", "--kernel", "--divider", "--grid", "--png-level", "--format"},
         {"--per-cell", "--png-indexed"},
         Convolve},
        {"rotate-colours", "rotate the colour bits of every pixel",
         "rotate-colours IN OUT --amount N [--per-cell] [--grid GRID]\n"
         "  The editor's colour rotation by N bits (1 to 100).",
         {"--amount", "--grid", "--png-level", "--format"}, {"--per-cell", "--png-indexed"}, ColorRotate},
        {"transform", "invert, turn or flip",
         "transform IN OUT (--invert | --rotate 90|180|270 | --flip h|v) [--per-cell]\n"
         "          [--grid GRID]\n"
         "  The editor's whole-cell transforms on the whole picture, or with --per-cell\n"
         "  on each cell of the grid (a quarter turn of each cell needs square cells).",
         {"--rotate", "--flip", "--grid", "--png-level", "--format"}, {"--invert", "--per-cell", "--png-indexed"},
         Transform},
        {"remap", "renumber the tiles of Tiled maps after their tileset was rearranged",
         "remap MAP... --tileset T.tsx (--moves FILE | --from OLD_PICTURE) [--dry-run]\n"
         "      [--no-backup]\n"
         "  Rewrites the tile numbers of the Tiled maps (.tmx, .tmj, .json) that use\n"
         "  the tileset T (by its file, or a copy in the map whose picture is T's) so\n"
         "  that each tile shows the cell it showed before; everything else in a map\n"
         "  stays as read. --moves FILE says where each cell went, a line per cell:\n"
         "  the old index and the new one, or - for a cell removed. --from OLD_PICTURE\n"
         "  finds each old cell in T's picture by its pixels (opacity included): a\n"
         "  cell found more than once takes the first place, with a warning, and one\n"
         "  found nowhere is removed. Tiles of a removed cell become empty. Each map\n"
         "  is saved atomically, its old content kept as MAP.bak unless --no-backup;\n"
         "  --dry-run prints what would change and writes nothing. A map that cannot\n"
         "  be read or rewritten is named with the reason and left alone.",
         {"--tileset", "--moves", "--from"}, {"--dry-run", "--no-backup"}, Remap},
    };
    return commands;
}

// The help with the lists the registries keep filled in: the palette
// files read and written, the tileset formats and their extensions.
std::string HelpText(std::string_view text)
{
    std::string read, written, extensions, formats;
    for (const TPaletteFormat& format : PaletteFormats()) {
        // Palette formats that are not pictures and have a read label join the read list by
        // extension; a format that writes adds a line of its extension, padded, and its label.
        if (!format.ReadLabel.empty() && format.Kind != TPaletteFormat::TKind::Picture)
            read += (read.empty() ? "" : ", ") + std::string(format.Extension);
        if (format.Write) {
            std::string extension(format.Extension);
            // Pads a shorter extension to six characters so the labels line up; resize would also
            // cut a longer one.
            extension.resize(6, ' ');
            written += "    " + extension + std::string(format.WriteLabel) + "\n";
        }
    }
    for (const TFileFormat& format : FileFormats()) {
        const std::string_view extension = format.Extensions().front();
        extensions += (extensions.empty() ? "" : ", ") + std::string(extension);
        formats += (formats.empty() ? "" : "|") + std::string(extension.substr(1));
    }
    written.pop_back(); // the usage's own line end follows
    const std::pair<std::string_view, const std::string&> lists[] = {{"{palette files read}", read},
                                                                      {"{palette files written}", written},
                                                                      {"{tileset extensions}", extensions},
                                                                      {"{tileset formats}", formats}};
    std::string result(text);
    // Each placeholder is replaced wherever it appears; the search goes on after the text put in,
    // so a list that held the placeholder's name is not expanded again.
    for (const auto& [name, list] : lists)
        for (std::size_t at = result.find(name); at != std::string::npos; at = result.find(name, at + list.size()))
            result.replace(at, name.size(), list);
    return result;
}

void PrintOverview(std::ostream& out)
{
    out << "Usage: tessarel-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const TCommand& c : Commands()) {
        // Padded to 16 characters so that the summaries start in one column.
        std::string name = c.Name;
        name.resize(16, ' ');
        out << "  " << name << c.Summary << "\n";
    }
    // The text passes through HelpText so that the lists of tileset extensions and formats come
    // from the registry.
    out << HelpText("\n'tessarel-cli COMMAND --help' describes a command. Every command that writes\n"
           "pictures writes them atomically, in the format their extension names; PNG files\n"
           "are compressed at zlib level 6 unless --png-level N (0 to 9) says otherwise,\n"
           "and with --png-indexed a picture of at most 256 colours is written as an\n"
           "indexed PNG in the fewest bits that hold them.\n"
           "An output whose extension names no format ({tileset extensions}) is\n"
           "refused unless --format {tileset formats} names one. An output that is one\n"
           "of the command's inputs, by whatever name or link, is refused before anything\n"
           "is written.\n"
           "\n"
           "Tiled tilesets: a .tsx (XML) or .tsj (JSON) file describes the grid (tile width\n"
           "and height, spacing as SKIP, margin, columns, tile count) and names its\n"
           "picture; it is written with the picture as a PNG of its own name beside it.\n"
           "When read, the picture must lie in the description's folder or below it (an\n"
           "absolute path, or one that leaves the folder through .. or a link, is\n"
           "refused) and be a regular .png or .bmp file of the size described; a\n"
           "collection of separate images is refused.\n"
           "\n"
           "GRID is one of:\n"
           "  W,H,CELL,SKIP,ROWS,COLS  the six values of a tileset file\n"
           "  W,H,CELL,SKIP,ROWS,COLS,MARGIN\n"
           "                           the same with a margin: the pixels before the\n"
           "                           first column and above the first row\n"
           "  WxH, WxH+SKIP            cells of W x H pixels, SKIP apart; the rows and\n"
           "                           columns fill the picture\n"
           "  WxH+SKIP@MARGIN          the same after a margin of MARGIN pixels\n"
           "  auto                     the grid the pixels show (see info --detect-grid);\n"
           "                           a picture without one is an error\n"
           "  auto:WxH                 cells of W x H pixels, the skip, margin, rows and\n"
           "                           columns found in the pixels (see --tile)\n"
           "Cell (col, row) starts at (MARGIN + col x (W + SKIP), MARGIN + row x (H + SKIP));\n"
           "a sheet is taken to end with the margin too, where the gap after its last\n"
           "cell does not already give it. A grid that leaves pixels over at the right or\n"
           "bottom beyond that is used with a warning.\n"
           "A tileset file brings its own grid. Messages on stderr begin with\n"
           "'tessarel-cli: COMMAND:'.\n");
}

} // namespace

int RunCli(const std::vector<std::string>& words)
{
    // With no words the overview goes to stderr with status 2; asked for, it goes to stdout with
    // 0.
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintOverview(words.empty() ? std::cerr : std::cout);
        return words.empty() ? 2 : 0;
    }
    const TCommand* command = nullptr;
    // The names in the table are distinct, so at most one command matches.
    for (const TCommand& c : Commands())
        if (words[0] == c.Name)
            command = &c;
    if (!command) {
        std::cerr << "tessarel-cli: unknown command " << words[0] << "\n";
        PrintOverview(std::cerr);
        return 2;
    }
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    // --help anywhere after the command shows its usage and runs nothing, whatever else is given.
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        std::cout << "Usage: tessarel-cli " << HelpText(command->Usage) << "\n";
        return 0;
    }
    // Set before the arguments are parsed, so every warning and error that follows carries the
    // command's name.
    currentCommand = command->Name;
    const std::string prefix = "tessarel-cli: " + currentCommand + ": ";
    try {
        const TArguments args(rest, command->ValueOptions, command->Flags);
        (void)PngLevel(args); // a wrong level is refused before any work
        return command->Run(args);
    } catch (const EUsage& e) {
        // A usage error repeats the command's usage and returns 2. The other handlers print one
        // line each, a bad_alloc and any other standard exception included instead of ending the
        // program, and fall through to status 1.
        std::cerr << prefix << e.what() << "\nUsage: tessarel-cli " << HelpText(command->Usage) << "\n";
        return 2;
    } catch (const ETessarel& e) {
        std::cerr << prefix << e.what() << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << prefix << "Not enough memory to complete the operation\n";
    } catch (const std::exception& e) {
        std::cerr << prefix << "Internal error: " << e.what() << "\n";
    }
    return 1;
}
