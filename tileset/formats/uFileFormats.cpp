/*
 * Picks the codec for a path by its extension and routes reads and saves through it. One registry,
 * built on first use, holds one instance of each format and lists them in a fixed order.
 * FormatOfExtension searches that list, and FormatForPath falls back to the Sets format when no
 * format lists the extension. The TFileFormat defaults chain SaveKeeping to SaveAtLevel to Save to
 * Write, so a format overrides only the step it needs.
 */
#include "tileset/formats/uFileFormats.h"

#include <algorithm>
#include <array>

#include "platform/EError.h"
#include "platform/uMessageText.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uPngFormat.h"
#include "tileset/formats/uTiledFormat.h"
#include "tileset/formats/uTilesetFormat.h"

namespace {

struct TRegistry {
    TSetsFormat Sets;
    TBmpFormat Bmp;
    TPngFormat Png;
    TTsxFormat Tsx;
    TTsjFormat Tsj;
    // Members are built in declaration order, so the five formats exist before All takes
    // references to them; those references stay valid as long as the registry does.
    std::array<std::reference_wrapper<const TFileFormat>, 5> All{Sets, Bmp, Png, Tsx, Tsj};
};

const TRegistry& Registry()
{
    // A function-local static: built once, on the first call, with thread-safe initialisation.
    static const TRegistry registry;
    return registry;
}

} // namespace

std::span<const std::reference_wrapper<const TFileFormat>> FileFormats()
{
    return Registry().All;
}

const TFileFormat& FormatForPath(const std::string& path)
{
    // Example: "maps/a.BMP" gives ".bmp", which the Bmp format lists.
    const TFileFormat* format = FormatOfExtension(LowerExtension(path));
    return format ? *format : Registry().Sets;
}

// From the last dot of the file name itself, so that a dot in a folder's
// name does not count.
std::string LowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // Only '/' separates folders here. Example: "dir.v2/file" has its last dot at 3 and nameStart
    // 7, so the name has no extension.
    if (dot == std::string::npos || dot < nameStart)
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return ext;
}

const TFileFormat* FormatOfExtension(const std::string& extension)
{
    for (const TFileFormat& format : FileFormats()) {
        const auto extensions = format.Extensions();
        // The first format in All's order that lists the extension wins.
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            return &format;
    }
    return nullptr;
}

TTilesetPicture ReadTilesetPicture(const std::string& path)
{
    return FormatForPath(path).ReadFile(path);
}

void WriteTilesetPicture(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid)
{
    FormatForPath(path).Save(path, picture, grid);
}

std::shared_ptr<const TKeptDescription> SaveTilesetFile(const std::string& path, const TBitmap& picture,
                                                        const TTilesetGeometry& grid, const TKeptDescription* kept)
{
    // The PNG level is passed to every format; formats that keep the default SaveAtLevel drop it.
    return FormatForPath(path).SaveKeeping(path, picture, grid, TPngFormat::CompressionLevel, kept);
}

// Every writer already keeps the colour table (the PNG writer as a palette
// image, the tileset format through its bitmap), so the export is the
// ordinary save under the name the user chose.
void ExportPicture(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid)
{
    WriteTilesetPicture(path, picture, grid);
}

TTilesetPicture TFileFormat::ReadFile(const std::string& path) const
{
    // Reading happens outside the try, so its failures are not rewrapped; only the codec's errors
    // get the path added.
    const TFileBytes bytes = ReadFileContent(path);
    try {
        return Read(bytes);
    } catch (const ETessarel& e) {
        RaiseError(FileReadFailure(path, e.what()));
    }
}

void TFileFormat::Save(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid) const
{
    SaveFileAtomically(path, Write(picture, grid));
}

void TFileFormat::SaveAtLevel(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid,
                              int) const
{
    // The level is ignored here; a format with its own compression overrides this.
    Save(path, picture, grid);
}

std::shared_ptr<const TKeptDescription> TFileFormat::SaveKeeping(const std::string& path, const TBitmap& picture,
                                                                 const TTilesetGeometry& grid, int compressionLevel,
                                                                 const TKeptDescription*) const
{
    SaveAtLevel(path, picture, grid, compressionLevel);
    // Null means nothing is kept, so the next save has no description to write back.
    return nullptr;
}
