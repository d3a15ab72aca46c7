// Entry point of every role. Reads the command line, registers the component types of
// every layer, loads the first scene and runs the frame loop until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <string>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/resources/ContentConfig.hpp"

namespace {

extern "C" void OnQuitSignal(int) { engine::Application::RequestQuit(); }

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Application::SetCommandLine(argc, argv);
    InstallQuitSignals();

    engine::RegisterComponentTypes();

    std::string scene;
    if (auto requested = engine::Application::ArgumentValue("-kelLoadScene")) {
        scene = *requested;
    } else {
        std::string error;
        auto config = engine::ContentConfig::Load(&error);
        if (!config) return Fail("Cannot start: " + error);
        scene = config->firstScene;
    }
    std::string error;
    if (!engine::SceneManager::LoadScene(scene, &error)) return Fail("Cannot start: " + error);

    return engine::Application::Run();
}
