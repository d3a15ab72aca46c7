#pragma once
// A clock that moves only when told to: tests step it in exact amounts.
#include "engine/time/RealClock.hpp"

namespace engine {

class ManualClock final : public RealClock {
public:
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }
    void Set(double seconds) { now_ = seconds; }

private:
    double now_ = 0;
};

}  // namespace engine
