/*
 * Renumbers the tile references in a map file after the cells of one tileset have moved. The map,
 * XML (.tmx) or JSON (.tmj, .json), is searched for the tileset that is the given one, found by
 * the path of its tileset file or of its picture. TGidMap then sends every global tile number in
 * that tileset's range through the moves, keeping the flip bits and counting renumbered and
 * emptied tiles. XML is read twice: once for the tilesets and compression level, then copied token
 * by token with layer data and gids replaced. JSON is edited as a document tree. UpdateMapFile
 * writes the result, optionally after a backup.
 */
#include "tileset/uTiledMaps.h"

#include <QBuffer>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "platform/EError.h"
#include "platform/uMessageText.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uTiledFormat.h"
#include "tileset/uSheetTools.h"
#include "tileset/uTileLayerData.h"

namespace {

// The top four bits of a tile number: flipped across, down, on the
// diagonal, and turned (hexagonal maps).
constexpr std::uint32_t FlagBits = 0xF0000000u;

std::string Quoted(const std::string& text)
{
    std::string quoted(1, '"');
    quoted += MessageExcerpt(text);
    quoted += '"';
    return quoted;
}

std::string NameOf(const std::string& path)
{
    // The file name alone, for messages.
    return std::filesystem::path(path).filename().string();
}

// std::filesystem::equivalent compares the files themselves, so a path relative to the map and the
// tileset's own path match when they name one file. A path that does not exist gives false rather
// than throwing.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// A path the map gives, from the map's folder.
std::filesystem::path FromMap(const std::string& map, const std::string& relative)
{
    const std::filesystem::path given(relative);
    if (given.is_absolute())
        return given;
    const std::filesystem::path folder = std::filesystem::path(map).parent_path();
    // A map path with no folder, such as "m.tmx", has an empty parent, so "." is used;
    // "maps/a.tmx" with "../t.tsx" gives "maps/../t.tsx".
    return (folder.empty() ? std::filesystem::path(".") : folder) / given;
}

// A tileset of the map: its first number and whether it is ours.
struct TMapSet {
    std::uint32_t First = 0;
    bool Ours = false;
};

// A map's tilesets, and the numbers of ours turned to follow the moves.
class TGidMap {
public:
    // Keeps references to the moves and the tileset, which must outlive it. The sets are sorted by
    // first number so that Map can binary-search them.
    TGidMap(std::vector<TMapSet> sets, const TCellMoves& moves, const TMapTileset& tileset)
        : sets_(std::move(sets)), moves_(moves), tileset_(tileset)
    {
        std::sort(sets_.begin(), sets_.end(), [](const TMapSet& a, const TMapSet& b) { return a.First < b.First; });
    }

    bool UsesTileset() const
    {
        return std::any_of(sets_.begin(), sets_.end(), [](const TMapSet& s) { return s.Ours; });
    }

    // Refuses a tileset that grew into the next one's numbers.
    void CheckRoom(const std::string& map) const
    {
        // Each set's room runs to the next set's first number; the last set has nothing above it
        // and is not checked. Sets starting at 1 and 101 leave room for 100, so a tileset of ours
        // that now holds 120 tiles is refused.
        for (std::size_t i = 0; i + 1 < sets_.size(); ++i) {
            const std::uint32_t room = sets_[i + 1].First - sets_[i].First;
            if (sets_[i].Ours && std::uint32_t(tileset_.TileCount) > room)
                RaiseError(map + ": " + NameOf(tileset_.Description) + " now has " +
                           std::to_string(tileset_.TileCount) + " tiles, but the map numbers only " +
                           std::to_string(room) + " of them before the next tileset's first number (firstgid " +
                           std::to_string(sets_[i + 1].First) + "); the map was left alone");
        }
    }

    // The number `gid` turns into; counts what changes.
    std::uint32_t Map(std::uint32_t gid)
    {
        // An empty cell (0) comes back unchanged, flip bits and all.
        const std::uint32_t id = gid & ~FlagBits;
        if (id == 0)
            return gid;
        // The id belongs to the last set whose first number is at most the id: with sets at 1 and
        // 65, id 64 lands in the first and id 70 in the second.
        const auto after = std::upper_bound(sets_.begin(), sets_.end(), id,
                                            [](std::uint32_t value, const TMapSet& s) { return value < s.First; });
        if (after == sets_.begin())
            RaiseError("tile number " + std::to_string(id) + " lies before every tileset's first number");
        const TMapSet& set = *(after - 1);
        if (!set.Ours)
            return gid;
        const std::uint32_t local = id - set.First;
        // Local indices at or past the moves' old count are not covered by the moves and keep
        // their place.
        const std::int32_t moved = local < std::uint32_t(moves_.OldCount()) ? moves_.NewIndex(std::int32_t(local))
                                                                             : std::int32_t(local);
        // A removed cell leaves an empty tile: 0, with its flip bits dropped too.
        if (moved == TCellMoves::Removed) {
            ++Emptied;
            return 0;
        }
        // The new index must lie inside the tileset as it is now: local 130 in a 128-tile tileset
        // whose moves cover 100 cells is refused.
        if (std::int64_t(moved) >= tileset_.TileCount)
            RaiseError("tile number " + std::to_string(id) + " lies past the " + std::to_string(tileset_.TileCount) +
                       " tiles of " + NameOf(tileset_.Description) + " and is not among the moves");
        if (std::uint32_t(moved) == local)
            return gid;
        ++Renumbered;
        // Flip bits are kept: gid 0x80000005 in the set at 1, with local 4 moved to 9, becomes
        // 0x8000000A.
        return (gid & FlagBits) | (set.First + std::uint32_t(moved));
    }

