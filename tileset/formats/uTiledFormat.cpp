#include "tileset/formats/uTiledFormat.h"

#include <QByteArray>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "platform/EError.h"
#include "platform/uFilePaths.h"
#include "platform/uMessageText.h"
#include "platform/uQtText.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"

namespace {

// The window holds a cell side to 0..10000 pixels.
constexpr std::int32_t MaxTileSide = 10000;

// The version of the format the descriptions written from a picture follow,
// and of the editor that defined it, as its own files give them: without
// them it warns that the file may be of another version.
constexpr const char* FormatVersion = "1.8";
constexpr const char* WriterVersion = "1.8.2";

[[noreturn]] void Refuse(const std::string& file, const std::string& message)
{
    RaiseError(file + ": " + message);
}

// The picture's path as a message quotes it: it comes from the file and may
// be of any length.
std::string QuotedSource(const TTiledTileset& tileset)
{
    // Appended rather than added up: GCC 12 at -O3 warns falsely of an
    // overlapping copy for the sum.
    std::string quoted(1, '"');
    quoted += MessageExcerpt(tileset.ImageSource);
    quoted += '"';
    return quoted;
}

struct TRange {
    std::int32_t Least;
    std::int32_t Most;
};

// The ranges of the numbers a description holds.
constexpr TRange TileSide{1, MaxTileSide};
constexpr TRange NotNegative{0, std::numeric_limits<std::int32_t>::max()};
constexpr TRange Positive{1, std::numeric_limits<std::int32_t>::max()};

std::int32_t InRange(const std::string& file, const char* key, std::int64_t value, TRange range)
{
    if (value < range.Least || value > range.Most)
        Refuse(file, "the tileset's " + std::string(key) + " is " + std::to_string(value) + "; it must be " +
                         (range.Most == std::numeric_limits<std::int32_t>::max()
                              ? std::to_string(range.Least) + " or more"
                              : std::to_string(range.Least) + " to " + std::to_string(range.Most)));
    return std::int32_t(value);
}

// An attribute's text as a whole number in range; an attribute that is not
// there leaves `fallback`, unless it must be there.
std::int32_t XmlNumber(const std::string& file, const QXmlStreamAttributes& attributes, const char* key, TRange range,
                       std::optional<std::int32_t> fallback)
{
    const QString name = QString::fromLatin1(key);
    if (!attributes.hasAttribute(name)) {
        if (!fallback)
            Refuse(file, "the tileset has no " + std::string(key));
        return *fallback;
    }
    const QString text = attributes.value(name).toString().trimmed();
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        Refuse(file, "the tileset's " + std::string(key) + " \"" + MessageExcerpt(text.toStdString()) + "\" is not a whole number");
    return InRange(file, key, value, range);
}

std::int32_t JsonNumber(const std::string& file, const QJsonObject& object, const char* key, TRange range,
                        std::optional<std::int32_t> fallback)
{
    const QJsonValue value = object.value(QString::fromLatin1(key));
    if (value.isUndefined()) {
        if (!fallback)
            Refuse(file, "the tileset has no " + std::string(key));
        return *fallback;
    }
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || number != std::floor(number) || std::abs(number) > 1e15)
        Refuse(file, "the tileset's " + std::string(key) + " is not a whole number");
    return InRange(file, key, std::int64_t(number), range);
}

// The tileset's own numbers, the same keys in both forms, each read by
// number(key, range, fallback) in the order the checks report them: the
// tile sides must be there; spacing and margin default to 0, the tile count
// and columns to -1 (not known).
template <typename TNumber>
void ReadGridNumbers(TTiledTileset& tileset, const TNumber& number)
{
    tileset.TileWidth = number("tilewidth", TileSide, std::nullopt);
    tileset.TileHeight = number("tileheight", TileSide, std::nullopt);
    tileset.Spacing = number("spacing", NotNegative, 0);
    tileset.Margin = number("margin", NotNegative, 0);
    tileset.TileCount = number("tilecount", Positive, -1);
    tileset.Columns = number("columns", Positive, -1);
}

QByteArray AsByteArray(std::span<const std::uint8_t> bytes)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

const char* CollectionMessage = "a collection of separate images, which Tessarel cannot open; only a tileset of "
                                "one picture opens";

