#include "engine/base/MainLoopWake.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {
namespace {

struct WakeState {
    std::atomic<bool> pending{false};
    std::atomic<bool> sleeping{false};
    std::mutex mutex;
    std::condition_variable wake;
    // When a sleeping loop was signalled (under the mutex); the epoch when it was not.
    std::chrono::steady_clock::time_point signalledAt{};
    // The main loop's own: its last sleep was ended by a signal, and whether spins pay.
    bool busy = false;
    MainLoopWake::Spin spin;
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
    if (s.signalledAt == std::chrono::steady_clock::time_point{}) s.signalledAt = std::chrono::steady_clock::now();
    s.wake.notify_one();
}

bool MainLoopWake::WaitUntil(TimePoint deadline) {
    auto& s = State();
    if (s.pending.exchange(false)) return true;
    // Right after a busy frame the next signal is likely a few microseconds away: a short
    // spin catches it without the signalling thread paying for a wake-up. An idle loop
    // (its last wait timed out) goes straight to sleep.
    const bool spun = s.busy && s.spin.Wanted();
    if (spun) {
        const auto spinEnd = std::min(deadline, std::chrono::steady_clock::now() + kSpin);
        while (std::chrono::steady_clock::now() < spinEnd) {
            if (s.pending.exchange(false)) {
                s.spin.Spun(true);
                return true;
            }
            std::this_thread::yield();
        }
        // A spin cut short by the deadline says nothing about the signals.
        if (spinEnd < deadline) s.spin.Spun(false);
    }
    const auto sleptFrom = std::chrono::steady_clock::now();
    std::unique_lock lock(s.mutex);
    s.signalledAt = {};
    s.sleeping.store(true);
    const bool woken = s.wake.wait_until(lock, deadline, [&] { return s.pending.load(); });
    s.sleeping.store(false);
    s.pending.store(false);
    // Measured to the signal, not to this thread running again, which on a loaded host
    // comes later.
    if (woken && s.busy && !spun)
        s.spin.WokenAfter(s.signalledAt == std::chrono::steady_clock::time_point{} ? std::chrono::steady_clock::duration{}
                                                                                  : s.signalledAt - sleptFrom);
    s.busy = woken;
    return woken;
}

void MainLoopWake::Clear() noexcept { State().pending.store(false); }

}  // namespace engine
