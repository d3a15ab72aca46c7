#pragma once
// A fixed pool of worker threads for slow work that must not hold a frame (password
// hashes, key derivation, key-pair generation). The main loop hands a job over; its
// outcome comes back through `deliver`, the caller's way of queueing an action for the
// main loop, and so runs on the main loop.
//
// Sizing: by default one worker fewer than the cores this process may run on (its CPU
// affinity, not the machine's count), at least 1, so that the main loop keeps a core.
// Workers run at a lower priority than the main loop (nice +kNiceIncrement for their
// own thread): a saturated pool then takes the cores the main loop leaves idle, yet
// never starves itself, as SCHED_IDLE would on a busy host.
//
// Stop (called on destruction) discards the jobs not yet begun, waits for the running
// ones and makes sure no outcome is handed back from then on: an outcome that arrives
// after its owner is gone is dropped. Run, Stop and the outcome callbacks belong to the
// main loop; `deliver` is called from the workers.
//
// A pool made with Manual has no threads: its jobs wait until RunQueued runs them on the
// calling thread, so that tests decide when a job "finishes".
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Guarded.hpp"

namespace engine::work {

class WorkerPool {
public:
    // The result of a job, or the text of what it threw.
    template <class R>
    struct Outcome {
        std::optional<R> value;
        std::string error;
    };
    struct Manual {};
    using Deliver = std::function<void(std::function<void()> action)>;

    static constexpr int kNiceIncrement = 10;

    // `threads` workers; 0 or less takes DefaultThreads.
    WorkerPool(Deliver deliver, int threads = 0);
    WorkerPool(Deliver deliver, Manual);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The workers for a process that may run on `usableCores` cores: one fewer, at least 1.
    static int ThreadsFor(int usableCores);
    // The cores this process may run on (its affinity mask), at least 1.
    static int UsableCores();
    static int DefaultThreads() { return ThreadsFor(UsableCores()); }
    int Threads() const { return static_cast<int>(workers_.size()); }

    // Runs `work` on a worker and hands its outcome to `done` on the main loop. Nothing
    // is run or handed back once the pool is stopped.
    template <class R>
    void Run(std::function<R()> work, std::function<void(Outcome<R>)> done) {
        std::weak_ptr<void> alive = alive_;
        Post([this, work = std::move(work), done = std::move(done), alive]() mutable {
            Outcome<R> outcome;
            if (const auto failure = Catching([&] { outcome.value.emplace(work()); })) outcome.error = failure->Text();
            deliver_([outcome = std::move(outcome), done = std::move(done), alive = std::move(alive)]() mutable {
                if (!alive.expired()) done(std::move(outcome));
            });
        });
    }

    // Idempotent.
    void Stop();
    bool Stopped() const { return !alive_; }

    // Manual pools: runs the queued jobs (those queued meanwhile too) on this thread and
    // returns how many ran.
    std::size_t RunQueued();
    // Jobs queued and not yet begun.
    std::size_t Queued() const;

private:
    void Post(std::function<void()> job);
    void WorkerLoop();

    Deliver deliver_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;  // guarded by mutex_
    bool stopping_ = false;                   // guarded by mutex_
    std::vector<std::thread> workers_;
    // Expires at Stop: outcomes handed back after it are dropped.
    std::shared_ptr<void> alive_ = std::make_shared<char>(0);
};

}  // namespace engine::work
