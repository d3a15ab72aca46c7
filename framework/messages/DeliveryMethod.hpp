#pragma once
#include <cstdint>

namespace zarvo {

// How a transport should deliver a message. It never travels inside the frame.
enum class DeliveryMethod : std::uint8_t {
    Unreliable = 0,
    Reliable = 1,
    ReliableSequenced = 2,
};

}  // namespace zarvo
