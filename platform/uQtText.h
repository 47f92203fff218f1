#pragma once
#include <string_view>

#include <QString>

// UTF-8 text from the core (file names, messages, palette names) as Qt
// shows it.
inline QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
