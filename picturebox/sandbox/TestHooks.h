#pragma once
// Test-only misbehaviour of the decoder process, so that tests can show that a crash, a hang and
// an unbounded allocation are each contained. Active only when the process was started with
// ORV_DECODER_TEST_HOOKS=1 (see DecoderProtocol.h); the viewer never sets it.

#include <cstddef>
#include <cstdint>

namespace orv::sandbox {

// When the picture's bytes start with "ORV-TEST-HOOK " and a hook name: abort aborts the
// process, loop spins for ever, allocate takes memory until none is left (and then throws
// std::bad_alloc), output writes a megabyte to standard error and returns, poison makes every
// later picture of the same process abort, share aborts when a memory file of 3 GiB can be
// made. Any other content returns at once.
void RunTestHook(const uint8_t* data, size_t size);

} // namespace orv::sandbox
