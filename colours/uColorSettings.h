#pragma once
#include <QString>

#include "platform/TColor32.h"

struct TColorSettings {
    TColor32 ForegroundColor = 0;
    TColor32 BackgroundColor = 0;
    // False when the file exists but could not be read: the colours are then
    // 0, and the file must not be overwritten at close, or the user's
    // settings would be lost for a passing read error.
    bool Readable = true;
};

// Reads both colours from section "ColorsTS". A missing file, section or key,
// or a value that is not an integer gives 0 for that component, and each
// value counts by its low 8 bits. Never throws.
TColorSettings LoadColorSettings(const QString& path);

class TBigIniFile;

// The same, from and into an INI file already in memory.
TColorSettings ReadColorSettings(const TBigIniFile& ini);
void WriteColorSettings(TBigIniFile& ini, TColor32 foregroundColor, TColor32 backgroundColor);

// Writes both colours to section "ColorsTS", keeping every other line of the
// file. The file is touched only when a line changed; a failure throws
// ETessarel and leaves the old file whole.
void SaveColorSettings(const QString& path, TColor32 foregroundColor, TColor32 backgroundColor);
