#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"

struct TKeptDescription;

struct TTilesetPicture {
    TBitmap Picture;
    // Only a tileset file carries grid settings.
    std::optional<TTilesetGeometry> Grid;
    // A Tiled tileset's description as read, for a save to write back
    // whole (TFileFormat::SaveKeeping); none for the other formats.
    std::shared_ptr<const TKeptDescription> Kept = nullptr;
};

// One file format a tileset is opened from and saved to, as pure bytes to
// picture and picture to bytes. A failure throws ETessarel with the message
// the user reads, so nothing half-read ever reaches the caller.
class TFileFormat {
public:
    TFileFormat() = default;
    TFileFormat(const TFileFormat&) = delete;
    TFileFormat& operator=(const TFileFormat&) = delete;
    virtual ~TFileFormat() = default;

    // The file-type label the file dialogs show.
    virtual std::string_view Name() const = 0;
    // Lower case, with the dot.
    virtual std::span<const std::string_view> Extensions() const = 0;
    virtual TTilesetPicture Read(std::span<const std::uint8_t> bytes) const = 0;
    // Reads the file at `path`: Read of its content, unless the file only
    // describes the grid and names a picture kept in a file of its own.
    // Read's failures name the file ("<path>: Bitmap image is not valid",
    // FileReadFailure); one that cannot be opened: "Cannot open file <path>".
    virtual TTilesetPicture ReadFile(const std::string& path) const;
    // Whether the picture lies in a file of its own that the file names (a
    // Tiled tileset): then only ReadFile and the saves work, and Read and
    // Write refuse.
    virtual bool PictureApart() const { return false; }
    // Every file a read of `path` takes its picture and grid from, so that
    // a caller can keep a save from writing over them: `path`, and for a
    // Tiled tileset the picture it names. Never fails.
    virtual std::vector<std::string> ReadPaths(const std::string& path) const { return {path}; }
    // Every file a save to `path` writes, so that a caller can ask before
    // any of them is replaced: `path`, and for a Tiled tileset its picture
    // (where SaveKeeping with `kept` would put it).
    virtual std::vector<std::string> SavedPaths(const std::string& path, const TKeptDescription* kept = nullptr) const
    {
        (void)kept;
        return {path};
    }
    // Whether the file keeps the grid settings; formats that do not ignore
    // `grid` when writing.
    virtual bool KeepsGrid() const { return false; }
    virtual std::vector<std::uint8_t> Write(const TBitmap& picture, const TTilesetGeometry& grid) const = 0;
    // Writes the file atomically (SaveFileAtomically): the bytes of Write,
    // unless the format hands the picture's rows to the file as they lie,
    // which spares a large picture a second copy in memory.
    virtual void Save(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid) const;

    // Whether the format compresses its pixels with deflate, at a zlib level
    // (0 to 9) that SaveAtLevel lets the caller choose.
    virtual bool TakesCompressionLevel() const { return false; }
    // Save at the given zlib level; a format that takes no level saves as
    // Save does.
    virtual void SaveAtLevel(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid,
                             int compressionLevel) const;
    // SaveAtLevel, writing back what `kept` holds beside the picture and the
    // grid where the format can (a Tiled tileset read earlier); returns what
    // the file now holds, for the next save. The other formats save as
    // SaveAtLevel does and return none.
    virtual std::shared_ptr<const TKeptDescription> SaveKeeping(const std::string& path, const TBitmap& picture,
                                                                const TTilesetGeometry& grid, int compressionLevel,
                                                                const TKeptDescription* kept) const;
};
