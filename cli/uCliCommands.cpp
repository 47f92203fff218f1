#include "cli/uCliCommands.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "cli/uCliSupport.h"
#include "platform/EError.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uSheetTools.h"

namespace {

struct TCommand {
    const char* Name;
    const char* Summary;
    const char* Usage;
    std::set<std::string> ValueOptions;
    std::set<std::string> Flags;
    int (*Run)(const TArguments&);
};

std::string Plural(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A --grid that is given must be well formed before any file is read.
std::optional<TTilesetGeometry> GridOption(const TArguments& args)
{
    const auto text = args.Value("--grid");
    return text ? std::optional(ParseGrid(*text)) : std::nullopt;
}

std::string Describe(const std::string& path, const TTilesetPicture& read, const std::optional<TTilesetGeometry>& grid)
{
    const TBitmap& p = read.Picture;
    std::ostringstream out;
    out << path << ": " << p.Width() << " x " << p.Height() << ", " << p.BitsPerPixel() << " bits per pixel, ";
    out << (p.Palette().empty() ? std::string("no colour table") : Plural(p.Palette().size(), "colour", "colours") +
                                                                     " in the colour table");
    std::string compression = "uncompressed";
    if (FormatForPath(path).Name() == "Portable Network Graphic")
        compression = "deflate";
    else if (p.SourceEncoding())
        compression = p.BitsPerPixel() == 4 ? "RLE4" : "RLE8";
    else if ((p.BitsPerPixel() == 16 || p.BitsPerPixel() == 32) && p.Masks() != TBitmap::DefaultMasks(p.BitsPerPixel()))
        compression = "bit fields";
    out << ", " << compression << "\n";
    if (grid) {
        const TTilesetGeometry& g = *grid;
        out << "  grid: width " << g.CellWidth << ", height " << g.CellHeight << ", cell size " << g.CellSize
            << ", skip " << g.Skip << ", rows " << g.Rows << ", columns " << g.Cols << "\n";
        try {
            const TSheetSize size = SheetSize(p, g);
            out << "  cells: " << Plural(std::size_t(size.Cols), "column", "columns") << ", "
                << Plural(std::size_t(size.Rows), "row", "rows") << "\n";
        } catch (const ETessarel& e) {
            out << "  cells: " << e.what() << "\n";
        }
    }
    return out.str();
}

int Info(const TArguments& args)
{
    args.ExpectPositional(1, "one or more files", true);
    const std::optional<TTilesetGeometry> option = GridOption(args);
    const std::vector<std::string>& files = args.Positional();
    std::vector<std::string> reports(files.size());
    TProgress progress("info", files.size());
    const auto failed = ParallelFor(files.size(), [&](std::size_t i) {
        const TTilesetPicture read = ReadTilesetPicture(files[i]);
        reports[i] = Describe(files[i], read, option ? option : read.Grid);
        progress.Step();
    });
    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (failed[i]) {
            std::cerr << files[i] << ": " << *failed[i] << "\n";
            status = 1;
        } else {
            std::cout << reports[i];
        }
    }
    return status;
}

int Convert(const TArguments& args)
{
    args.ExpectPositional(2, "an input and an output file");
    const std::optional<TTilesetGeometry> grid = GridOption(args);
    const TTilesetPicture read = ReadTilesetPicture(args.Positional()[0]);
    WriteTilesetPicture(args.Positional()[1], read.Picture, grid.value_or(read.Grid.value_or(TTilesetGeometry{})));
    return 0;
}

int Slice(const TArguments& args)
{
    args.ExpectPositional(2, "an input file and an output folder");
    const std::optional<TTilesetGeometry> option = GridOption(args);
    const TTilesetPicture read = ReadTilesetPicture(args.Positional()[0]);
    const TTilesetGeometry grid = option.value_or(read.Grid.value_or(TTilesetGeometry{}));
    const TSheetSize size = SheetSize(read.Picture, grid);
    const std::filesystem::path folder(args.Positional()[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        RaiseError("Cannot create folder " + folder.string());
    TProgress progress("slice", std::size_t(size.Count()));
    const auto failed = ParallelFor(std::size_t(size.Count()), [&](std::size_t i) {
        const int col = int(i) % size.Cols, row = int(i) / size.Cols;
        const TBitmap cell = SheetCell(read.Picture, grid, col, row);
        const std::string name = std::to_string(row) + "_" + std::to_string(col) + ".png";
        WriteTilesetPicture((folder / name).string(), cell, grid);
        progress.Step();
    });
    for (const auto& message : failed)
        if (message)
            RaiseError(*message);
    return 0;
}

TColor32 ParseColour(const std::string& text)
{
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used, 16);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.size() != 6)
        throw EUsage("--background takes a colour as six hexadecimal digits RRGGBB");
    return TColor32(value);
}

int Pack(const TArguments& args)
{
    args.ExpectPositional(2, "an output file and one or more cell pictures", true);
    if (!args.Has("--cols"))
        throw EUsage("--cols is required");
    const int cols = args.Integer("--cols", 1);
    const int skip = args.Integer("--skip", 0);
    const TColor32 background = args.Value("--background") ? ParseColour(*args.Value("--background")) : 0;
    const std::vector<std::string>& words = args.Positional();
    const std::vector<std::string> inputs(words.begin() + 1, words.end());
    std::vector<TBitmap> cells(inputs.size());
    TProgress progress("pack", inputs.size());
    const auto failed = ParallelFor(inputs.size(), [&](std::size_t i) {
        cells[i] = ReadTilesetPicture(inputs[i]).Picture;
        progress.Step();
    });
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (failed[i])
            RaiseError(inputs[i] + ": " + *failed[i]);
    TTilesetGeometry grid;
    const TBitmap sheet = PackSheet(cells, cols, skip, background, grid);
    WriteTilesetPicture(words[0], sheet, grid);
    return 0;
}

int Dupes(const TArguments& args)
{
    args.ExpectPositional(1, "one input file");
    const std::optional<TTilesetGeometry> option = GridOption(args);
    const TTilesetPicture read = ReadTilesetPicture(args.Positional()[0]);
    const TTilesetGeometry grid = option.value_or(read.Grid.value_or(TTilesetGeometry{}));
    const std::vector<std::vector<int>> groups = DuplicateCells(read.Picture, grid);
    const TSheetSize size = SheetSize(read.Picture, grid);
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
    std::vector<int> newIndex(std::size_t(size.Count()), -1);
    std::vector<TBitmap> kept;
    for (int i = 0; i < size.Count(); ++i)
        if (firstOf[std::size_t(i)] == i) {
            newIndex[std::size_t(i)] = int(kept.size());
            kept.push_back(SheetCell(read.Picture, grid, i % size.Cols, i / size.Cols));
        }
    if (kept.empty())
        RaiseError("The picture holds no whole cell");
    TTilesetGeometry packedGrid;
    const TBitmap sheet = PackSheet(kept, size.Cols, grid.Skip, 0, packedGrid);
    WriteTilesetPicture(*out, sheet, packedGrid);
    std::cout << "map:\n";
    for (int i = 0; i < size.Count(); ++i)
        std::cout << i << " " << newIndex[std::size_t(firstOf[std::size_t(i)])] << "\n";
    return 0;
}

const std::vector<TCommand>& Commands()
{
    static const std::vector<TCommand> commands = {
        {"info", "describe pictures and tileset files", "info FILE... [--grid W,H,CELL,SKIP,ROWS,COLS]\n"
         "  Size, bits per pixel, colour-table entries and compression of each file;\n"
         "  for a tileset file (or with --grid) also the grid and its cells.\n"
         "  Files are read in parallel; each is reported on its own.",
         {"--grid"}, {}, Info},
        {"convert", "convert between .sets, .bmp and .png", "convert IN OUT [--grid W,H,CELL,SKIP,ROWS,COLS]\n"
         "  The formats follow the extensions, as in the editor: .bmp, .png, and the\n"
         "  tileset format for any other. --grid sets the grid a tileset file keeps.",
         {"--grid"}, {}, Convert},
        {"slice", "write every cell as a picture", "slice IN OUTDIR [--grid W,H,CELL,SKIP,ROWS,COLS]\n"
         "  Writes each cell of the grid as OUTDIR/ROW_COL.png.",
         {"--grid"}, {}, Slice},
        {"pack", "lay cell pictures out as a tileset", "pack OUT IN... --cols N [--skip S] [--background RRGGBB]\n"
         "  Lays the pictures out row by row, N to a row, S pixels apart; gaps take\n"
         "  the background colour (default 000000). A tileset file keeps the grid.",
         {"--cols", "--skip", "--background"}, {}, Pack},
        {"dupes", "find cells with identical pixels", "dupes IN [--grid W,H,CELL,SKIP,ROWS,COLS] [--write OUT]\n"
         "  Prints each group of equal cells (cell indices, row by row from 0) on a\n"
         "  line. With --write, saves the tileset without the duplicates and prints\n"
         "  \"map:\" and each old index with its new one.",
         {"--grid", "--write"}, {}, Dupes},
    };
    return commands;
}

void PrintOverview(std::ostream& out)
{
    out << "Usage: tessarel-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const TCommand& c : Commands()) {
        std::string name = c.Name;
        name.resize(16, ' ');
        out << "  " << name << c.Summary << "\n";
    }
    out << "\n'tessarel-cli COMMAND --help' describes a command.\n";
}

} // namespace

int RunCli(const std::vector<std::string>& words)
{
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintOverview(words.empty() ? std::cerr : std::cout);
        return words.empty() ? 2 : 0;
    }
    const TCommand* command = nullptr;
    for (const TCommand& c : Commands())
        if (words[0] == c.Name)
            command = &c;
    if (!command) {
        std::cerr << "tessarel-cli: unknown command " << words[0] << "\n";
        PrintOverview(std::cerr);
        return 2;
    }
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        std::cout << "Usage: tessarel-cli " << command->Usage << "\n";
        return 0;
    }
    try {
        return command->Run(TArguments(rest, command->ValueOptions, command->Flags));
    } catch (const EUsage& e) {
        std::cerr << "tessarel-cli " << command->Name << ": " << e.what() << "\nUsage: tessarel-cli "
                  << command->Usage << "\n";
        return 2;
    } catch (const ETessarel& e) {
        std::cerr << e.what() << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << "Not enough memory to complete the operation\n";
    } catch (const std::exception& e) {
        std::cerr << "Internal error: " << e.what() << "\n";
    }
    return 1;
}
