/*
 * Sets when a hold ends and hands over its frames.
 */
#include "framework/sockets/SendHold.hpp"

#include <utility>

#include "engine/time/Time.hpp"

namespace zarvo {

double SendHold::RealTime() { return engine::Time::RealtimeSinceStartup(); }

// Start(5.0, 0.2) makes the hold due from 5.2 on.
void SendHold::Start(double now, double seconds) { end_ = seconds > 0 ? now + seconds : now; }

std::vector<std::vector<std::uint8_t>> SendHold::Release() {
    holding_ = false;
    end_.reset();
    return std::exchange(frames_, {});
}

}  // namespace zarvo
