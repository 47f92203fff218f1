#include "platform/uPageBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;
// Below this a block comes from the heap: a mapping of its own would cost
// more than the pages it saves.
constexpr std::size_t MappedFrom = std::size_t(4) << 20;

} // namespace

TPageBuffer::TPageBuffer(std::size_t size) : size_(size)
{
    if (size == 0)
        return;
    if (size < MappedFrom) {
        data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (!data_)
            throw std::bad_alloc();
        return;
    }
    if (size > std::size_t(-1) - 2 * HugePage)
        throw std::bad_alloc();
    // One huge page more than needed, so that an aligned start lies inside.
    const std::size_t rounded = (size + HugePage - 1) & ~(HugePage - 1);
    mappedSize_ = rounded + HugePage;
    mapping_ = ::mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    data_ = reinterpret_cast<std::uint8_t*>(aligned);
    // Only a hint: where the system has no huge pages, small ones serve.
    ::madvise(data_, rounded, MADV_HUGEPAGE);
}

TPageBuffer::TPageBuffer(TPageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)), mappedSize_(std::exchange(other.mappedSize_, 0))
{
}

TPageBuffer& TPageBuffer::operator=(TPageBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappedSize_ = std::exchange(other.mappedSize_, 0);
    }
    return *this;
}

TPageBuffer::~TPageBuffer()
{
    Release();
}

void TPageBuffer::Release() noexcept
{
    if (mapping_)
        ::munmap(mapping_, mappedSize_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapping_ = nullptr;
    mappedSize_ = 0;
}