    // Every number of a layer's data; whether any changed.
    bool MapAll(std::vector<std::uint32_t>& tiles)
    {
        bool changed = false;
        for (std::uint32_t& tile : tiles) {
            const std::uint32_t mapped = Map(tile);
            // Every tile is still mapped after the first change, so the counters cover them all.
            changed = changed || mapped != tile;
            tile = mapped;
        }
        return changed;
    }

    // Totals across all the map's layers and objects, read by the caller once rewriting ends.
    std::int64_t Renumbered = 0;
    std::int64_t Emptied = 0;

private:
    std::vector<TMapSet> sets_;
    const TCellMoves& moves_;
    const TMapTileset& tileset_;
};

// Checked before any map is read: with 64 tiles, a move to 70 is refused with "(0 to 63)".
void CheckMovesFit(const TCellMoves& moves, const TMapTileset& tileset)
{
    const std::int32_t largest = moves.LargestNewIndex();
    if (largest >= tileset.TileCount)
        RaiseError("The moves place a cell at " + std::to_string(largest) + ", but " + NameOf(tileset.Description) +
                   " has " + std::to_string(tileset.TileCount) + " tiles (0 to " +
                   std::to_string(tileset.TileCount - 1) + ")");
}

// The part of a message that names where in the map the fault lies.
struct TPlace {
    std::string Map;
    std::string Layer;
    // "layer", "object layer" or "tileset", as it appears in messages.
    const char* Kind = "layer";

