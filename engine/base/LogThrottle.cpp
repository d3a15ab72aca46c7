/*
 * Windows start with the first line due after the previous one ran out, not on fixed ticks. With
 * burst 5 and interval 10, lines at 0 to 6 seconds pass five times, and the next window opens at
 * 10 or later.
 */
#include "engine/base/LogThrottle.hpp"

namespace engine {

bool LogThrottle::Allow(double now, std::uint64_t& heldBack) {
    if (!started_ || now - windowStart_ >= interval_) {
        started_ = true;
        windowStart_ = now;
        written_ = 0;
    }
    if (written_ >= burst_) {
        ++heldBack_;
        return false;
    }
    ++written_;
    heldBack = heldBack_;
    heldBack_ = 0;
    return true;
}

}  // namespace engine
