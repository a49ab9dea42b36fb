#pragma once
// Messages between the viewer and its decoder process over a local sequenced-packet socket:
// each send is one whole message, and may carry one open file descriptor along.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::sandbox {

// Sends size bytes as one message, with passFd attached unless it is negative. False when the
// other side is gone or the socket fails; never raises SIGPIPE.
bool SendMessage(int socket, const void* data, size_t size, int passFd = -1);

// Waits up to timeoutMs (negative: for ever) for one message of at most maxSize bytes. Returns
// false on time-out, end of connection or error. A descriptor that came along is returned in
// receivedFd (close-on-exec), otherwise receivedFd is -1; timedOut tells a time-out apart.
bool ReceiveMessage(int socket, std::vector<uint8_t>& message, size_t maxSize, int& receivedFd,
                    int timeoutMs, bool* timedOut = nullptr);

} // namespace orv::sandbox
