#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"
#include "tileset/formats/TFileFormat.h"

// Tiled tilesets: a description of the grid, as XML (.tsx) or JSON (.tsj),
// that names its picture, a PNG or BMP file beside it.

// What a description says. A value the file leaves out is -1 (the image's
// width and height, the column and tile counts); the others default to 0.
struct TTiledTileset {
    std::string Name;
    std::int32_t TileWidth = 0;
    std::int32_t TileHeight = 0;
    std::int32_t Spacing = 0;
    std::int32_t Margin = 0;
    std::int32_t TileCount = -1;
    std::int32_t Columns = -1;
    // As the file writes it: relative to the description's folder.
    std::string ImageSource;
    std::int32_t ImageWidth = -1;
    std::int32_t ImageHeight = -1;

    bool operator==(const TTiledTileset&) const = default;
};

// A description as it was read, kept whole so that a save changes only
// what the editor owns (the tile size, spacing, margin, columns, tile count
// and the picture's size) and writes back everything else: terrain and wang
// sets, the tiles' properties, animations and collision shapes, the name,
// version attributes, and whatever later versions of the format add.
struct TKeptDescription {
    // The file it was read from, and its bytes as they were.
    std::string Path;
    bool Json = false;
    std::vector<std::uint8_t> Bytes;
    TTiledTileset Values;
    // Its columns and tiles as opened (where the file leaves them out, as
    // many as fit the picture): the ids its tile data goes by.
    std::int32_t Columns = 0;
    std::int32_t TileCount = 0;
    // Whether it holds data that names tiles by their ids: tiles of its own
    // (properties, animations, shapes), terrain or wang sets.
    bool NamesTiles = false;
};

// The attribute form: <tileset name tilewidth tileheight spacing margin
// tilecount columns> with an <image source width height/> inside, with or
// without an XML declaration. Other elements and attributes are passed
// over. Failures, each naming `file` (the description's path, for the
// message) first:
// - not well-formed XML: "malformed XML: " with the parser's words, line and
//   column;
// - the root is not <tileset>, or a number is missing, not a whole number or
//   out of range (a tile side 1 to 10000, spacing, margin and the image's
//   sides 0 or more, columns and the tile count 1 or more);
// - no <image> of its own, with pictures in its tiles: "a collection of
//   separate images", which this program does not open; with none at all,
//   "names no image";
// - a document type declaration, or an entity it would declare: such a file
//   could not be written back as it was, and nothing it names is fetched.
TTiledTileset ParseTsx(std::span<const std::uint8_t> bytes, const std::string& file);
// The same keys in a JSON object ("image", "imagewidth", "imageheight"); a
// "type" other than "tileset" is refused, malformed JSON reads "malformed
// JSON: " with the parser's words and the offset.
TTiledTileset ParseTsj(std::span<const std::uint8_t> bytes, const std::string& file);

// Every value of the description, attributes in the order above, the
// image's width and height included, after the format version the file
// follows; the values of -1 (not known) are left out. The XML leaves out of
// the name and the path the characters XML cannot hold.
std::vector<std::uint8_t> EncodeTsx(const TTiledTileset& tileset);
std::vector<std::uint8_t> EncodeTsj(const TTiledTileset& tileset);

// The kept description with the values the editor owns set to those of
// `tileset` (its tile size, spacing, margin, columns, tile count, the
// image's source, width and height) and everything else as it was read: in
// XML every element, attribute, comment and the text between them in their
// order, an owned attribute the file lacked added after the others (spacing
// and margin only when not 0); in JSON every key with its value.
std::vector<std::uint8_t> RewriteDescription(const TKeptDescription& kept, const TTiledTileset& tileset);

// The description at `path` (a .tsx or .tsj file) read and checked as
// opening it would, with its picture; none when it cannot be.
std::shared_ptr<const TKeptDescription> ReadKeptDescription(const std::string& path);

