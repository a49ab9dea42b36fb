/*
 * Manages pixel memory for PixelBuffer through a replaceable allocation source, by default the
 * heap backed by a one-block pool. A freed block that the pool keeps is handed to the next
 * allocation it serves, so that memory can be reused across allocations. Each buffer records the
 * source it was allocated from and frees through that same source, even if the source is switched
 * in between. Release passes ownership out as a token, which FreeReleased returns to that source
 * later.
 */
#include "picturebox/format/PixelBuffer.h"

#include <mutex>
#include <new>

namespace orv::format {
namespace {

// Holds at most one pooled block, guarded by the mutex; the capacity is that block's real size,
// which can exceed what a later request asks for.
std::mutex g_poolMutex;
uint8_t* g_pooled = nullptr;
size_t g_pooledCapacity = 0;

// Tries the pool first and only then allocates exactly bytes. The capacity it reports is the
// block's real size, which Give later uses when deciding whether to keep the block.
uint8_t* AllocateFromHeap(size_t bytes, size_t& capacity) {
    uint8_t* block = PixelMemoryPool::Take(bytes, capacity);
    if (block == nullptr) {
        block = new uint8_t[bytes];
        capacity = bytes;
    }
    return block;
}

const PixelMemorySource* g_allocationSource = &kHeapPixelMemory;

} // namespace

const PixelMemorySource kHeapPixelMemory{&AllocateFromHeap, &PixelMemoryPool::Give};

uint8_t* PixelMemoryPool::Take(size_t bytes, size_t& capacity) {
    const std::lock_guard lock(g_poolMutex);
    if (g_pooled == nullptr || !PoolServes(g_pooledCapacity, bytes)) {
        return nullptr;
    }
    uint8_t* block = g_pooled;
    capacity = g_pooledCapacity;
    g_pooled = nullptr;
    g_pooledCapacity = 0;
    return block;
}

void PixelMemoryPool::Give(uint8_t* block, size_t capacity) {
    if (block == nullptr) {
        return;
    }
    // Each newly given block replaces the held one. The old block is deleted after the lock is
    // dropped, so the mutex is never held while memory is freed.
    if (!PoolKeeps(capacity)) {
        delete[] block;
        return;
    }
    uint8_t* previous = nullptr;
    {
        const std::lock_guard lock(g_poolMutex);
        previous = g_pooled;
        g_pooled = block;
        g_pooledCapacity = capacity;
    }
    delete[] previous;
}

void PixelMemoryPool::Clear() {
    uint8_t* previous = nullptr;
    {
        const std::lock_guard lock(g_poolMutex);
        previous = g_pooled;
        g_pooled = nullptr;
        g_pooledCapacity = 0;
    }
    delete[] previous;
}

// Frees this buffer's own block before taking over other's. other keeps its source, but because
// its bytes are null, its later Free does nothing.
PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        Free();
        m_width = other.m_width;
        m_height = other.m_height;
        m_bytes = other.m_bytes;
        m_capacity = other.m_capacity;
        m_source = other.m_source;
        other.m_width = 0;
        other.m_height = 0;
        other.m_bytes = nullptr;
        other.m_capacity = 0;
    }
    return *this;
}

PixelBuffer PixelBuffer::Allocate(int32_t width, int32_t height) {
    PixelBuffer buffer;
    if (width > 0 && height > 0) {
        // Computes the size in size_t; for example, 20000 x 30000 gives 2.4e9 bytes, which would
        // not fit in 32 bits. A width or height of zero or less returns an empty buffer with no
        // memory.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        size_t capacity = 0;
        buffer.m_bytes = g_allocationSource->allocate(bytes, capacity);
        buffer.m_width = width;
        buffer.m_height = height;
        buffer.m_capacity = capacity;
        buffer.m_source = g_allocationSource;
    }
    return buffer;
}

void PixelBuffer::SetAllocationSource(const PixelMemorySource* source) {
    // Passing null restores the heap-and-pool default. Buffers allocated earlier keep the source
    // they recorded.
    g_allocationSource = source != nullptr ? source : &kHeapPixelMemory;
}

PixelBuffer PixelBuffer::Adopt(uint8_t* bytes, size_t capacity, int32_t width, int32_t height,
                               const PixelMemorySource* source) {
    PixelBuffer buffer;
    buffer.m_bytes = bytes;
    buffer.m_capacity = capacity;
    buffer.m_width = width;
    buffer.m_height = height;
    buffer.m_source = source;
    return buffer;
}

// The token carries the block, its capacity and its source. The buffer is left empty, so its own
// Free will not touch the block.
PixelBuffer::Released* PixelBuffer::Release() {
    if (m_bytes == nullptr) {
        return nullptr;
    }
    auto* token = new Released{m_bytes, m_capacity, m_source};
    m_width = 0;
    m_height = 0;
    m_bytes = nullptr;
    m_capacity = 0;
    return token;
}

void PixelBuffer::FreeReleased(void* token) {
    auto* released = static_cast<Released*>(token);
    if (released != nullptr) {
        released->source->free(released->bytes, released->capacity);
        delete released;
    }
}

void PixelBuffer::Free() {
    if (m_bytes != nullptr) {
        m_source->free(m_bytes, m_capacity);
    }
    m_bytes = nullptr;
    m_capacity = 0;
    m_width = 0;
    m_height = 0;
}

} // namespace orv::format
