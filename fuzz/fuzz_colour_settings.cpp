// The colour settings file: INI text, read at start and rewritten at close.
#include <stdexcept>
#include <string>
#include <string_view>

#include "colours/uColorSettings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/TBigIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TBigIniFile ini(QStringLiteral("fuzz.setPre"), text);
    const TColorSettings read = ReadColorSettings(ini);
    WriteColorSettings(ini, read.BackgroundColor, read.ForegroundColor);
    // A line of the input's own: its first line, split at the first "=",
    // as a key and a value. The writer refuses it or writes it so that it
    // reads back as the same key and value.
    const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    const std::size_t equals = first.find('=');
    const std::string key(first.substr(0, equals));
    const std::string value(equals == std::string_view::npos ? std::string_view() : first.substr(equals + 1));
    bool keyWritten = true;
    try {
        ini.WriteString("Fuzz", key, value);
    } catch (const std::invalid_argument&) {
        keyWritten = false;
    }
    // What is written reads back as the same file and the same colours.
    const std::string written = ini.Text();
    TBigIniFile reread(QStringLiteral("fuzz.setPre"), written);
    fuzz::Require(reread.Text() == written, "the file reads back as written");
    if (keyWritten)
        fuzz::Require(reread.FindValue("Fuzz", key) == value, "a key and value read back as written");
    const TColorSettings back = ReadColorSettings(reread);
    fuzz::Require(back.ForegroundColor == read.BackgroundColor && back.BackgroundColor == read.ForegroundColor,
                  "the colours read back as written");
    return 0;
}
