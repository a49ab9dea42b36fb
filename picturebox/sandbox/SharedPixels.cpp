#include "picturebox/sandbox/SharedPixels.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv::sandbox {
namespace {

constexpr int kSealsNeeded = F_SEAL_SHRINK | F_SEAL_GROW;
constexpr size_t kHugePage = size_t{2} << 20;

// Blocks this process has mapped, with their memory files.
std::mutex g_blocksMutex;
std::vector<SharedBlock> g_blocks;
SharedBlock g_offered; // decoder side: the viewer's block for the next allocation
SharedBlock g_pooled;  // viewer side: the block of the last freed picture

// MAP_POPULATE maps every page in one call instead of one fault a page.
uint8_t* MapShared(int fd, size_t bytes) {
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    return mapping == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapping);
}

void Release(SharedBlock& block) {
    if (block.bytes != nullptr) {
        munmap(block.bytes, block.capacity);
    }
    if (block.fd >= 0) {
        close(block.fd);
    }
    block = {};
}

// The size of a memory file that is sealed against shrinking and growing; 0 otherwise.
size_t SealedSize(int fd) {
    const int seals = fcntl(fd, F_GET_SEALS);
    struct stat info {};
    if (seals < 0 || (seals & kSealsNeeded) != kSealsNeeded || fstat(fd, &info) != 0 ||
        info.st_size <= 0) {
        return 0;
    }
    return static_cast<size_t>(info.st_size);
}

// Writes bytes at the start of a memory file (lseek and write: the calls the confinement allows).
bool WriteAtStart(int fd, const uint8_t* bytes, size_t size) {
    if (lseek(fd, 0, SEEK_SET) != 0) {
        return false;
    }
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Decoder side: a decode writes into private memory of the process, which is copied into the
// viewer's memory file once, when the picture is answered.
uint8_t* AllocateShared(size_t bytes, size_t& capacity) {
    uint8_t* block = MapFreshMemory(bytes, capacity);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    const std::lock_guard lock(g_blocksMutex);
    g_blocks.push_back({-1, block, capacity});
    return block;
}

// Takes the block out of the list of mapped blocks; fd -1 when it is not there.
SharedBlock Unlist(const uint8_t* bytes) {
    for (auto it = g_blocks.begin(); it != g_blocks.end(); ++it) {
        if (it->bytes == bytes) {
            const SharedBlock block = *it;
            g_blocks.erase(it);
            return block;
        }
    }
    return {};
}

void FreeShared(uint8_t* bytes, size_t capacity) {
    const std::lock_guard lock(g_blocksMutex);
    SharedBlock block = Unlist(bytes);
    if (block.fd >= 0) {
        close(block.fd);
    }
    UnmapFreshMemory(bytes, capacity);
}

// A freed picture's block is kept for the next decode, unless it is too large to keep.
void PoolReceived(uint8_t* bytes, size_t capacity) {
    const std::lock_guard lock(g_blocksMutex);
    SharedBlock block = Unlist(bytes);
    block.bytes = bytes;
    block.capacity = capacity;
    if (block.fd < 0 || !format::PoolKeeps(capacity)) {
        Release(block);
        return;
    }
    Release(g_pooled);
    g_pooled = block;
}

const format::PixelMemorySource kReceivedPixelMemory{nullptr, &PoolReceived};

format::PixelBuffer AdoptLocked(const SharedBlock& block, int32_t width, int32_t height) {
    g_blocks.push_back(block);
    return format::PixelBuffer::Adopt(block.bytes, block.capacity, width, height,
                                      &kReceivedPixelMemory);
}

// The bytes of width x height BGRX pixels; 0 for sizes that no picture can have.
size_t PixelBytes(int32_t width, int32_t height) {
    constexpr int32_t kMaxSide = std::numeric_limits<int32_t>::max() / 4;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return 0;
    }
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

} // namespace