// Whether saving the picture with the grid in `format` over `kept` would
// give the tiles other ids than its tile data goes by: the description keeps
// that data (a Tiled tileset of the same form, NamesTiles), and the columns
// change or tiles go. The same columns with as many tiles or more keep
// every id. False without `kept`, and for a grid a save would refuse.
bool TileIdsWouldChange(const TKeptDescription* kept, const TFileFormat& format, const TBitmap& picture,
                        const TTilesetGeometry& grid);

// The path of the picture a description names, refusing every path that
// could reach outside the description's folder: an absolute one, one whose
// steps leave the folder through "..", or one that does so through a
// symbolic link. The picture must be a regular, readable .png or .bmp file.
// Each refusal names the description and the path as written.
std::string TiledImagePath(const std::string& description, const TTiledTileset& tileset);

// The grid a description gives: tile width and height, CellSize the larger
// of them, spacing as Skip, margin as Margin, columns as Cols, and Rows the
// tile count divided by the columns, rounded up (a last row that is not
// full still counts). A missing column count is what fits the picture's
// width; a missing tile count every whole cell that fits. Refused, naming
// the file: image sizes in the description that differ from the picture's,
// and columns or rows that do not fit the picture.
TTilesetGeometry TiledGrid(const TTiledTileset& tileset, const TBitmap& picture, const std::string& file);

// The description of a picture saved as `imageSource` with the grid: the
// columns and rows of whole cells that fit the picture (at most the grid's
// own columns and rows), so that every reader finds its tiles inside the
// picture. A grid with no whole cell in the picture, a negative skip or
// margin, or a picture that is empty, is refused.
TTiledTileset TiledOf(const std::string& name, const TBitmap& picture, const TTilesetGeometry& grid,
                      const std::string& imageSource);

// A Tiled tileset file: the description at its path and its picture, as PNG,
// beside it under the description's name with the extension .png. Saved as
// a pair (SaveFilesAtomically): the picture first.
//
// A description read earlier (SaveKeeping with `kept`, of the same form) is
// written back whole (RewriteDescription). Saved under its own file name
// (Save, or a copy into another folder) its picture goes where its source
// says, relative to it, in the format of its extension, and the source
// stays; under a new name the pair is new: the picture beside it as above.
class TTiledFormat : public TFileFormat {
public:
    bool KeepsGrid() const override { return true; }
    bool PictureApart() const override { return true; }
    // A description names its picture by a path relative to its own, so it
    // is read and written only as files: these two refuse.
    TTilesetPicture Read(std::span<const std::uint8_t> bytes) const override;
    std::vector<std::uint8_t> Write(const TBitmap& picture, const TTilesetGeometry& grid) const override;
    // Reads the description at `path` and the picture it names; everything
    // is checked before the result is returned.
    TTilesetPicture ReadFile(const std::string& path) const override;
    // The description and the picture it names; the description alone when
    // it cannot be read or names no picture that could be.
    std::vector<std::string> ReadPaths(const std::string& path) const override;
    // The picture beside the description first, as it is saved.
    std::vector<std::string> SavedPaths(const std::string& path, const TKeptDescription* kept = nullptr) const override;
    void Save(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid) const override;
    bool TakesCompressionLevel() const override { return true; }
    void SaveAtLevel(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid,
                     int compressionLevel) const override;
    std::shared_ptr<const TKeptDescription> SaveKeeping(const std::string& path, const TBitmap& picture,
                                                        const TTilesetGeometry& grid, int compressionLevel,
                                                        const TKeptDescription* kept) const override;
    // Whether a save to `path` writes `kept` back (same form).
    bool Keeps(const TKeptDescription* kept) const { return kept && kept->Json == json_; }

protected:
    explicit TTiledFormat(bool json) : json_(json) {}

private:
    bool json_;
};

// .tsx
class TTsxFormat final : public TTiledFormat {
public:
    TTsxFormat() : TTiledFormat(false) {}
    std::string_view Name() const override;
    std::span<const std::string_view> Extensions() const override;
};

// .tsj
class TTsjFormat final : public TTiledFormat {
public:
    TTsjFormat() : TTiledFormat(true) {}
    std::string_view Name() const override;
    std::span<const std::string_view> Extensions() const override;
};
