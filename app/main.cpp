// Entry point of every role. Checks the command line (help, unknown and malformed
// arguments), sets up the log, registers the component types of every layer, loads the
// first scene and runs the frame loop until SIGINT, SIGTERM or SIGHUP (which, with a log
// file, opens the file again instead).
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/registration/ProcessComponents.hpp"
#include "bot/ClientBot.hpp"
#include "engine/app/Application.hpp"
#include "engine/base/LogConsole.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/resources/ContentConfig.hpp"
#include "engine/uiscript/UiScript.hpp"
#include "framework/hub/FrameworkLoop.hpp"
#include "framework/hub/KelArgNames.hpp"
#include "framework/hub/KelArgTable.hpp"
#include "framework/logging/LogAppenders.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "world/Utils.hpp"
#include "world/content/GameConfig.hpp"
#include "world/content/WorldContent.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"

namespace {

// Set once before the handlers are installed: SIGHUP reopens the log file.
std::atomic<bool> hangupReopensLog{false};

// Only sets the loop's atomic quit flag: the loop ends after its frame and quits cleanly.
void OnQuitSignal(int) { engine::Application::RequestQuit(); }
void OnHangup(int) {
    if (hangupReopensLog.load())
        engine::LogConsole::RequestReopen();
    else
        engine::Application::RequestQuit();
}

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = OnHangup;
    sigaction(SIGHUP, &action, nullptr);
}

// The frame of the log lines, the lowest level written (-logLevel, else ZARVO_LOG_LEVEL,
// else Info) and the log file. False with the reason when the start must end.
bool SetUpLog(const std::vector<std::string>& items, std::string& error) {
    engine::LogConsole::SetProcessName(zarvo::KelArgTable::ProcessName(items));
    zarvo::LogLevel level = zarvo::LogLevel::Info;
    if (const auto given = engine::Application::ArgumentValue(zarvo::KelArgNames::LogLevel)) {
        level = *zarvo::KelArgTable::ParseLevel(*given);  // the argument check parsed it
    } else if (const char* variable = std::getenv(zarvo::KelArgTable::LogLevelVariable); variable && *variable) {
        const auto parsed = zarvo::KelArgTable::ParseLevel(variable);
        if (!parsed) {
            error = std::string(zarvo::KelArgTable::LogLevelVariable) + " needs a log level, not \"" + variable + "\"";
            return false;
        }
        level = *parsed;
    }
    zarvo::LogAppenders::SetConsoleLevel(level);
    if (const auto file = engine::Application::ArgumentValue(zarvo::KelArgNames::LogFile)) {
        if (!engine::LogConsole::OpenFile(*file, &error)) return false;
        hangupReopensLog = true;
        // The frame loop opens the file again after a SIGHUP, and says so in the new file.
        engine::Application::AddEarlyStep([] {
            if (auto line = engine::LogConsole::ReopenIfRequested())
                engine::LogConsole::Write(engine::LogSeverity::Info, "[Info | Application] " + *line);
        });
    }
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "Cannot start: %s\n", message.c_str());
    return 1;
}

// The title scene of a person's client, which goes on to the content's first scene.
constexpr const char* kTitleScene = "Title";

// A client with a window and no server role starts at the title.
bool IsPlayersClient() {
    using engine::Application;
    return !Application::IsHeadless() && !Application::HasArgument("-kelStartMaster") &&
           !Application::HasArgument("-kelStartSpawner") && !Application::ArgumentValue("-kelLoadScene");
}

// The scene named by -kelLoadScene, the title for a player's client, else the content's
// first scene.
std::string FirstScene(std::string& error) {
    if (auto requested = engine::Application::ArgumentValue("-kelLoadScene")) return *requested;
    if (IsPlayersClient()) return kTitleScene;
    auto config = engine::ContentConfig::Load(&error);
    return config ? config->firstScene : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    engine::Application::SetCommandLine(argc, argv);
    const std::vector<std::string>& items = engine::Application::CommandLine();
    if (zarvo::KelArgTable::WantsHelp(items)) {
        std::fputs(zarvo::KelArgTable::HelpText().c_str(), stdout);
        return 0;
    }
    const zarvo::ArgCheck check = zarvo::KelArgTable::Check(items);
    if (check.error) {
        std::fprintf(stderr, "Cannot start: %s\n", check.error->c_str());
        return 2;
    }
    std::string logError;
    if (!SetUpLog(items, logError)) {
        std::fprintf(stderr, "Cannot start: %s\n", logError.c_str());
        return 2;
    }
    for (const std::string& warning : check.warnings)
        engine::LogConsole::Write(engine::LogSeverity::Warning, "[Warn | Arguments] " + warning);
    InstallQuitSignals();
    zarvo::Utils::SetHeadless(engine::Application::IsHeadless());
    try {
        zarvo::FrameworkLoop::Install();
        zarvo::RegisterProcessComponents();
        // The configuration sets the display mode (a window only) and names the templates
        // that a client may make from the map server's spawns.
        zarvo::GameConfig::SetDisplayMode([](int width, int height, bool fullScreen) {
            if (engine::Graphics::HasWindow()) engine::Graphics::Backend().SetDisplayMode(width, height, fullScreen);
        });
        zarvo::GameConfig::SetSpawnableRegistrar(
            [](const std::string& name) { zarvo::GameMapNetworkManager::RegisterSpawnable(name); });

        // A headless client bot plays the road on its own object; it loads no scene first.
        if (engine::Application::HasArgument("-kelBot")) {
            auto bot = zarvo::BotSettings::FromCommandLine();
            if (!bot) return Fail("-kelBot needs the bot's name");
            zarvo::ClientBot::Launch(std::move(*bot));
            return engine::Application::Run() == 0 ? zarvo::ClientBot::ExitCode() : 1;
        }
        std::string error;
        // A map server refuses to start on broken world content (tables, templates), with
        // the exit code that tells its master not to start it again until the content changes.
        if (engine::Application::ArgumentValue("-kelLoadScene") && !zarvo::WorldContent::CheckAtStartup(error)) {
            Fail(error);
            return zarvo::WorldContent::RefusedExitCode;
        }
        const std::string scene = FirstScene(error);
        if (scene.empty()) return Fail(error.empty() ? "no scene to load" : error);
        if (!engine::SceneManager::LoadScene(scene, &error)) return Fail(error);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    const int code = engine::Application::Run();
    // A master that refused to start, or a UI script that failed, has asked the loop to
    // end; the process reports it.
    return zarvo::MasterServerBehaviour::StartFailed() || engine::UiScript::Failed() ? 1 : code;
}
