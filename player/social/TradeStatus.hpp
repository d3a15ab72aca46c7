#pragma once
// Where a player's trade offer stands; travels as a 4-byte integer.
#include <cstdint>

namespace zarvo {

enum class TradeStatus : std::int32_t { Free = 0, Locked = 1, Accepted = 2 };

}  // namespace zarvo
