// The colour settings file: INI text, read at start and rewritten at close.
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
    // What is written reads back as the same file and the same colours.
    const std::string written = ini.Text();
    TBigIniFile reread(QStringLiteral("fuzz.setPre"), written);
    fuzz::Require(reread.Text() == written, "the file reads back as written");
    const TColorSettings back = ReadColorSettings(reread);
    fuzz::Require(back.ForegroundColor == read.BackgroundColor && back.BackgroundColor == read.ForegroundColor,
                  "the colours read back as written");
    return 0;
}
