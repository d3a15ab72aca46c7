/*
 * Runs the master's side of the game's maps: it keeps one map server per configured scene going
 * and hands players the accesses to them. Initialize registers three request handlers and starts
 * the map servers once a spawner is there; SpawnMap watches each one, and Update starts those that
 * are due again. Entering the world and teleporting both end in GetMapAccessAndResponse, which
 * stores the access on the player's peer, where HandleGetCurrentMapAccess later collects it.
 * Callbacks that can outlive the module hold a weak reference to life_ and check it before using
 * members.
 */
#include "zones/GameModule.hpp"

#include <algorithm>
#include <any>

#include "engine/app/Application.hpp"
#include "engine/time/Time.hpp"
#include "framework/client/SpawnerController.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgNames.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/chat/GameChatModule.hpp"
#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/master/spawners/SpawnersModule.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "persistence/GameDatabaseFactory.hpp"
#include "world/content/GameConfig.hpp"
#include "world/content/WorldContent.hpp"
#include "zones/GameOpCodeHandler.hpp"
#include "zones/MasterServerHelpers.hpp"

namespace zarvo {
namespace {

constexpr const char* kInternalError = "Internal Server Error";

}  // namespace

// The first three modules are required and used without a null check. Chat is optional, so
// chatModule_ may be null and is tested before use.
GameModule::GameModule() : logger_(&LogManager::GetLogger("GameModule")) {
    AddDependency<AuthModule>();
    AddDependency<RoomsModule>();
    AddDependency<SpawnersModule>();
    AddOptionalDependency<GameChatModule>();
}

void GameModule::Initialize(IServer& server) {
    authModule_ = server.GetModule<AuthModule>();
    roomModule_ = server.GetModule<RoomsModule>();
    spawnerModule_ = server.GetModule<SpawnersModule>();
    chatModule_ = server.GetModule<GameChatModule>();
    const std::weak_ptr<void> alive = life_;
    server.SetHandler(GameOpCodeHandler<GameOpCodes::EnterMapRequest>(
        alive, [this](const auto& message, const auto& name) { HandleEnterMapRequest(message, name); }));
    server.SetHandler(GameOpCodeHandler<GameOpCodes::TeleportRequest>(
        alive, [this](const auto& message, const auto& request) { HandleTeleportRequest(message, request); }));
    server.SetHandler(GameOpCodeHandler<GameOpCodes::GetCurrentMapAccess>(
        alive, [this](const auto& message) { HandleGetCurrentMapAccess(message); }));

    // The configuration names the map scenes: the spawners may start those.
    if (const GameConfig* config = GameConfig::Instance())
        for (const auto& scene : config->MapScenes())
            if (std::find(spawnerModule_->AllowedScenes.begin(), spawnerModule_->AllowedScenes.end(), scene) ==
                spawnerModule_->AllowedScenes.end())
                spawnerModule_->AllowedScenes.push_back(scene);

    // A master that is its own spawner learns how its map servers ended.
    exitToken_ = SpawnerController::ProcessEnded().Subscribe(
        [this, alive](std::int32_t spawnId, const engine::process::ExitStatus& status) {
            // Kept by spawn id for the status handler in SpawnMap. It has to be stored before the
            // task turns Killed, or that handler finds no exit status and treats a content refusal
            // as an ordinary end.
            if (!alive.expired()) exits_[spawnId] = status;
        });
    // A spawner may have registered before this module was initialized, in which case no event
    // would come for it. Otherwise the first registration starts the maps, and areMapsSpawned_
    // makes later registrations do nothing, so no map is started twice.
    if (!spawnerModule_->GetSpawners().empty()) {
        areMapsSpawned_ = true;
        SpawnMapServers();
        return;
    }
    spawnerToken_ = spawnerModule_->SpawnerRegistered.Subscribe([this](const auto&) {
        if (areMapsSpawned_) return;
        areMapsSpawned_ = true;
        SpawnMapServers();
    });
}

void GameModule::OnDestroy() {
    if (spawnerModule_ != nullptr && spawnerToken_ != 0) spawnerModule_->SpawnerRegistered.Unsubscribe(spawnerToken_);
    if (exitToken_ != 0) SpawnerController::ProcessEnded().Unsubscribe(exitToken_);
    // Expires the weak references, so store answers, task events and handlers still pending no
    // longer reach into this module.
    life_.reset();
    ServerModuleBehaviour::OnDestroy();
}

// The store is created at the first request that needs it and kept from then on.
CharacterStore& GameModule::Store() {
    if (!store_) store_ = GameDatabaseFactory::ProcessCharacters();
    return *store_;
}

// ---- Map servers ----

StringDictionary GameModule::GenerateMapSpawnInfo(const std::string& sceneName) {
    // The scene name doubles as the room name. SceneName is also the key by which FindRoom
    // recognizes a map's room.
    return {{KelDictKeys::SceneName, sceneName}, {KelDictKeys::IsPublic, "false"}, {KelDictKeys::RoomName, sceneName}};
}

void GameModule::SpawnMapServers() {
    logger_->Debug("Spawning maps");
    // An explicitly set ownSpawner_ decides; without one, the command line's spawner argument
    // does. A master without its own spawner starts no map servers here.
    if (!ownSpawner_.value_or(Kel::Args().IsProvided(KelArgNames::StartSpawner))) return;
    const GameConfig* config = GameConfig::Instance();
    if (config == nullptr) return logger_->Error("No GameConfig: no map servers can be spawned");
    for (const auto& scene : config->MapScenes()) SpawnMap(scene);
}

void GameModule::SpawnMap(const std::string& scene) {
    auto task = spawnerModule_->Spawn(GenerateMapSpawnInfo(scene));
    if (!task) return logger_->Error("No spawner could take the map server of " + scene);
    // Starts and ends are both measured on the unscaled clock, so a changed time scale does not
    // distort the back-off.
    restarts_.Started(scene, engine::Time::UnscaledTime());
    const std::weak_ptr<void> alive = life_;
    task->WhenDone([this, alive, scene](SpawnTask& done) {
        if (!alive.expired()) logger_->Info(scene + " map spawn status: " + std::string(ToString(done.Status())));
    });
    // A map server whose process ended (also after it finished starting) is asked for again
    // after its back-off, unless it refused its content; an aborted spawn (its spawner
    // went, or it was refused) is not.
    std::weak_ptr<SpawnTask> weakTask = task;
    // The handler is stored in the task's own event, so it holds the task weakly: a shared pointer
    // would make the task keep itself alive.
    task->StatusChanged.Subscribe([this, alive, scene, weakTask](SpawnStatus status) {
        // Children end with the master too: nothing is started while the process quits.
        if (alive.expired() || status != SpawnStatus::Killed || engine::Application::QuitRequested()) return;
        // The recorded status is taken out of the map, so exits_ does not collect entries for
        // handled ends. If none was recorded, exit stays empty and the end goes through the normal
        // back-off.
        std::optional<engine::process::ExitStatus> exit;
        if (const auto ended = weakTask.lock()) {
            if (auto it = exits_.find(ended->SpawnId()); it != exits_.end()) {
                exit = it->second;
                exits_.erase(it);
            }
        }
        // The value is compared only for a process that exited by itself; for other kinds of end
        // it is not read as an exit code.
        if (exit && exit->kind == engine::process::ExitStatus::Kind::Exited &&
            exit->value == WorldContent::RefusedExitCode) {
            // The current content fingerprint is stored with the hold. Update compares it with
            // later ones, so the same content is not tried over and over.
            restarts_.Hold(scene, WorldContent::Fingerprint());
            return logger_->Error(scene + " map server refused its content: it is not spawned again until the "
                                          "content changes or the master restarts");
        }
        // Ended schedules the restart and returns the wait in seconds. The log cuts off the
        // fraction, so 2.5 shows as 2.
        const double delay = restarts_.Ended(scene, engine::Time::UnscaledTime());
        logger_->Warn(scene + " map server ended; spawning it again in " + std::to_string(static_cast<int>(delay)) +
                      " s");
    });
}

// Handles two kinds of waiting scenes: those whose back-off has run out, looked at on every call,
// and those held for refused content. The fingerprint is computed only while something is held,
// and at most once per kContentCheckInterval.
void GameModule::Update() {
    const double now = engine::Time::UnscaledTime();
    for (const auto& scene : restarts_.TakeDue(now)) SpawnMap(scene);
    if (!restarts_.HasHeld() || now < nextContentCheck_) return;
    nextContentCheck_ = now + kContentCheckInterval;
    for (const auto& scene : restarts_.TakeReleased(WorldContent::Fingerprint())) {
        logger_->Info(scene + " content changed; spawning its map server again");
        SpawnMap(scene);
    }
}

// Returns the first room whose SceneName property equals the map name exactly, or null. Rooms
// without properties or without that key are passed over.
std::shared_ptr<RegisteredRoom> GameModule::FindRoom(const std::string& mapName) const {
    for (const auto& [id, room] : roomModule_->GetAllRooms()) {
        const auto& properties = room->Options().Properties;
        if (!properties) continue;
        const auto it = properties->find(KelDictKeys::SceneName);
        if (it != properties->end() && it->second == mapName) return room;
    }
    return nullptr;
}

bool GameModule::InSomeRoom(std::int32_t peerId) const {
    for (const auto& [id, room] : roomModule_->GetAllRooms())
        if (room->HasPlayer(peerId)) return true;
    return false;
}

// ---- Accesses ----

void GameModule::GetMapAccessAndResponse(const std::shared_ptr<IIncommingMessage>& message,
                                         const std::shared_ptr<IUserExtension>& user,
                                         const std::shared_ptr<RegisteredRoom>& room, const RegisteredRoom* leaving) {
    // A user without a peer has no connection that could receive an access.
    const std::shared_ptr<IPeer> peer = user->Peer();
    if (!peer) return message->Respond(MasterServerHelpers::NotLoggedIn, ResponseStatus::Unauthorized);
    // Held weakly, so a pending access request does not keep a disconnected client's peer alive.
    const std::weak_ptr<IPeer> weakPeer = peer;
    auto answer = [message, weakPeer](const std::optional<RoomAccessPacket>& access,
                                      const std::optional<std::string>& error) {
        if (!access) {
            return message->Respond("Failed to get access to the map: " + error.value_or(std::string()),
                                    ResponseStatus::Failed);
        }
        // The access is stored on the player's peer, while the reply goes to the sender of the
        // message. On a teleport these differ: the map server gets the reply and the player's
        // client fetches the access itself. A newer access replaces one not yet collected.
        if (auto client = weakPeer.lock()) client->SetProperty(GamePropCodes::MapAccess, *access);
        RespondGame<GameOpCodes::EnterMapRequest>(*message, *access);
    };
    // Without a room to leave this is a fresh entry; otherwise the room being left is passed along
    // for the travel access.
    if (leaving == nullptr) return room->GetAccess(peer, std::move(answer));
    roomModule_->GetTravelAccess(room, peer, StringDictionary{}, *leaving, std::move(answer));
}

void GameModule::HandleEnterMapRequest(const std::shared_ptr<IIncommingMessage>& message, const std::string& name) {
    const auto user = MasterServerHelpers::CheckLogin(*message, false);
    if (!user) return;
    // Checked before the store is touched, so a character already in a room keeps its selection
    // and saved place unchanged.
    if (InSomeRoom(message->Peer()->Id()))
        return message->Respond("Character is already in the world", ResponseStatus::Failed);
    const GameConfig* config = GameConfig::Instance();
    const std::string startScene = config != nullptr ? config->startScene : std::string();
    const float x = config != nullptr ? config->startPosition.x : 0.0f;
    const float y = config != nullptr ? config->startPosition.y : 0.0f;
    const std::weak_ptr<void> alive = life_;
    // The result has two levels: a failed result is a store error, while a successful but empty
    // one means the character was not found. A full one holds the name of the map to enter. The
    // callback shares ownership of the message, so it can still answer when the store finishes
    // later.
    Store().PrepareEntry(user->Username(), name, startScene, x, y,
                         [this, alive, message, user, name](StoreResult<std::optional<std::string>> result) {
                             // The module is gone, so no member may be used, but the requester
                             // still gets an answer.
                             if (alive.expired()) return message->Respond(kInternalError, ResponseStatus::Error);
                             if (!result) {
                                 logger_->Error(std::string("entering the world failed: ") + result.Error().what());
                                 return message->Respond(kInternalError, ResponseStatus::Error);
                             }
                             if (!result.Value())
                                 return message->Respond("Character not found", ResponseStatus::Failed);
                             // The selection has committed: the user chats as this character.
                             if (chatModule_ != nullptr) chatModule_->SelectCharacter(user->Peer(), name);
                             // The selection is already committed here, so a missing room fails
                             // the request without undoing it.
                             const auto room = FindRoom(*result.Value());
                             if (!room) return message->Respond("Map not found", ResponseStatus::Failed);
                             GetMapAccessAndResponse(message, user, room);
                         });
}

void GameModule::HandleTeleportRequest(const std::shared_ptr<IIncommingMessage>& message,
                                       const TeleportRequestPacket& request) {
    // The sender proves itself a map server by having registered at least one room; one peer may
    // have several.
    std::vector<const RegisteredRoom*> ownRooms;
    for (const auto& [id, room] : roomModule_->GetAllRooms())
        if (room->Peer() && room->Peer()->Id() == message->Peer()->Id()) ownRooms.push_back(room.get());
    if (ownRooms.empty()) return message->Respond("Unauthorized", ResponseStatus::Unauthorized);
    const auto user = authModule_->GetLoggedInUser(request.Username);
    const auto peer = user ? user->Peer() : nullptr;
    if (!peer) return message->Respond(MasterServerHelpers::NotLoggedIn, ResponseStatus::Unauthorized);
    // A map server moves only its own players.
    const RegisteredRoom* leaving = nullptr;
    // The user name comes from the request, so it is checked against the sender's rooms. A server
    // that runs only Town and names a player who is in Forest finds no room to leave and is turned
    // away.
    for (const RegisteredRoom* room : ownRooms)
        if (room->HasPlayer(peer->Id())) leaving = room;
    if (leaving == nullptr) return message->Respond("Unauthorized", ResponseStatus::Unauthorized);
    const auto room = FindRoom(request.MapName);
    if (!room) return message->Respond("Map not found", ResponseStatus::Failed);
    GetMapAccessAndResponse(message, user, room, leaving);
}

void GameModule::HandleGetCurrentMapAccess(const std::shared_ptr<IIncommingMessage>& message) {
    const std::any pending = message->Peer()->GetProperty(GamePropCodes::MapAccess);
    // The cast gives null both for an unset property and for one of another type, so either case
    // counts as no access.
    const auto* access = std::any_cast<RoomAccessPacket>(&pending);
    if (access == nullptr) return message->Respond("No access found", ResponseStatus::Failed);
    const RoomAccessPacket handedOut = *access;
    // An access is handed out once: it is cleared before the reply, and a second request gets "No
    // access found" until a new one is stored.
    message->Peer()->SetProperty(GamePropCodes::MapAccess, std::any());
    RespondGame<GameOpCodes::GetCurrentMapAccess>(*message, handedOut);
}

}  // namespace zarvo
