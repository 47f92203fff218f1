/*
 * Holds an INI file as an ordered list of sections, each a list of raw lines, with an index by
 * lower-cased name beside it. The constructors read the text once through Parse. Reads go through
 * FindSection and FindKeyLine. WriteString checks that the line will read back the same before it
 * adds or replaces it, and sets modified_. UpdateFile turns the sections back into CR LF text
 * through Text and saves it only when modified_ is set.
 */
#include "platform/TBigIniFile.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>

#include <QDir>
#include <QFile>

#include "platform/EError.h"
#include "platform/uSafeSave.h"

namespace {

char LowerAscii(char c)
{
    // Only ASCII letters fold, so bytes of other encodings compare exactly.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

bool IsSectionLine(std::string_view line)
{
    // A line of exactly "[]" also counts, naming a section with an empty name.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string DisplayName(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName).toStdString();
}

void CheckName(std::string_view name, std::string_view what)
{
    // A line break would split the line in two, and "=" or "]" would make the
    // name read back as something else.
    for (const char c : name)
        if (c == '\r' || c == '\n' || (what == "key" && c == '=') || (what == "section" && c == ']'))
            throw std::invalid_argument("invalid INI " + std::string(what) + " name");
}

} // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view text)
{
    bool negative = false;
    // The sign comes first, then the base prefix: "-$10" and "-0x10" both read as -16, while
    // "$-10" fails on the '-' digit.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && LowerAscii(text[1]) == 'x') {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;

    // Decimal: the signed 32-bit range. Hexadecimal: the 32 bits as written.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = base == 16 ? HexDigit(c) : ((c >= '0' && c <= '9') ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        // The limit is checked after each digit, so value stays within limit * base + digit and
        // cannot overflow 64 bits; "-2147483648" reaches the limit 0x80000000 exactly and is kept.
        if (value > limit)
            return std::nullopt;
    }
    std::uint32_t bits = std::uint32_t(value);
    if (negative)
        bits = 0u - bits;
    // Hex values above 7FFFFFFF wrap here: "$FFFFFFFF" reads as -1.
    return std::int32_t(bits);
}

TBigIniFile::TBigIniFile(QString fileName) : fileName_(std::move(fileName))
{
    QFile file(fileName_);
    // A missing file leaves no sections and modified_ false, so UpdateFile writes nothing until a
    // value is written.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        RaiseError("Cannot open file " + DisplayName(fileName_));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        RaiseError("Cannot read file " + DisplayName(fileName_));
    Parse(bytes.toStdString());
}

TBigIniFile::TBigIniFile(QString fileName, std::string_view text) : fileName_(std::move(fileName))
{
    Parse(text);
}

void TBigIniFile::Parse(std::string_view text)
{
    // None before the first section and inside a repeated one: lines dropped.
    constexpr std::size_t none = std::size_t(-1);
    std::size_t current = none;
    std::size_t pos = 0;
    // Room for every section at once: a file of many small sections would
    // otherwise spend more time growing the table and the index than
    // reading its lines.
    std::size_t headers = !text.empty() && text.front() == '[';
    // Counts each '[' at the start of the text or right after a line break; every section header
    // starts that way, so the count is never below the number of sections added.
    for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1))
        headers += at > 0 && (text[at - 1] == '\n' || text[at - 1] == '\r');
    sections_.reserve(sections_.size() + headers);
    sectionIndex_.reserve(sectionIndex_.size() + headers);
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        // CR LF is consumed as one break, so Windows text gives no empty line in between; a lone
        // CR ends the line the same way.
        if (pos < text.size() && text[pos] == '\r') {
            ++pos;
            if (pos < text.size() && text[pos] == '\n')
                ++pos;
        } else if (pos < text.size()) {
            ++pos; // a lone LF
        }

        if (line.empty())
            continue;
        if (IsSectionLine(line)) {
            const std::string_view name = line.substr(1, line.size() - 2);
            // The first spelling of a name wins. A later header matching it in any letter case
            // sets current to none, so its lines are dropped, and modified_ makes UpdateFile
            // rewrite the file without them.
            if (sectionIndex_.try_emplace(LowerCase(name), sections_.size()).second) {
                current = sections_.size();
                sections_.push_back({std::string(name), {}});
            } else {
                current = none;
                modified_ = true;
            }
            continue;
        }
        // Lines are kept as written, without trimming, so comments and lines lacking '=' are
        // written back unchanged.
        if (current != none)
            sections_[current].lines.emplace_back(line);
    }
}

