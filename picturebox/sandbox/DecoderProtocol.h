#pragma once
// The messages between the viewer and the decoder process (orvdecoder). Both ends are built
// from the same sources, so the records are sent as they lie in memory.
//
// On start the helper sends a Hello naming the protections it put in place. Then, for each
// picture, the viewer sends a DecodeRequest followed in the same message by the name (the path,
// used for the extension fallback and the error text), with the file attached as an open
// descriptor and, after it, the memory file of the last freed picture to decode into again.
// The helper answers with a DecodeReply followed by the error description and then the
// picture's metadata blocks (EXIF, ICC, XMP, comment, each as long as the reply says); on
// success the pixels are in the offered memory file, or come along in a new sealed one.
//
// Test hooks: when the helper was started with ORV_DECODER_TEST_HOOKS=1 in its environment, a
// picture file whose content starts with "ORV-TEST-HOOK " followed by a hook name (abort, loop,
// allocate, output, poison, share; see TestHooks.h) makes the helper misbehave so, so that
// tests can show that each is contained. The viewer never sets the variable; without it such a file
// is an ordinary unknown file.

#include <cstddef>
#include <cstdint>

namespace orv::sandbox {

inline constexpr uint32_t kHelloMagic = 0x4F525644; // "ORVD"
inline constexpr int kChannelFd = 3;                // the helper's end of the socket
inline constexpr size_t kMaxMessage = 64 * 1024;

inline constexpr const char* kTestHooksVariable = "ORV_DECODER_TEST_HOOKS";
inline constexpr const char* kTestHookPrefix = "ORV-TEST-HOOK ";

// Protections the helper reports as active.
enum Protection : uint32_t {
    kMemoryLimit = 1u << 0, // the address space is limited (RLIMIT_AS)
    kNoNewPrivileges = 1u << 1,
    kSeccompFilter = 1u << 2, // system calls outside an allow-list fail
    kLandlock = 1u << 3,      // no file system access at all, enforced by the kernel
    kClosedDescriptors = 1u << 4,
};

struct Hello {
    uint32_t magic = kHelloMagic;
    uint32_t protections = 0;
    int32_t landlockAbi = 0; // 0 when the kernel offers no Landlock
    uint32_t reserved = 0;
    uint64_t memoryLimit = 0;
};

struct DecodeRequest {
    int32_t forceType = -1;
    int32_t jpegFlags = 2;
    int64_t maxPixels = 0;
    uint32_t backColor = 0;
    uint32_t nameLength = 0;
    // Which descriptors come along, in this order.
    uint8_t hasFile = 0;
    uint8_t hasOfferedBlock = 0;
    // DecodeOptions::applyOrientation.
    uint8_t applyOrientation = 1;
    // DecodeOptions::systemReader.
    uint8_t systemReader = 0;
    // DecodeOptions::neededWidth and neededHeight: the box the view needs (0: full size).
    int32_t neededWidth = 0;
    int32_t neededHeight = 0;
    // DecodeOptions::reducedOnly.
    uint8_t reducedOnly = 0;
};

// DecodeReply::errorCode when memory ran out outside the decoder's own handling.
inline constexpr int32_t kReplyOutOfMemory = -1;
// DecodeReply::errorCode of a notice sent before the reply, once the picture's size (width and
// height) is known and within the pixel limit: the viewer allows a large picture more time.
inline constexpr int32_t kReplySizeNotice = -2;

struct DecodeReply {
    int32_t errorCode = 0;
    int32_t errorFlag = 0;
    int32_t format = -1;
    int32_t sourceBitsPerPixel = 0;
    int32_t sourceImageType = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t descriptionLength = 0;
    // The pixels are in the offered memory file (no descriptor comes back).
    uint32_t inOfferedBlock = 0;
    uint32_t hasTransparency = 0;
    int32_t frameCount = 1;
    // Lengths of the metadata blocks after the description: EXIF, ICC, XMP, comment.
    uint32_t metadataLengths[4] = {};
    // DecodeResult::fullWidth, fullHeight and scaleDenominator.
    int32_t fullWidth = 0;
    int32_t fullHeight = 0;
    int32_t scaleDenominator = 1;
};

} // namespace orv::sandbox
