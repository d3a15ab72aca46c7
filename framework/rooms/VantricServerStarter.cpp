#include "framework/rooms/VantricServerStarter.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/rooms/ServerKey.hpp"
#include "framework/rooms/VantricGameRoom.hpp"

namespace zarvo {

VantricServerStarter::VantricServerStarter() : logger_(LogManager::GetLogger("VantricServerStarter")) {}

void VantricServerStarter::Start() {
    logger_.SetLogLevel(LogLevel);
    connection_ = Kel::Connection();
    listener_ = connection_->AddConnectionListener([this] { OnConnectedToMaster(); }, true);
}

void VantricServerStarter::OnDestroy() {
    if (connection_) connection_->RemoveConnectionListener(listener_);
}

void VantricServerStarter::OnConnectedToMaster() {
    if (started_ || !AutoStartSpawned || !Kel::Server().Spawners.IsSpawnedProccess) return;
    started_ = true;
    StartSpawned();
}

void VantricServerStarter::StartSpawned() {
    ServerKey::RequestLevel([this] {
        const auto& args = Kel::Args();
        Kel::Server().Spawners.RegisterSpawnedProcess(
            args.SpawnId, args.SpawnCode.value_or(""),
            [this](const std::shared_ptr<SpawnTaskController>& task, const std::optional<std::string>& error) {
                if (!task) {
                    logger_.Error("Failed to register a spawned process: " + error.value_or(""));
                    engine::Application::RequestQuit();
                    return;
                }
                VantricGameRoom::SpawnTaskController = task;
                const std::int32_t port = Kel::Args().AssignedPort;
                auto* room = engine::SceneManager::FindObjectOfType<VantricGameRoom>();
                if (!room) return logger_.Error("The scene has no game room to register");
                if (!room->Layer()) room->UseLayer(engine::SceneManager::FindObjectOfType<IGameServerLayer>());
                if (auto* layer = room->Layer()) {
                    if (!layer->StartServer(port, Kel::Args().WebGl)) {
                        logger_.Error("The game server cannot listen on port " + std::to_string(port));
                        engine::Application::RequestQuit();
                        return;
                    }
                } else {
                    logger_.Warn("The scene has no game port: the room registers on port " + std::to_string(port) +
                                 " without one");
                }
                room->OnServerStarted(port);
            });
    });
}

}  // namespace zarvo
