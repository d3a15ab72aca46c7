/*
 * Tracks the processes the spawners started, recognises zone rooms by them and obtains room
 * accesses for players. Entering and teleporting both go through KeepAccess, which leaves the
 * access on the player's peer, where a later request picks it up. Initialize has to run before the
 * handlers, as it fetches the modules they use. The life_ guard, released in OnDestroy, tells
 * handlers and spawn callbacks that the module is gone.
 */
#include "samples/worlddemo/WorldDemoModule.hpp"

#include <algorithm>
#include <any>

#include "engine/app/Application.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/master/profiles/ProfilesModule.hpp"
#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/master/spawners/SpawnersModule.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/profiles/ObservableServerProfile.hpp"
#include "framework/profiles/ObservableString.hpp"
#include "samples/worlddemo/WorldDemoOpCodes.hpp"

namespace zarvo::worlddemo {

WorldDemoModule::WorldDemoModule() : logger_(&LogManager::GetLogger("WorldDemoModule")) {
    // The required modules are later used without null checks, so they must stay declared here;
    // profiles are optional, as only SetupProfileFactory touches them and it gets the module as an
    // argument.
    AddDependency<AuthModule>();
    AddDependency<RoomsModule>();
    AddDependency<SpawnersModule>();
    AddOptionalDependency<ProfilesModule>();
}

void WorldDemoModule::Awake() { DestroyIfExists(); }

void WorldDemoModule::Initialize(IServer& server) {
    ServerModuleBehaviour::Initialize(server);
    authModule_ = server.GetModule<AuthModule>();
    roomsModule_ = server.GetModule<RoomsModule>();
    spawnersModule_ = server.GetModule<SpawnersModule>();
    // Handlers hold the guard weakly: a shared copy in them would keep it alive and it would never
    // expire.
    const std::weak_ptr<void> alive = life_;
    server.SetHandler(WorldDemoHandler<WorldDemoOpCodes::TeleportRequest>(
        alive, [this](const auto& message, const auto& request) { HandleTeleportRequest(message, request); }));
    server.SetHandler(WorldDemoHandler<WorldDemoOpCodes::EnterWorldRequest>(
        alive, [this](const auto& message) { HandleEnterWorldRequest(message); }));
    server.SetHandler(WorldDemoHandler<WorldDemoOpCodes::GetCurrentZoneAccess>(
        alive, [this](const auto& message) { HandleGetZoneAccess(message); }));

    // The spawners start only scenes they are told of: the zones are.
    auto& allowed = spawnersModule_->AllowedScenes;
    // A zone that is already listed is not added a second time.
    for (const auto& zone : ZonesToSpawn)
        if (std::find(allowed.begin(), allowed.end(), zone) == allowed.end()) allowed.push_back(zone);
    // Subscribed before any zone is spawned below, so that no zone process can register unnoticed.
    processToken_ = spawnersModule_->SpawnedProcessRegistered.Subscribe(
        [this](const auto&, const std::shared_ptr<IPeer>& peer) {
            // Dropping the peers that are gone at each registration keeps the list from growing as
            // processes come and go.
            std::erase_if(spawnedProcesses_, [](const auto& known) { return known.expired(); });
            spawnedProcesses_.push_back(peer);
        });

    // A spawner that is already registered is used at once, and spawnerToken_ stays 0 because
    // there is nothing to wait for.
    if (const auto spawners = spawnersModule_->GetSpawners(); !spawners.empty()) {
        areZonesSpawned_ = true;
        SpawnZoneServers(spawners.front());
        return;
    }
    spawnerToken_ = spawnersModule_->SpawnerRegistered.Subscribe([this](const auto& spawner) {
        if (areZonesSpawned_) return;
        // Marks the one attempt as made, so later spawners are ignored; it is also set when
        // SpawnZoneServers returns early for lack of the switch.
        areZonesSpawned_ = true;
        SpawnZoneServers(spawner);
    });
}

void WorldDemoModule::OnDestroy() {
    // The pointer is null when the module is destroyed before Initialize ran, and a zero token
    // means that subscription was not made.
    if (spawnersModule_ != nullptr) {
        if (spawnerToken_ != 0) spawnersModule_->SpawnerRegistered.Unsubscribe(spawnerToken_);
        if (processToken_ != 0) spawnersModule_->SpawnedProcessRegistered.Unsubscribe(processToken_);
    }
    // Expires the weak copies: from here on the op code handlers raise and the spawn callbacks do
    // nothing, instead of using a destroyed module.
    life_.reset();
    ServerModuleBehaviour::OnDestroy();
}

void WorldDemoModule::SetupProfileFactory(ProfilesModule& profiles) {
    // The factory captures nothing, so it does not depend on this module's lifetime.
    profiles.Factory = [](const std::string& username, const std::shared_ptr<IPeer>&) {
        auto profile = std::make_shared<ObservableServerProfile>(username);
        profile->AddProperty<ObservableInt>(std::int16_t{0}, 5);
        profile->AddProperty<ObservableString>(std::int16_t{1}, "TestingString");
        return profile;
    };
}

// ---- Zone servers ----

StringDictionary WorldDemoModule::ZoneSpawnProperties(const std::string& sceneName) {
    return {{KelDictKeys::SceneName, sceneName}, {KelDictKeys::IsPublic, "false"}, {KelDictKeys::RoomName, sceneName}};
}

void WorldDemoModule::SpawnZoneServers(const std::shared_ptr<RegisteredSpawner>& spawner) {
    logger_->Warn("Spawning zones");
    const auto& line = engine::Application::CommandLine();
    // The switch must be a whole item of the command line: "-spawnZones=1" does not match.
    if (std::find(line.begin(), line.end(), SpawnZonesSwitch) == line.end()) return;
    const std::weak_ptr<void> alive = life_;
    for (const auto& zone : ZonesToSpawn) {
        auto task = spawnersModule_->Spawn(ZoneSpawnProperties(zone), std::string(), spawner);
        // No task means this zone was not accepted; the remaining zones are still tried.
        if (!task) {
            logger_->Error("The spawner could not take the zone " + zone);
            continue;
        }
        task->WhenDone([this, alive, zone](SpawnTask& done) {
            // The task may finish after the module is gone, so the guard is tested before logger_
            // is read.
            if (!alive.expired()) logger_->Info(zone + " zone spawn status: " + std::string(ToString(done.Status())));
        });
    }
}

bool WorldDemoModule::IsSpawnedProcess(const std::shared_ptr<IPeer>& peer) const {
    // The null test must come first: an expired entry locks to null and would otherwise equal a
    // null peer.
    return peer && std::any_of(spawnedProcesses_.begin(), spawnedProcesses_.end(),
                               [&](const auto& known) { return known.lock() == peer; });
}

std::shared_ptr<RegisteredRoom> WorldDemoModule::FindZone(const std::string* zoneName) const {
    for (const auto& [id, room] : roomsModule_->GetAllRooms()) {
        const auto& properties = room->Options().Properties;
        // A room without properties cannot be a zone, and the process test keeps out rooms that
        // merely carry the zone key.
        if (!properties || !IsSpawnedProcess(room->Peer())) continue;
        const auto it = properties->find(ZoneNameKey);
        if (it != properties->end() && (zoneName == nullptr || it->second == *zoneName)) return room;
    }
    return nullptr;
}

// ---- Accesses ----

RegisteredRoom::GetAccessCallback WorldDemoModule::KeepAccess(const std::shared_ptr<IIncommingMessage>& message,
                                                              const std::shared_ptr<IPeer>& user,
                                                              std::function<void(const RoomAccessPacket&)> answered) {
    // In a teleport the user is not the sender and may disconnect while the room decides. The
    // access is then not stored, but `answered` still runs and the sender gets its reply.
    const std::weak_ptr<IPeer> weakUser = user;
    return [message, weakUser, answered = std::move(answered)](const std::optional<RoomAccessPacket>& access,
                                                               const std::optional<std::string>& error) {
        if (!access) {
            return message->Respond("Failed to get access to the zone: " + error.value_or(std::string()),
                                    ResponseStatus::Failed);
        }
        // Stored before `answered` runs, because that reply is what lets the client go on to fetch
        // the access.
        if (auto peer = weakUser.lock()) peer->SetProperty(WorldDemoPropCodes::ZoneAccess, *access);
        answered(*access);
    };
}

std::shared_ptr<RegisteredRoom> WorldDemoModule::EntryZone() const {
    // The zones register in the order their servers come up: the entry is the first of
    // ZonesToSpawn that runs, whichever registered first.
    for (const auto& scene : ZonesToSpawn)
        for (const auto& [id, room] : roomsModule_->GetAllRooms()) {
            const auto& properties = room->Options().Properties;
            if (!properties || !properties->contains(ZoneNameKey) || !IsSpawnedProcess(room->Peer())) continue;
            const auto it = properties->find(KelDictKeys::SceneName);
            if (it != properties->end() && it->second == scene) return room;
        }
    // Reached when no zone room carries a listed scene name; any zone room then serves as the
    // entry.
    return FindZone();
}

void WorldDemoModule::HandleEnterWorldRequest(const std::shared_ptr<IIncommingMessage>& message) {
    const auto& peer = message->Peer();
    // The user extension on the peer stands for a login, so it is checked before any zone is
    // looked up.
    if (!peer->GetExtension<IUserExtension>()) return message->Respond("Not logged in", ResponseStatus::Unauthorized);
    const auto zone = EntryZone();
    if (!zone) return message->Respond("Zone not found", ResponseStatus::Failed);
    zone->GetAccess(peer, KeepAccess(message, peer, [message](const RoomAccessPacket& access) {
                        RespondWorldDemo<WorldDemoOpCodes::EnterWorldRequest>(*message, access);
                    }));
}

void WorldDemoModule::HandleTeleportRequest(const std::shared_ptr<IIncommingMessage>& message,
                                            const TeleportRequestPacket& request) {
    // One server may host several rooms, so all rooms of the sender are collected before the
    // player is looked for.
    std::vector<const RegisteredRoom*> ownRooms;
    for (const auto& [id, room] : roomsModule_->GetAllRooms())
        if (room->Peer() == message->Peer()) ownRooms.push_back(room.get());
    if (ownRooms.empty()) return message->Respond("Unauthorized", ResponseStatus::Unauthorized);
    const auto user = authModule_->GetLoggedInUser(request.Username);
    // A user who is not logged in and one without a peer end in the same refusal.
    const auto peer = user ? user->Peer() : nullptr;
    if (!peer) return message->Respond("User not found", ResponseStatus::Failed);
    // A zone server moves only its own players.
    const RegisteredRoom* leaving = nullptr;
    for (const RegisteredRoom* room : ownRooms)
        if (room->HasPlayer(peer->Id())) leaving = room;
    if (leaving == nullptr) return message->Respond("Unauthorized", ResponseStatus::Unauthorized);
    const auto zone = FindZone(&request.ZoneName);
    if (!zone) return message->Respond("Zone was not found", ResponseStatus::Failed);
    // The room being left is passed along with the target. The zone server gets only a bare
    // Success; the access itself waits on the player's peer.
    roomsModule_->GetTravelAccess(zone, peer, StringDictionary{{ZonePosition, request.Position}}, *leaving,
                                  KeepAccess(message, peer, [message](const RoomAccessPacket&) {
                                      message->Respond(ResponseStatus::Success);
                                  }));
}

void WorldDemoModule::HandleGetZoneAccess(const std::shared_ptr<IIncommingMessage>& message) {
    const std::any pending = message->Peer()->GetProperty(WorldDemoPropCodes::ZoneAccess);
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing, which covers a client with nothing pending.
    const auto* access = std::any_cast<RoomAccessPacket>(&pending);
    if (access == nullptr) return message->Respond("No access found", ResponseStatus::Failed);
    const RoomAccessPacket handedOut = *access;
    // Emptied before the answer goes out, so a repeated request finds no access and is refused.
    message->Peer()->SetProperty(WorldDemoPropCodes::ZoneAccess, std::any());
    RespondWorldDemo<WorldDemoOpCodes::GetCurrentZoneAccess>(*message, handedOut);
}

}  // namespace zarvo::worlddemo
