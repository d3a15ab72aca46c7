/*
 * Keeps frame time in one static state that the accessors read and the frame loop advances.
 * BeginFrame measures the real step and moves the counters on; NextFixedStep is then called until
 * it returns false, letting fixed time catch up with game time in whole steps. EndFixedSteps must
 * follow, because DeltaTime and GameTime give the fixed values until it clears the flag.
 */
#include "engine/time/Time.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/time/SteadyClock.hpp"

namespace engine {
namespace {

// Tolerance when comparing accumulated times, so that steps of exactly the fixed
// step are not lost to rounding.
constexpr double kEpsilon = 1e-9;

struct TimeState {
    std::shared_ptr<const RealClock> clock = std::make_shared<SteadyClock>();
    // Members are initialised in the order they are declared, so the clock has to stand above the
    // two readings taken from it.
    double startReal = clock->Now();
    double lastReal = startReal;

    double deltaTime = 0;
    double gameTime = 0;
    double unscaledDelta = 0;
    double unscaledTime = 0;
    double timeScale = 1;
    double fixedDelta = 0.02;
    double fixedTime = 0;
    double maximumDelta = 1.0 / 3.0;
    bool inFixed = false;
    std::int64_t frameCount = 0;
};

TimeState& State() {
    static TimeState state;
    return state;
}

}  // namespace

double Time::DeltaTime() {
    auto& s = State();
    return s.inFixed ? s.fixedDelta : s.deltaTime;
}
double Time::GameTime() {
    auto& s = State();
    return s.inFixed ? s.fixedTime : s.gameTime;
}
double Time::UnscaledDeltaTime() { return State().unscaledDelta; }
double Time::UnscaledTime() { return State().unscaledTime; }
double Time::RealtimeSinceStartup() {
    auto& s = State();
    return s.clock->Now() - s.startReal;
}
double Time::TimeScale() { return State().timeScale; }
void Time::SetTimeScale(double scale) { State().timeScale = std::max(0.0, scale); }
double Time::FixedDeltaTime() { return State().fixedDelta; }
void Time::SetFixedDeltaTime(double seconds) {
    // Written as a negation so that NaN is refused too. A step of zero would keep NextFixedStep
    // returning true without end.
    if (!(seconds > 0)) throw std::invalid_argument("fixed step must be positive");
    State().fixedDelta = seconds;
}
double Time::FixedTime() { return State().fixedTime; }
double Time::MaximumDeltaTime() { return State().maximumDelta; }
void Time::SetMaximumDeltaTime(double seconds) {
    if (!(seconds > 0)) throw std::invalid_argument("maximum frame step must be positive");
    State().maximumDelta = seconds;
}
bool Time::InFixedStep() { return State().inFixed; }
std::int64_t Time::FrameCount() { return State().frameCount; }

void Time::Reset(std::shared_ptr<const RealClock> clock) {
    auto& s = State();
    s = TimeState{};
    // A null clock keeps the SteadyClock the fresh state made for itself.
    if (clock) s.clock = std::move(clock);
    s.startReal = s.lastReal = s.clock->Now();
}

const RealClock& Time::Clock() { return *State().clock; }

void Time::BeginFrame() {
    auto& s = State();
    double now = s.clock->Now();
    s.unscaledDelta = std::max(0.0, now - s.lastReal);
    s.lastReal = now;
    s.unscaledTime += s.unscaledDelta;
    // With the defaults, a stall of 2 s adds 2 s to unscaled time but 1/3 s to game time, which
    // allows 16 fixed steps of 0.02 s and carries the rest over.
    s.deltaTime = std::min(s.unscaledDelta, s.maximumDelta) * s.timeScale;
    s.gameTime += s.deltaTime;
    ++s.frameCount;
}

bool Time::NextFixedStep() {
    auto& s = State();
    if (s.fixedTime + s.fixedDelta > s.gameTime + kEpsilon) return false;
    s.fixedTime += s.fixedDelta;
    s.inFixed = true;
    return true;
}

void Time::EndFixedSteps() { State().inFixed = false; }

}  // namespace engine
