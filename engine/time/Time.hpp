#pragma once
// Frame time as game code sees it. The frame loop advances it once per frame from its
// real clock; nothing here reads the operating system's clock.
//
// Game time (GameTime, DeltaTime) runs at TimeScale and each frame's step is capped at
// MaximumDeltaTime, which also bounds the number of fixed steps after a stall. Unscaled
// time follows the real clock exactly. Inside a fixed step, DeltaTime is the fixed step
// and GameTime the fixed time.
#include <cstdint>
#include <memory>

namespace engine {

class RealClock;

class Time {
public:
    static double DeltaTime();
    static double GameTime();
    static double UnscaledDeltaTime();
    static double UnscaledTime();
    // Real seconds since the loop's clock was installed, read now (not at frame start).
    static double RealtimeSinceStartup();

    static double TimeScale();
    static void SetTimeScale(double scale);  // negative values count as 0

    static double FixedDeltaTime();
    static void SetFixedDeltaTime(double seconds);  // must be positive
    static double FixedTime();

    static double MaximumDeltaTime();
    static void SetMaximumDeltaTime(double seconds);  // must be positive

    static bool InFixedStep();
    static std::int64_t FrameCount();

private:
    friend class Application;

    // Installs the loop's clock and sets every counter back to zero at its current reading.
    static void Reset(std::shared_ptr<const RealClock> clock);
    static const RealClock& Clock();
    // Starts a frame: reads the clock and advances every counter.
    static void BeginFrame();
    // True while another fixed step is due; each true enters one step.
    static bool NextFixedStep();
    static void EndFixedSteps();
};

}  // namespace engine
