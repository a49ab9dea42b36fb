#pragma once
// Helper threads that stay alive between passes. A pass that shares its work with other threads
// wakes idle helpers instead of starting new threads: waking one takes about a third of the time
// of starting one here, which is several percent of the lightest passes on two threads.

#include <cstdint>
#include <vector>

namespace orv::imaging {

namespace detail {
struct HelperWorker;
} // namespace detail

// Runs task(i) for i = 0..count-1, each on a helper thread of its own, while the caller goes
// on; the destructor waits until every call has returned. Helpers are taken from the idle ones,
// and new ones are started when none is idle (so a pass started while another runs gets its
// own). An exception escaping task ends the program, as with a plain thread.
class HelperRun {
public:
    template <class Task>
    HelperRun(int32_t count, Task& task)
        : HelperRun(count, &task, [](void* t, int32_t i) { (*static_cast<Task*>(t))(i); }) {}
    ~HelperRun();
    HelperRun(const HelperRun&) = delete;
    HelperRun& operator=(const HelperRun&) = delete;

private:
    HelperRun(int32_t count, void* task, void (*call)(void*, int32_t));
    std::vector<detail::HelperWorker*> m_workers;
};

} // namespace orv::imaging
