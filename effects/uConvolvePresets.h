#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "effects/G32_WConvolution.h"

// The convolution presets file: text of 8-bit characters, one preset a line
// of comma-separated fields: the name (any text without a comma), the 25
// kernel weights K[0] .. K[24] and the divider, as decimal integers. Fields
// after the 27th are ignored. Lines end with CR LF when written; CR LF, LF or
// a lone CR end a line when read.

// The lines of a file's text. A line break at the very end makes no empty
// last line; empty lines elsewhere are kept.
std::vector<std::string> SplitPresetLines(std::string_view text);
// Every line followed by CR LF.
std::string JoinPresetLines(const std::vector<std::string>& lines);

// A field read as an integer: an optional sign and decimal digits within the
// 32-bit range. Anything else fails with "'<field>' is not a valid integer
// value".
int PresetInteger(const std::string& field);

// Hands the values of a preset line to Set in field order: indexes 0 .. 24
// for the weights, 25 for the divider (as written; the caller holds it to its
// range). A line with fewer than 25 fields sets nothing and gives false. A
// line of 25 or 26 fields lacks a value: the ones before it are set, then it
// fails like a field that is not an integer, with an empty text.
bool ReadPresetValues(const std::string& line, const std::function<void(int index, int value)>& Set);

// The line that stores a preset. A name holding a comma or a line break could
// not be read back as written and is refused.
std::string PresetLine(const std::string& name, const TConvolutionKernel& kernel, int divider);

// One entry of the preset list: the name shown and the file line it stands
// for.
struct TPresetEntry {
    std::string Name;
    int Line = 0;
    friend bool operator==(const TPresetEntry&, const TPresetEntry&) = default;
};

// The presets file at one path, read afresh by every call: nothing of it is
// kept between calls. Writing goes beside the file and is renamed into
// place, so a failed write keeps the old file.
class TConvolvePresets {
public:
    explicit TConvolvePresets(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    bool Exists() const;

    // Every line of the file. A file that cannot be read, or is missing,
    // fails with "Cannot open file <path>".
    std::vector<std::string> Lines() const;
    // The entry of every line that has at least one field; none without a
    // file.
    std::vector<TPresetEntry> Entries() const;
    // The line an entry stands for; "List index out of bounds (<line>)"
    // when the file no longer has it.
    std::string Line(int line) const;
    // ReadPresetValues of that line; its failure names the file and the
    // line ("<path>, line 2: 'x' is not a valid integer value").
    bool ReadValues(int line, const std::function<void(int index, int value)>& Set) const;

    // Appends the preset as the last line (a missing file counts as empty,
    // one that cannot be read is not replaced) and gives the index of its
    // line.
    int Add(const std::string& name, const TConvolutionKernel& kernel, int divider) const;
    // Removes one line and writes the rest back; nothing without a file.
    void Delete(int line) const;

private:
    void Write(const std::vector<std::string>& lines) const;

    std::string path_;
};