// Skips the element the reader stands on, telling whether an <image> lies
// inside it.
bool SkipElementFindingImage(QXmlStreamReader& xml)
{
    bool image = false;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            image = image || xml.name() == QLatin1String("image");
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return image;
}

// The text without the characters XML 1.0 cannot hold (control characters
// but tab, line feed and carriage return; unpaired surrogates; U+FFFE and
// U+FFFF), which a name from a JSON file or a file name may carry: written
// as they are, they would make a file no reader opens.
QString XmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

std::vector<std::uint8_t> AsBytes(const QByteArray& data)
{
    return {data.begin(), data.end()};
}

// Whole tiles that fit along a side of the picture: the margin before the
// first, the spacing only between them (none is needed after the last).
std::int64_t WholeTiles(std::int64_t side, std::int64_t tile, const TTiledTileset& t)
{
    const std::int64_t room = side - t.Margin + t.Spacing;
    return room < tile + t.Spacing ? 0 : room / (tile + t.Spacing);
}

// The picture's file beside the description: its name with .png, its
// folder "." when the path names none. Taken apart as text, since Qt would
// read a name beginning with a colon as a resource.
std::string PicturePathBeside(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string::size_type dot = path.rfind('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? path.substr(0, dot)
                                 : path;
    return (slash == std::string::npos ? "./" : "") + stem + ".png";
}

} // namespace

namespace {

// The elements of a description that name tiles by their ids.
bool NamesTilesXml(QStringView element)
{
    return element == QLatin1String("tile") || element == QLatin1String("terraintypes") ||
           element == QLatin1String("wangsets");
}

[[noreturn]] void RefuseMalformedXml(const std::string& file, const QXmlStreamReader& xml)
{
    Refuse(file, "malformed XML: " + xml.errorString().toStdString() + " (line " + std::to_string(xml.lineNumber()) +
                     ", column " + std::to_string(xml.columnNumber()) + ")");
}

// A document type declaration could declare entities, even ones that name
// other files; such a description is refused whole, so nothing is fetched
// and nothing is written back changed.
[[noreturn]] void RefuseDocumentType(const std::string& file)
{
    Refuse(file, "the tileset holds a document type declaration (<!DOCTYPE>), which Tessarel does not read: "
                 "it could not write the file back as it was");
}

TTiledTileset ParseTsxNamingTiles(std::span<const std::uint8_t> bytes, const std::string& file, bool& namesTiles)
{
    QXmlStreamReader xml(AsByteArray(bytes));
    xml.setNamespaceProcessing(false);
    TTiledTileset tileset;
    // Its numbers are judged once it is known to be no collection, whose
    // columns are 0.
    QXmlStreamAttributes root;
    bool rootSeen = false, imageSeen = false, tileImages = false;
    namesTiles = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            RefuseDocumentType(file);
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!rootSeen) {
            if (xml.name() != QLatin1String("tileset"))
                Refuse(file, "not a Tiled tileset: its first element is <" + xml.name().toString().toStdString() +
                                 ">, not <tileset>");
            rootSeen = true;
            root = xml.attributes();
            continue;
        }
        namesTiles = namesTiles || NamesTilesXml(xml.name());
        if (xml.name() == QLatin1String("image") && !imageSeen) {
            imageSeen = true;
            const QXmlStreamAttributes a = xml.attributes();
            if (!a.hasAttribute(QStringLiteral("source")))
                Refuse(file, "the tileset's image has no source");
            tileset.ImageSource = a.value(QStringLiteral("source")).toString().toStdString();
            tileset.ImageWidth = XmlNumber(file, a, "width", NotNegative, -1);
            tileset.ImageHeight = XmlNumber(file, a, "height", NotNegative, -1);
            xml.skipCurrentElement();
        } else {
            // Tiles, properties, terrains: only a picture inside matters.
            tileImages = SkipElementFindingImage(xml) || tileImages;
        }
    }
    if (xml.hasError())
        RefuseMalformedXml(file, xml);
    if (!rootSeen)
        Refuse(file, "not a Tiled tileset: no <tileset> element");
    if (!imageSeen)
        Refuse(file, tileImages ? CollectionMessage : "the tileset names no image");
    tileset.Name = root.value(QStringLiteral("name")).toString().toStdString();
    ReadGridNumbers(tileset, [&](const char* key, TRange range, std::optional<std::int32_t> fallback) {
        return XmlNumber(file, root, key, range, fallback);
    });
    return tileset;
}

} // namespace

