#pragma once
// Parts of a file made on several threads and written in order: the encoders whose output falls
// into independent parts (TIFF strips, PNG deflate blocks) compress them in parallel and append
// each to the file as soon as the parts before it are written.

#include <cstdint>
#include <functional>

namespace orv::format {

// Calls make(i) for i = 0..count-1 on up to threads threads (the caller's among them), and
// write(i) on the caller's thread in order of i, each once make(i) has returned. At most ahead
// parts are made and not yet written at a time, which bounds what they hold. Stops at the
// first false of either call and answers false; true when every part was made and written.
bool MakeAndWriteInOrder(uint32_t count, int threads, uint32_t ahead,
                         const std::function<bool(uint32_t)>& make,
                         const std::function<bool(uint32_t)>& write);

} // namespace orv::format
