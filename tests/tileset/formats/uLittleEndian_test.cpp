/*
 * Tests the little-endian reader and the append and poke helpers. The reader decodes U16, U32 and
 * I32 low byte first and advances with Take and Skip. Running out throws "Stream read error" and
 * leaves the position unchanged. The writer appends low byte first, Poke32 overwrites in place,
 * and written values read back.
 */
#include "tileset/formats/uLittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "tests/platform/FileTestHelpers.h"

namespace {

using namespace filetest;

TEST(LittleEndianReader, ReadsLowByteFirst_AndSignedFieldsAsTwosComplement)
{
    // FE FF FF FF reads as 0xFFFFFFFE, which is -2 in two's complement, and 00 00 00 80 reads as
    // 0x80000000, the smallest int32.
    const Bytes bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80};
    TLittleEndianReader in(bytes);
    EXPECT_EQ(in.U16(), 0x1234u);
    EXPECT_EQ(in.U32(), 0x12345678u);
    EXPECT_EQ(in.I32(), -2);
    EXPECT_EQ(in.I32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(in.Position(), bytes.size());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(LittleEndianReader, TakeAndSkip_MoveForward_UpToTheExactEnd)
{
    const Bytes bytes = {1, 2, 3, 4, 5};
    TLittleEndianReader in(bytes);
    in.Skip(1);
    const auto taken = in.Take(3);
    EXPECT_EQ(Bytes(taken.begin(), taken.end()), (Bytes{2, 3, 4}));
    EXPECT_EQ(in.Take(1)[0], 5);
    // Taking zero bytes at the very end succeeds and returns an empty view.
    EXPECT_TRUE(in.Take(0).empty());
}

TEST(LittleEndianReader, RunningOut_IsAStreamReadError_AndTakesNothing)
{
    const Bytes bytes = {1, 2, 3};
    const struct {
        const char* name;
        std::size_t before; // bytes read successfully first
        std::function<void(TLittleEndianReader&)> read;
    } cases[] = {
        {"U32 from three bytes", 0, [](TLittleEndianReader& in) { in.U32(); }},
        {"I32 from three bytes", 0, [](TLittleEndianReader& in) { in.I32(); }},
        {"U16 from the last byte", 2, [](TLittleEndianReader& in) { in.U16(); }},
        {"Take one past the end", 0, [](TLittleEndianReader& in) { in.Take(4); }},
        {"Skip one past the end", 1, [](TLittleEndianReader& in) { in.Skip(3); }},
        // Counts that would wrap a 32-bit size or the position sum.
        {"Take beyond 32 bits", 0, [](TLittleEndianReader& in) { in.Take((std::uint64_t(1) << 32) | 1); }},
        {"Take the largest count", 1, [](TLittleEndianReader& in) { in.Take(std::numeric_limits<std::uint64_t>::max()); }},
    };
    for (const auto& c : cases) {
        TLittleEndianReader in(bytes);
        // Skipping c.before bytes sets the position that the failed read must leave untouched,
        // proving a failing read consumes nothing.
        in.Skip(c.before);
        EXPECT_EQ(MessageOf([&] { c.read(in); }), "Stream read error") << c.name;
        EXPECT_EQ(in.Position(), c.before) << c.name;
    }
}

TEST(LittleEndianWriter, AppendsLowByteFirst_AndPokesInPlace)
{
    Bytes out = {0xAA};
    Append16(out, 0x1234);
    Append32(out, 0x89ABCDEF);
    AppendI32(out, -2);
    EXPECT_EQ(out, (Bytes{0xAA, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF}));
    // Offset 3 is where 0x89ABCDEF was appended, so its four bytes are replaced while the buffer
    // size stays the same.
    Poke32(out, 3, 0x01020304);
    EXPECT_EQ(out, (Bytes{0xAA, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(LittleEndianWriter, WhatIsWritten_ReadsBack)
{
    Bytes out;
    Append16(out, 0xBEEF);
    Append32(out, 0xDEADBEEF);
    // The extreme int32 value and -1 check that sign bits survive the round trip.
    AppendI32(out, std::numeric_limits<std::int32_t>::min());
    AppendI32(out, -1);
    TLittleEndianReader in(out);
    EXPECT_EQ(in.U16(), 0xBEEFu);
    EXPECT_EQ(in.U32(), 0xDEADBEEFu);
    EXPECT_EQ(in.I32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(in.I32(), -1);
}

} // namespace
