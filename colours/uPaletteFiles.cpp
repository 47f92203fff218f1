/*
 * Reads and writes palette files in several text, binary and picture formats, each described by
 * one row of the Formats table. DecodePaletteFile makes four passes over that table: content
 * claims, then binary and picture rows by extension, then text rows by first line, then text rows
 * by extension. The first row that matches parses the whole file with its Read function. Text
 * readers go through TLines, which splits and trims lines and builds messages naming the file and
 * line, and they gather colours in a TCollector, which enforces the 1 to 256 colour count. Writing
 * takes the first row that has a Write function and a matching extension, and ExtractPalette
 * reuses the picture colour scan.
 */
#include "colours/uPaletteFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "effects/uColorReduceBitmap.h"
#include "effects/uConvolvePresets.h"
#include "platform/EError.h"
#include "platform/TBitmap.h"
#include "platform/uMessageText.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/formats/uPngFormat.h"

namespace {

// The extension as the file system reads it ("x.gpl", not ".gpl"), in lower
// case.
std::string ExtensionOf(std::string_view fileName)
{
    return LowerExtension(std::filesystem::path(std::string(fileName)).extension().string());
}

std::string Stem(std::string_view fileName)
{
    return std::filesystem::path(std::string(fileName)).stem().string();
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    // substr clamps at the end, so a short `s` compares unequal instead of throwing:
    // StartsWith("GI", "GIMP") compares "GI" with "GIMP".
    return s.substr(0, prefix.size()) == prefix;
}

bool StartsWithBytes(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    // The size is checked first, so std::equal never reads past the bytes.
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                       [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

// The text of a file, a line at a time: LF, CRLF or CR ends a line; a
// UTF-8 byte-order mark before the first is dropped; a NUL byte makes it no
// text file.
class TLines {
public:
    // fileName_ is a view, so the caller's name must outlive this object.
    TLines(std::span<const std::uint8_t> bytes, std::string_view fileName) : fileName_(fileName)
    {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (StartsWith(text, "\xEF\xBB\xBF"))
            text.remove_prefix(3);
        // The NUL check runs on the whole text after the mark and throws before any line is split.
        if (text.find('\0') != std::string_view::npos)
            Fail("not a text file");
        lines_ = SplitPresetLines(text);
    }
    std::size_t Count() const { return lines_.size(); }
    // Line i (from 0), trimmed of blanks at both ends.
    std::string_view operator[](std::size_t i) const { return Trim(lines_[i]); }

    [[noreturn]] void Fail(const std::string& what) const { RaiseError(std::string(fileName_) + ": " + what); }
    [[noreturn]] void FailAt(std::size_t i, const std::string& what) const
    {
        RaiseError(std::string(fileName_) + ", line " + std::to_string(i + 1) + ": " + what);
    }

private:
    std::string_view fileName_;
    std::vector<std::string> lines_;
};

// A line in quotes, for a message, cut short when it is long. (Built by
// appending: GCC 12 warns wrongly about a literal added to a string at -O3.)
std::string Quoted(std::string_view line)
{
    std::string text;
    text.push_back('"');
    text.append(MessageExcerpt(line));
    text.push_back('"');
    return text;
}

// The next blank-separated word of `s`, taken off its front.
std::string_view NextWord(std::string_view& s)
{
    s = Trim(s);
    // With no blank left, find_first_of gives npos, and min turns that into the size, so the rest
    // is one word. For "  12 34" the word is "12" and `s` becomes " 34".
    const std::size_t end = std::min(s.find_first_of(" \t"), s.size());
    const std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

bool ParseNumber(std::string_view word, int& value)
{
    if (word.empty())
        return false;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end check rejects trailing characters: "12x" fails, "12" passes.
    return error == std::errc() && end == word.data() + word.size();
}

// "R G B" at the front of `s` (0 to 255 each), taken off it.
bool ParseRgb(std::string_view& s, TColor32& colour)
{
    int channel[3];
    for (int& c : channel) {
        const std::string_view word = NextWord(s);
        // Signs are refused here because from_chars accepts a leading '-' for an int. On failure
        // `s` is left partly consumed.
        if (word.empty() || word.front() == '-' || word.front() == '+' || !ParseNumber(word, c) || c > 255)
            return false;
    }
    colour = Color32(channel[0], channel[1], channel[2], 0);
    return true;
}

// `digits` hexadecimal digits, all of `word`.
bool ParseHex(std::string_view word, std::size_t digits, std::uint32_t& value)
{
    // The digit check gives the exact length and refuses signs and spaces, which from_chars alone
    // would not.
    if (word.size() != digits ||
        !std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return false;
    // At most eight digits: they fit.
    return std::from_chars(word.data(), word.data() + word.size(), value, 16).ec == std::errc();
}

class TCollector {
public:
    explicit TCollector(const TLines& lines) : lines_(lines) {}
    void Add(std::size_t line, TColor32 colour)
    {
        // The check fails on the 257th colour, at the line that holds it.
        if (colours_.size() == MaxPaletteColours)
            lines_.FailAt(line, "more than " + std::to_string(MaxPaletteColours) + " colours");
        colours_.push_back(colour);
    }
    std::vector<TColor32> Take()
    {
        // An empty palette fails for the whole file rather than at a line. Take moves the vector
        // out, so call it once.
        if (colours_.empty())
            lines_.Fail("the palette holds no colours");
        return std::move(colours_);
    }

private:
    // A reference: the TLines must outlive the collector.
    const TLines& lines_;
    std::vector<TColor32> colours_;
};

TPaletteFile ReadGimp(const TLines& lines, std::string_view fileName)
{
    if (lines.Count() == 0 || lines[0] != "GIMP Palette")
        lines.FailAt(0, "a GIMP palette starts with \"GIMP Palette\"");
    TPaletteFile palette{Stem(fileName), {}, 0};
    TCollector colours(lines);
    for (std::size_t i = 1; i < lines.Count(); ++i) {
        std::string_view line = lines[i];
        if (line.empty() || line.front() == '#')
            continue;
        if (StartsWith(line, "Name:")) {
            // An empty "Name:" keeps the stem; a later Name line replaces an earlier one.
            if (const std::string_view name = Trim(line.substr(5)); !name.empty())
                palette.Name = std::string(name);
            continue;
        }
        if (StartsWith(line, "Columns:")) {
            int columns = 0;
            if (!ParseNumber(Trim(line.substr(8)), columns) || columns < 0 || columns > 256)
                lines.FailAt(i, "\"Columns:\" takes a number from 0 to 256");
            palette.Columns = columns;
            continue;
        }
        TColor32 colour = 0;
        // Only the first three words are read, and the rest, such as a colour's name, is ignored:
        // "255 0 0 Red" gives red.
        if (!ParseRgb(line, colour))
            lines.FailAt(i, Quoted(lines[i]) + " is not a colour (red, green and blue, 0 to 255)");
        colours.Add(i, colour);
    }
    palette.Colours = colours.Take();
    return palette;
}

TPaletteFile ReadJasc(const TLines& lines, std::string_view fileName)
{
    // The header lines are checked in order, each failure naming its line, even past the end of a
    // short file.
    if (lines.Count() < 1 || lines[0] != "JASC-PAL")
        lines.FailAt(0, "a JASC palette starts with \"JASC-PAL\"");
    if (lines.Count() < 2 || lines[1] != "0100")
        lines.FailAt(1, "a JASC palette of version \"0100\" is expected");
    int count = 0;
    if (lines.Count() < 3 || !ParseNumber(lines[2], count) || count < 1 || count > int(MaxPaletteColours))
        lines.FailAt(2, "the count of colours must be a number from 1 to 256");
    TCollector colours(lines);
    std::size_t i = 3;
    for (int n = 0; n < count; ++n, ++i) {
        if (i >= lines.Count())
            lines.FailAt(i, "the file ends after " + std::to_string(n) + " of " + std::to_string(count) + " colours");
        std::string_view line = lines[i];
        TColor32 colour = 0;
        // Some writers add a fourth number, the alpha; it is dropped.
        int alpha = 0;
        // After three numbers, the rest must be empty or exactly one number no greater than 255:
        // "255 0 0 128" passes, "255 0 0 x" and "1 2 3 4 5" fail.
        if (!ParseRgb(line, colour) || (!Trim(line).empty() && (!ParseNumber(Trim(line), alpha) || alpha > 255)))
            lines.FailAt(i, Quoted(lines[i]) + " is not a colour (red, green and blue, 0 to 255)");
        colours.Add(i, colour);
    }
    // Lines after the counted colours may only be blank.
    for (; i < lines.Count(); ++i)
        if (!lines[i].empty())
            lines.FailAt(i, "more colours than the count of " + std::to_string(count));
    return {Stem(fileName), colours.Take(), 0};
}

TPaletteFile ReadHexList(const TLines& lines, std::string_view fileName)
{
    TCollector colours(lines);
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        std::string_view line = lines[i];
        if (line.empty())
            continue;
        // Only one '#' is removed, so "##ff0000" fails.
        if (line.front() == '#')
            line.remove_prefix(1);
        std::uint32_t value = 0;
        if (!ParseHex(line, 6, value))
            lines.FailAt(i, Quoted(lines[i]) + " is not a colour (six hexadecimal digits, RRGGBB)");
        // Six digits fill only the low 24 bits, so the value is already 0x00RRGGBB.
        colours.Add(i, value);
    }
    return {Stem(fileName), colours.Take(), 0};
}

TPaletteFile ReadPaintDotNet(const TLines& lines, std::string_view fileName)
{
    TCollector colours(lines);
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || line.front() == ';')
            continue;
        std::uint32_t value = 0;
        if (!ParseHex(line, 8, value))
            lines.FailAt(i, Quoted(line) + " is not a colour (eight hexadecimal digits, AARRGGBB)");
        // The mask drops the alpha byte: "80FF0000" gives 0x00FF0000.
        colours.Add(i, value & 0x00FFFFFFu);
    }
    return {Stem(fileName), colours.Take(), 0};
}

[[noreturn]] void FailFile(std::string_view fileName, const std::string& what)
{
    RaiseError(std::string(fileName) + ": " + what);
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Little-endian: bytes 01 00 00 00 give 1.
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

TPaletteFile ReadRiff(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    // Reached only through IsRiff's claim, since this row has no ReadLabel. Bytes 4 to 7, the RIFF
    // size, are not checked; bytes 8 to 11 must name the form.
    if (bytes.size() < 12 || !StartsWithBytes(bytes.subspan(8), "PAL "))
        FailFile(fileName, "a RIFF file that is not a palette");
    std::size_t at = 12;
    // Each chunk is a 4-byte id, a 4-byte size, then its data; the loop stops when no 8-byte
    // header fits.
    while (at + 8 <= bytes.size()) {
        const std::size_t size = U32(bytes, at + 4);
        const std::size_t start = at + 8;
        // Written as a subtraction so that start + size cannot overflow; the loop condition
        // ensures start <= bytes.size().
        if (size > bytes.size() - start)
            FailFile(fileName, "a chunk of the RIFF palette runs past the end of the file");
        if (StartsWithBytes(bytes.subspan(at), "data")) {
            if (size < 4)
                FailFile(fileName, "the palette's data chunk is too short");
            // Version and count are 16-bit little-endian.
            const unsigned version = unsigned(bytes[start]) | unsigned(bytes[start + 1]) << 8;
            const std::size_t count = std::size_t(bytes[start + 2]) | std::size_t(bytes[start + 3]) << 8;
            if (version != 0x0300)
                FailFile(fileName, "a RIFF palette of version 3.0 is expected");
            if (count < 1 || count > MaxPaletteColours)
                FailFile(fileName, "the count of colours must be from 1 to 256, not " + std::to_string(count));
            // Each entry is red, green, blue and a flags byte, and the flags are ignored. A count
            // of 16 needs a size of at least 68.
            if (4 + 4 * count > size)
                FailFile(fileName, "the data chunk holds fewer colours than its count of " + std::to_string(count));
            std::vector<TColor32> colours;
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t entry = start + 4 + 4 * i;
                colours.push_back(Color32(bytes[entry], bytes[entry + 1], bytes[entry + 2], 0));
            }
            return {Stem(fileName), std::move(colours), 0};
        }
        // An odd-sized chunk is followed by a pad byte: size 5 puts the next chunk at start + 6.
        at = start + size + (size & 1);
    }
    FailFile(fileName, "the RIFF palette has no data chunk");
}

TPaletteFile ReadAdobeTable(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    if (bytes.size() != 768 && bytes.size() != 772)
        FailFile(fileName, "an Adobe colour table is 768 or 772 bytes long, not " + std::to_string(bytes.size()));
    std::size_t count = 256;
    if (bytes.size() == 772) {
        // The count is big-endian: bytes 00 10 give 16, and only the first 16 triples are taken.
        // Bytes 770 and 771 are ignored.
        count = std::size_t(bytes[768]) << 8 | bytes[769];
        if (count < 1 || count > MaxPaletteColours)
            FailFile(fileName, "the count of colours must be from 1 to 256, not " + std::to_string(count));
    }
    std::vector<TColor32> colours;
    for (std::size_t i = 0; i < count; ++i)
        colours.push_back(Color32(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2], 0));
    return {Stem(fileName), std::move(colours), 0};
}

// The distinct colours of a picture in reading order, fully transparent
// pixels left out; stops at the first colour past `limit` and says so.
bool DistinctColours(const TBitmap& picture, std::size_t limit, std::vector<TColor32>& colours)
{
    // A picture of no rows may still declare a huge width: no row buffer
    // for it.
    if (picture.Empty())
        return true;
    // Colours are stored with alpha masked off, so the same RGB at different opacities counts
    // once.
    std::unordered_set<TColor32> seen;
    std::vector<TColor32> line(std::size_t(picture.Width()));
    // The opacity of a picture with alpha comes in the top byte.
    const bool alpha = picture.HasAlpha();
    for (int y = 0; y < picture.Height(); ++y) {
        ReadPixels32(picture, 0, y, picture.Width(), line.data());
        for (const TColor32 pixel : line) {
            // Only alpha 0 is skipped; partly transparent pixels count, with their alpha dropped.
            if (alpha && AlphaComponent(pixel) == 0)
                continue;
            const TColor32 colour = pixel & 0x00FFFFFFu;
            // Repeats are skipped before the limit check, so exactly `limit` distinct colours
            // still returns true.
            if (!seen.insert(colour).second)
                continue;
            // This returns on finding the colour after `limit`, and `colours` then holds the first
            // `limit` colours.
            if (colours.size() == limit)
                return false;
            colours.push_back(colour);
        }
    }
    return true;
}

TPaletteFile ReadPicture(const TBitmap& picture, std::string_view fileName)
{
    std::vector<TColor32> colours;
    if (!DistinctColours(picture, MaxPaletteColours, colours))
        FailFile(fileName, "the picture has more than 256 colours");
    if (colours.empty())
        FailFile(fileName, "the picture has no opaque pixel to take a colour from");
    return {Stem(fileName), std::move(colours), 0};
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A name fit for a one-line header.
std::string OneLine(std::string_view name)
{
    std::string line(name);
    // Stops a line break in the name from starting a new header line that a reader would parse as
    // a colour.
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

std::string HexOf(TColor32 c)
{
    // Each component is at most 255, so the text is six digits and a NUL.
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", RedComponent(c), GreenComponent(c), BlueComponent(c));
    return text;
}

// Each text reader reads the lines of the whole file.
template <TPaletteFile (*ReadLines)(const TLines&, std::string_view)>
TPaletteFile ReadText(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    // The temporary TLines lives until the whole expression ends, so the reader's reference to it
    // stays valid.
    return ReadLines(TLines(bytes, fileName), fileName);
}

TPaletteFile ReadPng(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    // Reached through the claim or by the .png extension alone; the second case is what this check
    // reports.
    if (!IsPngData(bytes))
        FailFile(fileName, "not a PNG picture");
    TBitmap picture;
    try {
        picture = DecodePng(bytes, TPngOpacity::Keep);
    } catch (const ETessarel& e) {
        // Decoder errors are rethrown with the file's name in front.
        FailFile(fileName, ReadFailureText(e.what()));
    }
    return ReadPicture(picture, fileName);
}

TPaletteFile ReadBmp(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    if (!StartsWithBytes(bytes, "BM"))
        FailFile(fileName, "not a BMP picture");
    TBitmap picture;
    try {
        picture = DecodeBmp(bytes);
    } catch (const ETessarel& e) {
        FailFile(fileName, ReadFailureText(e.what()));
    }
    return ReadPicture(picture, fileName);
}

std::vector<std::uint8_t> WriteGimp(const std::vector<TColor32>& colours, std::string_view name)
{
    // Columns is the count, capped at 16: 40 colours give 16, and 5 give 5.
    std::string text = "GIMP Palette\nName: " + OneLine(name) + "\nColumns: " +
                       std::to_string(std::min<std::size_t>(colours.size(), 16)) + "\n#\n";
    for (const TColor32 c : colours) {
        char line[32];
        // Gives lines like "255   0   0\tff0000"; the hex is the colour's name, which ReadGimp
        // ignores.
        std::snprintf(line, sizeof line, "%3d %3d %3d\t", RedComponent(c), GreenComponent(c), BlueComponent(c));
        text += line + HexOf(c) + "\n";
    }
    return Bytes(text);
}

std::vector<std::uint8_t> WriteHexList(const std::vector<TColor32>& colours, std::string_view)
{
    std::string text;
    for (const TColor32 c : colours)
        text += HexOf(c) + "\n";
    return Bytes(text);
}

std::vector<std::uint8_t> WriteJasc(const std::vector<TColor32>& colours, std::string_view)
{
    std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(colours.size()) + "\r\n";
    for (const TColor32 c : colours)
        text += std::to_string(RedComponent(c)) + " " + std::to_string(GreenComponent(c)) + " " +
                std::to_string(BlueComponent(c)) + "\r\n";
    return Bytes(text);
}

// Always with the count; the transparent index says none.
std::vector<std::uint8_t> WriteAdobeTable(const std::vector<TColor32>& colours, std::string_view)
{
    // Unused entries stay zero, and the count that is written tells a reader to skip them.
    std::vector<std::uint8_t> table(772, 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        table[3 * i] = RedComponent(colours[i]);
        table[3 * i + 1] = GreenComponent(colours[i]);
        table[3 * i + 2] = BlueComponent(colours[i]);
    }
    // Big-endian: 256 colours give 01 00.
    table[768] = std::uint8_t(colours.size() >> 8);
    table[769] = std::uint8_t(colours.size() & 0xFF);
    table[770] = 0xFF; // no transparent entry
    table[771] = 0xFF;
    return table;
}

// A strip one pixel high, a pixel a colour.
std::vector<std::uint8_t> WritePngStrip(const std::vector<TColor32>& colours, std::string_view)
{
    // 24 bits a pixel, so no alpha is stored; the width is the colour count.
    TBitmap strip(int(colours.size()), 1, 24);
    for (std::size_t i = 0; i < colours.size(); ++i)
        strip.SetPixelRGB(int(i), 0, colours[i]);
    return EncodePng(strip, 9);
}

bool IsPng(std::span<const std::uint8_t> bytes, std::string_view)
{
    return IsPngData(bytes);
}

// Two letters say too little alone: a name with another extension wins.
bool IsBmp(std::span<const std::uint8_t> bytes, std::string_view extension)
{
    // An empty extension means a name without one, which then counts as a BMP.
    return StartsWithBytes(bytes, "BM") && (extension == ".bmp" || extension.empty());
}

bool IsRiff(std::span<const std::uint8_t> bytes, std::string_view)
{
    return StartsWithBytes(bytes, "RIFF");
}

using TKind = TPaletteFormat::TKind;

// In the order the file dialogs list them.
const TPaletteFormat Formats[] = {
    {".gpl", "GIMP Palette", "GIMP Palette", TKind::Text, nullptr, "GIMP Palette", ReadText<ReadGimp>, WriteGimp},
    {".hex", "Hex Colour List", "Hex Colour List", TKind::Text, nullptr, "", ReadText<ReadHexList>, WriteHexList},
    {".pal", "JASC or RIFF Palette", "JASC Palette", TKind::Text, nullptr, "JASC-PAL", ReadText<ReadJasc>,
     WriteJasc},
    {".act", "Adobe Colour Table", "Adobe Colour Table", TKind::Binary, nullptr, "", ReadAdobeTable,
     WriteAdobeTable},
    {".txt", "Paint.NET Palette", "", TKind::Text, nullptr, "", ReadText<ReadPaintDotNet>, nullptr},
    {".png", "PNG Picture", "PNG Strip", TKind::Picture, IsPng, "", ReadPng, WritePngStrip},
    {".bmp", "Bitmap Picture", "", TKind::Picture, IsBmp, "", ReadBmp, nullptr},
    // Told by its content only; the JASC row lists the extension.
    {".pal", "", "", TKind::Binary, IsRiff, "", ReadRiff, nullptr},
};

bool Reads(const TPaletteFormat& format)
{
    // A row without a ReadLabel is left out of the extension passes and of the lists in messages.
    return !format.ReadLabel.empty();
}

bool Writes(const TPaletteFormat& format)
{
    return format.Write != nullptr;
}

// ".gpl, .hex, .pal": the extensions of the formats that pass.
std::string KnownList(bool (*passes)(const TPaletteFormat&))
{
    // For Writes this gives ".gpl, .hex, .pal, .act, .png".
    std::string list;
    for (const TPaletteFormat& format : Formats)
        if (passes(format))
            list += (list.empty() ? "" : ", ") + std::string(format.Extension);
    return list;
}

} // namespace

TPaletteFile DecodePaletteFile(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    const std::string ext = ExtensionOf(fileName);
    // What the content says comes first, then the name: binary formats
    // before the file is taken for text.
    for (const TPaletteFormat& format : Formats)
        if (format.Claims && format.Claims(bytes, ext))
            return format.Read(bytes, fileName);
    // This comes before TLines, so a binary file such as a .act, which may hold NUL bytes, is not
    // refused as "not a text file".
    for (const TPaletteFormat& format : Formats)
        if (format.Kind != TKind::Text && Reads(format) && ext == format.Extension)
            return format.Read(bytes, fileName);
    // This can throw "not a text file": a .pal holding a NUL but no RIFF header fails here.
    const TLines lines(bytes, fileName);
    const std::string_view first = lines.Count() > 0 ? lines[0] : std::string_view();
    for (const TPaletteFormat& format : Formats)
        if (format.Kind == TKind::Text && !format.FirstLine.empty() && first == format.FirstLine)
            return format.Read(bytes, fileName);
    for (const TPaletteFormat& format : Formats)
        if (format.Kind == TKind::Text && ext == format.Extension)
            return format.Read(bytes, fileName);
    FailFile(fileName, "not a palette file (" + KnownList(Reads) + ")");
}

TPaletteFile LoadPaletteFile(const std::string& path)
{
    return DecodePaletteFile(ReadFileBytes(path), path);
}

std::vector<std::uint8_t> EncodePaletteFile(const std::vector<TColor32>& colours, std::string_view name,
                                            std::string_view fileName)
{
    // The name is checked before the count, so a bad extension is reported first.
    CheckPaletteWriteName(fileName);
    if (colours.empty() || colours.size() > MaxPaletteColours)
        RaiseError("A palette file holds 1 to 256 colours, not " + std::to_string(colours.size()));
    const std::string ext = ExtensionOf(fileName);
    for (const TPaletteFormat& format : Formats)
        if (Writes(format) && ext == format.Extension)
            return format.Write(colours, name);
    RaiseError("Cannot write a palette as \"" + ext + "\""); // CheckPaletteWriteName has refused it
}

void SavePaletteFile(const std::string& path, const std::vector<TColor32>& colours, std::string_view name)
{
    // Encoding finishes before anything is written, so an encoding failure leaves the file as it
    // was.
    SaveFileAtomically(path, EncodePaletteFile(colours, name, path));
}

std::vector<TColor32> ExtractPalette(const TBitmap& picture, int colours, bool* quantised)
{
    // The limit is clamped: 0 gives 1, and 1000 gives 256.
    const std::size_t limit = std::size_t(std::clamp(colours, 1, int(MaxPaletteColours)));
    std::vector<TColor32> distinct;
    const bool few = DistinctColours(picture, limit, distinct);
    if (quantised)
        *quantised = !few;
    // `few` means at most `limit` distinct colours, taken as they are.
    if (few)
        return distinct;
    // Quantising leaves fully transparent pixels out too.
    return QuantizePalette(picture, int(limit));
}

void CheckPaletteWriteName(std::string_view fileName)
{
    const std::string ext = ExtensionOf(fileName);
    if (std::none_of(std::begin(Formats), std::end(Formats),
                     [&](const TPaletteFormat& f) { return Writes(f) && ext == f.Extension; }))
        RaiseError("Cannot write a palette as \"" + ext + "\": the formats written are " + KnownList(Writes));
}

bool IsPaletteFileName(std::string_view fileName)
{
    const std::string ext = ExtensionOf(fileName);
    return std::any_of(std::begin(Formats), std::end(Formats), [&](const TPaletteFormat& f) {
        // Picture rows are excluded; the RIFF row fails Reads, but the JASC row covers ".pal".
        return Reads(f) && f.Kind != TKind::Picture && ext == f.Extension;
    });
}

std::span<const TPaletteFormat> PaletteFormats()
{
    // The static table converts to a span over all its rows.
    return Formats;
}
