#pragma once
// A small fixed pool of worker threads for the master's slow key work: password checks
// and new password hashes (PBKDF2) and the derivation of a connection's envelope key.
// The main loop hands a job over and gets its result back on the main loop, through
// STimer::ExecuteOnMainThread, so that a log-in never holds a frame for its hash.
//
// Stop (called at quit and on destruction) discards the jobs not yet begun, waits for the
// running ones and makes sure no result is handed back from then on: a result that
// arrives after its owner is gone is dropped.
//
// A pool made with Manual has no threads: its jobs wait until RunQueued runs them on the
// calling thread, so that tests decide when a hash "finishes".
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/loop/STimer.hpp"

namespace zarvo {

class PasswordHasher {
public:
    // The result of a job, or the text of what it threw.
    template <class R>
    struct Outcome {
        std::optional<R> value;
        std::string error;
    };
    struct Manual {};

    // `threads` workers; 0 or less takes DefaultThreads.
    explicit PasswordHasher(int threads = 0);
    explicit PasswordHasher(Manual);
    ~PasswordHasher();
    PasswordHasher(const PasswordHasher&) = delete;
    PasswordHasher& operator=(const PasswordHasher&) = delete;

    // The hardware threads less one (the main loop's), at least 1.
    static int DefaultThreads();
    int Threads() const { return static_cast<int>(workers_.size()); }

    // Runs `work` on a worker and hands its outcome to `done` on the main loop. Nothing
    // is run or handed back once the pool is stopped. Main loop only.
    template <class R>
    void Run(std::function<R()> work, std::function<void(Outcome<R>)> done) {
        std::weak_ptr<void> alive = alive_;
        Post([work = std::move(work), done = std::move(done), alive]() mutable {
            Outcome<R> outcome;
            try {
                outcome.value.emplace(work());
            } catch (const std::exception& error) {
                outcome.error = error.what();
            } catch (...) {
                outcome.error = "unknown error";
            }
            STimer::ExecuteOnMainThread(
                [outcome = std::move(outcome), done = std::move(done), alive = std::move(alive)]() mutable {
                    if (!alive.expired()) done(std::move(outcome));
                });
        });
    }

    // PasswordHash::ValidatePassword and PasswordHash::CreateHash on a worker.
    void ValidatePassword(std::string password, std::string correctHash, std::function<void(Outcome<bool>)> done);
    void CreateHash(std::string password, std::function<void(Outcome<std::string>)> done);

    // Idempotent; main loop only.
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

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;  // guarded by mutex_
    bool stopping_ = false;                    // guarded by mutex_
    std::vector<std::thread> workers_;
    // Expires at Stop: results handed back after it are dropped.
    std::shared_ptr<void> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
