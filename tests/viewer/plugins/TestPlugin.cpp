// A plug-in for the host's tests, built several times with different behaviour:
// TEST_PLUGIN_CLASS is the class identifier it answers, TEST_PLUGIN_NAME its menu caption,
// TEST_PLUGIN_ABI the contract version it reports and TEST_PLUGIN_MODE what it does (below).
// Two extra exports let a test see whether the host gave back every object and buffer.

#include "picturebox/plugin/OrvPluginApi.h"

#include <cstdlib>
#include <stdexcept>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

enum Mode {
    kInvertInPlace = 1,   // Show inverts the entry pixels and answers -1
    kHalfWidthCopy = 2,   // Show answers -1 with a buffer of its own, half as wide, inverted
    kScribbleCancel = 3,  // Show writes into the entry pixels but answers 0
    kErrorFive = 4,       // Show answers 5
    kThrowInShow = 5,     // Show throws
    kThrowInEntry = 6,    // the entry point throws
    kCannotCreate = 7,    // CanCreate answers false
    kMalformedResult = 8, // Show answers -1 with a buffer of an unknown pixel format
    kShortBuffer = 9,     // Show answers -1 with 16 bytes of its own, claiming the whole picture
    kUnmappedRows = 10,   // Show answers -1 with rows that run into memory that is not mapped
    kCrashInName = 11     // PluginName crashes the program
};

int g_liveObjects = 0;
int g_releasedBuffers = 0;

void Invert(uint8_t* row, int32_t width) {
    for (int32_t x = 0; x < width * 4; ++x) {
        if (x % 4 != 3) {
            row[x] = static_cast<uint8_t>(255 - row[x]);
        }
    }
}

void FreeBuffer(OrvPixelBuffer* buffer) {
    std::free(buffer->data);
    buffer->data = nullptr;
    ++g_releasedBuffers;
}

int32_t CanCreate(OrvPluginObject*) {
    return TEST_PLUGIN_MODE == kCannotCreate ? 0 : 1;
}

void UnmapBuffer(OrvPixelBuffer* buffer) {
    munmap(buffer->data, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    buffer->data = nullptr;
    ++g_releasedBuffers;
}

const char* PluginName(OrvPluginObject*) {
    if (TEST_PLUGIN_MODE == kCrashInName) {
        std::abort();
    }
    return TEST_PLUGIN_NAME;
}

const char* Version(OrvPluginObject*) {
    return "1.0.0";
}

int32_t Show(OrvPluginObject*, OrvPixelBuffer* picture) {
    switch (TEST_PLUGIN_MODE) {
    case kInvertInPlace:
    case kScribbleCancel:
        for (int32_t y = 0; y < picture->height; ++y) {
            Invert(picture->data + y * picture->stride, picture->width);
        }
        return TEST_PLUGIN_MODE == kInvertInPlace ? -1 : 0;
    case kHalfWidthCopy: {
        const int32_t width = picture->width / 2;
        auto* data = static_cast<uint8_t*>(
            std::malloc(static_cast<size_t>(width) * 4 * static_cast<size_t>(picture->height)));
        for (int32_t y = 0; y < picture->height; ++y) {
            uint8_t* row = data + y * width * 4;
            for (int32_t x = 0; x < width * 4; ++x) {
                row[x] = picture->data[y * picture->stride + x];
            }
            Invert(row, width);
        }
        *picture = {
            width,       picture->height,
            width * 4,   ORV_PIXEL_FORMAT_BGRX32,
            data,        nullptr,
            &FreeBuffer, static_cast<uint64_t>(width) * 4 * static_cast<uint64_t>(picture->height)};
        return -1;
    }
    case kShortBuffer:
        *picture = {picture->width,
                    picture->height,
                    picture->width * 4,
                    ORV_PIXEL_FORMAT_BGRX32,
                    static_cast<uint8_t*>(std::calloc(16, 1)),
                    nullptr,
                    &FreeBuffer,
                    16};
        return -1;
    case kUnmappedRows: {
        // One page that is mapped and one after it that is not; the rows claimed reach into it.
        const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        auto* data = static_cast<uint8_t*>(
            mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        munmap(data + page, page);
        const int32_t stride = picture->width * 4;
        *picture = {picture->width, static_cast<int32_t>(page) / stride + 2,
                    stride,         ORV_PIXEL_FORMAT_BGRX32,
                    data,           nullptr,
                    &UnmapBuffer,   0};
        return -1;
    }
    case kErrorFive:
        return 5;
    case kThrowInShow:
        throw std::runtime_error("broken on purpose");
    case kMalformedResult:
        picture->format = 99;
        return -1;
    default:
        return 0;
    }
}

void Release(OrvPluginObject* self) {
    --g_liveObjects;
    delete self;
}

} // namespace

extern "C" ORV_PLUGIN_EXPORT OrvPluginObject* OrvPluginCreateObject(const char* classId, uint32_t) {
    if (TEST_PLUGIN_MODE == kThrowInEntry) {
        throw std::runtime_error("broken on purpose");
    }
    if (strcasecmp(classId, TEST_PLUGIN_CLASS) != 0) {
        return nullptr;
    }
    ++g_liveObjects;
    return new OrvPluginObject{TEST_PLUGIN_ABI, &Release, nullptr, &CanCreate,
                               &PluginName,     &Version, &Show};
}

extern "C" ORV_PLUGIN_EXPORT int OrvTestPluginLiveObjects() {
    return g_liveObjects;
}

extern "C" ORV_PLUGIN_EXPORT int OrvTestPluginReleasedBuffers() {
    return g_releasedBuffers;
}
