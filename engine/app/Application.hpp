#pragma once
// The process's frame loop and what the game asks of its application: the command line,
// the headless and batch-mode flags, the target frame rate and quitting.
//
// One frame, on the main thread:
//   1. the early steps, in registration order (the framework's update runner and timer);
//   2. Start of the components enabled since the last frame;
//   3. routines and delayed calls that are due;
//   4. FixedUpdate as often as the fixed step requires, each followed by the physics step,
//      then Update, then LateUpdate;
//   5. the late steps (UI rebuild) and the draw hook;
//   6. deferred destructions, then scene loads requested during the frame.
// Run then sleeps to the target frame rate (60 by default). A headless process sleeps
// at most that long: a MainLoopWake signal (a socket event, a worker's result, an action
// queued for the main thread) starts the next frame at once. A client with a window, and
// a headless process that keeps its pace (SetWakeOnSignals(false): a map server, whose
// frames walk every creature), run at the rate: what arrives between two frames waits
// for the next one.
// Exceptions from steps and callbacks are logged and never end the loop.
//
// Each frame's duration is measured on the loop's clock (the sleep is not part of it);
// the frame count and the longest frame are kept, and Run logs them when it ends as
// "[Info | Application] frames: N, longest frame: X ms".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ManualClock;
class RealClock;

class Application {
public:
    // Keeps the arguments (program path first) and sets the batch-mode and headless flags
    // from "-batchmode" and "-nographics".
    static void SetCommandLine(int argc, const char* const* argv);
    static void SetCommandLine(std::vector<std::string> arguments);
    static const std::vector<std::string>& CommandLine();
    // Whether some argument equals `name` exactly.
    static bool HasArgument(std::string_view name);
    // The item after the first occurrence of `name`; none when absent or last.
    static std::optional<std::string> ArgumentValue(std::string_view name);

    // The app's version ("1.0"; the build's project version) and the engine's.
    static const std::string& Version();
    static const std::string& EngineVersion();

    static bool IsBatchMode();
    static bool IsHeadless();
    static void SetHeadless(bool headless);
    static bool IsEditor() { return false; }

    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);  // 0 or less: no sleeping
    // Headless: whether a MainLoopWake signal ends the sleep between frames (the default).
    static void SetWakeOnSignals(bool wake);

    static void AddEarlyStep(std::function<void()> step);
    static void AddLateStep(std::function<void()> step);
    // Run first thing in Shutdown, in registration order (the framework tells its services).
    static void AddQuitStep(std::function<void()> step);
    static void SetDrawHook(std::function<void()> draw);
    // A physics simulation, run after the components' FixedUpdate in every fixed step, in
    // the order added (the 2D world, then the 3D one). Installed by each physics world when
    // it is created; Reset keeps them, as the worlds outlive Reset.
    static void AddPhysicsStep(std::function<void()> step);

    // Installs the real-time source of the loop and starts time again from zero.
    static void SetClock(std::shared_ptr<const RealClock> clock);
    // Installs a manual clock (for tests) and returns it.
    static ManualClock& UseManualClock();

    static void RunFrame();
    // Frames run since start (or the last Reset), and the longest of them in seconds.
    static std::int64_t FramesRun();
    static double LongestFrameSeconds();
    // Runs `count` frames, each after moving the manual clock by `seconds`.
    static void RunFrames(int count, double seconds);
    // Runs frames until RequestQuit, then Shutdown, then logs the frame record. Returns
    // the exit code (0).
    static int Run();

    // Ends Run after the current frame. Safe in a signal handler.
    static void RequestQuit() noexcept;
    static bool QuitRequested() noexcept;
    // Sends OnApplicationQuit to the components of active objects, saves the device's
    // preferences and destroys every object.
    static void Shutdown();

    // Back to a fresh process state: no objects, routines, calls, steps or scene-unloaded
    // handlers, time at zero on the real clock, no quit request, no frames recorded.
    // For tests.
    static void Reset();
};

}  // namespace engine
