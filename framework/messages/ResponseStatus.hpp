#pragma once
#include <cstdint>

namespace zarvo {

// Outcome carried by an answer frame (one byte on the wire).
enum class ResponseStatus : std::uint8_t {
    Default = 0,
    Success = 1,
    Timeout = 2,
    Error = 3,
    Unauthorized = 4,
    Invalid = 5,
    Failed = 6,
    NotConnected = 7,
    NotHandled = 8,
};

}  // namespace zarvo
