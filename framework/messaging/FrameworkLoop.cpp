/*
 * Hooks the framework into the engine: an early step drives the update runner and then the timers,
 * a scene unload reaches the event channels, and quitting notifies the timers before the runner.
 */
#include "framework/messaging/FrameworkLoop.hpp"

#include <string>

#include "engine/core/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/time/Time.hpp"
#include "framework/messaging/EventsChannel.hpp"
#include "framework/messaging/Kel.hpp"
#include "framework/messaging/QzUpdateRunner.hpp"
#include "framework/messaging/STimer.hpp"

namespace zarvo {

void FrameworkLoop::Install() {
    // Must precede the first Kel accessor, because creating the hub takes the command line and a
    // later one is ignored.
    Kel::SetCommandLine(engine::Application::CommandLine());
    Kel::Advanced();  // creates the hub, which initialises logging first of all
    engine::Application::AddEarlyStep([] {
        QzUpdateRunner::Instance().Update();
        STimer::Instance().Update(engine::Time::DeltaTime());
    });
    engine::SceneManager::SceneUnloaded().Subscribe(
        [](const std::string&) { EventsChannel::NotifySceneUnloaded(); });
    engine::Application::AddQuitStep([] {
        STimer::Instance().NotifyApplicationQuit();
        QzUpdateRunner::Instance().NotifyApplicationQuit();
    });
}

}  // namespace zarvo
