/*
 * Makes parts on helper threads and on the caller's thread, and writes them on the caller's thread
 * only. Every thread takes the next part number under one mutex, makes it with the lock released,
 * then marks it made. The caller writes the lowest unwritten part as soon as it is made. The
 * counters next and written, the per-part state and the failure flag are all guarded by that
 * mutex. Every change is announced on one condition variable, so waiters on either side recheck.
 */
#include "picturebox/format/OrderedParts.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::format {

bool MakeAndWriteInOrder(uint32_t count, int threads, uint32_t ahead,
                         const std::function<bool(uint32_t)>& make,
                         const std::function<bool(uint32_t)>& write) {
    enum : char { kPending, kMade };
    std::vector<char> state(count, kPending);
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t next = 0;
    uint32_t written = 0;
    bool failed = false;
    ahead = std::max<uint32_t>(1, ahead);
    // next - written counts the parts taken and not yet written. Because ahead is at least 1, the
    // caller can always take the part it waits for when none is in flight, so its loop cannot
    // stall.
    const auto mayTake = [&] { return next < count && next - written < ahead; };
    // Makes the part taken under the lock, and reports it.
    const auto makeNext = [&](std::unique_lock<std::mutex>& lock) {
        const uint32_t part = next++;
        lock.unlock();
        const bool ok = make(part);
        lock.lock();
        state[part] = kMade;
        failed = failed || !ok;
        changed.notify_all();
    };
    const auto helper = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return failed || next >= count || mayTake(); });
            if (failed || next >= count) {
                return;
            }
            makeNext(lock);
        }
    };
    std::vector<std::thread> pool;
    const auto helpers = static_cast<uint32_t>(std::max(1, threads)) - 1;
    // The caller counts as one of threads, so threads 4 starts three helpers, and never more than
    // count - 1 of them (none for count 0).
    for (uint32_t i = 0; i < std::min(helpers, count > 0 ? count - 1 : 0); ++i) {
        pool.emplace_back(helper);
    }
    {
        std::unique_lock lock(mutex);
        while (written < count && !failed) {
            if (state[written] == kMade) {
                lock.unlock();
                const bool ok = write(written);
                lock.lock();
                ++written;
                failed = failed || !ok;
                changed.notify_all();
            } else if (mayTake()) {
                makeNext(lock);
            } else {
                changed.wait(lock);
            }
        }
        // This is set when the loop ends early, so that helpers blocked in their wait return; the
        // join then waits only for makes already running.
        failed = failed || written < count;
        changed.notify_all();
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    return !failed;
}

} // namespace orv::format
