#pragma once
// The master module that ties the rooms and spawners to the game's maps: it has one map
// server spawned per map scene, and it brokers every entry into a map through a one-time
// access that waits on the client's master connection (peer property
// GamePropCodes::MapAccess) until the client's loading scene fetches it.
//
// Requests it answers (GameOpCodes):
//   1003 EnterMapRequest       a logged-in, non-guest client with one of its live characters
//   1004 TeleportRequest       a map server, for a player present in one of its rooms
//   1002 GetCurrentMapAccess   any client: its pending access, handed out once
// The room of a map is the first room whose properties carry "kel.sceneName" = the map.
//
// Refusals:
//   1003  Unauthorized "Not logged in"; Failed "Character is already in the world" (the account
//         has a player in a room); Failed "Character not found"; Failed "Map not found";
//         Failed "Failed to get access to the map: " + the room's text
//   1004  Unauthorized "Unauthorized" (not a room's server, or the user is not one of its
//         players); Unauthorized "Not logged in"; Failed "Map not found"; Failed "Failed to
//         get access to the map: " + text
//   1002  Failed "No access found"
// 1003 asks the room for the access only once the entry (the selected character, and a fresh
// character's start map and position) has committed; from then on the user chats as that
// character (GameChatModule::SelectCharacter), whether or not the map gives an access. A map server asks 1004 only once the
// travelling character's save has committed, so the next map server loads the new state.
//
// With -kelStartSpawner the module asks for the map servers once, at the first spawner
// registration (or at once when one is registered); a map server whose task ends Killed is
// asked for again after a back-off (MapRestarts: 1 s doubling to 60 s, reset after five
// minutes of running), one log line per end. One that refused its content at start (a
// master that is its own spawner sees the exit code) is held until the content changes.
// Main loop only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/process/Process.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "framework/master/rooms/RegisteredRoom.hpp"
#include "framework/master/spawners/RegisteredSpawner.hpp"
#include "framework/wire/Dictionaries.hpp"
#include "persistence/CharacterStore.hpp"
#include "zones/GameMessages.hpp"
#include "zones/MapRestarts.hpp"

namespace zarvo {

class AuthModule;
class GameChatModule;
class RoomsModule;
class SpawnersModule;
class IUserExtension;
class QzLogger;

class GameModule : public ServerModuleBehaviour {
public:
    GameModule();

    void Initialize(IServer& server) override;
    void Update() override;

    void SetCharacterStore(std::shared_ptr<CharacterStore> store) { store_ = std::move(store); }
    // Whether this master process is its own spawner; by default -kelStartSpawner.
    void SetOwnSpawner(bool ownSpawner) { ownSpawner_ = ownSpawner; }

    // The spawn properties of a map server.
    static StringDictionary GenerateMapSpawnInfo(const std::string& sceneName);
    // The room that serves the map, or null.
    std::shared_ptr<RegisteredRoom> FindRoom(const std::string& mapName) const;
    bool AreMapsSpawned() const { return areMapsSpawned_; }

protected:
    virtual void SpawnMapServers();
    virtual void HandleEnterMapRequest(const std::shared_ptr<IIncommingMessage>& message, const std::string& name);
    virtual void HandleTeleportRequest(const std::shared_ptr<IIncommingMessage>& message,
                                       const TeleportRequestPacket& request);
    virtual void HandleGetCurrentMapAccess(const std::shared_ptr<IIncommingMessage>& message);

    void OnDestroy() override;

private:
    // Asks the room for an access for the user's peer; keeps it on that peer and answers the
    // message with it. `leaving`: the room the user travels from, where it is still present.
    void GetMapAccessAndResponse(const std::shared_ptr<IIncommingMessage>& message,
                                 const std::shared_ptr<IUserExtension>& user,
                                 const std::shared_ptr<RegisteredRoom>& room, const RegisteredRoom* leaving = nullptr);
    void SpawnMap(const std::string& scene);
    bool InSomeRoom(std::int32_t peerId) const;
    CharacterStore& Store();

    AuthModule* authModule_ = nullptr;
    RoomsModule* roomModule_ = nullptr;
    SpawnersModule* spawnerModule_ = nullptr;
    GameChatModule* chatModule_ = nullptr;  // the master's chat, when its scene holds the game's
    bool areMapsSpawned_ = false;
    std::optional<bool> ownSpawner_;
    std::uint64_t spawnerToken_ = 0;
    std::uint64_t exitToken_ = 0;
    // How the own spawner's children ended, by spawn id, until their task reports it.
    std::map<std::int32_t, engine::process::ExitStatus> exits_;
    MapRestarts restarts_;
    static constexpr double kContentCheckInterval = 5;
    double nextContentCheck_ = 0;
    std::shared_ptr<CharacterStore> store_;
    QzLogger* logger_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);  // the handlers' and answers' guard
};

}  // namespace zarvo
