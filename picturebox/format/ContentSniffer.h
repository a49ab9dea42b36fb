#pragma once
// Recognises the formats that FreeImage does not know (or, for WebP, whose signature it may
// miss) by their first bytes.

#include <cstddef>
#include <cstdint>

namespace orv::format {

// kFifWebp, kFifHeif, kFifAvif, kFifJxl, kFifPam or kFifQoi for a file starting with data;
// kFifUnknown otherwise.
int32_t SniffCodecFormat(const uint8_t* data, size_t size);

} // namespace orv::format
