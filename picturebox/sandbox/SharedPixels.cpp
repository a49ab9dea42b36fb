#include "picturebox/sandbox/SharedPixels.h"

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

// Blocks this process has mapped, with their memory files.
std::mutex g_blocksMutex;
std::vector<SharedBlock> g_blocks;
SharedBlock g_offered; // decoder side: the viewer's block for the next allocation
SharedBlock g_pooled;  // viewer side: the block of the last freed picture

// Decoder side: the blocks of the last answers, still mapped. The viewer offers a block back
// once its picture is freed, and finding the mapping here spares mapping it anew, which costs
// about as much as a decode where first touches are dear. Two, because the viewer's blocks
// alternate: one holds the picture shown while the other is offered. As a request begins, the
// ones it does not offer are kept only within a budget, so that they cannot take the address
// space a large picture's decode needs.
struct KeptBlock {
    SharedBlock block;
    dev_t device = 0;
    ino_t inode = 0;
};
constexpr size_t kKeptBlocks = 2;
std::vector<KeptBlock> g_kept; // oldest first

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

// The kept mapping of the memory file behind fd, taken out of the kept blocks; nullptr when
// none of them maps that file at that size.
uint8_t* TakeKeptMapping(int fd, size_t size) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return nullptr;
    }
    for (auto it = g_kept.begin(); it != g_kept.end(); ++it) {
        if (it->device == info.st_dev && it->inode == info.st_ino && it->block.capacity == size) {
            uint8_t* const bytes = it->block.bytes;
            close(it->block.fd);
            g_kept.erase(it);
            return bytes;
        }
    }
    return nullptr;
}

// Keeps a freed block's mapping when the viewer has the block (it is sealed once handed over
// or offered); releases it otherwise.
void KeepOrRelease(SharedBlock block) {
    struct stat info {};
    if (block.fd < 0 || SealedSize(block.fd) != block.capacity || fstat(block.fd, &info) != 0 ||
        !format::PoolKeeps(block.capacity)) {
        Release(block);
        return;
    }
    if (g_kept.size() == kKeptBlocks) {
        Release(g_kept.front().block);
        g_kept.erase(g_kept.begin());
    }
    g_kept.push_back({block, info.st_dev, info.st_ino});
}

uint8_t* AllocateShared(size_t bytes, size_t& capacity) {
    const std::lock_guard lock(g_blocksMutex);
    if (g_offered.fd >= 0) {
        const size_t offeredSize = SealedSize(g_offered.fd);
        uint8_t* block = nullptr;
        if (format::PoolServes(offeredSize, bytes)) {
            block = TakeKeptMapping(g_offered.fd, offeredSize);
            if (block == nullptr) {
                block = MapShared(g_offered.fd, offeredSize);
            }
        }
        if (block != nullptr) {
            g_blocks.push_back({g_offered.fd, block, offeredSize});
            g_offered = {};
            capacity = offeredSize;
            return block;
        }
    }
    const int fd = memfd_create("orv-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        throw std::bad_alloc();
    }
    uint8_t* block = ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? MapShared(fd, bytes) : nullptr;
    if (block == nullptr) {
        close(fd);
        throw std::bad_alloc();
    }
    g_blocks.push_back({fd, block, bytes});
    capacity = bytes;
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
    block.bytes = bytes;
    block.capacity = capacity;
    KeepOrRelease(block);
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

void TrimKeptMappings(int offeredFd, size_t budget) {
    const std::lock_guard lock(g_blocksMutex);
    struct stat info {};
    const bool known = offeredFd >= 0 && fstat(offeredFd, &info) == 0;
    size_t others = 0;
    for (size_t i = g_kept.size(); i-- > 0;) {
        const KeptBlock& kept = g_kept[i];
        if (known && kept.device == info.st_dev && kept.inode == info.st_ino) {
            continue;
        }
        if (others + kept.block.capacity <= budget) {
            others += kept.block.capacity;
            continue;
        }
        Release(g_kept[i].block);
        g_kept.erase(g_kept.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

int SealedFdOfSharedBlock(const uint8_t* bytes, bool& offered) {
    const std::lock_guard lock(g_blocksMutex);
    for (const SharedBlock& block : g_blocks) {
        if (block.bytes == bytes) {
            // The viewer's block was sealed when it was first handed over.
            offered = SealedSize(block.fd) != 0;
            if (!offered && fcntl(block.fd, F_ADD_SEALS, kSealsNeeded | F_SEAL_SEAL) != 0) {
                return -1;
            }
            return block.fd;
        }
    }
    return -1;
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
