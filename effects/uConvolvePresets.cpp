/*
 * Reads and writes the convolution presets file at path_, one preset a line. The free functions
 * turn file text into lines and back, turn a line into integer values through a Set callback, and
 * build the line for a preset. Each TConvolvePresets method reads the whole file again, so a line
 * index from Entries holds only while the file is unchanged. Add and Delete rebuild the full list
 * of lines and Write saves it whole.
 */
#include "effects/uConvolvePresets.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <charconv>

#include "effects/uStrTools.h"
#include "platform/EError.h"
#include "platform/uFilePaths.h"
#include "platform/uMessageText.h"
#include "platform/uSafeSave.h"

namespace {

constexpr char Delimiter = ',';
constexpr int Weights = 25;

QString QPath(const std::string& path)
{
    return PlainFilePath(path);
}

} // namespace

std::vector<std::string> SplitPresetLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // A CR directly followed by LF is one break; any other CR or LF is a break on its own. A
        // break at the very end leaves start at the end, so no empty last line is added:
        // "a\r\n\r\nb\n" gives "a", "", "b".
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::string JoinPresetLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

int PresetInteger(const std::string& field)
{
    const char* first = field.data();
    const char* last = first + field.size();
    // from_chars takes a minus sign but not a plus sign.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int value = 0;
    // The plus is skipped only before something other than a minus, so "+" and "+-5" still reach
    // from_chars and fail.
    const auto [end, error] = std::from_chars(first, last, value, 10);
    // Empty text, values outside the int range and trailing characters such as "12a" all fail
    // here.
    if (field.empty() || error != std::errc() || end != last)
        RaiseError("'" + MessageExcerpt(field) + "' is not a valid integer value");
    return value;
}

bool ReadPresetValues(const std::string& line, const std::function<void(int index, int value)>& Set)
{
    std::vector<std::string> fields;
    SplitDelimited(fields, line, Delimiter);
    // The field after the last one stands for a value the line lacks.
    fields.emplace_back();
    if (fields.size() < std::size_t(Weights + 1))
        return false;
    const std::string missing;
    // Index i reads field i + 1, past the name, and i == Weights is the divider. With 26 fields
    // the divider comes from the added empty field and fails after all 25 weights are set.
    for (std::size_t i = 0; i <= std::size_t(Weights); ++i)
        Set(int(i), PresetInteger(i + 1 < fields.size() ? fields[i + 1] : missing));
    return true;
}

std::string PresetLine(const std::string& name, const TConvolutionKernel& kernel, int divider)
{
    if (name.find_first_of(",\r\n") != std::string::npos)
        RaiseError("A preset name cannot hold a comma or a line break");
    std::string line = name;
    for (const std::int32_t w : kernel)
        line += Delimiter + std::to_string(w);
    line += Delimiter + std::to_string(divider);
    return line;
}

bool TConvolvePresets::Exists() const
{
    return QFileInfo::exists(QPath(path_));
}

std::vector<std::string> TConvolvePresets::Lines() const
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path_);
    return SplitPresetLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<TPresetEntry> TConvolvePresets::Entries() const
{
    std::vector<TPresetEntry> entries;
    if (!Exists())
        return entries;
    const std::vector<std::string> lines = Lines();
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // SplitDelimited leaves fields unchanged for an empty line, so without this clear an empty
        // line would repeat the previous line's name.
        fields.clear();
        SplitDelimited(fields, lines[i], Delimiter);
        if (!fields.empty())
            entries.push_back({fields.front(), int(i)});
    }
    return entries;
}

std::string TConvolvePresets::Line(int line) const
{
    const std::vector<std::string> lines = Lines();
    if (line < 0 || std::size_t(line) >= lines.size())
        RaiseError("List index out of bounds (" + std::to_string(line) + ")");
    return lines[std::size_t(line)];
}

bool TConvolvePresets::ReadValues(int line, const std::function<void(int index, int value)>& Set) const
{
    const std::string text = Line(line);
    try {
        return ReadPresetValues(text, Set);
    } catch (const ETessarel& e) {
        RaiseError(path_ + ", line " + std::to_string(line + 1) + ": " + e.what());
    }
}

int TConvolvePresets::Add(const std::string& name, const TConvolutionKernel& kernel, int divider) const
{
    // Built first, so a refused name leaves the file untouched.
    const std::string added = PresetLine(name, kernel, divider);
    std::vector<std::string> lines;
    if (Exists())
        lines = Lines();
    lines.push_back(added);
    Write(lines);
    return int(lines.size()) - 1;
}

void TConvolvePresets::Delete(int line) const
{
    if (!Exists())
        return;
    std::vector<std::string> lines = Lines();
    if (line < 0 || std::size_t(line) >= lines.size())
        RaiseError("List index out of bounds (" + std::to_string(line) + ")");
    lines.erase(lines.begin() + line);
    Write(lines);
}

void TConvolvePresets::Write(const std::vector<std::string>& lines) const
{
    // Renaming into place would replace a file its owner marked read-only
    // whenever the folder is writable, also for root: such a file is not
    // written.
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (Exists() && !(QFile::permissions(QPath(path_)) & writable))
        RaiseError("Cannot create file " + path_);
    // The last line also ends with CR LF; deleting the only preset writes an empty file.
    const std::string text = JoinPresetLines(lines);
    SaveFileAtomically(path_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
