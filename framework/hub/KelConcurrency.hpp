#pragma once
// The hub's thread helpers.
#include <functional>
#include <utility>

#include "framework/loop/STimer.hpp"

namespace zarvo {

struct KelConcurrency {
    // Queues the action for the next frame of the main loop; callable from any thread.
    void RunOnMainThread(std::function<void()> action) const { STimer::ExecuteOnMainThread(std::move(action)); }
    // Runs the action at once on the calling thread.
    void RunOnThreadPool(const std::function<void()>& action) const {
        if (action) action();
    }
};

}  // namespace zarvo