const format::PixelMemorySource kSharedPixelMemory{&AllocateShared, &FreeShared};

void OfferBlock(int fd) {
    const std::lock_guard lock(g_blocksMutex);
    Release(g_offered);
    g_offered.fd = fd;
}

void WithdrawOffer() {
    const std::lock_guard lock(g_blocksMutex);
    Release(g_offered);
}

int SealedFdOfSharedBlock(const uint8_t* bytes, size_t size, bool& offered) {
    const std::lock_guard lock(g_blocksMutex);
    const auto block = std::find_if(g_blocks.begin(), g_blocks.end(),
                                    [bytes](const SharedBlock& b) { return b.bytes == bytes; });
    if (block == g_blocks.end() || size > block->capacity) {
        return -1;
    }
    if (block->fd >= 0) {
        return block->fd;
    }
    // The viewer's block when the picture fits it (it was sealed when first handed over), a new
    // memory file otherwise, sealed here.
    offered = g_offered.fd >= 0 && format::PoolServes(SealedSize(g_offered.fd), size);
    int fd = -1;
    if (offered) {
        fd = g_offered.fd;
        g_offered = {};
    } else {
        fd = memfd_create("orv-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0) {
            return -1;
        }
        if (ftruncate(fd, static_cast<off_t>(size)) != 0 ||
            fcntl(fd, F_ADD_SEALS, kSealsNeeded | F_SEAL_SEAL) != 0) {
            close(fd);
            return -1;
        }
    }
    if (!WriteAtStart(fd, bytes, size)) {
        close(fd);
        return -1;
    }
    block->fd = fd;
    return fd;
}

uint8_t* MapFreshMemory(size_t bytes, size_t& capacity) {
    if (bytes < kHugePage) {
        capacity = bytes;
        void* mapping =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return mapping == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapping);
    }
    // Mapped a huge page larger, then cut to a multiple of huge pages on a huge page's boundary.
    capacity = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* mapping = mmap(nullptr, capacity + kHugePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    auto* const start = static_cast<uint8_t*>(mapping);
    const size_t lead = (kHugePage - reinterpret_cast<uintptr_t>(start) % kHugePage) % kHugePage;
    if (lead > 0) {
        munmap(start, lead);
    }
    munmap(start + lead + capacity, kHugePage - lead);
    madvise(start + lead, capacity, MADV_HUGEPAGE);
    return start + lead;
}

void UnmapFreshMemory(uint8_t* block, size_t capacity) {
    if (block != nullptr) {
        munmap(block, capacity);
    }
}

format::PixelBuffer MapSharedPixels(int fd, int32_t width, int32_t height) {
    const size_t bytes = PixelBytes(width, height);
    // A file the decoder could still shrink would turn reads of the mapping into SIGBUS.
    const size_t size = fd >= 0 ? SealedSize(fd) : 0;
    uint8_t* mapping =
        bytes != 0 && format::PoolServes(size, bytes) ? MapShared(fd, size) : nullptr;
    if (mapping == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        return {};
    }
    const std::lock_guard lock(g_blocksMutex);
    return AdoptLocked({fd, mapping, size}, width, height);
}

SharedBlock TakePooledBlock() {
    const std::lock_guard lock(g_blocksMutex);
    const SharedBlock block = g_pooled;
    g_pooled = {};
    return block;
}

void ReturnPooledBlock(SharedBlock block) {
    const std::lock_guard lock(g_blocksMutex);
    Release(g_pooled);
    g_pooled = block;
}

format::PixelBuffer AdoptPooledBlock(SharedBlock block, int32_t width, int32_t height) {
    const size_t bytes = PixelBytes(width, height);
    if (block.fd < 0 || bytes == 0 || !format::PoolServes(block.capacity, bytes)) {
        ReturnPooledBlock(block);
        return {};
    }
    const std::lock_guard lock(g_blocksMutex);
    return AdoptLocked(block, width, height);
}

} // namespace orv::sandbox
