#pragma once
// The limits the decoder process puts on itself after start-up, before it reads any picture:
// no descriptors beyond its channel, an address-space limit, no core dumps, no new privileges,
// no file system access (Landlock, where the kernel offers it) and a system-call allow-list
// (seccomp). None of them needs privileges. Each step that the machine refuses is left out and
// reported as inactive; the others still apply.

#include "picturebox/sandbox/DecoderProtocol.h"

#include <cstdint>
#include <string>

namespace orv::sandbox {

// Applies every limit in order and reports which took effect. memoryLimit is the address
// space allowed in bytes (0: none). Call once, single-threaded, after the libraries the
// decoder needs are initialised: afterwards no file can be opened and no program started.
Hello ConfineDecoder(uint64_t memoryLimit);

// A sentence naming the protections of a hello, for diagnostics and the tests' output.
std::string DescribeProtections(const Hello& hello);

} // namespace orv::sandbox
