#include "engine/base/MainLoopWake.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace engine {
namespace {

struct WakeState {
    std::atomic<bool> pending{false};
    std::atomic<bool> sleeping{false};
    std::mutex mutex;
    std::condition_variable wake;
};

WakeState& State() {
    static WakeState state;
    return state;
}

}  // namespace

void MainLoopWake::Signal() noexcept {
    auto& s = State();
    // Sequentially consistent on both sides: either the sleeper sees `pending` when it
    // tests it under the lock, or this sees `sleeping` and notifies under the lock.
    s.pending.store(true);
    if (!s.sleeping.load()) return;
    std::lock_guard lock(s.mutex);
    s.wake.notify_one();
}

bool MainLoopWake::WaitUntil(TimePoint deadline) {
    auto& s = State();
    if (s.pending.exchange(false)) return true;
    std::unique_lock lock(s.mutex);
    s.sleeping.store(true);
    const bool woken = s.wake.wait_until(lock, deadline, [&] { return s.pending.load(); });
    s.sleeping.store(false);
    s.pending.store(false);
    return woken;
}

void MainLoopWake::Clear() noexcept { State().pending.store(false); }

}  // namespace engine
