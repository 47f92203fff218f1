/*
 * Checks two message helpers: MessageExcerpt quotes at most forty characters of a text and appends
 * an ellipsis only when it cuts, counting UTF-8 characters rather than bytes. FileReadFailure puts
 * the file path in front of a read failure and rewords a stream read error as the file ending
 * early, while ReadFailureText passes another reason through unchanged.
 */
#include "platform/uMessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(MessageExcerpt, KeepsFortyCharacters_AndMarksACut)
{
    const std::string e = "\u00e9"; // two bytes in UTF-8
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", ""},
        {"12345", "12345"},
        {Repeat("a", 40), Repeat("a", 40)},
        {Repeat("a", 41), Repeat("a", 40) + "\u2026"},
        {Repeat("a", 65536), Repeat("a", 40) + "\u2026"},
        // Characters, not bytes: forty two-byte letters stay whole, and a
        // cut never splits one.
        {Repeat(e, 40), Repeat(e, 40)},
        {Repeat("a", 39) + e + e, Repeat("a", 39) + e + "\u2026"},
    };
    // Each failure is labelled with the input's byte length rather than the input itself, which
    // can be 65536 letters long.
    for (const auto& c : cases)
        EXPECT_EQ(MessageExcerpt(c.text), c.quoted) << c.text.size();
}

TEST(FileReadFailure, NamesTheFile_AndSaysWhenItEndsEarly)
{
    EXPECT_EQ(FileReadFailure("/t/a.png", "Stream read error"), "/t/a.png: the file ends early (Stream read error)");
    EXPECT_EQ(FileReadFailure("/t/a.bmp", "Bitmap image is not valid"), "/t/a.bmp: Bitmap image is not valid");
    EXPECT_EQ(ReadFailureText("IHDR: CRC error"), "IHDR: CRC error");
}

} // namespace
