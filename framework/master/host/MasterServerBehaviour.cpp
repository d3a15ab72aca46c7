/*
 * Runs the process's single master host on top of ServerBehaviour: it claims a process-wide slot,
 * settles the port, loads the permission keys, starts the base server and publishes the outcome.
 * The slot, the running flag and the failure flag sit in one shared state that the static
 * accessors read. Awake claims the slot, Start schedules a coroutine, and the coroutine calls
 * StartServer, which puts the keys into Permissions before it hands over to the base start. A
 * failed start sets the failure flag and requests a quit.
 */
#include "framework/master/host/MasterServerBehaviour.hpp"

#include <filesystem>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/base/Guarded.hpp"
#include "engine/base/Paths.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgNames.hpp"
#include "framework/master/host/PermissionKeys.hpp"

namespace zarvo {
namespace {

struct MasterState {
    MasterServerBehaviour* instance = nullptr;
    bool running = false;
    bool startFailed = false;
};

// Built on first use, so the static accessors work whatever the order in which the program's
// static objects are constructed.
MasterState& State() {
    static MasterState state;
    return state;
}

std::string JoinNames(const std::vector<IServerModule*>& modules) {
    std::string text;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (i > 0) text += " \n";
        text += ModuleTypeName(*modules[i]);
    }
    return text;
}

}  // namespace

MasterServerBehaviour::MasterServerBehaviour() : masterLogger_(&Kel::Create().Logger("MasterServerBehaviour")) {}

MasterServerBehaviour::~MasterServerBehaviour() {
    // Only the holder clears the slot: a duplicate that is destroyed must leave the first master's
    // pointer in place.
    if (State().instance == this) State().instance = nullptr;
}

MasterServerBehaviour::MasterEvent& MasterServerBehaviour::MasterStarted() {
    static MasterEvent event;
    return event;
}

MasterServerBehaviour::MasterEvent& MasterServerBehaviour::MasterStopped() {
    static MasterEvent event;
    return event;
}

bool MasterServerBehaviour::IsMasterRunning() { return State().running; }
MasterServerBehaviour* MasterServerBehaviour::Instance() { return State().instance; }
bool MasterServerBehaviour::StartFailed() { return State().startFailed; }

// The instance pointer is left alone, since it follows the object's own lifetime through Awake,
// OnDestroy and the destructor.
void MasterServerBehaviour::ResetForTests() {
    State().running = false;
    State().startFailed = false;
}

void MasterServerBehaviour::Awake() {
    // A second master in the process goes at once; the first one keeps running.
    if (State().instance != nullptr && State().instance != this) {
        // Makes Start and OnDestroy do nothing for this object. The base Awake has not run for it,
        // so it has no subscriptions or handlers to undo.
        duplicate_ = true;
        engine::Destroy(Owner());
        return;
    }
    ServerBehaviour::Awake();
    State().instance = this;
    masterLogger_->SetLogLevel(LogLevel);
    // Detached first, so that the object kept across scene loads is a root and does not hang on a
    // parent that goes with its scene.
    if (Owner().Parent() != nullptr) Owner().SetParent(nullptr);
    engine::SceneManager::DontDestroyOnLoad(Owner());
    if (Kel::Args().IsProvided(KelArgNames::MasterPort)) Port = Kel::Args().MasterPort;
}

void MasterServerBehaviour::Start() {
    if (duplicate_) return;
    if (Kel::Args().StartMaster) StartRoutine(StartNextFrame());
}

engine::Routine MasterServerBehaviour::StartNextFrame() {
    // Port is read after this wait, so a value assigned during the first frame still counts.
    co_await engine::NextFrame{};
    StartServer(Port);
}

bool MasterServerBehaviour::StartServer() { return StartServer(Port); }

bool MasterServerBehaviour::StartServer(int port) {
    // A repeated call succeeds at once, whatever port it names: the keys are not loaded again and
    // MasterStarted is not raised again.
    if (IsRunning()) return true;
    const std::string portText = std::to_string(port);
    MasterLogger().Debug("Starting on port: " + portText + "...");
    const char* variable = std::getenv(PermissionKeys::EnvironmentVariable);
    const std::filesystem::path dataFolder = engine::Paths::PersistentDataPath();
    // Tells apart the two meanings of an empty result: with no source present the start goes on,
    // with a refused file it ends here.
    bool keysRefused = false;
    auto keys = PermissionKeys::Load(variable, dataFolder, MasterLogger(), &keysRefused);
    if (keysRefused) {
        State().startFailed = true;
        MasterLogger().Error("The master server did not start on port " + portText +
                             ": its permission key file was refused. The process ends.");
        engine::Application::RequestQuit();
        return false;
    }
    std::error_code ignored;
    // A master that starts its own spawner needs a key for it and its map servers: when
    // neither the deployment nor the scene sets any, it writes one (a development run's
    // scene entries stay).
    if (!keys && Permissions.empty() && Kel::Args().IsProvided(KelArgNames::StartSpawner) &&
        (variable == nullptr || *variable == '\0') &&
        !std::filesystem::exists(dataFolder / PermissionKeys::FileName, ignored))
        keys = PermissionKeys::CreateFirstKey(dataFolder, MasterLogger());
    if (keys) {
        // The list is replaced as a whole, not merged: a scene with three entries and a key file
        // with one leaves one. It happens before the server listens, so the first permission
        // request already meets these keys.
        Permissions = std::move(*keys);
        MasterLogger().Info("Permission keys set by the deployment: " + std::to_string(Permissions.size()));
    }
    // The qualified call runs the base start; an unqualified one would come back to this override.
    if (!ServerBehaviour::StartServer(port)) {
        // Better no master than one that listens with a module or a store missing.
        State().running = false;
        State().startFailed = true;
        MasterLogger().Error("The master server did not start on port " + portText + ": " + LastStartError() +
                             ". The process ends.");
        engine::Application::RequestQuit();
        return false;
    }
    MasterLogger().Info("Started on port: " + portText);

    // A module that fails to initialise does not fail the start. It is only named in this warning,
    // and the master runs on without it.
    if (const auto failed = GetUninitializedModules(); !failed.empty())
        MasterLogger().Warn("Some of the Master Server modules failed to initialize: \n" + JoinNames(failed));
    if (MasterLogger().IsLogging(zarvo::LogLevel::Debug))
        MasterLogger().Warn("Successfully initialized modules: \n" + JoinNames(GetInitializedModules()));

    OnStarted();
    // Takes what IsRunning says now instead of assuming true, because an OnStarted override may
    // have stopped the server. It is set before MasterStarted, so handlers that ask
    // IsMasterRunning get the current state.
    State().running = IsRunning();
    engine::Guarded([this](std::string_view line) { MasterLogger().Error(line); }, "Error in a MasterStarted handler",
                    [this] { MasterStarted().Invoke(*this); });
    return true;
}

void MasterServerBehaviour::OnServerStopped() {
    // Refreshed before the event, so a MasterStopped handler that reads IsMasterRunning sees the
    // new state.
    State().running = IsRunning();
    MasterStopped().Invoke(*this);
}

void MasterServerBehaviour::OnDestroy() {
    if (duplicate_) return;
    ServerBehaviour::OnDestroy();
    if (State().instance == this) {
        State().instance = nullptr;
        State().running = false;
    }
}

}  // namespace zarvo
