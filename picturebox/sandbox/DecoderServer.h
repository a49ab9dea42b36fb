#pragma once
// The decoder process's handling of one request: it checks the message and the descriptors
// that came with it against the request record, decodes the attached file through the decoder
// chain into shared pixel memory and answers on the channel. Kept apart from the process's
// main loop so that the fuzz target runs the same code without a process per input.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::sandbox {

// Runs on the picture's bytes before decoding (the test hooks); nullptr for none.
using BeforeDecode = void (*)(const uint8_t* data, size_t size);

// Serves one request received on channel, taking the descriptors it uses out of fds (the
// offered memory file); the caller closes the rest and withdraws an offer that was not taken.
// False when the message is malformed or the answer could not be sent: the process then ends.
bool ServeRequest(int channel, const std::vector<uint8_t>& message, std::vector<int>& fds,
                  BeforeDecode beforeDecode = nullptr);

// Answers a request with kReplyOutOfMemory, when memory ran out outside the decoder's own
// handling.
void SendOutOfMemory(int channel);

} // namespace orv::sandbox
