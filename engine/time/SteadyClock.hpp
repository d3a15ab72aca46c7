#pragma once
// The operating system's monotonic clock.
#include "engine/time/RealClock.hpp"

namespace engine {

class SteadyClock final : public RealClock {
public:
    double Now() const override;
};

}  // namespace engine
