#pragma once
#include <cctype>
#include <string>
#include <string_view>

// Names for the cases of parameterised tests, made of letters, digits and
// '_' as test names must be.

// Every character that is not a letter or digit spelled as a word between
// underscores, so texts that differ only in punctuation get different
// names: "-$10" gives "Minus_Dollar_10", " 1" gives "Space_1", "" gives
// "Empty".
inline std::string SpelledName(std::string_view text)
{
    if (text.empty())
        return "Empty";
    std::string name;
    bool afterWord = false; // the last thing added was a spelled character
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (afterWord)
                name += '_';
            name += c;
            afterWord = false;
            continue;
        }
        if (!name.empty())
            name += '_';
        switch (c) {
        case ' ': name += "Space"; break;
        case '-': name += "Minus"; break;
        case '+': name += "Plus"; break;
        case '$': name += "Dollar"; break;
        case '.': name += "Dot"; break;
        case ',': name += "Comma"; break;
        case '_': name += "Underscore"; break;
        case '/': name += "Slash"; break;
        default: name += "Char" + std::to_string(static_cast<unsigned char>(c)); break;
        }
        afterWord = true;
    }
    return name;
}

// The letters and digits of the text, each run of other characters one
// '_' between them: "image/x-MS-bmp" gives "image_x_MS_bmp", "" gives
// "Empty".
inline std::string IdentifierName(std::string_view text)
{
    std::string name;
    bool gap = false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            gap = true;
            continue;
        }
        if (gap && !name.empty())
            name += '_';
        name += c;
        gap = false;
    }
    return name.empty() ? "Empty" : name;
}

// "5" for 5, "Minus5" for -5.
inline std::string SignedName(long long value)
{
    return value < 0 ? "Minus" + std::to_string(-value) : std::to_string(value);
}
