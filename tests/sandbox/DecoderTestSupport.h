#pragma once
// The decoder process for tests: the orvdecoder program of the build (through ORV_BIN_DIR),
// with limits small enough that a hang or a runaway allocation ends quickly.

#include "picturebox/sandbox/DecoderProcess.h"

#include <cstdlib>
#include <string>

namespace orv::testing {

inline constexpr int kTestTimeLimitMs = 2000;
inline constexpr uint64_t kTestMemoryLimit = uint64_t{512} << 20;

inline std::string DecoderProgram() {
    const char* bin = std::getenv("ORV_BIN_DIR");
    return bin != nullptr ? std::string(bin) + "/orvdecoder" : std::string("orvdecoder");
}

inline sandbox::DecoderLimits TestLimits() {
    return {kTestTimeLimitMs, kTestMemoryLimit};
}

} // namespace orv::testing
