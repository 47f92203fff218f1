#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TBitmap.h"
#include "platform/TColor32.h"

// Palette files: the colour lists pixel artists share.
//
// Read (the kind is told by the content where it says so, else by the
// extension):
// - GIMP palette (.gpl): "GIMP Palette", then "Name:" and "Columns:" lines,
//   "#" comments, and "R G B [name]" lines, numbers separated by spaces or
//   tabs;
// - hex list (.hex): one RRGGBB a line, with or without "#";
// - JASC palette (.pal): "JASC-PAL", "0100", the count, and that many
//   "R G B" lines;
// - RIFF palette (.pal): a RIFF "PAL " file with a "data" chunk of
//   version 0x0300, a count and that many red, green, blue, flags entries;
// - Adobe colour table (.act): 768 bytes of 256 red, green, blue triples,
//   optionally followed by the count and the transparent index (16 bits
//   each, big-endian);
// - Paint.NET palette (.txt): one AARRGGBB a line, ";" comments (the alpha
//   is read and dropped);
// - a picture (PNG or BMP): its distinct colours in reading order, fully
//   transparent pixels left out, so a strip of squares of any size gives
//   one colour a square.
// Text files may have CRLF line ends and a UTF-8 byte-order mark. A file
// holds 1 to 256 colours; the text formats keep duplicates, in their order.
//
// Bad input: one message that names the file and, in a text file, the line
// ("<file>, line 4: ..."); nothing is returned.
struct TPaletteFile {
    // The palette's own name (a GIMP palette's "Name:"), else the file name
    // without folder and extension.
    std::string Name;
    // 0x00RRGGBB, in the file's order.
    std::vector<TColor32> Colours;
    // Columns the file suggests for showing it (a GIMP palette's
    // "Columns:"), 0 when it says nothing.
    int Columns = 0;
};

inline constexpr std::size_t MaxPaletteColours = 256;

// `fileName` names the file in messages and gives the extension.
TPaletteFile DecodePaletteFile(std::span<const std::uint8_t> bytes, std::string_view fileName);
// A missing or unreadable file: "Cannot open file <path>".
TPaletteFile LoadPaletteFile(const std::string& path);

// The formats written, chosen by the extension of the file name: .gpl, .hex,
// .pal (JASC), .act (always with the count, transparent index none) and
// .png (a strip one pixel high, a pixel a colour). Any other extension:
// "Cannot write a palette as <ext> ..." naming the extensions known.
std::vector<std::uint8_t> EncodePaletteFile(const std::vector<TColor32>& colours, std::string_view name,
                                            std::string_view fileName);
// Fails as EncodePaletteFile does for a name whose extension no format
// writes, so that a command can refuse it before any work.
void CheckPaletteWriteName(std::string_view fileName);
// Written atomically; 1 to 256 colours.
void SavePaletteFile(const std::string& path, const std::vector<TColor32>& colours, std::string_view name);

// The palette of a picture: its distinct colours in reading order when
// there are at most `colours` (fully transparent pixels left out), else
// at most `colours` colours chosen by octree quantisation (which may choose
// fewer); `quantised` tells which. `colours` is held to 1 to 256.
std::vector<TColor32> ExtractPalette(const TBitmap& picture, int colours = int(MaxPaletteColours),
                                     bool* quantised = nullptr);

// Whether the name's extension is that of a palette file proper (.gpl,
// .hex, .pal, .act, .txt), not of a picture read for its colours.
bool IsPaletteFileName(std::string_view fileName);

// One kind of palette file: a row of PaletteFormats(), from which reading,
// writing, the file dialogs' filters and the batch tool's help all follow.
// A file is read as the first row its content claims (Claims, then a text's
// FirstLine), else as the row its extension names.
struct TPaletteFormat {
    enum class TKind { Text, Binary, Picture };

    // With its dot: ".gpl".
    std::string_view Extension;
    // What the file dialogs call it when reading and when writing. No
    // ReadLabel: a layout told by its content only, whose extension another
    // row lists.
    std::string_view ReadLabel;
    std::string_view WriteLabel;
    TKind Kind = TKind::Text;
    // Whether the bytes are of this kind whatever the name (given its
    // extension in lower case); null when the content cannot say.
    bool (*Claims)(std::span<const std::uint8_t> bytes, std::string_view extension) = nullptr;
    // A text's first line that says it is of this kind; empty for none.
    std::string_view FirstLine;
    // Fails as DecodePaletteFile does.
    TPaletteFile (*Read)(std::span<const std::uint8_t> bytes, std::string_view fileName) = nullptr;
    // 1 to 256 colours; null for a kind that is read only.
    std::vector<std::uint8_t> (*Write)(const std::vector<TColor32>& colours, std::string_view name) = nullptr;
};

// Every kind, in the order the file dialogs list them.
std::span<const TPaletteFormat> PaletteFormats();
