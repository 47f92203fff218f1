#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QString>

// An INI file read whole into memory and written back whole.
//
// - "[name]" starts a section; every following non-empty line belongs to it,
//   comments and lines without "=" included. Empty lines and lines before the
//   first section are dropped.
// - Section and key names compare without regard to letter case.
// - A repeated section is dropped with its lines, which counts as a change.
// - A key is matched against the text before the first "=" of a line as it
//   stands: nothing is trimmed, so "Key = 1" does not hold the key "Key".
// - Lines end with CR LF when written; CR LF, LF and CR are all read.
//
// Nothing reaches the disk until UpdateFile(), and then only when a line was
// added, changed or dropped.
class TBigIniFile {
public:
    // A missing file reads as an empty one; a file that exists but cannot be
    // read throws ETessarel.
    explicit TBigIniFile(QString fileName);
    // Takes `text` as the file's content instead of reading it; UpdateFile()
    // writes to `fileName` as usual.
    TBigIniFile(QString fileName, std::string_view text);

    const QString& FileName() const { return fileName_; }
    bool Modified() const { return modified_; }

    bool SectionExists(std::string_view section) const;
    std::optional<std::string> FindValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The value as an integer, or the default when it is missing or not one.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;

    // Adds or replaces the line "key=value"; the file is changed only when
    // that line was not already there as written. Throws
    // std::invalid_argument, changing nothing, for a section, key or value
    // whose line would read back as something else: a line break anywhere,
    // "]" in the section name, "=" in the key, or a key beginning with "["
    // with a value ending in "]" (a section header).
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);

    // Writes the file when something changed. The old file is replaced only
    // by a complete new one; a failure throws "Cannot create file <path>"
    // and leaves it whole.
    void UpdateFile();
    // The text UpdateFile() writes.
    std::string Text() const;

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    Section& AddSection(std::string_view name);
    static std::vector<std::string>::const_iterator FindKeyLine(const Section& section, std::string_view key);
    void Parse(std::string_view text);

    QString fileName_;
    std::vector<Section> sections_;
    // Each section's place in sections_, by its name in lower case, so that a
    // file of many sections reads in time linear in its size.
    std::unordered_map<std::string, std::size_t> sectionIndex_;
    bool modified_ = false;
};

// An optional sign followed by decimal digits, or by hexadecimal digits behind
// "$" or "0x"; nothing else, no blanks. Hexadecimal values up to FFFFFFFF wrap
// into the 32-bit range; anything larger is not an integer.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);
