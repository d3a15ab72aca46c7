#pragma once
// Keeps one source of repeated log lines (a connection's malformed frames, failed
// accepts) from filling the log: the first `burst` lines of an interval are written,
// the rest are counted, and the first line of a later interval is written with the
// count of those held back. Time comes from the caller, in seconds on any steady clock.
// Not thread-safe: one owner.
#include <cstdint>

namespace engine {

class LogThrottle {
public:
    explicit LogThrottle(int burst = 5, double intervalSeconds = 10.0) : burst_(burst), interval_(intervalSeconds) {}

    // Whether to write the line that is due at `now`. When true, `heldBack` is the
    // number of lines not written since the previous written one.
    bool Allow(double now, std::uint64_t& heldBack);

    // Lines not written since the last written one.
    std::uint64_t HeldBack() const { return heldBack_; }

private:
    int burst_;
    double interval_;
    bool started_ = false;
    double windowStart_ = 0;
    int written_ = 0;
    std::uint64_t heldBack_ = 0;
};

}  // namespace engine
