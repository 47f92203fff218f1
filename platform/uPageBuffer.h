#pragma once
#include <cstddef>
#include <cstdint>

// Zeroed memory for large pictures and file contents. A large block comes
// straight from the system as untouched zero pages, so what is never
// written costs nothing, and it is asked for in huge pages: filling one
// small page at a time is what makes a fresh block of tens of megabytes
// slow, far slower than writing it. Small blocks come from the heap.
class TPageBuffer {
public:
    TPageBuffer() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit TPageBuffer(std::size_t size);
    TPageBuffer(TPageBuffer&& other) noexcept;
    TPageBuffer& operator=(TPageBuffer&& other) noexcept;
    TPageBuffer(const TPageBuffer&) = delete;
    TPageBuffer& operator=(const TPageBuffer&) = delete;
    ~TPageBuffer();

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void Release() noexcept;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    // The whole mapping of a large block (its start and length), which is
    // aligned to huge pages; null for a heap block.
    void* mapping_ = nullptr;
    std::size_t mappedSize_ = 0;
};
