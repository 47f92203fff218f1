#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/EError.h"

// Little-endian integers in and out of byte buffers, for every codec.

// What a codec reports when its bytes end before the data they announce.
[[noreturn]] inline void RaiseStreamReadError() { RaiseError("Stream read error"); }

// Reads forward through a buffer. Running out is a read error, so no size
// taken from a file, however forged, can make a codec look past the end.
class TLittleEndianReader {
public:
    explicit TLittleEndianReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The count is 64-bit so that a size multiplied up from file fields is
    // checked before it could wrap.
    std::span<const std::uint8_t> Take(std::uint64_t count)
    {
        if (count > Remaining())
            RaiseStreamReadError();
        const std::span<const std::uint8_t> taken = bytes_.subspan(pos_, std::size_t(count));
        pos_ += std::size_t(count);
        return taken;
    }
    void Skip(std::uint64_t count) { Take(count); }

    std::uint16_t U16()
    {
        const auto p = Take(2);
        return std::uint16_t(p[0] | (p[1] << 8));
    }
    std::uint32_t U32()
    {
        const auto p = Take(4);
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[3]) << 24);
    }
    std::int32_t I32() { return std::int32_t(U32()); }

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return bytes_.size() - pos_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

inline void Append16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void Append32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Append16(out, value);
    Append16(out, value >> 16);
}

inline void AppendI32(std::vector<std::uint8_t>& out, std::int32_t value) { Append32(out, std::uint32_t(value)); }

// Overwrites four bytes already in `out`, for a length known only once what
// it measures has been appended.
inline void Poke32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.at(at + std::size_t(i)) = std::uint8_t(value >> (8 * i));
}
