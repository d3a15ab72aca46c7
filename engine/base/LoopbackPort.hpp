#pragma once
// A loopback TCP port that was free a moment ago, for programs that start a server on a
// port of their choosing (tests, benchmarks). Another process may take it meanwhile.
#include <cstdint>

namespace engine {

// 0 when no socket could be bound.
std::uint16_t FreeLoopbackPort();

}  // namespace engine
