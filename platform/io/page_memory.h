// Page-aligned, zero-filled memory blocks from anonymous mappings: the
// image buffers of the image benchmark. A block owns its mapping and
// releases it once.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

class PageBlock {
public:
    PageBlock() = default;
    ~PageBlock() { release(); }
    PageBlock(PageBlock&& other) noexcept;
    PageBlock& operator=(PageBlock&& other) noexcept;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    // Maps size bytes (rounded up to whole pages by the kernel). On failure
    // returns false with errno set by mmap; a block already held is released
    // first.
    bool allocate(size_t size);
    void release();
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool held() const { return data_ != nullptr; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace platform
