#include "picturebox/imaging/LargeBuffer.h"

#include <new>
#include <sys/mman.h>

namespace orv::imaging {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

constexpr std::size_t RoundUpToHugePage(std::size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

void LargeBufferDeleter::operator()(uint8_t* block) const {
    if (block == nullptr) {
        return;
    }
    if (bytes >= kHugePage) {
        munmap(block, RoundUpToHugePage(bytes));
    } else {
        delete[] block;
    }
}

LargeBuffer AllocateLargeBuffer(std::size_t bytes) {
    if (bytes == 0) {
        bytes = 1;
    }
    if (bytes < kHugePage) {
        return LargeBuffer(new (std::nothrow) uint8_t[bytes](), LargeBufferDeleter{bytes});
    }
    const std::size_t size = RoundUpToHugePage(bytes);
    if (size < bytes || size > SIZE_MAX - kHugePage) {
        return LargeBuffer(nullptr, LargeBufferDeleter{bytes});
    }
    // Map one huge page more than needed, then give back the parts before the first 2 MiB
    // boundary and after the block, so that the block starts on a boundary.
    void* raw =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return LargeBuffer(nullptr, LargeBufferDeleter{bytes});
    }
    auto* start = static_cast<uint8_t*>(raw);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t head = (kHugePage - (address & (kHugePage - 1))) & (kHugePage - 1);
    if (head > 0) {
        munmap(start, head);
    }
    const std::size_t tail = kHugePage - head;
    if (tail > 0) {
        munmap(start + head + size, tail);
    }
    uint8_t* block = start + head;
    // Advice only: where transparent huge pages are off, the block works with small pages.
    madvise(block, size, MADV_HUGEPAGE);
    return LargeBuffer(block, LargeBufferDeleter{bytes});
}

} // namespace orv::imaging
