// What the first touch of a whole picture's memory costs on this machine, apart from any pixel
// work. The viewer receives decoded pixels in a memory file written by the decoder process and
// maps it; the edit passes work in fresh huge-page buffers. Where the machine is a virtual one
// that maps guest memory lazily, the first touch of every page through a new mapping can cost
// more than the pass itself, and that cost lands on whichever step touches the picture first.
// Each case touches one byte per 4 KiB page of a 96 MB block (the 32-bit 6000 x 4000 frame).

#include "picturebox/imaging/LargeBuffer.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t kBytes = size_t{6000} * 4000 * 4;
constexpr size_t kPage = 4096;

uint64_t ReadEveryPage(const uint8_t* block) {
    uint64_t sum = 0;
    for (size_t at = 0; at < kBytes; at += kPage) {
        sum += block[at];
    }
    return sum;
}

void WriteEveryPage(uint8_t* block) {
    for (size_t at = 0; at < kBytes; at += kPage) {
        block[at] = static_cast<uint8_t>(at >> 12);
    }
}

// A memory file whose pages exist already, as the decoder leaves its output.
class FilledMemoryFile {
public:
    FilledMemoryFile() : m_fd(memfd_create("orv-bench", MFD_CLOEXEC)) {
        if (m_fd < 0 || ftruncate(m_fd, static_cast<off_t>(kBytes)) != 0) {
            return;
        }
        void* writer = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (writer != MAP_FAILED) {
            std::memset(writer, 0x5A, kBytes);
            munmap(writer, kBytes);
            m_ready = true;
        }
    }
    ~FilledMemoryFile() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    FilledMemoryFile(const FilledMemoryFile&) = delete;
    FilledMemoryFile& operator=(const FilledMemoryFile&) = delete;

    bool Ready() const { return m_ready; }
    int Fd() const { return m_fd; }

private:
    int m_fd;
    bool m_ready = false;
};

// Memory touched before: what every later pass over the same picture sees.
void BM_TouchWarmMemory(benchmark::State& state) {
    orv::imaging::LargeBuffer block = orv::imaging::AllocateLargeBuffer(kBytes);
    WriteEveryPage(block.get());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadEveryPage(block.get()));
    }
}
BENCHMARK(BM_TouchWarmMemory)->Unit(benchmark::kMillisecond);

// The decoder's memory file mapped anew, every page mapped in the call as the viewer maps it,
// then read once.
void BM_TouchNewSharedMapping(benchmark::State& state) {
    FilledMemoryFile file;
    if (!file.Ready()) {
        state.SkipWithError("no memory file");
        return;
    }
    for (auto _ : state) {
        void* mapping =
            mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, file.Fd(), 0);
        if (mapping == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            return;
        }
        benchmark::DoNotOptimize(ReadEveryPage(static_cast<const uint8_t*>(mapping)));
        state.PauseTiming();
        munmap(mapping, kBytes);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TouchNewSharedMapping)->Unit(benchmark::kMillisecond);

// A fresh huge-page buffer, as each edit pass takes for its DIB and scratch picture, written
// once.
void BM_TouchFreshLargeBuffer(benchmark::State& state) {
    for (auto _ : state) {
        orv::imaging::LargeBuffer block = orv::imaging::AllocateLargeBuffer(kBytes);
        WriteEveryPage(block.get());
        state.PauseTiming();
        block.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TouchFreshLargeBuffer)->Unit(benchmark::kMillisecond);

// The memory file copied into a fresh huge-page buffer instead of mapped.
void BM_CopySharedIntoFreshLargeBuffer(benchmark::State& state) {
    FilledMemoryFile file;
    if (!file.Ready()) {
        state.SkipWithError("no memory file");
        return;
    }
    for (auto _ : state) {
        orv::imaging::LargeBuffer block = orv::imaging::AllocateLargeBuffer(kBytes);
        if (pread(file.Fd(), block.get(), kBytes, 0) != static_cast<ssize_t>(kBytes)) {
            state.SkipWithError("pread failed");
            return;
        }
        benchmark::DoNotOptimize(ReadEveryPage(block.get()));
        state.PauseTiming();
        block.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopySharedIntoFreshLargeBuffer)->Unit(benchmark::kMillisecond);

} // namespace
