#pragma once
// The thread that runs a store's database work, so that the main loop never waits for
// the database, another process's lock, fdatasync or a remote server. Work runs one piece
// at a time, in the order it was submitted, on the worker's own thread (which owns the
// store's connection); its result is handed to the main loop (STimer's queue of
// main-thread actions by default) and the callbacks run there in the order of
// submission, exactly once each.
//
// Stop, also run at destruction, lets everything submitted before it run, runs the
// thread's exit step (closing the worker's connection) and ends the thread: a write that was submitted is committed
// before the process goes on, and so is every write whose success was answered. Work
// submitted after Stop is not run; its callback gets an error (kind Other).
//
// Run, Call, Stop and WaitIdle belong to the thread that owns the worker (the main
// loop); the work itself must not call them.
#include "framework/loop/STimer.hpp"
#include "framework/master/accounts/StoreResult.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace zarvo {

class StoreWorker {
public:
    // Hands an action to the main loop; callable from any thread.
    using HandOver = std::function<void(std::function<void()>)>;

    // What the thread does besides the work: its last step, and where a failure of work
    // that raised outside Run goes.
    struct Hooks {
        std::function<void()> threadExit;
        std::function<void(const std::string&)> logError;
    };

    explicit StoreWorker(HandOver handOver = &STimer::ExecuteOnMainThread, Hooks hooks = {});
    virtual ~StoreWorker();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // Runs `work` on the worker and hands what it returns, or the error it raised, to
    // `done` on the main loop. A StoreError keeps its kind; anything else is Other.
    template <class T>
    void Run(std::function<T()> work, std::function<void(StoreResult<T>)> done) {
        if (IsStopped()) {  // only the owner stops the worker: no race with Post below
            handOver_([done = std::move(done)] {
                if (done) done(StoreResult<T>(Stopped()));
            });
            return;
        }
        Post([work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
            return [done = std::move(done), result = Capture(work)]() mutable {
                if (done) done(std::move(result));
            };
        });
    }

    // Runs `work` on the worker and waits for it, for start-up checks that must know at
    // once (opening the file); never during play.
    template <class T>
    StoreResult<T> Call(std::function<T()> work) {
        std::optional<StoreResult<T>> result;
        const bool queued = Post([&]() -> std::function<void()> {
            result.emplace(Capture(work));
            return nullptr;
        });
        if (!queued) return Stopped();
        WaitIdle();
        return std::move(*result);
    }

    // Blocks until everything submitted so far has run and its result is handed over.
    void WaitIdle();
    void Stop();
    bool IsStopped() const;

private:
    // Work for the thread; what it returns (if anything) is handed to the main loop.
    using Task = std::function<std::function<void()>()>;

    template <class T>
    static StoreResult<T> Capture(std::function<T()>& work) {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                return {};
            } else {
                return StoreResult<T>(work());
            }
        } catch (const StoreError& error) {
            return error;
        } catch (const std::exception& error) {
            return StoreError(StoreError::ErrorKind::Other, error.what());
        } catch (...) {
            return StoreError(StoreError::ErrorKind::Other, "unknown error");
        }
    }
    static StoreError Stopped();

    // False when the worker has stopped; the task is then dropped.
    bool Post(Task task);
    void Loop();

    HandOver handOver_;
    Hooks hooks_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> tasks_;  // guarded by mutex_, as the two flags
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zarvo
