#include "framework/loop/STimer.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "engine/base/MainLoopWake.hpp"
#include "framework/logging/LogGuarded.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// Game time is kept in whole microseconds so that fractional frame durations add up
// exactly (ten frames of 0.1 s make one second). Negative and NaN durations count as 0.
std::int64_t ToMicros(double seconds) {
    if (!(seconds > 0)) return 0;
    constexpr double kMaxSeconds = 1e12;  // far beyond any run, far below overflow
    return std::llround(std::min(seconds, kMaxSeconds) * kMicrosPerSecond);
}

bool Later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }

template <typename F>
void Guarded(const char* what, F&& f) {
    LogGuarded(what, std::forward<F>(f));
}

}  // namespace

STimer& STimer::Instance() {
    // Never destroyed: worker threads may still queue actions while the process exits.
    static STimer* timer = new STimer;
    return *timer;
}

std::int64_t STimer::CurrentTick() { return Instance().tick_.load(std::memory_order_relaxed); }

void STimer::Update(double deltaSeconds) {
    ++frame_;
    lastDelta_ = ToMicros(deltaSeconds);
    now_ += lastDelta_;
    RunMainThreadActions();
    RunTicks();
    RunDelayed();
    RunWaits();
}

void STimer::OnMainThread(std::function<void()> action) {
    if (!action) return;
    {
        std::lock_guard lock(actionsMutex_);
        actions_.push_back(std::move(action));
    }
    // A server sleeping between frames runs the action now rather than at its next frame.
    engine::MainLoopWake::Signal();
}

void STimer::ExecuteOnMainThread(std::function<void()> action) { Instance().OnMainThread(std::move(action)); }

void STimer::RunMainThreadActions() {
    // The queue is taken whole under the lock and run outside it: workers are never
    // blocked by a long action, an action may queue more work (it runs next frame),
    // and an action that throws cannot lose or repeat the others.
    {
        std::lock_guard lock(actionsMutex_);
        if (actions_.empty()) return;
        running_.swap(actions_);
    }
    for (auto& action : running_) Guarded("Main-thread action failed", action);
    running_.clear();
}

void STimer::RunTicks() {
    while (now_ >= nextTickAt_) {
        nextTickAt_ += kMicrosPerSecond;
        const std::int64_t tick = tick_.load(std::memory_order_relaxed) + 1;
        tick_.store(tick, std::memory_order_relaxed);
        if (!OnTick.Empty()) Guarded("Tick handler failed", [&] { OnTick.Invoke(tick); });
    }
}

void STimer::AfterSeconds(double seconds, std::function<void()> callback) {
    if (!callback) return;
    STimer& t = Instance();
    t.delayed_.push_back({t.now_ + ToMicros(seconds), t.delayedOrder_++, t.frame_, std::move(callback)});
    std::push_heap(t.delayed_.begin(), t.delayed_.end(), Later<Delayed, Delayed>);
}

void STimer::RunDelayed() {
    // Callbacks queued during this frame wait at least until the next one.
    std::vector<Delayed> deferred;
    while (!delayed_.empty() && delayed_.front().due <= now_) {
        std::pop_heap(delayed_.begin(), delayed_.end(), Later<Delayed, Delayed>);
        Delayed entry = std::move(delayed_.back());
        delayed_.pop_back();
        if (entry.frame == frame_) {
            deferred.push_back(std::move(entry));
            continue;
        }
        Guarded("Delayed callback failed", entry.callback);
    }
    for (auto& entry : deferred) {
        delayed_.push_back(std::move(entry));
        std::push_heap(delayed_.begin(), delayed_.end(), Later<Delayed, Delayed>);
    }
}

void STimer::WaitUntil(std::function<bool()> condition, DoneHandler done, double timeoutSeconds) {
    Instance().StartWait(std::move(condition), std::move(done), timeoutSeconds, true);
}

void STimer::WaitWhile(std::function<bool()> condition, DoneHandler done, double timeoutSeconds) {
    Instance().StartWait(std::move(condition), std::move(done), timeoutSeconds, false);
}

void STimer::StartWait(std::function<bool()> condition, DoneHandler done, double timeoutSeconds, bool untilTrue) {
    Wait wait{std::move(condition), std::move(done), ToMicros(timeoutSeconds), untilTrue, frame_};
    // The first step runs in the frame of the call, like every later one: test, and
    // while still waiting count the current frame's duration against the time-out.
    bool keepWaiting = false;
    Guarded("Wait condition failed",
            [&] { keepWaiting = wait.remaining > 0 && wait.condition && wait.condition() != wait.untilTrue; });
    if (!keepWaiting) {
        const bool met = wait.remaining > 0;
        if (wait.done) Guarded("Wait callback failed", [&] { wait.done(met); });
        return;
    }
    wait.remaining -= lastDelta_;
    waits_.push_back(std::move(wait));
}

void STimer::RunWaits() {
    if (waits_.empty()) return;
    std::vector<Wait> current;
    current.swap(waits_);
    std::vector<Wait> kept;
    kept.reserve(current.size());
    for (Wait& wait : current) {
        if (wait.frame == frame_) {  // started during this frame: its step already ran
            kept.push_back(std::move(wait));
            continue;
        }
        bool keepWaiting = false;
        bool failed = true;
        Guarded("Wait condition failed", [&] {
            keepWaiting = wait.remaining > 0 && wait.condition() != wait.untilTrue;
            failed = false;
        });
        if (keepWaiting) {
            wait.remaining -= lastDelta_;
            kept.push_back(std::move(wait));
            continue;
        }
        // A condition that throws ends the wait as not met, so the waiting party hears.
        const bool met = !failed && wait.remaining > 0;
        if (wait.done) Guarded("Wait callback failed", [&] { wait.done(met); });
    }
    // Waits started by the callbacks above come after the ones still waiting.
    for (Wait& wait : waits_) kept.push_back(std::move(wait));
    waits_.swap(kept);
}

void STimer::NotifyApplicationQuit() { ApplicationQuit.Invoke(); }

void STimer::Reset() {
    tick_ = 0;
    now_ = 0;
    nextTickAt_ = kMicrosPerSecond;
    lastDelta_ = 0;
    frame_ = 0;
    delayedOrder_ = 0;
    OnTick.Clear();
    ApplicationQuit.Clear();
    {
        std::lock_guard lock(actionsMutex_);
        actions_.clear();
    }
    running_.clear();
    delayed_.clear();
    waits_.clear();
}

void STimer::ResetForTests() { Instance().Reset(); }

}  // namespace zarvo
