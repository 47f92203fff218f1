// Recovery copies, read at start when a program before this one died with
// unsaved work. The bytes are read twice: as they are, and with the
// checksum in the header made to fit them, so that the search reaches the
// fields behind it. What reads is written again and must read back the same.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "editor/uRecovery.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr std::size_t HeaderSize = 24;
constexpr std::size_t ChecksumAt = 12;

// Inputs with a cell or picture beyond the fuzz limits are skipped: the
// reader allocates them only when the file holds their pixels, but
// comparing them drowns the search.
bool TooLarge(fuzz::Bytes bytes)
{
    if (bytes.size() < HeaderSize + 4)
        return false;
    const fuzz::Bytes payload = bytes.subspan(HeaderSize);
    const std::uint64_t nameEnd = 4 + std::uint64_t(fuzz::U32(payload, 0));
    const std::uint64_t cellAt = nameEnd + 40;
    if (cellAt + 8 > payload.size())
        return false;
    const std::int64_t width = std::int32_t(fuzz::U32(payload, std::size_t(cellAt)));
    const std::int64_t height = std::int32_t(fuzz::U32(payload, std::size_t(cellAt) + 4));
    if (width < 0 || height < 0 || fuzz::TooLarge(fuzz::Counted(width, height)))
        return width >= 0 && height >= 0;
    const std::uint64_t pictureAt = cellAt + 8 + std::uint64_t(width * height) * 4 + 8;
    return pictureAt < payload.size() &&
           fuzz::TooLarge(fuzz::DeclaredBmpPixels(payload.subspan(std::size_t(pictureAt))));
}

bool SameState(const TRecoveryState& a, const TRecoveryState& b)
{
    if (a.FileName != b.FileName || a.Grid != b.Grid || a.CellRect != b.CellRect || a.Cell.Width() != b.Cell.Width() ||
        a.Cell.Height() != b.Cell.Height())
        return false;
    if (a.Scale != b.Scale || a.CellEdited != b.CellEdited || a.PictureFileName != b.PictureFileName)
        return false;
    if (a.Cell.PixelCount() != 0 &&
        std::memcmp(a.Cell.Bits(), b.Cell.Bits(), a.Cell.PixelCount() * sizeof(TColor32)) != 0)
        return false;
    if (a.Picture.Empty() || b.Picture.Empty())
        return a.Picture.Empty() && b.Picture.Empty();
    return fuzz::SamePicture(a.Picture, b.Picture);
}

void ReadAndWriteBack(fuzz::Bytes bytes)
{
    TRecoveryState state;
    try {
        state = DecodeRecovery(bytes);
    } catch (const ETessarel&) {
        return;
    }
    const std::vector<std::uint8_t> written = EncodeRecovery(state);
    const TRecoveryState reread = DecodeRecovery(written);
    fuzz::Require(SameState(reread, state), "a recovery copy reads back as written");
    fuzz::Require(EncodeRecovery(reread) == written, "a recovery copy is written the same way twice");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Bytes bytes(data, size);
    if (TooLarge(bytes))
        return 0;
    ReadAndWriteBack(bytes);
    if (size < HeaderSize)
        return 0;
    std::vector<std::uint8_t> fitted(data, data + size);
    const uLong crc = size == HeaderSize
                          ? crc32_z(0, nullptr, 0)
                          : crc32_z(crc32_z(0, nullptr, 0), fitted.data() + HeaderSize, size - HeaderSize);
    for (int i = 0; i < 4; ++i)
        fitted[ChecksumAt + std::size_t(i)] = std::uint8_t(crc >> (8 * i));
    ReadAndWriteBack(fitted);
    return 0;
}