TBigIniFile::Section* TBigIniFile::FindSection(std::string_view name)
{
    // The non-const lookup reuses the const one and casts away the const it added.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const TBigIniFile::Section* TBigIniFile::FindSection(std::string_view name) const
{
    const auto found = sectionIndex_.find(LowerCase(name));
    // The index stores positions, not pointers, so growing sections_ leaves it valid.
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

TBigIniFile::Section& TBigIniFile::AddSection(std::string_view name)
{
    // WriteString calls this only after FindSection found nothing, so the emplace always adds the
    // name.
    sectionIndex_.emplace(LowerCase(name), sections_.size());
    return sections_.emplace_back(Section{std::string(name), {}});
}

std::vector<std::string>::const_iterator TBigIniFile::FindKeyLine(const Section& section, std::string_view key)
{
    return std::find_if(section.lines.begin(), section.lines.end(), [key](const std::string& line) {
        // Only the first '=' divides key from value, so "a=b=c" holds the key "a" with the value
        // "b=c".
        const std::size_t eq = line.find('=');
        return eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), key);
    });
}

bool TBigIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

std::optional<std::string> TBigIniFile::FindValue(std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return std::nullopt;
    const auto it = FindKeyLine(*s, key);
    if (it == s->lines.end())
        return std::nullopt;
    // The value is everything after that first '=' and may be empty; FindKeyLine has already shown
    // that the '=' is there.
    return it->substr(it->find('=') + 1);
}

std::string TBigIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const
{
    auto value = FindValue(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::int32_t TBigIniFile::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t defaultValue) const
{
    const auto value = FindValue(section, key);
    if (!value)
        return defaultValue;
    // A value such as " 5" or "5 " fails ParseIniInteger and gives the default.
    return ParseIniInteger(*value).value_or(defaultValue);
}

void TBigIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    CheckName(section, "section");
    CheckName(key, "key");
    for (const char c : value)
        if (c == '\r' || c == '\n')
            throw std::invalid_argument("INI value holds a line break");

    std::string line;
    line.append(key).append("=").append(value);
    // A key that begins with "[" and a value that ends with "]" make a line
    // the reader takes for a section header.
    if (IsSectionLine(line))
        throw std::invalid_argument("invalid INI key and value: the line would read as a section");
    Section* s = FindSection(section);
    if (!s) {
        AddSection(section).lines.push_back(std::move(line));
        modified_ = true;
        return;
    }
    const auto found = FindKeyLine(*s, key);
    if (found == s->lines.end()) {
        s->lines.push_back(std::move(line));
        modified_ = true;
        return;
    }
    // found is a const_iterator; its offset turns it into a mutable iterator into the same vector.
    auto it = s->lines.begin() + (found - s->lines.cbegin());
    // An identical line leaves modified_ untouched, so writing the same value again causes no
    // save.
    if (*it != line) {
        *it = std::move(line);
        modified_ = true;
    }
}

void TBigIniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value)
{
    WriteString(section, key, std::to_string(value));
}

std::string TBigIniFile::Text() const
{
    std::string text;
    for (const Section& s : sections_) {
        // A section with no lines is not written, so an empty section read from the file
        // disappears on the next save.
        if (s.lines.empty())
            continue;
        text.append("[").append(s.name).append("]\r\n");
        for (const std::string& line : s.lines)
            text.append(line).append("\r\n");
        // A blank line follows each section; Parse drops it on reading.
        text.append("\r\n");
    }
    return text;
}

void TBigIniFile::UpdateFile()
{
    if (!modified_)
        return;
    const std::string text = Text();
    // Written beside the old file and renamed over it once complete.
    SaveFileAtomically(QDir::toNativeSeparators(fileName_).toStdString(),
                       std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // Cleared only after the save returns; if SaveFileAtomically throws, modified_ stays set and a
    // later call tries again.
    modified_ = false;
}
