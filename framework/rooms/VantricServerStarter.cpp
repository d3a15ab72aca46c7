/*
 * Takes a process from scene start to a game server with a registered room. Awake subscribes to
 * room registrations, Start attaches a listener to the master connection, and the first suitable
 * connection picks the spawned or the editor path. Both paths meet in StartGameServer, which opens
 * the port before telling the room. In the editor path the room's registration then triggers a
 * guest login and a request for access. Replies that may come late check a token owned by the
 * component before touching it.
 */
#include "framework/rooms/VantricServerStarter.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/client/RoomConnector.hpp"
#include "framework/hub/ConnectionToMaster.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/rooms/GameClientLayer.hpp"
#include "framework/rooms/ServerKey.hpp"
#include "framework/rooms/VantricGameRoom.hpp"

namespace zarvo {

VantricServerStarter::VantricServerStarter()
    : ServerProcess(IsGameServerProcess(Kel::Server().Spawners.IsSpawnedProccess, Kel::Args().LoadScene.has_value())),
      logger_(LogManager::GetLogger("VantricServerStarter")) {}

bool VantricServerStarter::IsGameServerProcess(bool spawned, bool loadSceneGiven) {
    if (spawned) return true;
    // A client that took a room access and then loads the room's scene is no server, whatever
    // scene its command line started it in (a window started with -kelLoadScene in a sample).
    const auto& rooms = Kel::Client().Rooms;
    // One of these signs is enough to make the process a client. With -kelLoadScene given and an
    // access received, the result is true && !true, so false; with none of the signs it is true. A
    // spawned process has already returned above and is not affected by them.
    const bool tookAccess = rooms.ForceClientMode || rooms.LastReceivedAccess || RoomConnector::AccessData();
    return loadSceneGiven && !tookAccess;
}

void VantricServerStarter::Awake() {
    logger_.SetLogLevel(LogLevel);
    if (!MasterServerObject) MasterServerObject = engine::SceneManager::FindObjectOfType<MasterServerBehaviour>(true);
    if (WarnIfNoConnectionObject && !engine::SceneManager::FindObjectOfType<ConnectionToMaster>(true))
        logger_.Warn(
            "No connection object was found in the scene. Ignore the warning, if you're connecting to "
            "server manually.");
    // The handler captures this, so the token is kept for OnDestroy to remove it.
    roomRegisteredToken_ = Kel::Server().Rooms.RoomRegistered.Subscribe(
        [this](const std::shared_ptr<RoomController>& controller) { OnRoomRegistered(controller); });
}

void VantricServerStarter::Start() {
    if (ShouldStartServerInEditor() && StartMaster) {
        if (!MasterServerObject) {
            logger_.Error(
                "You have selected to start a master server, but there's no master server object in the "
                "scene");
        } else {
            // The object is activated before its server is started, so a master left inactive in
            // the scene can be used.
            MasterServerObject->Owner().SetActive(true);
            // The master starts by itself only with -kelStartMaster.
            if (!Kel::Args().StartMaster && !MasterServerObject->IsRunning()) MasterServerObject->StartServer();
        }
    }
    // Listening from the start step lets the room on the same object be created first.
    connection_ = Kel::Connection();
    listener_ = connection_->AddConnectionListener([this] { OnConnectedToMaster(); }, true);
    // An editor start is exempt from the limit, even when ServerProcess is true.
    if (ServerProcess && RegistrationTimeoutSecs > 0 && !ShouldStartServerInEditor()) StartRoutine(WatchRegistration());
}

engine::Routine VantricServerStarter::WatchRegistration() {
    co_await engine::WaitRealSeconds{RegistrationTimeoutSecs};
    // The room is looked up only after the wait, so one created meanwhile is found, and a scene
    // without a room counts as not registered. The check runs once: with a limit of 30 s, a room
    // that would register at 31 s is too late.
    const auto* room = engine::SceneManager::FindObjectOfType<VantricGameRoom>();
    if (room && room->IsRoomRegistered) co_return;
    // The cast drops the fraction in the message only: a limit of 30.5 waits 30.5 s but is logged
    // as 30 s.
    const std::string within = " within " + std::to_string(static_cast<long long>(RegistrationTimeoutSecs)) + " s";
    if (!everConnected_)
        logger_.Error("Quitting: the connection to the master could not be made" + within);
    else if (!connection_->IsConnected())
        logger_.Error("Quitting: the connection to the master was lost before the room registered");
    else
        logger_.Error("Quitting: the room was not registered" + within);
    engine::Application::RequestQuit();
}

void VantricServerStarter::OnDestroy() {
    // The connection is still null when the component is destroyed before its start step. Both
    // removals are needed because the callbacks capture this.
    if (connection_) connection_->RemoveConnectionListener(listener_);
    Kel::Server().Rooms.RoomRegistered.Unsubscribe(roomRegisteredToken_);
}

bool VantricServerStarter::RunsInEditor() const { return engine::Application::IsEditor(); }

// The answer is worked out afresh at each call, so an access received between the start step and
// the master connection turns the editor start off.
bool VantricServerStarter::ShouldStartServerInEditor() const {
    const auto& rooms = Kel::Client().Rooms;
    return !rooms.ForceClientMode && RunsInEditor() && AutoStartInEditor && !rooms.LastReceivedAccess;
}

void VantricServerStarter::OnConnectedToMaster() {
    // Set on every connection, before the early return, because WatchRegistration uses it to tell
    // a master never reached from one that was lost. The field is private, so an override that
    // does not call this method leaves it false.
    everConnected_ = true;
    // A reconnect must not start a second server. The flag is set before either start begins, so a
    // failed start is not repeated; when neither path applies it stays false and the next
    // connection decides again.
    if (started_) return;
    if (AutoStartSpawned && Kel::Server().Spawners.IsSpawnedProccess) {
        started_ = true;
        StartSpawned();
    } else if (ShouldStartServerInEditor()) {
        started_ = true;
        // Set before the start, since OnRoomRegistered ignores registrations while this is false.
        IsStartingEditorServer = true;
        logger_.Info(
            "AutoStartInEditor set to true and there's no Room access - we're assuming that you want to start a game "
            "server in editor.");
        StartInEditor();
    }
}

void VantricServerStarter::StartSpawned() {
    // The replies below capture this and may arrive after the component is gone. alive_ is
    // destroyed with it, so an expired token means that no member may be touched.
    std::weak_ptr<char> alive = alive_;
    ServerKey::RequestLevel([this, alive] {
        if (alive.expired()) return;
        const auto& args = Kel::Args();
        Kel::Server().Spawners.RegisterSpawnedProcess(
            args.SpawnId, args.SpawnCode.value_or(""),
            [this, alive](const std::shared_ptr<SpawnTaskController>& task, const std::optional<std::string>& error) {
                if (alive.expired()) return;
                if (!task) {
                    logger_.Error("Failed to register a spawned process: " + error.value_or(""));
                    engine::Application::RequestQuit();
                    return;
                }
                // Stored before the server starts, so the task is in place when StartGameServer
                // calls the room's OnServerStarted.
                VantricGameRoom::SpawnTaskController = task;
                // StartGameServer has already logged the reason when it returns false, so only the
                // quit remains.
                if (!StartGameServer(Kel::Args().AssignedPort, Kel::Args().WebGl)) engine::Application::RequestQuit();
            });
    });
}

void VantricServerStarter::StartInEditor() {
    // The engine's server takes any number of connections: there is no limit to raise.
    if (!StartGameServer(EditorPort, false) || !StartServerAsHost) return;
    // Reached only once the server start has succeeded. The loopback address is right because
    // client and server share this process.
    if (auto* client = engine::SceneManager::FindObjectOfType<IGameClientLayer>()) {
        client->Connect("127.0.0.1", EditorPort);
    } else {
        logger_.Warn("The scene has no game client to join the server it started");
    }
}

bool VantricServerStarter::StartGameServer(std::int32_t port, bool webSocket) {
    auto* room = engine::SceneManager::FindObjectOfType<VantricGameRoom>();
    if (!room) {
        logger_.Error("The scene has no game room to register");
        return false;
    }
    // A layer already given to the room is kept. The search may find none, in which case the room
    // still registers, with the warning below.
    if (!room->Layer()) room->UseLayer(engine::SceneManager::FindObjectOfType<IGameServerLayer>());
    if (auto* layer = room->Layer()) {
        if (!layer->StartServer(port, webSocket)) {
            logger_.Error("The game server cannot listen on port " + std::to_string(port));
            return false;
        }
    } else {
        logger_.Warn("The scene has no game port: the room registers on port " + std::to_string(port) + " without one");
    }
    // This comes last, so a port that cannot be opened never leads to a registered room.
    room->OnServerStarted(port);
    return true;
}

void VantricServerStarter::OnRoomRegistered(const std::shared_ptr<RoomController>& controller) {
    // Without the editor flag, a spawned server would log in as a guest and join its own room.
    if (!IsStartingEditorServer || !AutoJoinRoom || !controller) return;
    JoinRoomAsGuest(controller->RoomId());
}

void VantricServerStarter::JoinRoomAsGuest(std::int32_t roomId) {
    logger_.Debug("Logging in as guest...");
    std::weak_ptr<char> alive = alive_;
    // The access request is made inside the login reply, so it goes out only after a successful
    // login. Each nested callback carries its own copy of the token, because the component may go
    // between the two replies.
    Kel::Client().Auth.LogInAsGuest([this, alive, roomId](const std::shared_ptr<const AccountInfoPacket>& account,
                                                          const std::optional<std::string>& error) {
        if (alive.expired()) return;
        if (!account) return logger_.Error("Failed to log in: " + error.value_or(""));
        logger_.Debug("Logged in successfully");
        logger_.Debug("Retrieving room access ...");
        Kel::Client().Rooms.GetAccess(roomId, [this, alive](const std::optional<RoomAccessPacket>& access,
                                                            const std::optional<std::string>& error) {
            if (alive.expired()) return;
            if (!access) return logger_.Error("Failed to get the access to server: " + error.value_or(""));
            logger_.Debug("Access received: " + access->ToString());
            // Connecting is left to GetAccess, which hands the access to the scene's connector.
            if (!RoomConnector::Instance())
                logger_.Warn(
                    "RoomConnector was not found in the scene. Hopefully, you handle the  "
                    "'Kel.Client.Rooms.AccessReceived' event manually.");
        });
    });
}

}  // namespace zarvo