    [[noreturn]] void Refuse(const std::string& what) const
    {
        // Gives messages of the form: map path, colon, kind, quoted name, colon, then the fault,
        // such as the data holding 5 tiles where the layer has 4.
        RaiseError(Map + ": " + Kind + " " + Quoted(Layer) + ": " + what);
    }
};

// Runs a step of one layer, putting the map and the layer before its
// message.
template <typename TStep>
auto InLayer(const TPlace& place, TStep&& step)
{
    try {
        // Only ETessarel is caught, and it is raised again with the place in front; any other
        // exception passes through unchanged. Refuse never returns, so the catch needs no value.
        return step();
    } catch (const ETessarel& e) {
        place.Refuse(e.what());
    }
}

std::optional<std::int64_t> WholeNumber(QStringView text)
{
    bool ok = false;
    // Whitespace around the number is allowed. An empty text, such as a missing attribute gives,
    // or one that does not fit 64 bits gives no value.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// --- XML -----------------------------------------------------------------

QByteArray AsByteArray(std::span<const std::uint8_t> bytes)
{
    // No copy is made: the QByteArray views `bytes`, which the callers keep alive for the whole
    // remap.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

[[noreturn]] void RefuseXml(const std::string& map, const QXmlStreamReader& xml)
{
    RaiseError(map + ": malformed XML: " + xml.errorString().toStdString() + " (line " +
               std::to_string(xml.lineNumber()) + ", column " + std::to_string(xml.columnNumber()) + ")");
}

[[noreturn]] void RefuseDocumentType(const std::string& map)
{
    // Every reading pass refuses a DTD or an entity reference, so such a map is stopped before any
    // new bytes are made.
    RaiseError(map + ": the map holds a document type declaration (<!DOCTYPE>), which Tessarel does not read: "
                     "it could not write the file back as it was");
}

// A missing attribute, a text that is not a whole number, or a number outside least to most is
// refused with the place: a firstgid of "0" against a least of 1 fails.
std::int64_t XmlNumber(const TPlace& place, const QXmlStreamAttributes& a, const char* key, std::int64_t least,
                       std::int64_t most)
{
    const QString name = QString::fromLatin1(key);
    if (!a.hasAttribute(name))
        place.Refuse(std::string("no ") + key + " is given");
    const std::optional<std::int64_t> value = WholeNumber(a.value(name));
    if (!value || *value < least || *value > most)
        place.Refuse(std::string("its ") + key + " " + Quoted(a.value(name).toString().toStdString()) +
                     " is not a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    return *value;
}

// What the first reading learns: the map's tilesets and how to write.
struct TXmlMapFacts {
    // In file order; TGidMap sorts its own copy.
    std::vector<TMapSet> Sets;
    // For each tileset in the order of the file: whether it is the map's own
    // copy of ours, whose counts and picture size follow the tileset.
    std::vector<bool> OwnCopies;
    // The map's compressionlevel clamped to -1..22, or -1 when the map names none.
    int Level = -1;
};

// Whether a tileset of the map is ours; a copy of its own must match the
// tileset's grid and hold no data by tile number.
bool XmlTilesetIsOurs(const std::string& map, const QXmlStreamAttributes& a, QXmlStreamReader& xml,
                      const TMapTileset& tileset)
{
    // An external tileset is ours when its source names the tileset's description file.
    if (a.hasAttribute(QStringLiteral("source"))) {
        const bool ours = SameFile(FromMap(map, a.value(QStringLiteral("source")).toString().toStdString()),
                                   tileset.Description);
        // Consumes everything up to the tileset's end tag, as the embedded branch below also does,
        // so the caller lowers its depth itself.
        xml.skipCurrentElement();
        return ours;
    }
    bool ours = false, namesTiles = false;
    // Depth 1 is the <tileset> itself, so the loop stops on its end tag.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            RefuseDocumentType(map);
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        // Only a direct <image> child decides, by comparing its source with the tileset's picture
        // file.
        if (depth == 2 && xml.name() == QLatin1String("image"))
            ours = SameFile(FromMap(map, xml.attributes().value(QStringLiteral("source")).toString().toStdString()),
                            tileset.Picture);
        // These hold local tile numbers that renumbering would have to follow.
        if (depth == 2 && (xml.name() == QLatin1String("tile") || xml.name() == QLatin1String("wangsets") ||
                           xml.name() == QLatin1String("terraintypes")))
            namesTiles = true;
    }
    if (!ours)
        return false;
    const TPlace place{map, a.value(QStringLiteral("name")).toString().toStdString(), "tileset"};
    if (namesTiles)
        place.Refuse("the map's own copy of " + NameOf(tileset.Description) +
                     " holds data by tile number (tiles of its own, terrain or wang sets), which Tessarel does not "
                     "renumber; the map was left alone");
    // An attribute that is present must match the tileset. A missing spacing or margin reads as 0,
    // and a missing tile width or height reads as -1, which is refused unless the tileset has that
    // value. A spacing of 2 in the map against 1 in the tileset is refused.
    const auto grid = [&](const char* key, std::int32_t own, std::int64_t fallback) {
        const std::int64_t value = a.hasAttribute(QLatin1String(key))
                                       ? XmlNumber(place, a, key, 0, std::numeric_limits<std::int32_t>::max())
                                       : fallback;
        if (value != own)
            place.Refuse(std::string("the map's own copy of the tileset has a ") + key + " of " + std::to_string(value) +
                         ", " + NameOf(tileset.Description) + " " + std::to_string(own) + "; the map was left alone");
    };
    grid("tilewidth", tileset.TileWidth, -1);
    grid("tileheight", tileset.TileHeight, -1);
    grid("spacing", tileset.Spacing, 0);
    grid("margin", tileset.Margin, 0);
    return true;
}

TXmlMapFacts ReadXmlFacts(const QByteArray& data, const std::string& map, const TMapTileset& tileset)
{
    QXmlStreamReader xml(data);
    // Namespaces are off, so prefixed names are read as written; the rewriting pass does the same,
    // so both passes agree.
    xml.setNamespaceProcessing(false);
    TXmlMapFacts facts;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            RefuseDocumentType(map);
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QXmlStreamAttributes a = xml.attributes();
        // The root element must be <map>.
        if (depth == 1) {
            if (xml.name() != QLatin1String("map"))
                RaiseError(map + ": not a Tiled map: its first element is <" + xml.name().toString().toStdString() +
                           ">, not <map>");
            // A compressionlevel of 30 gives 22 and -5 gives -1; a missing or non-numeric one
            // leaves -1.
            if (const auto level = WholeNumber(a.value(QStringLiteral("compressionlevel"))))
                facts.Level = int(std::clamp<std::int64_t>(*level, -1, 22));
        } else if (depth == 2 && xml.name() != QLatin1String("tileset") && xml.name() != QLatin1String("properties") &&
                   xml.name() != QLatin1String("editorsettings")) {
            // The tilesets come before the layers, which name them; the
            // rest is read as it is copied.
            return facts;
        } else if (depth == 2 && xml.name() == QLatin1String("tileset")) {
            const TPlace place{map, a.value(QStringLiteral("name")).toString().toStdString(), "tileset"};
            // The top four bits are flags, so a firstgid must fit below them: 1 to 0x0FFFFFFF.
            const auto first = std::uint32_t(XmlNumber(place, a, "firstgid", 1, ~FlagBits));
            const bool copy = !a.hasAttribute(QStringLiteral("source"));
            facts.Sets.push_back({first, XmlTilesetIsOurs(map, a, xml, tileset)});
            // OwnCopies keeps one entry per <tileset> in file order; RewriteXml counts tilesets
            // the same way to look them up.
            facts.OwnCopies.push_back(copy && facts.Sets.back().Ours);
            --depth;
        }
    }
    // A map with no layers reaches here, and its errors are still checked.
    if (xml.hasError())
        RefuseXml(map, xml);
    return facts;
}

// The attributes as read, `gid` set to `value` or left out when 0.
void WriteAttributesWithGid(QXmlStreamWriter& out, const QXmlStreamAttributes& attributes, std::uint32_t value)
{
    // Attributes keep their order. A gid mapped to 0 is left out, which reads as an empty tile on
    // a <tile> and takes the tile off an object.
    for (const QXmlStreamAttribute& a : attributes) {
        const QString name = a.qualifiedName().toString();
        if (name != QLatin1String("gid"))
            out.writeAttribute(name, a.value().toString());
        else if (value != 0)
            out.writeAttribute(name, QString::number(value));
    }
}

// The embedded tileset of ours takes the tileset's counts and picture size.
void WriteAttributesOwning(QXmlStreamWriter& out, const QXmlStreamAttributes& attributes,
                           const std::vector<std::pair<QString, std::int32_t>>& owned)
{
    for (const QXmlStreamAttribute& a : attributes) {
        const QString name = a.qualifiedName().toString();
        // Only attributes the element already has are replaced and none is added, so a copy
        // without columns stays without them.
        const auto own = std::find_if(owned.begin(), owned.end(), [&](const auto& o) { return o.first == name; });
        out.writeAttribute(name, own == owned.end() ? a.value().toString() : QString::number(own->second));
    }
}

// The tile data being copied: a layer's <data>, or a <chunk> in it.
struct TXmlData {
    // True between the start and end tags of a layer's <data>.
    bool Open = false;
    // Set when <data> names an encoding: its text is then gathered instead of copied.
    bool Encoded = false;
    TLayerDataFormat Format;
    std::int64_t Count = 0;  // tiles of the layer, or of the chunk being read
    // True inside a <chunk>. Chunked stays set once any chunk has been seen, and the counts then
    // belong to chunks.
    bool InChunk = false;
    bool Chunked = false;
    // The <tile> children counted for the current data or chunk, compared by checkElements.
    std::int64_t TileElements = 0;
    // The encoded text as UTF-8, the form DecodeLayerData reads.
    std::string Text;
};

// Copies every token of the map into a new document. Only the own copy's tileset attributes, the
// gids of tiles and objects, and encoded layer data whose numbers change are replaced; everything
// else is written as it was read.
std::vector<std::uint8_t> RewriteXml(const QByteArray& data, const std::string& map, const TXmlMapFacts& facts,
                                     TGidMap& gids, const TMapTileset& tileset)
{
    QXmlStreamReader xml(data);
    xml.setNamespaceProcessing(false);
    QByteArray written;
    written.reserve(data.size() + data.size() / 8);
    // Tile data goes into the buffer as bytes, past the writer, which would
    // take it through UTF-16 and look for characters to escape: CSV and
    // base64 have none. The writer keeps no place of its own in the buffer.
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter out(&buffer);
    const auto writeRaw = [&](const std::string& text) {
        // The writer leaves a start tag open for attributes. Writing empty characters closes it
        // with ">", so the raw bytes land in the element's content rather than inside the tag.
        out.writeCharacters(QString()); // ends the start tag
        buffer.write(text.data(), qint64(text.size()));
    };
    // The names of the open elements, which give each start tag its parent.
    std::vector<QString> path;
    int inTileset = 0;
    // Counts <tileset> elements in file order, as ReadXmlFacts did, to index OwnCopies.
    std::size_t tilesetsSeen = 0;
    bool ownCopy = false;
    TPlace place{map, {}, "layer"};
    std::int64_t layerTiles = 0;
    TXmlData tileData;
    // Checks the count of <tile> elements of a <data> or <chunk>.
    const auto checkElements = [&](std::int64_t count) {
        if (tileData.TileElements != count)
            place.Refuse("the data holds " + std::to_string(tileData.TileElements) + " tiles, but the " +
                         (tileData.InChunk ? "chunk" : "layer") + " has " + std::to_string(count));
        tileData.TileElements = 0;
    };
    // Decodes the text gathered, maps it and writes it back, re-encoded only
    // when a number changed.
    const auto flushText = [&](bool decode) {
        // Text that is not decoded, such as the whitespace between chunks, goes through the
        // writer, which escapes it.
        if (!decode) {
            out.writeCharacters(QString::fromStdString(tileData.Text));
        } else {
            InLayer(place, [&] {
                std::vector<std::uint32_t> tiles = DecodeLayerData(tileData.Text, tileData.Format, tileData.Count);
                // Data that decodes holds nothing the writer would escape.
                writeRaw(gids.MapAll(tiles) ? EncodeLayerData(tiles, tileData.Text, tileData.Format, facts.Level)
                                            : tileData.Text);
                return 0;
            });
        }
        tileData.Text.clear();
    };
    const auto count = [&](const QXmlStreamAttributes& a, const char* what) {
        const std::int64_t w = XmlNumber(place, a, "width", 0, MaxLayerTiles);
        const std::int64_t h = XmlNumber(place, a, "height", 0, MaxLayerTiles);
        // Each side is at most 2^26, so the product fits 64 bits before it is compared: 10000 x
        // 10000 is 100000000, above 67108864, and is refused.
        if (w * h > MaxLayerTiles)
            place.Refuse(std::string("the ") + what + " declares " + std::to_string(w) + " x " + std::to_string(h) +
                         " tiles; Tessarel reads at most " + std::to_string(MaxLayerTiles));
        return w * h;
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            // A map without an XML declaration gets none.
            if (xml.documentVersion().isEmpty())
                break;
            if (xml.isStandaloneDocument())
                out.writeStartDocument(xml.documentVersion().toString(), true);
            else
                out.writeStartDocument(xml.documentVersion().toString());
            // Puts the root element on its own line after the declaration.
            out.writeCharacters(QStringLiteral("\n"));
            break;
        case QXmlStreamReader::StartElement: {
            const QString name = xml.qualifiedName().toString();
            const QXmlStreamAttributes a = xml.attributes();
            const QString parent = path.empty() ? QString() : path.back();
            path.push_back(name);
            // In chunked encoded data, the text gathered since the last chunk is whitespace only.
            // It is written plainly before this tag, so Text then holds only the chunk's own data.
            if (tileData.Open && tileData.Encoded && !tileData.InChunk)
                flushText(false);
            out.writeStartElement(name);
            // Everything inside a <tileset> is copied before the layer rules below are reached.
            // Its <tile> elements carry ids, not gids, so they are never mapped.
            if (inTileset || (path.size() == 2 && name == QLatin1String("tileset"))) {
                ++inTileset;
                // Only the map's own copy of our tileset changes: its counts
                // and its picture's size.
                if (inTileset == 1)
                    ownCopy = tilesetsSeen < facts.OwnCopies.size() && facts.OwnCopies[tilesetsSeen++];
                // ownCopy is set on the outer <tileset> and holds for its children. Only the own
                // copy's tilecount and columns, and the width and height of its direct <image>,
                // are replaced.
                if (inTileset == 1 && ownCopy)
                    WriteAttributesOwning(out, a, {{QStringLiteral("tilecount"), tileset.TileCount},
                                                   {QStringLiteral("columns"), tileset.Columns}});
                else if (inTileset == 2 && ownCopy && name == QLatin1String("image"))
                    WriteAttributesOwning(out, a, {{QStringLiteral("width"), tileset.ImageWidth},
                                                   {QStringLiteral("height"), tileset.ImageHeight}});
                else
                    out.writeAttributes(a);
                break;
            }
            // The layer's place and tile count hold until the next layer; an object group sets the
            // place for its objects' messages.
            if (name == QLatin1String("layer")) {
                place = {map, a.value(QStringLiteral("name")).toString().toStdString(), "layer"};
                layerTiles = count(a, "layer");
            } else if (name == QLatin1String("objectgroup")) {
                place = {map, a.value(QStringLiteral("name")).toString().toStdString(), "object layer"};
            }
            // A <data> counts only directly under <layer>, and its state starts afresh.
            if (name == QLatin1String("data") && parent == QLatin1String("layer")) {
                tileData = {};
                tileData.Open = true;
                tileData.Count = layerTiles;
                tileData.Encoded = a.hasAttribute(QStringLiteral("encoding"));
                // With an encoding, LayerDataFormat checks both words; a compression without an
                // encoding is refused.
                if (tileData.Encoded)
                    tileData.Format = InLayer(place, [&] {
                        return LayerDataFormat(a.value(QStringLiteral("encoding")).toString().toStdString(),
                                               a.value(QStringLiteral("compression")).toString().toStdString());
                    });
                else if (a.hasAttribute(QStringLiteral("compression")))
                    place.Refuse("the data is compressed but names no encoding");
                out.writeAttributes(a);
            } else if (name == QLatin1String("chunk") && tileData.Open && parent == QLatin1String("data")) {
                // Before the first chunk, no <tile> may stand directly in <data>, so tiles and
                // chunks are not mixed at its start.
                if (!tileData.Chunked)
                    checkElements(0);
                tileData.Chunked = tileData.InChunk = true;
                tileData.Count = count(a, "chunk");
                out.writeAttributes(a);
            } else if (name == QLatin1String("tile") && tileData.Open &&
                       (parent == QLatin1String("data") || parent == QLatin1String("chunk"))) {
                if (tileData.Encoded)
                    place.Refuse("the data is encoded but holds <tile> elements");
                ++tileData.TileElements;
                // A <tile> without a gid is empty and reads as 0.
                const std::optional<std::int64_t> gid = a.hasAttribute(QStringLiteral("gid"))
                                                            ? WholeNumber(a.value(QStringLiteral("gid")))
                                                            : std::optional<std::int64_t>(0);
                if (!gid || *gid < 0 || *gid > 0xFFFFFFFFll)
                    place.Refuse("a tile's gid " + Quoted(a.value(QStringLiteral("gid")).toString().toStdString()) +
                                 " is not a tile number");
                const std::uint32_t mapped = InLayer(place, [&] { return gids.Map(std::uint32_t(*gid)); });
                // The attributes are rewritten only when the number changes.
                if (mapped != *gid)
                    WriteAttributesWithGid(out, a, mapped);
                else
                    out.writeAttributes(a);
            } else if (name == QLatin1String("object") && a.hasAttribute(QStringLiteral("gid"))) {
                const std::optional<std::int64_t> gid = WholeNumber(a.value(QStringLiteral("gid")));
                if (!gid || *gid < 0 || *gid > 0xFFFFFFFFll)
                    place.Refuse("an object's gid " + Quoted(a.value(QStringLiteral("gid")).toString().toStdString()) +
                                 " is not a tile number");
                const std::uint32_t mapped = InLayer(place, [&] { return gids.Map(std::uint32_t(*gid)); });
                if (mapped != *gid)
                    WriteAttributesWithGid(out, a, mapped);
                else
                    out.writeAttributes(a);
            } else {
                out.writeAttributes(a);
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QString name = path.back();
            path.pop_back();
            // Ends the tileset elements counted above, the outer <tileset> last.
            if (inTileset) {
                --inTileset;
            } else if (tileData.Open && name == QLatin1String("chunk") && tileData.InChunk) {
                // An encoded chunk is decoded with the chunk's own count; a listed one has its
                // <tile> count checked instead.
                if (tileData.Encoded)
                    flushText(true);
                else
                    checkElements(tileData.Count);
                tileData.InChunk = false;
            } else if (tileData.Open && name == QLatin1String("data")) {
                // Encoded data without chunks is decoded now. Chunked encoded data has only
                // whitespace left, which is written plainly. Listed data without chunks has its
                // <tile> count checked.
                if (tileData.Encoded)
                    flushText(!tileData.Chunked);
                else if (!tileData.Chunked)
                    checkElements(tileData.Count);
                tileData.Open = false;
            }
            // The end tag comes after any raw data, so the data stays inside its element.
            out.writeEndElement();
            break;
        }
        case QXmlStreamReader::Characters:
            // Encoded text is gathered, whitespace included, and not copied; everything else is
            // copied, with CDATA kept as CDATA.
            if (tileData.Open && tileData.Encoded)
            {
                const QByteArray text = xml.text().toUtf8();
                tileData.Text.append(text.constData(), std::size_t(text.size()));
            }
            else if (xml.isCDATA())
                out.writeCDATA(xml.text().toString());
            else
                out.writeCharacters(xml.text().toString());
            break;
        case QXmlStreamReader::Comment:
            out.writeComment(xml.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            out.writeProcessingInstruction(xml.processingInstructionTarget().toString(),
                                           xml.processingInstructionData().toString());
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // The refusal never returns, so nothing falls through to the next case.
            RefuseDocumentType(map);
        case QXmlStreamReader::EndDocument:
            // Closes any element still open.
            out.writeEndDocument();
            break;
        default:
            break;
        }
    }
    // A parse error ends the loop early and is raised here with its line and column.
    if (xml.hasError())
        RefuseXml(map, xml);
    // The file ends with a line break.
    if (!written.endsWith('\n'))
        written.append('\n');
    return {written.begin(), written.end()};
}

TMapRemap RemapXml(std::span<const std::uint8_t> bytes, const std::string& map, const TMapTileset& tileset,
                   const TCellMoves& moves)
{
    const QByteArray data = AsByteArray(bytes);
    // The first pass learns every tileset before any layer is met, since TGidMap needs all of
    // them.
    const TXmlMapFacts facts = ReadXmlFacts(data, map, tileset);
    TGidMap gids(facts.Sets, moves, tileset);
    TMapRemap remap;
    remap.UsesTileset = gids.UsesTileset();
    if (!remap.UsesTileset) {
        // Read to its end all the same: a broken map is named, not passed.
        QXmlStreamReader xml(data);
        while (!xml.atEnd())
            if (const auto token = xml.readNext();
                token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                RefuseDocumentType(map);
        if (xml.hasError())
            RefuseXml(map, xml);
        return remap;
    }
    // Room is checked before rewriting, so a tileset that grew into its neighbour's numbers stops
    // the map with nothing made.
    gids.CheckRoom(map);
    std::vector<std::uint8_t> written = RewriteXml(data, map, facts, gids, tileset);
    remap.Renumbered = gids.Renumbered;
    remap.Emptied = gids.Emptied;
    // Bytes is filled only when Changes() holds; otherwise it stays empty.
    if (remap.Changes())
        remap.Bytes = std::move(written);
    return remap;
}

} // namespace

namespace {

// --- JSON ----------------------------------------------------------------

std::int64_t JsonNumber(const TPlace& place, const QJsonObject& o, const char* key, std::int64_t least,
                        std::int64_t most)
{
    // JSON numbers arrive as doubles. A missing key, a string such as "3", or 2.5 is refused, as
    // is a value outside least to most.
    const QJsonValue value = o.value(QLatin1String(key));
    if (value.isUndefined())
        place.Refuse(std::string("no ") + key + " is given");
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || number != std::floor(number) || number < double(least) || number > double(most))
        place.Refuse(std::string("its ") + key + " is not a whole number from " + std::to_string(least) + " to " +
                     std::to_string(most));
    return std::int64_t(number);
}

std::string JsonName(const QJsonObject& o)
{
    // An empty string when the object has no name.
    return o.value(QStringLiteral("name")).toString().toStdString();
}

// Rewrites a map's layers in JSON: the map's tilesets, its compression
// level and the tile numbers of ours.
class TJsonRewrite {
public:
    // Holds references to the map path and the TGidMap, which must outlive it.
    TJsonRewrite(const std::string& map, TGidMap& gids, int level) : map_(map), gids_(gids), level_(level) {}

    QJsonArray Layers(QJsonArray layers)
    {
        // QJsonArray and QJsonObject hold values, so each layer is taken out, edited and put back;
        // groups recurse into their own layers.
        for (qsizetype i = 0; i < layers.size(); ++i) {
            QJsonObject layer = layers[i].toObject();
            const QString type = layer.value(QStringLiteral("type")).toString();
            if (type == QLatin1String("tilelayer"))
                TileLayer(layer);
            else if (type == QLatin1String("objectgroup"))
                Objects(layer);
            else if (type == QLatin1String("group"))
                layer.insert(QStringLiteral("layers"), Layers(layer.value(QStringLiteral("layers")).toArray()));
            layers[i] = layer;
        }
        return layers;
    }

private:
    // The numbers of one layer's or chunk's "data", as it holds them.
    QJsonValue Data(const TPlace& place, const QJsonValue& data, const TLayerDataFormat* encoded, std::int64_t count)
    {
        if (encoded) {
            // Encoded data in JSON is a base64 string.
            if (!data.isString())
                place.Refuse("the data is base64 but not a string");
            const std::string text = data.toString().toStdString();
            return InLayer(place, [&] {
                std::vector<std::uint32_t> tiles = DecodeLayerData(text, *encoded, count);
                // Unchanged data is returned as it was, so its text stays the same.
                return gids_.MapAll(tiles)
                           ? QJsonValue(QString::fromStdString(EncodeLayerData(tiles, text, *encoded, level_)))
                           : data;
            });
        }
        if (!data.isArray())
            place.Refuse("the data is neither an array of tile numbers nor base64");
        QJsonArray tiles = data.toArray();
        // Unencoded data is an array of tile numbers, one for each tile of the layer or chunk.
        if (tiles.size() != count)
            place.Refuse("the data holds " + std::to_string(tiles.size()) + " tiles, but the " +
                         (inChunk_ ? "chunk" : "layer") + " has " + std::to_string(count));
        bool changed = false;
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            const double number = tiles[i].toDouble(-1);
            if (!tiles[i].isDouble() || number != std::floor(number) || number < 0 || number > 4294967295.0)
                place.Refuse("the data's value " + std::to_string(i) + " (from 0) is not a tile number");
            const std::uint32_t gid = std::uint32_t(number);
            const std::uint32_t mapped = InLayer(place, [&] { return gids_.Map(gid); });
            if (mapped != gid) {
                tiles[i] = qint64(mapped);
                changed = true;
            }
        }
        return changed ? QJsonValue(tiles) : data;
    }

    std::int64_t Count(const TPlace& place, const QJsonObject& o, const char* what)
    {
        // Each side is at most 2^26, so the product fits 64 bits before it is compared with the
        // limit.
        const std::int64_t w = JsonNumber(place, o, "width", 0, MaxLayerTiles);
        const std::int64_t h = JsonNumber(place, o, "height", 0, MaxLayerTiles);
        if (w * h > MaxLayerTiles)
            place.Refuse(std::string("the ") + what + " declares " + std::to_string(w) + " x " + std::to_string(h) +
                         " tiles; Tessarel reads at most " + std::to_string(MaxLayerTiles));
        return w * h;
    }

    void TileLayer(QJsonObject& layer)
    {
        const TPlace place{map_, JsonName(layer), "layer"};
        // A missing encoding reads as "csv".
        const QString encoding = layer.value(QStringLiteral("encoding")).toString(QStringLiteral("csv"));
        const QString compression = layer.value(QStringLiteral("compression")).toString();
        std::optional<TLayerDataFormat> format;
        // Plain CSV leaves `format` empty, so Data expects an array. Any other pair goes through
        // LayerDataFormat, which refuses CSV with a compression.
        if (encoding != QLatin1String("csv") || !compression.isEmpty())
            format = InLayer(place, [&] { return LayerDataFormat(encoding.toStdString(), compression.toStdString()); });
        const TLayerDataFormat* encoded = format ? &*format : nullptr;
        // The layer's own width and height are required and checked even when chunks give the
        // counts.
        const std::int64_t layerTiles = Count(place, layer, "layer");
        if (layer.contains(QStringLiteral("chunks"))) {
            QJsonArray chunks = layer.value(QStringLiteral("chunks")).toArray();
            for (qsizetype i = 0; i < chunks.size(); ++i) {
                QJsonObject chunk = chunks[i].toObject();
                const std::int64_t count = Count(place, chunk, "chunk");
                // inChunk_ only changes the wording of count messages.
                inChunk_ = true;
                chunk.insert(QStringLiteral("data"), Data(place, chunk.value(QStringLiteral("data")), encoded, count));
                inChunk_ = false;
                chunks[i] = chunk;
            }
            layer.insert(QStringLiteral("chunks"), chunks);
        } else {
            // The data of a layer without chunks holds width x height tiles.
            layer.insert(QStringLiteral("data"), Data(place, layer.value(QStringLiteral("data")), encoded, layerTiles));
        }
    }

    void Objects(QJsonObject& group)
    {
        const TPlace place{map_, JsonName(group), "object layer"};
        QJsonArray objects = group.value(QStringLiteral("objects")).toArray();
        for (qsizetype i = 0; i < objects.size(); ++i) {
            QJsonObject object = objects[i].toObject();
            // Objects without a gid are left alone.
            if (!object.contains(QStringLiteral("gid")))
                continue;
            const auto gid = std::uint32_t(JsonNumber(place, object, "gid", 0, 0xFFFFFFFFll));
            const std::uint32_t mapped = InLayer(place, [&] { return gids_.Map(gid); });
            if (mapped == gid)
                continue;
            // A removed cell takes the gid off the object.
            if (mapped == 0)
                object.remove(QStringLiteral("gid"));
            else
                object.insert(QStringLiteral("gid"), qint64(mapped));
            objects[i] = object;
        }
        group.insert(QStringLiteral("objects"), objects);
    }

    const std::string& map_;
    TGidMap& gids_;
    int level_;
    bool inChunk_ = false;
};

TMapRemap RemapJson(std::span<const std::uint8_t> bytes, const std::string& map, const TMapTileset& tileset,
                    const TCellMoves& moves)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(AsByteArray(bytes), &error);
    // Parse errors name the byte offset where they occur.
    if (error.error != QJsonParseError::NoError)
        RaiseError(map + ": malformed JSON: " + error.errorString().toStdString() + " (at byte " +
                   std::to_string(error.offset) + ")");
    if (!document.isObject())
        RaiseError(map + ": not a Tiled map: the JSON is not an object");
    QJsonObject root = document.object();
    const QJsonValue type = root.value(QStringLiteral("type"));
    // A missing type is accepted; one that is present must be "map".
    if (!type.isUndefined() && type.toString() != QLatin1String("map"))
        RaiseError(map + ": not a Tiled map: its type is not \"map\"");
    std::vector<TMapSet> sets;
    // Copied out so that the own copy can be updated and put back.
    QJsonArray tilesets = root.value(QStringLiteral("tilesets")).toArray();
    for (qsizetype i = 0; i < tilesets.size(); ++i) {
        QJsonObject t = tilesets[i].toObject();
        const TPlace place{map, JsonName(t), "tileset"};
        const auto first = std::uint32_t(JsonNumber(place, t, "firstgid", 1, ~FlagBits));
        bool ours = false;
        // An external tileset is ours when its source names the tileset's file; an embedded one is
        // ours when its image is the tileset's picture.
        if (t.contains(QStringLiteral("source"))) {
            ours = SameFile(FromMap(map, t.value(QStringLiteral("source")).toString().toStdString()), tileset.Description);
        } else if (t.contains(QStringLiteral("image")) &&
                   SameFile(FromMap(map, t.value(QStringLiteral("image")).toString().toStdString()), tileset.Picture)) {
            ours = true;
            for (const char* key : {"tiles", "terrains", "wangsets"}) {
                const QJsonValue value = t.value(QLatin1String(key));
                // An empty array is allowed; any other value under these keys refuses the map.
                if (!value.isUndefined() && !(value.isArray() && value.toArray().isEmpty()))
                    place.Refuse("the map's own copy of " + NameOf(tileset.Description) +
                                 " holds data by tile number (tiles of its own, terrain or wang sets), which "
                                 "Tessarel does not renumber; the map was left alone");
            }
            // The same rule as for XML: present values must match, a missing spacing or margin
            // reads as 0, and a missing tile size reads as -1.
            const auto grid = [&](const char* key, std::int32_t own, std::int64_t fallback) {
                const std::int64_t value = t.contains(QLatin1String(key))
                                               ? JsonNumber(place, t, key, 0, std::numeric_limits<std::int32_t>::max())
                                               : fallback;
                if (value != own)
                    place.Refuse(std::string("the map's own copy of the tileset has a ") + key + " of " +
                                 std::to_string(value) + ", " + NameOf(tileset.Description) + " " + std::to_string(own) +
                                 "; the map was left alone");
            };
            grid("tilewidth", tileset.TileWidth, -1);
            grid("tileheight", tileset.TileHeight, -1);
            grid("spacing", tileset.Spacing, 0);
            grid("margin", tileset.Margin, 0);
            // Only keys the copy already has are updated.
            for (const auto& [key, value] : {std::pair{"tilecount", tileset.TileCount}, {"columns", tileset.Columns},
                                             {"imagewidth", tileset.ImageWidth}, {"imageheight", tileset.ImageHeight}})
                if (t.contains(QLatin1String(key)))
                    t.insert(QLatin1String(key), value);
            tilesets[i] = t;
        }
        // The sets stay in file order here; TGidMap sorts them.
        sets.push_back({first, ours});
    }
    TGidMap gids(std::move(sets), moves, tileset);
    TMapRemap remap;
    remap.UsesTileset = gids.UsesTileset();
    // Nothing more needs reading, since the whole document was parsed above.
    if (!remap.UsesTileset)
        return remap;
    gids.CheckRoom(map);
    const QJsonValue level = root.value(QStringLiteral("compressionlevel"));
    // A numeric compressionlevel is clamped to -1..22; anything else gives -1.
    TJsonRewrite rewrite(map, gids, level.isDouble() ? std::clamp(level.toInt(-1), -1, 22) : -1);
    root.insert(QStringLiteral("layers"), rewrite.Layers(root.value(QStringLiteral("layers")).toArray()));
    root.insert(QStringLiteral("tilesets"), tilesets);
    remap.Renumbered = gids.Renumbered;
    remap.Emptied = gids.Emptied;
    if (remap.Changes()) {
        // The document is written anew with indentation, so the original spacing is not kept.
        // QJsonObject also keeps its keys sorted, so their order may differ from the file.
        const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Indented);
        remap.Bytes.assign(json.begin(), json.end());
    }
    return remap;
}

} // namespace