TTiledTileset ParseTsx(std::span<const std::uint8_t> bytes, const std::string& file)
{
    bool namesTiles = false;
    return ParseTsxNamingTiles(bytes, file, namesTiles);
}

namespace {

QJsonObject ParseTsjObject(std::span<const std::uint8_t> bytes, const std::string& file)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(AsByteArray(bytes), &error);
    if (error.error != QJsonParseError::NoError)
        Refuse(file, "malformed JSON: " + error.errorString().toStdString() + " (at byte " +
                         std::to_string(error.offset) + ")");
    if (!document.isObject())
        Refuse(file, "not a Tiled tileset: the JSON is not an object");
    return document.object();
}

// The keys of a description that name tiles by their ids.
bool NamesTilesJson(const QJsonObject& o)
{
    for (const char* key : {"tiles", "terrains", "wangsets"}) {
        const QJsonValue value = o.value(QLatin1String(key));
        if (!value.isUndefined() && !(value.isArray() && value.toArray().isEmpty()))
            return true;
    }
    return false;
}

} // namespace

TTiledTileset ParseTsj(std::span<const std::uint8_t> bytes, const std::string& file)
{
    const QJsonObject o = ParseTsjObject(bytes, file);
    const QJsonValue type = o.value(QStringLiteral("type"));
    if (!type.isUndefined() && type.toString() != QLatin1String("tileset"))
        Refuse(file, "not a Tiled tileset: its type is not \"tileset\"");
    const QJsonValue image = o.value(QStringLiteral("image"));
    if (image.isUndefined()) {
        // A collection lists its pictures in its tiles.
        const QJsonValue tiles = o.value(QStringLiteral("tiles"));
        bool tileImages = false;
        if (tiles.isArray())
            for (const QJsonValue tile : tiles.toArray())
                tileImages = tileImages || tile.toObject().contains(QStringLiteral("image"));
        Refuse(file, tileImages ? CollectionMessage : "the tileset names no image");
    }
    if (!image.isString())
        Refuse(file, "the tileset's image is not a path");
    TTiledTileset tileset;
    tileset.Name = o.value(QStringLiteral("name")).toString().toStdString();
    ReadGridNumbers(tileset, [&](const char* key, TRange range, std::optional<std::int32_t> fallback) {
        return JsonNumber(file, o, key, range, fallback);
    });
    tileset.ImageSource = image.toString().toStdString();
    tileset.ImageWidth = JsonNumber(file, o, "imagewidth", NotNegative, -1);
    tileset.ImageHeight = JsonNumber(file, o, "imageheight", NotNegative, -1);
    return tileset;
}

std::vector<std::uint8_t> EncodeTsx(const TTiledTileset& tileset)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("tileset"));
    xml.writeAttribute(QStringLiteral("version"), QLatin1String(FormatVersion));
    xml.writeAttribute(QStringLiteral("tiledversion"), QLatin1String(WriterVersion));
    xml.writeAttribute(QStringLiteral("name"), XmlSafe(FromUtf8(tileset.Name)));
    xml.writeAttribute(QStringLiteral("tilewidth"), QString::number(tileset.TileWidth));
    xml.writeAttribute(QStringLiteral("tileheight"), QString::number(tileset.TileHeight));
    xml.writeAttribute(QStringLiteral("spacing"), QString::number(tileset.Spacing));
    xml.writeAttribute(QStringLiteral("margin"), QString::number(tileset.Margin));
    if (tileset.TileCount >= 0)
        xml.writeAttribute(QStringLiteral("tilecount"), QString::number(tileset.TileCount));
    if (tileset.Columns >= 0)
        xml.writeAttribute(QStringLiteral("columns"), QString::number(tileset.Columns));
    xml.writeStartElement(QStringLiteral("image"));
    xml.writeAttribute(QStringLiteral("source"), XmlSafe(FromUtf8(tileset.ImageSource)));
    if (tileset.ImageWidth >= 0)
        xml.writeAttribute(QStringLiteral("width"), QString::number(tileset.ImageWidth));
    if (tileset.ImageHeight >= 0)
        xml.writeAttribute(QStringLiteral("height"), QString::number(tileset.ImageHeight));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return AsBytes(data);
}

