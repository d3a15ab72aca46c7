#pragma once
// Puts the framework's per-frame services on the engine's frame loop: at the start of
// every frame the update runner steps every socket, then the timer advances by the
// frame's game time and runs the actions queued for the main thread. Also hands the
// command line to the hub, ends scene-bound event subscriptions when a scene unloads,
// and tells the timer and the runner when the application quits.
namespace zarvo {

class FrameworkLoop {
public:
    // Call once, after engine::Application::SetCommandLine and before the first frame.
    static void Install();

    FrameworkLoop() = delete;
};

}  // namespace zarvo
