#pragma once
// A store's worker whose hand-overs to the main loop wait in a queue of the test's own
// until Pump runs them, as a frame would.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "framework/master/stores/StoreWorker.hpp"

namespace zarvo::test {

class StoreMainLoop {
public:
    StoreWorker::HandOver HandOver() {
        return [this](std::function<void()> action) {
            std::lock_guard lock(mutex_);
            actions_.push_back(std::move(action));
        };
    }
    // Runs what was handed over so far; how many actions that was.
    std::size_t Run() {
        std::deque<std::function<void()>> ready;
        {
            std::lock_guard lock(mutex_);
            ready.swap(actions_);
        }
        for (auto& action : ready) action();
        return ready.size();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
};

// A worker of its own with its main loop; Pump waits for the worker, then runs the loop.
struct WorkedStore {
    ~WorkedStore() { worker->Stop(); }
    void Pump() {
        worker->WaitIdle();
        loop.Run();
    }
    StoreMainLoop loop;
    std::shared_ptr<StoreWorker> worker = std::make_shared<StoreWorker>(loop.HandOver());
};

}  // namespace zarvo::test
