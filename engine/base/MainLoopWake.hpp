#pragma once
// Wakes the main loop early: a thread that has handed the main loop something to do
// (a socket event, a worker's finished result, a queued action) calls Signal, and a
// main loop sleeping in WaitUntil between frames returns at once instead of at the next
// frame's time. One process-wide signal, so every source wakes the same sleeper.
//
// Signal is cheap on the hot path: an atomic store, and a lock and notify only while
// the main loop sleeps. A signal given while the loop is busy is kept and ends the next
// wait at once, so nothing handed over during a frame waits a whole frame for its turn.
#include <chrono>

namespace engine {

class MainLoopWake {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Any thread, also from inside a handler that holds other locks (it takes only its own).
    static void Signal() noexcept;

    // Main loop. Sleeps until `deadline` or a signal, whichever comes first, and consumes
    // the signal. True when woken by a signal (also one given before the call). After a
    // wait that a signal ended, the next one spins for up to kSpin before it sleeps, so
    // that a steady stream of signals costs no wake-ups, as long as the spins pay (Spin).
    static bool WaitUntil(TimePoint deadline);

    static constexpr std::chrono::microseconds kSpin{50};

    // When the spin runs. A spin that catches its signal saves both threads a wake-up; one
    // that does not has burnt up to kSpin of a core that the signalling threads (or the
    // workers) could have used, which on a process given few cores is what it lacks most.
    // So after a spin that caught nothing the next busy wait sleeps at once, and spinning
    // resumes once a sleep was ended by a signal within kSpin (a spin would have caught it).
    class Spin {
    public:
        // Whether a wait after a busy frame spins first.
        bool Wanted() const { return pays_; }
        // The spin ended: with its signal, or at its end without one.
        void Spun(bool caught) { pays_ = caught; }
        // A sleep without a spin was ended by a signal after `slept`.
        void WokenAfter(std::chrono::steady_clock::duration slept) { pays_ = pays_ || slept <= kSpin; }

    private:
        bool pays_ = true;
    };

    // Drops a pending signal without waiting. For tests.
    static void Clear() noexcept;
};

}  // namespace engine