// Builds the facts a map is checked against from a .tsx or .tsj file: its path, its picture path,
// its grid, its kept column and tile counts, and its picture size.
TMapTileset MapTilesetOf(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    if (extension != ".tsx" && extension != ".tsj")
        RaiseError(path + ": maps name their tilesets as Tiled tilesets; give the .tsx or .tsj file");
    const TTilesetPicture read = FormatForPath(path).ReadFile(path);
    const TKeptDescription& kept = *read.Kept;
    TMapTileset tileset;
    tileset.Description = path;
    tileset.Picture = TiledImagePath(path, kept.Values);
    tileset.TileWidth = read.Grid->CellWidth;
    tileset.TileHeight = read.Grid->CellHeight;
    tileset.Spacing = read.Grid->Skip;
    tileset.Margin = read.Grid->Margin;
    tileset.Columns = kept.Columns;
    tileset.TileCount = kept.TileCount;
    tileset.ImageWidth = read.Picture.Width();
    tileset.ImageHeight = read.Picture.Height();
    return tileset;
}

bool IsTiledMapPath(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    // .json counts as a map, as well as .tmx and .tmj.
    return extension == ".tmx" || extension == ".tmj" || extension == ".json";
}

TMapRemap RemapTiledMap(std::span<const std::uint8_t> bytes, const std::string& path, const TMapTileset& tileset,
                        const TCellMoves& moves)
{
    if (!IsTiledMapPath(path))
        RaiseError(path + ": not a Tiled map (.tmx, .tmj or .json)");
    CheckMovesFit(moves, tileset);
    // .tmx is read as XML, and .tmj and .json as JSON. The moves are checked against the tileset
    // before the map is read.
    return LowerExtension(path) == ".tmx" ? RemapXml(bytes, path, tileset, moves) : RemapJson(bytes, path, tileset, moves);
}

