/*
 * Times a hold on a monotonic clock and hands back the held frames when it ends.
 */
#include "framework/messaging/SendHold.hpp"

#include <chrono>
#include <utility>

namespace zarvo {

double SendHold::SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Start(10, 5) ends at 15; zero or negative seconds end at now.
void SendHold::Start(double now, double seconds) { end_ = seconds > 0 ? now + seconds : now; }

std::vector<std::vector<std::uint8_t>> SendHold::Release() {
    holding_ = false;
    end_.reset();
    return std::exchange(frames_, {});
}

}  // namespace zarvo
