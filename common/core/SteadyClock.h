#pragma once
// Milliseconds of the monotonic clock (since system start on Linux): intervals, throttles and
// elapsed times measured on it never jump when the wall clock is set.

#include <chrono>
#include <cstdint>

namespace orv {

inline int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace orv