TMapRemap UpdateMapFile(const std::string& path, const TMapTileset& tileset, const TCellMoves& moves, bool write,
                        bool backup)
{
    if (!IsTiledMapPath(path))
        RaiseError(path + ": not a Tiled map (.tmx, .tmj or .json)");
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    TMapRemap remap = RemapTiledMap(bytes, path, tileset, moves);
    // Without `write`, or when nothing changed, the counts are returned and no file is touched.
    if (!write || !remap.Changes())
        return remap;
    // The old map is kept whole before the new one replaces it.
    if (backup)
        SaveFileAtomically(path + ".bak", bytes);
    SaveFileAtomically(path, remap.Bytes);
    return remap;
}

std::string MapUpdateSummary(const std::string& path, const TMapRemap& remap, const TMapTileset& tileset,
                             bool written)
{
    const std::string name = NameOf(tileset.Description);
    if (!remap.UsesTileset)
        return path + ": does not use " + name + "; left alone";
    if (!remap.Changes())
        return path + ": no tile of " + name + " moved; left alone";
    // For example "a.tmx: 1 tile renumbered, 3 emptied"; only the renumbered count takes the
    // singular.
    const auto tiles = [](std::int64_t n) { return std::to_string(n) + (n == 1 ? " tile" : " tiles"); };
    return path + ": " + tiles(remap.Renumbered) + " renumbered, " + std::to_string(remap.Emptied) + " emptied" +
           (written ? "" : " (nothing written)");
}

// Finds the cell moves by comparing the old picture with the tileset's current one. Both are cut
// with the current grid's geometry, with the old grid's columns and rows taken from what
// SheetCells gives for the old picture.
TPixelMoves TilesetMovesByPixels(const std::string& oldPicture, const std::string& tileset)
{
    const TTilesetPicture now = ReadTilesetPicture(tileset);
    const TTilesetPicture old = ReadTilesetPicture(oldPicture);
    TTilesetGeometry oldGrid = *now.Grid;
    const TSheetSize size = SheetCells(old.Picture, oldGrid);
    oldGrid.Cols = size.Cols;
    oldGrid.Rows = size.Rows;
    return CellMovesByPixels(old.Picture, oldGrid, now.Picture, *now.Grid);
}
