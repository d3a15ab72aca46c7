#pragma once
// The main loop of a test whose code hands actions back from other threads: a queue that
// the threads fill through Deliver and the test runs on its own thread. Every wait is
// bounded.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace testsupport {

class MainLoopQueue {
public:
    std::function<void(std::function<void()>)> Deliver() {
        return [this](std::function<void()> action) {
            std::lock_guard lock(mutex_);
            actions_.push_back(std::move(action));
            changed_.notify_all();
        };
    }
    // Waits until `count` actions are queued; false after 30 seconds.
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return actions_.size() >= count; });
    }
    void RunAll() {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(mutex_);
            run.swap(actions_);
        }
        for (auto& action : run) action();
    }
    // Runs what is handed over until `done` holds; false when nothing came for 30 seconds.
    bool RunUntil(const std::function<bool()>& done) {
        while (!done()) {
            if (!WaitFor(1)) return false;
            RunAll();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::function<void()>> actions_;
};

}  // namespace testsupport
