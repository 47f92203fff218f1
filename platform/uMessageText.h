#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Texts from files that a message quotes. A bad line can be any length (a
// file of one line of 64 KiB), and the message ends up in a box on screen.

// The most characters of a file's text a message quotes.
constexpr std::size_t MessageExcerptLength = 40;

// `text` as a message quotes it: whole when it has at most
// MessageExcerptLength characters, else its first MessageExcerptLength
// characters followed by "…". Characters are counted as UTF-8 code points,
// so a cut never splits one.
std::string MessageExcerpt(std::string_view text);

// A reader's message as the user reads it about a file: "Stream read error",
// which the readers give when the bytes end before the data they announce,
// is said in plain words with the reader's words after them ("the file ends
// early (Stream read error)"); any other message is whole already.
std::string ReadFailureText(std::string_view readerMessage);
// A failure to read the file at `path`: "<path>: " and ReadFailureText, the
// form every reader's message takes once the file is known.
std::string FileReadFailure(std::string_view path, std::string_view readerMessage);
