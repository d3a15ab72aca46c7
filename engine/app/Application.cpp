/*
 * Drives the process: Run repeats RunFrame until a quit is requested, sleeps off what is left of
 * each frame's time, then shuts down. Settings and registered steps live in one AppState, which
 * the static methods read and change without locking, so they belong on the main thread; the quit
 * flag stands apart as an atomic. Steps, the draw hook and whole frames run through RunGuarded, so
 * an exception is logged and the loop goes on. With a manual clock, RunFrames takes the place of
 * Run.
 */
#include "engine/app/Application.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <thread>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Guarded.hpp"
#include "engine/base/LogConsole.hpp"
#include "engine/base/MainLoopWake.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/routines/DelayedCalls.hpp"
#include "engine/routines/RoutineScheduler.hpp"
#include "engine/time/ManualClock.hpp"
#include "engine/time/SteadyClock.hpp"
#include "engine/time/Time.hpp"

namespace engine {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the quit flag is set from a signal handler");
// Stands outside AppState: a signal handler may set this, while State() may construct its static
// on first use, which a handler must not do.
std::atomic<bool> quitRequested{false};

struct AppState {
    std::vector<std::string> commandLine;
    bool batchMode = false;
    bool headless = false;
    int targetFrameRate = 60;
    bool wakeOnSignals = true;
    std::vector<std::function<void()>> earlySteps;
    std::vector<std::function<void()>> lateSteps;
    std::vector<std::function<void()>> quitSteps;
    std::function<void()> draw;
    std::vector<std::function<void()>> physicsSteps;
    std::shared_ptr<ManualClock> manualClock;
    std::int64_t framesRun = 0;
    double longestFrame = 0;
};

AppState& State() {
    static AppState state;
    return state;
}

void RunGuarded(const std::function<void()>& step, const char* what) {
    Guarded(EngineLog::Error, what, step, kThrewWording);
}

void RunSteps(std::vector<std::function<void()>>& steps, const char* what) {
    const std::size_t count = steps.size();  // steps added now run from the next frame
    for (std::size_t i = 0; i < count; ++i) {
        auto step = steps[i];  // a copy: the step may add steps and move the list
        RunGuarded(step, what);
    }
}

}  // namespace

void Application::SetCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // A null entry becomes an empty string, as std::string must not be built from null.
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    SetCommandLine(std::move(arguments));
}

void Application::SetCommandLine(std::vector<std::string> arguments) {
    auto& s = State();
    // Stored first, because HasArgument reads the stored list. "-batchmode" alone makes both flags
    // true; "-nographics" alone sets just headless. Both are worked out afresh, so this overrides
    // an earlier SetHeadless.
    s.commandLine = std::move(arguments);
    s.batchMode = HasArgument("-batchmode");
    s.headless = s.batchMode || HasArgument("-nographics");
}

const std::vector<std::string>& Application::CommandLine() { return State().commandLine; }

bool Application::HasArgument(std::string_view name) {
    for (const auto& argument : State().commandLine)
        if (argument == name) return true;
    return false;
}

std::optional<std::string> Application::ArgumentValue(std::string_view name) {
    const auto& args = State().commandLine;
    // With {"app", "-port", "7000"}, "-port" gives "7000" and "7000" gives none. The following
    // item is returned even if it is itself an option.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == name) return i + 1 < args.size() ? std::optional<std::string>(args[i + 1]) : std::nullopt;
    return std::nullopt;
}

const std::string& Application::Version() {
    static const std::string version = ZARVO_APP_VERSION;
    return version;
}

const std::string& Application::EngineVersion() {
    static const std::string version = ZARVO_ENGINE_VERSION;
    return version;
}

bool Application::IsBatchMode() { return State().batchMode; }
bool Application::IsHeadless() { return State().headless; }
void Application::SetHeadless(bool headless) { State().headless = headless; }

int Application::TargetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }
void Application::SetWakeOnSignals(bool wake) { State().wakeOnSignals = wake; }

void Application::AddEarlyStep(std::function<void()> step) {
    if (step) State().earlySteps.push_back(std::move(step));
}
void Application::AddLateStep(std::function<void()> step) {
    if (step) State().lateSteps.push_back(std::move(step));
}
void Application::SetDrawHook(std::function<void()> draw) { State().draw = std::move(draw); }
void Application::AddPhysicsStep(std::function<void()> step) { State().physicsSteps.push_back(std::move(step)); }

void Application::SetClock(std::shared_ptr<const RealClock> clock) {
    // Forgets the manual clock, so that RunFrames throws instead of moving a clock that time no
    // longer reads.
    State().manualClock.reset();
    Time::Reset(std::move(clock));
}

ManualClock& Application::UseManualClock() {
    auto clock = std::make_shared<ManualClock>();
    // Time and AppState share one clock object, so what RunFrames advances is what Time reads.
    Time::Reset(clock);
    State().manualClock = clock;
    return *clock;
}

