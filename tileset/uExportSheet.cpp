/*
 * Picks the formats and file names for an exported sheet, refuses exports whose files are among
 * the inputs, and writes the sheet with optional extrusion. ExportSheet runs SheetForExport and
 * then hands the result to the format's Save. RefuseWritingOverInputs compares the files a save
 * writes with file lists such as InputFiles gives.
 */
#include "tileset/uExportSheet.h"

#include <algorithm>
#include <string_view>

#include "platform/EError.h"
#include "platform/uFilePaths.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uSheetTools.h"

std::vector<std::reference_wrapper<const TFileFormat>> ExportFormats()
{
    std::vector<std::reference_wrapper<const TFileFormat>> formats;
    const auto listed = [&](const TFileFormat& format) {
        // The registry's formats are matched by address, not by name.
        return std::any_of(formats.begin(), formats.end(), [&](const TFileFormat& f) { return &f == &format; });
    };
    // Extensions with no registered format are skipped. The rest keep this fixed order ahead of
    // the registry's own.
    for (const char* extension : {".tsx", ".tsj", ".png", ".sets", ".bmp"})
        if (const TFileFormat* format = FormatOfExtension(extension))
            formats.push_back(*format);
    // A format added to the registry later comes after these.
    for (const TFileFormat& format : FileFormats())
        if (!listed(format))
            formats.push_back(format);
    return formats;
}

std::string WithFormatExtension(const std::string& name, const TFileFormat& format)
{
    if (name.empty())
        return name;
    const std::string::size_type slash = name.find_last_of("/\\");
    const std::string::size_type dot = name.rfind('.');
    // A dot right after the slash begins a name such as "dir/.sets", which is no extension. A dot
    // inside a directory name lies before the slash and is ignored too.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    // Only extensions some format knows are replaced, so "level.v2" keeps ".v2".
    const std::string stem = hasExtension && FormatOfExtension(LowerExtension(name)) ? name.substr(0, dot) : name;
    return stem + std::string(format.Extensions().front());
}

std::string AtlasFileName(const std::string& sheetPath)
{
    if (sheetPath.empty())
        return sheetPath;
    const std::string::size_type slash = sheetPath.find_last_of("/\\");
    const std::string::size_type dot = sheetPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem =
        hasExtension && FormatOfExtension(LowerExtension(sheetPath)) ? sheetPath.substr(0, dot) : sheetPath;
    // "-atlas" goes where a known extension was; WithFormatExtension adds the format's own
    // afterwards.
    return stem + "-atlas";
}

std::vector<std::string> InputFiles(const std::vector<std::string>& inputs)
{
    std::vector<std::string> files;
    for (const std::string& input : inputs)
        for (std::string& file : FormatForPath(input).ReadPaths(input))
            files.push_back(std::move(file));
    return files;
}

void RefuseWritingOverInputs(const std::vector<std::string>& written, const std::vector<std::string>& inputs)
{
    for (const std::string& file : written)
        for (const std::string& input : inputs)
            if (SameFile(file, input))
                RaiseError(file + " is the sheet you are exporting from; choose another name");
}

TExportedSheet SheetForExport(const TBitmap& sheet, const TTilesetGeometry& grid, int extrusion)
{
    // Without extrusion nothing is cut into cells, so a grid that holds no
    // whole cell is written as it is, as a plain save would write it.
    if (extrusion == 0)
        return {sheet, grid};
    TExportedSheet exported;
    // ExtrudeSheet fills exported.Grid through its last argument while returning the picture.
    exported.Picture = ExtrudeSheet(sheet, grid, extrusion, exported.Grid);
    return exported;
}

void ExportSheet(const TFileFormat& format, const std::string& path, const TBitmap& sheet,
                 const TTilesetGeometry& grid, int extrusion)
{
    const TExportedSheet exported = SheetForExport(sheet, grid, extrusion);
    format.Save(path, exported.Picture, exported.Grid);
}

