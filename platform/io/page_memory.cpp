/*
 * Owns one anonymous mapping at a time; a null data_ means none is held, and moving empties the
 * source so that each mapping is unmapped once.
 */
#include "platform/io/page_memory.h"

#include <sys/mman.h>

#include <utility>

namespace platform {

PageBlock::PageBlock(PageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept {
    // Without this test a self-move would unmap the block and lose its contents.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool PageBlock::allocate(size_t size) {
    release();
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, not null; the block then stays empty. A size of 0
    // fails this way too.
    if (p == MAP_FAILED) return false;
    data_ = static_cast<uint8_t*>(p);
    size_ = size;
    return true;
}

void PageBlock::release() {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace platform
