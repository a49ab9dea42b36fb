#include "picturebox/imaging/HelperThreads.h"

#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

namespace orv::imaging {
namespace detail {

// One helper: it waits on `start`, runs the task it was given, and signals `done`. Both
// signals live here, in memory the pool keeps, so a run that ends the moment its last task
// signals leaves nothing behind that a helper still touches.
struct HelperWorker {
    std::binary_semaphore start{0};
    std::binary_semaphore done{0};
    void* task = nullptr;
    void (*call)(void*, int32_t) = nullptr;
    int32_t index = 0;
    bool stop = false;
    std::thread thread;

    void Loop() {
        for (;;) {
            start.acquire();
            if (stop) {
                return;
            }
            call(task, index);
            done.release();
        }
    }
};

} // namespace detail

namespace {

using detail::HelperWorker;

// The helpers of the process. They are stopped and joined when the program ends.
class HelperPool {
public:
    ~HelperPool() {
        for (const std::unique_ptr<HelperWorker>& w : m_all) {
            w->stop = true;
            w->start.release();
            w->thread.join();
        }
    }

    void Take(int32_t count, std::vector<HelperWorker*>& taken) {
        const std::lock_guard lock(m_mutex);
        try {
            for (int32_t i = 0; i < count; ++i) {
                if (m_idle.empty()) {
                    auto worker = std::make_unique<HelperWorker>();
                    worker->thread = std::thread(&HelperWorker::Loop, worker.get());
                    m_idle.push_back(worker.get());
                    m_all.push_back(std::move(worker));
                }
                taken.push_back(m_idle.back());
                m_idle.pop_back();
            }
        } catch (...) {
            // A thread that cannot be started leaves the pool as it was.
            m_idle.insert(m_idle.end(), taken.begin(), taken.end());
            taken.clear();
            throw;
        }
    }

    void Give(const std::vector<HelperWorker*>& workers) {
        const std::lock_guard lock(m_mutex);
        m_idle.insert(m_idle.end(), workers.begin(), workers.end());
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<HelperWorker>> m_all;
    std::vector<HelperWorker*> m_idle;
};

HelperPool& Pool() {
    static HelperPool pool;
    return pool;
}

} // namespace

HelperRun::HelperRun(int32_t count, void* task, void (*call)(void*, int32_t)) {
    if (count <= 0) {
        return;
    }
    Pool().Take(count, m_workers);
    for (int32_t i = 0; i < count; ++i) {
        HelperWorker* w = m_workers[static_cast<size_t>(i)];
        w->task = task;
        w->call = call;
        w->index = i;
        w->start.release();
    }
}

HelperRun::~HelperRun() {
    if (m_workers.empty()) {
        return;
    }
    for (HelperWorker* w : m_workers) {
        w->done.acquire();
    }
    Pool().Give(m_workers);
}

} // namespace orv::imaging
