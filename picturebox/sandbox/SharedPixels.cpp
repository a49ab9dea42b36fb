#include "picturebox/sandbox/SharedPixels.h"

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

struct SharedBlock {
    const uint8_t* bytes;
    int fd;
};

std::mutex g_blocksMutex;
std::vector<SharedBlock> g_blocks;

// MAP_POPULATE maps every page in one call instead of one fault a page.
uint8_t* MapShared(int fd, size_t bytes) {
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    return mapping == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapping);
}

uint8_t* AllocateShared(size_t bytes, size_t& capacity) {
    const int fd = memfd_create("orv-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        throw std::bad_alloc();
    }
    uint8_t* block = ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? MapShared(fd, bytes) : nullptr;
    if (block == nullptr) {
        close(fd);
        throw std::bad_alloc();
    }
    const std::lock_guard lock(g_blocksMutex);
    g_blocks.push_back({block, fd});
    capacity = bytes;
    return block;
}

void FreeShared(uint8_t* block, size_t capacity) {
    munmap(block, capacity);
    const std::lock_guard lock(g_blocksMutex);
    for (auto it = g_blocks.begin(); it != g_blocks.end(); ++it) {
        if (it->bytes == block) {
            close(it->fd);
            g_blocks.erase(it);
            return;
        }
    }
}

void UnmapReceived(uint8_t* block, size_t capacity) {
    munmap(block, capacity);
}

const format::PixelMemorySource kReceivedPixelMemory{nullptr, &UnmapReceived};

} // namespace

const format::PixelMemorySource kSharedPixelMemory{&AllocateShared, &FreeShared};

int SealedFdOfSharedBlock(const uint8_t* block) {
    const std::lock_guard lock(g_blocksMutex);
    for (const SharedBlock& shared : g_blocks) {
        if (shared.bytes == block) {
            const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
            return fcntl(shared.fd, F_ADD_SEALS, seals) == 0 ? shared.fd : -1;
        }
    }
    return -1;
}

format::PixelBuffer MapSharedPixels(int fd, int32_t width, int32_t height) {
    constexpr int32_t kMaxSide = std::numeric_limits<int32_t>::max() / 4;
    if (fd < 0 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return {};
    }
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    // A file the decoder could still shrink would turn reads of the mapping into SIGBUS.
    const int seals = fcntl(fd, F_GET_SEALS);
    struct stat info {};
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0 || fstat(fd, &info) != 0 ||
        static_cast<uint64_t>(info.st_size) < bytes) {
        return {};
    }
    uint8_t* block = MapShared(fd, bytes);
    if (block == nullptr) {
        return {};
    }
    return format::PixelBuffer::Adopt(block, bytes, width, height, &kReceivedPixelMemory);
}

} // namespace orv::sandbox
