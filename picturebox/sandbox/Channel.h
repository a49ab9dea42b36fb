#pragma once
// Messages between the viewer and its decoder process over a local sequenced-packet socket:
// each send is one whole message, and may carry open file descriptors along.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orv::sandbox {

// The most descriptors one message carries (the picture file and a memory file).
inline constexpr size_t kMaxPassedFds = 2;

// Sends size bytes as one message with the descriptors attached (at most kMaxPassedFds). False
// when the other side is gone or the socket fails; never raises SIGPIPE.
bool SendMessage(int socket, const void* data, size_t size, std::span<const int> passFds = {});

// Waits up to timeoutMs (negative: for ever) for one message of at most maxSize bytes. Returns
// false on time-out, end of connection or error. Descriptors that came along are returned in
// receivedFds (close-on-exec, owned by the caller); timedOut tells a time-out apart.
bool ReceiveMessage(int socket, std::vector<uint8_t>& message, size_t maxSize,
                    std::vector<int>& receivedFds, int timeoutMs, bool* timedOut = nullptr);

// Closes the descriptors and empties the list.
void CloseAll(std::vector<int>& fds);

} // namespace orv::sandbox
