/*
 * Cuts quoted file text at a UTF-8 character boundary and words reader failures for the user,
 * prefixed by the file's path.
 */
#include "platform/uMessageText.h"

std::string MessageExcerpt(std::string_view text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte 10xxxxxx continues the character before it.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // Checked at a lead byte before counting it: the cut falls at the 41st character's first
        // byte, keeping the 40th whole.
        if (characters == MessageExcerptLength)
            return std::string(text.substr(0, i)) + "\u2026";
        ++characters;
    }
    return std::string(text);
}

std::string ReadFailureText(std::string_view readerMessage)
{
    if (readerMessage == "Stream read error")
        return "the file ends early (Stream read error)";
    return std::string(readerMessage);
}

std::string FileReadFailure(std::string_view path, std::string_view readerMessage)
{
    std::string text(path);
    text += ": ";
    text += ReadFailureText(readerMessage);
    return text;
}