void Application::RunFrame() {
    auto& s = State();
    // Records the frame however it ends: two clock readings and a comparison.
    struct FrameRecord {
        // The work sits in a destructor so that a frame left by an exception is counted too. The
        // record is made before the first step and destroyed after the last, so its span covers
        // the whole frame.
        AppState& state;
        double begin = Time::Clock().Now();
        ~FrameRecord() {
            ++state.framesRun;
            state.longestFrame = std::max(state.longestFrame, Time::Clock().Now() - begin);
        }
    } record{s};
    Time::BeginFrame();
    SceneManager::BeginFrame();
    RunSteps(s.earlySteps, "An early step");
    SceneManager::RunStarts();
    RoutineScheduler::Main().RunDue();
    DelayedCalls::Main().RunDue();
    // Runs zero, one or several times in a frame. Physics comes right after FixedUpdate within
    // each pass, so it works on what the components have just set for that step.
    while (Time::NextFixedStep()) {
        SceneManager::RunFixedUpdate();
        for (const auto& step : s.physicsSteps) RunGuarded(step, "The physics step");
    }
    Time::EndFixedSteps();
    SceneManager::RunUpdate();
    SceneManager::RunLateUpdate();
    RunSteps(s.lateSteps, "A late step");
    if (s.draw) RunGuarded(s.draw, "The draw hook");
    SceneManager::EndFrame();
}

std::int64_t Application::FramesRun() { return State().framesRun; }
double Application::LongestFrameSeconds() { return State().longestFrame; }

void Application::RunFrames(int count, double seconds) {
    // A copy of the pointer keeps the clock alive should a frame replace it. RunFrames(3, 0.5)
    // moves the clock by 1.5 seconds in all, each move before its frame, so the first frame
    // already sees 0.5.
    auto clock = State().manualClock;
    if (!clock) throw std::logic_error("RunFrames needs the manual clock (UseManualClock)");
    for (int i = 0; i < count; ++i) {
        clock->Advance(seconds);
        RunFrame();
    }
}

int Application::Run() {
    while (!QuitRequested()) {
        const double start = Time::Clock().Now();
        // Every step guards its own callbacks; this only keeps a fault in the engine itself
        // from ending the process.
        RunGuarded(RunFrame, "A frame");
        // Read after the frame, so a rate changed during it counts at once; the second quit check
        // avoids a last sleep.
        const int rate = State().targetFrameRate;
        if (rate > 0 && !QuitRequested()) {
            // At 60 frames a second the budget is 16.7 ms: a frame of 4 ms leaves 12.7 ms, while
            // one of 20 ms leaves -3.3 ms and so no sleep.
            const double left = 1.0 / rate - (Time::Clock().Now() - start);
            if (State().headless && State().wakeOnSignals) {
                // A server answers what arrived without waiting for its next frame: the
                // sockets and the workers wake it (MainLoopWake), the rate stays the
                // longest it sleeps.
                const auto wait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(std::max(left, 0.0)));
                MainLoopWake::WaitUntil(std::chrono::steady_clock::now() + wait);
            } else if (left > 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(left));
            }
        }
    }
    Shutdown();
    char line[96];
    std::snprintf(line, sizeof line, "[Info | Application] frames: %lld, longest frame: %.2f ms",
                  static_cast<long long>(FramesRun()), LongestFrameSeconds() * 1000.0);
    LogConsole::Write(LogSeverity::Info, line);
    return 0;
}

// Relaxed order is enough because the flag publishes no other data.
void Application::RequestQuit() noexcept { quitRequested.store(true, std::memory_order_relaxed); }

bool Application::QuitRequested() noexcept { return quitRequested.load(std::memory_order_relaxed); }

void Application::AddQuitStep(std::function<void()> step) {
    if (step) State().quitSteps.push_back(std::move(step));
}

// Quit steps and OnApplicationQuit run while the objects still exist, and preferences are saved
// after both so that changes made there are included. Routines and delayed calls are cleared last,
// which also drops those queued during the unloading.
void Application::Shutdown() {
    RunSteps(State().quitSteps, "A quit step");
    SceneManager::SendApplicationQuit();
    Prefs::SaveDevice();
    SceneManager::UnloadAll();
    RoutineScheduler::Main().Clear();
    DelayedCalls::Main().Clear();
}

void Application::Reset() {
    // Cleared before unloading, so that no handler hears of the scenes this removes.
    SceneManager::SceneUnloaded().Clear();
    SceneManager::UnloadAll();
    RoutineScheduler::Main().Clear();
    DelayedCalls::Main().Clear();
    auto& s = State();
    s.earlySteps.clear();
    s.lateSteps.clear();
    s.quitSteps.clear();
    s.draw = nullptr;
    s.targetFrameRate = 60;
    s.wakeOnSignals = true;
    s.manualClock.reset();
    s.framesRun = 0;
    s.longestFrame = 0;
    Time::Reset(std::make_shared<SteadyClock>());
    quitRequested.store(false);
}

}  // namespace engine
