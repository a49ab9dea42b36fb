#pragma once
// The bridge to the FreeImage codec library: its lifetime, its diagnostic messages and format
// detection. Plain C++ (no toolkit types), so that decoding can also run in a separate process.
//
// Messages of the libraries never reach the terminal on their own: FreeImage's output-message
// handler and the warning and error handlers of the TIFF library that FreeImage decodes TIFF
// with store their text as the module's last message (and, in a debug build, also log it to
// standard error).

#include <cstdint>
#include <string>

namespace orv::modFreeImage {

// Reference counted: the first Initialise initialises FreeImage and registers the message
// handlers, the last DeInitialise removes them again. Failures are ignored; decoding works
// without them, only the messages are then not captured. Safe to call from several threads.
void Initialise();
void DeInitialise();

// Initialises the bridge for the lifetime of the object (one per control instance).
class Session {
public:
    Session() { Initialise(); }
    ~Session() { DeInitialise(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// The module's last diagnostic message: cleared by each decoding function on entry and set by
// the first failure of that call (a library message or the function's own), later failures
// of the same call do not overwrite it. Kept per thread.
const std::string& LastMessage();
void ClearLastMessage();
void SetLastMessage(const std::string& message);

// The latest message of a library (or SetLastMessage), whichever came first or not; taking it
// clears it, so that each decoding attempt can name its own reason.
std::string TakeLatestMessage();

} // namespace orv::modFreeImage