std::vector<std::uint8_t> EncodeTsj(const TTiledTileset& tileset)
{
    QJsonObject o;
    o.insert(QStringLiteral("type"), QStringLiteral("tileset"));
    o.insert(QStringLiteral("version"), QLatin1String(FormatVersion));
    o.insert(QStringLiteral("tiledversion"), QLatin1String(WriterVersion));
    o.insert(QStringLiteral("name"), FromUtf8(tileset.Name));
    o.insert(QStringLiteral("tilewidth"), tileset.TileWidth);
    o.insert(QStringLiteral("tileheight"), tileset.TileHeight);
    o.insert(QStringLiteral("spacing"), tileset.Spacing);
    o.insert(QStringLiteral("margin"), tileset.Margin);
    if (tileset.TileCount >= 0)
        o.insert(QStringLiteral("tilecount"), tileset.TileCount);
    if (tileset.Columns >= 0)
        o.insert(QStringLiteral("columns"), tileset.Columns);
    o.insert(QStringLiteral("image"), FromUtf8(tileset.ImageSource));
    if (tileset.ImageWidth >= 0)
        o.insert(QStringLiteral("imagewidth"), tileset.ImageWidth);
    if (tileset.ImageHeight >= 0)
        o.insert(QStringLiteral("imageheight"), tileset.ImageHeight);
    return AsBytes(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

namespace {

// An attribute the editor owns: its new value, and whether a file that
// lacks it gets it.
struct TOwnedAttribute {
    QString Name;
    QString Value;
    bool AddWhenMissing;
};

// The attributes as read, those owned with their new values, then the owned
// ones the element lacked.
void WriteAttributesOwning(QXmlStreamWriter& out, const QXmlStreamAttributes& attributes,
                           const std::vector<TOwnedAttribute>& owned)
{
    std::vector<bool> written(owned.size(), false);
    for (const QXmlStreamAttribute& a : attributes) {
        const QString name = a.qualifiedName().toString();
        QString value = a.value().toString();
        for (std::size_t i = 0; i < owned.size(); ++i)
            if (owned[i].Name == name && !written[i]) {
                value = owned[i].Value;
                written[i] = true;
            }
        out.writeAttribute(name, value);
    }
    for (std::size_t i = 0; i < owned.size(); ++i)
        if (!written[i] && owned[i].AddWhenMissing)
            out.writeAttribute(owned[i].Name, owned[i].Value);
}

// A value the description may leave out: written when known.
void OwnKnown(std::vector<TOwnedAttribute>& owned, const char* name, std::int32_t value, bool add = true)
{
    if (value >= 0)
        owned.push_back({QLatin1String(name), QString::number(value), add});
}

std::vector<TOwnedAttribute> OwnedOfTileset(const TTiledTileset& t)
{
    std::vector<TOwnedAttribute> owned;
    OwnKnown(owned, "tilewidth", t.TileWidth);
    OwnKnown(owned, "tileheight", t.TileHeight);
    // Left out when 0, as they are by default.
    OwnKnown(owned, "spacing", t.Spacing, t.Spacing != 0);
    OwnKnown(owned, "margin", t.Margin, t.Margin != 0);
    OwnKnown(owned, "tilecount", t.TileCount);
    OwnKnown(owned, "columns", t.Columns);
    return owned;
}

std::vector<TOwnedAttribute> OwnedOfImage(const TTiledTileset& t)
{
    std::vector<TOwnedAttribute> owned = {{QStringLiteral("source"), XmlSafe(FromUtf8(t.ImageSource)), true}};
    OwnKnown(owned, "width", t.ImageWidth);
    OwnKnown(owned, "height", t.ImageHeight);
    return owned;
}

// Every token of the description copied in its order; only the owned
// attributes of the root and of its own <image> change.
std::vector<std::uint8_t> RewriteTsx(const TKeptDescription& kept, const TTiledTileset& t)
{
    QXmlStreamReader xml(AsByteArray(kept.Bytes));
    xml.setNamespaceProcessing(false);
    QByteArray data;
    QXmlStreamWriter out(&data);
    int depth = 0;
    bool imageSeen = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            // A file without a declaration gets none.
            if (xml.documentVersion().isEmpty())
                break;
            if (xml.isStandaloneDocument())
                out.writeStartDocument(xml.documentVersion().toString(), true);
            else
                out.writeStartDocument(xml.documentVersion().toString());
            // The reader passes over the line break before the root.
            out.writeCharacters(QStringLiteral("\n"));
            break;
        case QXmlStreamReader::StartElement: {
            ++depth;
            out.writeStartElement(xml.qualifiedName().toString());
            std::vector<TOwnedAttribute> owned;
            if (depth == 1)
                owned = OwnedOfTileset(t);
            else if (depth == 2 && !imageSeen && xml.qualifiedName() == QLatin1String("image")) {
                imageSeen = true;
                owned = OwnedOfImage(t);
            }
            WriteAttributesOwning(out, xml.attributes(), owned);
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            out.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (xml.isCDATA())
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
            RefuseDocumentType(kept.Path);
        case QXmlStreamReader::EndDocument:
            out.writeEndDocument();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        RefuseMalformedXml(kept.Path, xml);
    // The file ends with a line break, as it is written from a picture.
    if (!data.endsWith('\n'))
        data.append('\n');
    return AsBytes(data);
}

// Every key as read; the owned ones set, spacing and margin only when the
// file has them or they are not 0.
std::vector<std::uint8_t> RewriteTsj(const TKeptDescription& kept, const TTiledTileset& t)
{
    QJsonObject o = ParseTsjObject(kept.Bytes, kept.Path);
    const auto own = [&](const char* key, std::int32_t value, bool add = true) {
        const QString name = QLatin1String(key);
        if (value >= 0 && (add || o.contains(name)))
            o.insert(name, value);
    };
    own("tilewidth", t.TileWidth);
    own("tileheight", t.TileHeight);
    own("spacing", t.Spacing, t.Spacing != 0);
    own("margin", t.Margin, t.Margin != 0);
    own("tilecount", t.TileCount);
    own("columns", t.Columns);
    o.insert(QStringLiteral("image"), FromUtf8(t.ImageSource));
    own("imagewidth", t.ImageWidth);
    own("imageheight", t.ImageHeight);
    return AsBytes(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

bool IsTiledPath(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    return extension == ".tsx" || extension == ".tsj";
}

// The last step of a path's text, as it names the file.
std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// Where a save to `path` puts the picture, and the source the description
// gives it.
struct TPicturePlace {
    std::string Path;
    std::string Source;
};

} // namespace

std::vector<std::uint8_t> RewriteDescription(const TKeptDescription& kept, const TTiledTileset& tileset)
{
    return kept.Json ? RewriteTsj(kept, tileset) : RewriteTsx(kept, tileset);
}

std::string TiledImagePath(const std::string& description, const TTiledTileset& tileset)
{
    // Decided on the plain path, never through Qt's file classes: on this
    // system a name beginning with a colon is relative, not a resource.
    namespace fs = std::filesystem;
    const std::string quoted = QuotedSource(tileset);
    if (tileset.ImageSource.empty())
        Refuse(description, "the tileset's image has an empty path");
    const fs::path source(tileset.ImageSource);
    if (source.is_absolute())
        Refuse(description, "the picture's path " + quoted +
                                " is absolute; the picture of a Tiled tileset must lie in the tileset's folder or below it");
    const fs::path cleaned = source.lexically_normal();
    if (!cleaned.empty() && *cleaned.begin() == "..")
        Refuse(description, "the picture's path " + quoted +
                                " leaves the tileset's folder; the picture of a Tiled tileset must lie in it or below it");
    std::error_code error;
    const fs::path folder = fs::absolute(fs::path(description), error).parent_path();
    const fs::path picture = folder / cleaned;
    if (error || !fs::exists(picture, error))
        Refuse(description, "its picture " + quoted + " does not exist");
    // A symbolic link on the way may still lead out of the folder.
    const fs::path root = fs::canonical(folder, error);
    const fs::path real = error ? fs::path() : fs::canonical(picture, error);
    const fs::path within = error ? fs::path() : real.lexically_relative(root);
    if (error || within.empty() || *within.begin() == ".." || within == ".")
        Refuse(description, "its picture " + quoted + " lies outside the tileset's folder through a symbolic link");
    if (!fs::is_regular_file(picture, error))
        Refuse(description, "its picture " + quoted + " is not a regular file");
    if (::access(picture.c_str(), R_OK) != 0)
        Refuse(description, "its picture " + quoted + " cannot be read");
    const std::string extension = LowerExtension(picture.filename().string());
    if (extension != ".png" && extension != ".bmp")
        Refuse(description, "its picture " + quoted + " is not a .png or .bmp file");
    return picture.string();
}

TTilesetGeometry TiledGrid(const TTiledTileset& t, const TBitmap& picture, const std::string& file)
{
    const std::int64_t width = picture.Width(), height = picture.Height();
    if ((t.ImageWidth >= 0 && t.ImageWidth != width) || (t.ImageHeight >= 0 && t.ImageHeight != height))
        Refuse(file, "the tileset gives its picture as " + std::to_string(t.ImageWidth >= 0 ? t.ImageWidth : width) +
                         " x " + std::to_string(t.ImageHeight >= 0 ? t.ImageHeight : height) + " pixels, but " +
                         QuotedSource(t) + " is " +
                         std::to_string(width) + " x " + std::to_string(height));
    const std::int64_t fitCols = WholeTiles(width, t.TileWidth, t), fitRows = WholeTiles(height, t.TileHeight, t);
    const std::int64_t cols = t.Columns >= 0 ? t.Columns : fitCols;
    if (cols < 1)
        Refuse(file, "the picture " + QuotedSource(t) + " (" + std::to_string(width) + " pixels wide) holds no whole tile of " +
                         std::to_string(t.TileWidth) + " pixels");
    const std::int64_t count = t.TileCount >= 0 ? t.TileCount : cols * fitRows;
    const std::int64_t rows = (count + cols - 1) / cols;
    if (cols > fitCols || rows > fitRows || rows < 1)
        Refuse(file, "the tileset's " + std::to_string(cols) + " columns and " + std::to_string(rows) + " rows of " +
                         std::to_string(t.TileWidth) + " x " + std::to_string(t.TileHeight) + " tiles (spacing " +
                         std::to_string(t.Spacing) + ", margin " + std::to_string(t.Margin) +
                         ") do not fit its picture of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels");
    TTilesetGeometry grid;
    grid.CellWidth = t.TileWidth;
    grid.CellHeight = t.TileHeight;
    grid.CellSize = std::max(t.TileWidth, t.TileHeight);
    grid.Skip = t.Spacing;
    grid.Cols = std::int32_t(cols);
    grid.Rows = std::int32_t(rows);
    grid.Margin = t.Margin;
    return grid;
}

TTiledTileset TiledOf(const std::string& name, const TBitmap& picture, const TTilesetGeometry& grid,
                      const std::string& imageSource)
{
    if (picture.Empty())
        RaiseError("Cannot save an empty picture as a Tiled tileset");
    if (grid.CellWidth < 1 || grid.CellHeight < 1 || grid.CellWidth > MaxTileSide || grid.CellHeight > MaxTileSide)
        RaiseError("A Tiled tileset needs cells of 1 to " + std::to_string(MaxTileSide) + " pixels a side; the grid's are " +
                   std::to_string(grid.CellWidth) + " x " + std::to_string(grid.CellHeight));
    if (grid.Skip < 0 || grid.Margin < 0)
        RaiseError("A Tiled tileset cannot have a negative skip or margin (skip " + std::to_string(grid.Skip) +
                   ", margin " + std::to_string(grid.Margin) + ")");
    TTiledTileset t;
    t.Name = name;
    t.TileWidth = grid.CellWidth;
    t.TileHeight = grid.CellHeight;
    t.Spacing = grid.Skip;
    t.Margin = grid.Margin;
    t.ImageSource = imageSource;
    t.ImageWidth = picture.Width();
    t.ImageHeight = picture.Height();
    const std::int64_t cols = std::min<std::int64_t>(WholeTiles(t.ImageWidth, t.TileWidth, t), std::max(grid.Cols, 1));
    const std::int64_t rows = std::min<std::int64_t>(WholeTiles(t.ImageHeight, t.TileHeight, t), std::max(grid.Rows, 1));
    if (cols < 1 || rows < 1)
        RaiseError("A Tiled tileset needs at least one whole cell: the picture of " + std::to_string(t.ImageWidth) +
                   " x " + std::to_string(t.ImageHeight) + " pixels holds no cell of " +
                   std::to_string(grid.CellWidth) + " x " + std::to_string(grid.CellHeight));
    t.Columns = std::int32_t(cols);
    t.TileCount = std::int32_t(std::min<std::int64_t>(cols * rows, std::numeric_limits<std::int32_t>::max()));
    return t;
}

TTilesetPicture TTiledFormat::Read(std::span<const std::uint8_t>) const
{
    RaiseError("A Tiled tileset names its picture by a path beside it, so it is read from its file only");
}

std::vector<std::uint8_t> TTiledFormat::Write(const TBitmap&, const TTilesetGeometry&) const
{
    RaiseError("A Tiled tileset is written with its picture beside it, so it is saved to a file only");
}

namespace {

// The picture's place for a save to `path`: where the kept description's
// source says, relative to `path`, when it is saved under its own file name;
// otherwise beside it under its name (PicturePathBeside).
TPicturePlace PicturePlace(const std::string& path, const TKeptDescription* kept)
{
    namespace fs = std::filesystem;
    if (kept && FileNameOf(path) == FileNameOf(kept->Path)) {
        // Reading it checked that the source stays within the folder.
        const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
        return {(folder / fs::path(kept->Values.ImageSource).lexically_normal()).string(), kept->Values.ImageSource};
    }
    const std::string beside = PicturePathBeside(path);
    return {beside, QFileInfo(PlainFilePath(beside)).fileName().toStdString()};
}

// A source in a folder below the description's, saved into another folder,
// makes that folder; a symbolic link must not lead it out of the
// description's folder.
void MakePictureFolder(const std::string& path, const std::string& picturePath)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute(fs::path(path)).parent_path();
    const fs::path pictureFolder = fs::absolute(fs::path(picturePath)).parent_path();
    std::error_code made, real, root;
    fs::create_directories(pictureFolder, made);
    const fs::path within = fs::canonical(pictureFolder, real).lexically_relative(fs::canonical(folder, root));
    if (made || real || root || within.empty() || *within.begin() == "..")
        RaiseError("Cannot create file " + picturePath + ": its folder cannot be made within the tileset's folder");
}

std::shared_ptr<TKeptDescription> Keep(const std::string& path, bool json, std::span<const std::uint8_t> bytes,
                                       const TTiledTileset& values, bool namesTiles)
{
    auto kept = std::make_shared<TKeptDescription>();
    kept->Path = path;
    kept->Json = json;
    kept->Bytes.assign(bytes.begin(), bytes.end());
    kept->Values = values;
    kept->NamesTiles = namesTiles;
    return kept;
}

} // namespace

TTilesetPicture TTiledFormat::ReadFile(const std::string& path) const
{
    const TFileBytes bytes = ReadFileContent(path);
    bool namesTiles = false;
    TTiledTileset tileset;
    if (json_) {
        tileset = ParseTsj(bytes, path);
        namesTiles = NamesTilesJson(ParseTsjObject(bytes, path));
    } else {
        tileset = ParseTsxNamingTiles(bytes, path, namesTiles);
    }
    const std::string imagePath = TiledImagePath(path, tileset);
    TTilesetPicture read;
    try {
        // Read here rather than through ReadTilesetPicture, whose message
        // would name the picture's path a second time.
        read.Picture = FormatForPath(imagePath).Read(ReadFileContent(imagePath)).Picture;
    } catch (const ETessarel& e) {
        Refuse(path, "its picture " + QuotedSource(tileset) + ": " + ReadFailureText(e.what()));
    }
    read.Grid = TiledGrid(tileset, read.Picture, path);
    const std::shared_ptr<TKeptDescription> kept = Keep(path, json_, bytes, tileset, namesTiles);
    kept->Columns = read.Grid->Cols;
    kept->TileCount = tileset.TileCount >= 0 ? tileset.TileCount : read.Grid->Cols * read.Grid->Rows;
    read.Kept = kept;
    return read;
}

std::vector<std::string> TTiledFormat::ReadPaths(const std::string& path) const
{
    // A description that cannot be read names no picture to count.
    try {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
        const TTiledTileset tileset = json_ ? ParseTsj(bytes, path) : ParseTsx(bytes, path);
        return {path, TiledImagePath(path, tileset)};
    } catch (const ETessarel&) {
        return {path};
    }
}

std::vector<std::string> TTiledFormat::SavedPaths(const std::string& path, const TKeptDescription* kept) const
{
    return {PicturePlace(path, Keeps(kept) ? kept : nullptr).Path, path};
}

void TTiledFormat::Save(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid) const
{
    SaveAtLevel(path, picture, grid, TPngFormat::CompressionLevel);
}

void TTiledFormat::SaveAtLevel(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid,
                               int compressionLevel) const
{
    SaveKeeping(path, picture, grid, compressionLevel, nullptr);
}

std::shared_ptr<const TKeptDescription> TTiledFormat::SaveKeeping(const std::string& path, const TBitmap& picture,
                                                                  const TTilesetGeometry& grid, int compressionLevel,
                                                                  const TKeptDescription* kept) const
{
    const TKeptDescription* own = Keeps(kept) ? kept : nullptr;
    const TPicturePlace place = PicturePlace(path, own);
    const std::string name = own ? own->Values.Name : QFileInfo(PlainFilePath(path)).completeBaseName().toStdString();
    const TTiledTileset tileset = TiledOf(name, picture, grid, place.Source);
    const std::vector<std::uint8_t> description =
        own ? RewriteDescription(*own, tileset) : json_ ? EncodeTsj(tileset) : EncodeTsx(tileset);
    if (own)
        MakePictureFolder(path, place.Path);
    // The picture in the format its name gives: a description read earlier
    // may name a bitmap.
    const std::vector<std::uint8_t> pictureBytes = LowerExtension(place.Path) == ".bmp"
                                                       ? FormatForPath(place.Path).Write(picture, grid)
                                                       : EncodePng(picture, compressionLevel);
    const std::array<TFileToSave, 2> files = {TFileToSave{place.Path, pictureBytes}, TFileToSave{path, description}};
    SaveFilesAtomically(files);
    const std::shared_ptr<TKeptDescription> written = Keep(path, json_, description, tileset, own && own->NamesTiles);
    written->Columns = tileset.Columns;
    written->TileCount = tileset.TileCount;
    return written;
}

std::shared_ptr<const TKeptDescription> ReadKeptDescription(const std::string& path)
{
    if (!IsTiledPath(path))
        return nullptr;
    try {
        return FormatForPath(path).ReadFile(path).Kept;
    } catch (const ETessarel&) {
        return nullptr;
    }
}

bool TileIdsWouldChange(const TKeptDescription* kept, const TFileFormat& format, const TBitmap& picture,
                        const TTilesetGeometry& grid)
{
    const auto* tiled = dynamic_cast<const TTiledFormat*>(&format);
    if (!tiled || !tiled->Keeps(kept) || !kept->NamesTiles)
        return false;
    try {
        const TTiledTileset tileset = TiledOf({}, picture, grid, {});
        return tileset.Columns != kept->Columns || tileset.TileCount < kept->TileCount;
    } catch (const ETessarel&) {
        return false;
    }
}

std::string_view TTsxFormat::Name() const { return "Tiled Tileset"; }

std::span<const std::string_view> TTsxFormat::Extensions() const
{
    static constexpr std::array<std::string_view, 1> extensions = {".tsx"};
    return extensions;
}

std::string_view TTsjFormat::Name() const { return "Tiled JSON Tileset"; }

std::span<const std::string_view> TTsjFormat::Extensions() const
{
    static constexpr std::array<std::string_view, 1> extensions = {".tsj"};
    return extensions;
}
