#pragma once
// The process's timer, driven by the frame loop through Update(dt): a tick counter
// that advances once per whole second of game time, the queue of actions handed to
// the main loop by other threads, and timed waits measured in game time.
// Only OnMainThread / ExecuteOnMainThread may be called from other threads; the rest
// belongs to the main loop. The timer never reads the system clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/base/Event.hpp"

namespace zarvo {

class STimer {
public:
    using DoneHandler = std::function<void(bool)>;

    static STimer& Instance();
    // Whole seconds of game time since the timer was created.
    static std::int64_t CurrentTick();

    // Raised once per whole second of game time with the new tick. A handler that
    // throws is logged; the handlers after it miss that tick.
    engine::Event<std::int64_t> OnTick;
    engine::Event<> ApplicationQuit;

    // One frame: advances game time, runs the actions queued for the main thread, raises
    // the ticks that fell due, then the due AfterSeconds callbacks and the waits.
    void Update(double deltaSeconds);

    // Queues an action for the next frame and wakes a sleeping main loop (MainLoopWake);
    // callable from any thread. Actions run in the order queued; one queued while the
    // queue runs waits for the following frame.
    void OnMainThread(std::function<void()> action);
    static void ExecuteOnMainThread(std::function<void()> action);

    // Calls the callback once, in the first frame after `seconds` of game time.
    static void AfterSeconds(double seconds, std::function<void()> callback);
    // Calls done(true) once the condition holds (at once when it already does), or
    // done(false) when the time-out runs out first; a time-out of 0 or less calls
    // done(false) at once without testing the condition.
    static void WaitUntil(std::function<bool()> condition, DoneHandler done, double timeoutSeconds);
    // As WaitUntil, waiting for the condition to become false.
    static void WaitWhile(std::function<bool()> condition, DoneHandler done, double timeoutSeconds);

    // Raises ApplicationQuit; the frame loop calls it when the application quits.
    void NotifyApplicationQuit();

    static void ResetForTests();  // tick 0, no handlers, no queued work

    STimer(const STimer&) = delete;
    STimer& operator=(const STimer&) = delete;

private:
    STimer() = default;

    struct Delayed {
        std::int64_t due;  // game time in microseconds
        std::uint64_t order;
        std::uint64_t frame;  // frame in which it was queued
        std::function<void()> callback;
    };
    struct Wait {
        std::function<bool()> condition;
        DoneHandler done;
        std::int64_t remaining;  // microseconds
        bool untilTrue;
        std::uint64_t frame;
    };

    void StartWait(std::function<bool()> condition, DoneHandler done, double timeoutSeconds, bool untilTrue);
    void RunMainThreadActions();
    void RunTicks();
    void RunDelayed();
    void RunWaits();
    void Reset();

    std::atomic<std::int64_t> tick_{0};
    std::int64_t now_ = 0;  // game time in microseconds
    std::int64_t nextTickAt_ = 1'000'000;
    std::int64_t lastDelta_ = 0;  // this frame's duration in microseconds
    std::uint64_t frame_ = 0;
    std::uint64_t delayedOrder_ = 0;

    std::mutex actionsMutex_;
    std::vector<std::function<void()>> actions_;  // guarded by actionsMutex_
    std::vector<std::function<void()>> running_;  // main loop only

    std::vector<Delayed> delayed_;  // min-heap on (due, order)
    std::vector<Wait> waits_;
};

}  // namespace zarvo
