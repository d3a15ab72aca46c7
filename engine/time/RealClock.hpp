#pragma once
// The source of real (wall) time for the frame loop: monotonic seconds from an arbitrary
// origin. The loop reads it once per frame; game code reads time only through Time.
namespace engine {

class RealClock {
public:
    virtual ~RealClock() = default;
    virtual double Now() const = 0;
};

}  // namespace engine
