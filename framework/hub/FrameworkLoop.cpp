/*
 * Install connects three parties that do not call each other directly: the hub, the per-frame
 * services and the engine's frame, scene and quit hooks. The hooks stay registered, so a second
 * call would step the services twice in a frame.
 */
#include "framework/hub/FrameworkLoop.hpp"

#include <string>

#include "engine/app/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/time/Time.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/loop/EventsChannel.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/loop/STimer.hpp"

namespace zarvo {

void FrameworkLoop::Install() {
    // Must precede Kel::Advanced, since the hub takes the items when it is created and ignores
    // later ones.
    Kel::SetCommandLine(engine::Application::CommandLine());
    Kel::Advanced();  // creates the hub, which initialises logging first of all
    engine::Application::AddEarlyStep([] {
        QzUpdateRunner::Instance().Update();
        STimer::Instance().Update(engine::Time::DeltaTime());
    });
    engine::SceneManager::SceneUnloaded().Subscribe([](const std::string&) { EventsChannel::NotifySceneUnloaded(); });
    engine::Application::AddQuitStep([] {
        STimer::Instance().NotifyApplicationQuit();
        QzUpdateRunner::Instance().NotifyApplicationQuit();
    });
}

}  // namespace zarvo
