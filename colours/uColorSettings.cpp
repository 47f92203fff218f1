/*
 * Stores a foreground and a background colour as four integer keys each (alpha, red, green, blue)
 * in one INI section. LoadColorSettings removes stale save files, opens the file, reads both
 * colours through ReadColorSettings and lets the INI object rewrite the file when it decides to.
 * SaveColorSettings reopens the file, overwrites the eight keys through WriteColorSettings and
 * calls UpdateFile. The private ReadColor and WriteColor share one key table per colour, so
 * reading and writing use the same key names.
 */
#include "colours/uColorSettings.h"

#include <optional>

#include "platform/EError.h"
#include "platform/TBigIniFile.h"
#include "platform/uSafeSave.h"

namespace {

constexpr const char* kSection = "ColorsTS";

// Names the four keys of one colour; one table serves both reading and writing.
struct TColorKeys {
    const char* alpha;
    const char* red;
    const char* green;
    const char* blue;
};
constexpr TColorKeys kForegroundKeys{"ForegroundColor_A", "ForegroundColor_R", "ForegroundColor_G",
                                     "ForegroundColor_B"};
constexpr TColorKeys kBackgroundKeys{"BackgroundColor_A", "BackgroundColor_R", "BackgroundColor_G",
                                     "BackgroundColor_B"};

// The keys list alpha first, but Color32 takes alpha last.
TColor32 ReadColor(const TBigIniFile& ini, const TColorKeys& keys)
{
    const int a = ini.ReadInteger(kSection, keys.alpha, 0);
    const int r = ini.ReadInteger(kSection, keys.red, 0);
    const int g = ini.ReadInteger(kSection, keys.green, 0);
    const int b = ini.ReadInteger(kSection, keys.blue, 0);
    return Color32(r, g, b, a);
}

void WriteColor(TBigIniFile& ini, const TColorKeys& keys, TColor32 color)
{
    ini.WriteInteger(kSection, keys.alpha, AlphaComponent(color));
    ini.WriteInteger(kSection, keys.red, RedComponent(color));
    ini.WriteInteger(kSection, keys.green, GreenComponent(color));
    ini.WriteInteger(kSection, keys.blue, BlueComponent(color));
}

} // namespace

TColorSettings LoadColorSettings(const QString& path)
{
    TColorSettings settings;
    // The file is saved at close; a program killed then leaves its
    // temporary file behind, found here at the next start.
    RemoveStaleSaveFiles(path.toStdString());
    // Held in an optional so that a failing constructor can be caught while the object still lives
    // after the try block.
    std::optional<TBigIniFile> ini;
    try {
        ini.emplace(path);
    } catch (const ETessarel&) {
        // The colours stay 0 here, and the caller must not save over the file.
        settings.Readable = false;
        return settings;
    }
    const TColorSettings read = ReadColorSettings(*ini);
    // Only the colours are copied, so Readable keeps its default of true.
    settings.ForegroundColor = read.ForegroundColor;
    settings.BackgroundColor = read.BackgroundColor;
    try {
        // Only a dropped repeated section makes this write anything. The
        // colours are read whatever happens; a file that cannot be written
        // is reported by the save at close.
        ini->UpdateFile();
    } catch (const ETessarel&) {
    }
    return settings;
}

TColorSettings ReadColorSettings(const TBigIniFile& ini)
{
    TColorSettings settings;
    settings.ForegroundColor = ReadColor(ini, kForegroundKeys);
    settings.BackgroundColor = ReadColor(ini, kBackgroundKeys);
    return settings;
}

void WriteColorSettings(TBigIniFile& ini, TColor32 foregroundColor, TColor32 backgroundColor)
{
    WriteColor(ini, kForegroundKeys, foregroundColor);
    WriteColor(ini, kBackgroundKeys, backgroundColor);
}

void SaveColorSettings(const QString& path, TColor32 foregroundColor, TColor32 backgroundColor)
{
    // The object is built from the existing file, so its other lines are kept; any exception from
    // it or UpdateFile reaches the caller.
    TBigIniFile ini(path);
    WriteColorSettings(ini, foregroundColor, backgroundColor);
    ini.UpdateFile();
}
