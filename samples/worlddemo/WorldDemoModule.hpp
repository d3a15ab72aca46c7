#pragma once
// The world demo's master module: it has the zone servers spawned and brokers every entry
// into a zone through a one-time access that waits on the client's master connection (peer
// property WorldDemoPropCodes::ZoneAccess) until the client's loading scene fetches it.
//
// Requests it answers (WorldDemoOpCodes):
//   100 TeleportRequest       a zone server, for a player present in one of its rooms
//   101 EnterWorldRequest     a logged-in client: an access to the entry zone (EntryZone)
//   102 GetCurrentZoneAccess  any client: its pending access, handed out once
// A zone room is a room whose properties carry "ZoneName" and whose server is a process the
// spawners module started (it registered with its spawn code); any other room is passed
// over, so a peer that only may register rooms cannot pose as a zone.
//
// Refusals:
//   100  Unauthorized "Unauthorized" (the sender has no room, or the user is not a player
//        of one of them); Failed "User not found" (no such logged-in user); Failed "Zone was
//        not found"; Failed "Failed to get access to the zone: " + the room's text
//   101  Unauthorized "Not logged in"; Failed "Zone not found"; Failed "Failed to get access
//        to the zone: " + the room's text
//   102  Failed "No access found"
// A teleport's access is asked for with "ZonePos" = the packet's position; the target
// zone's server places the player there.
//
// Zones are spawned once per run, at the first registered spawner (or at once when one is
// registered), and only when the master's command line holds the item "-spawnZones"; a
// zone that ends is not spawned again. Main loop only.
#include <memory>
#include <string>
#include <vector>

#include <cstdint>
#include <functional>
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "framework/master/rooms/RegisteredRoom.hpp"
#include "framework/master/spawners/RegisteredSpawner.hpp"
#include "framework/wire/Dictionaries.hpp"
#include "samples/worlddemo/TeleportRequestPacket.hpp"

namespace zarvo {

class AuthModule;
class IUserExtension;
class ProfilesModule;
class QzLogger;
class RoomsModule;
class SpawnersModule;

}  // namespace zarvo

namespace zarvo::worlddemo {

class WorldDemoModule : public ServerModuleBehaviour {
public:
    static constexpr const char* SpawnZonesSwitch = "-spawnZones";

    WorldDemoModule();

    std::vector<std::string> ZonesToSpawn{"WorldDemo-ZoneMain", "WorldDemo-ZoneSecondary"};

    void Initialize(IServer& server) override;
    // Gives each new profile an int (key 0, value 5) and a text (key 1, "TestingString").
    virtual void SetupProfileFactory(ProfilesModule& profiles);

    // The spawn properties of a zone server.
    static StringDictionary ZoneSpawnProperties(const std::string& sceneName);
    // The first zone room, or the first whose "ZoneName" is `zoneName` when one is given.
    std::shared_ptr<RegisteredRoom> FindZone(const std::string* zoneName = nullptr) const;
    // Where 101 enters the world: the zone room of the first scene of ZonesToSpawn that has
    // one ("kel.sceneName"), else the first zone room.
    std::shared_ptr<RegisteredRoom> EntryZone() const;
    bool AreZonesSpawned() const { return areZonesSpawned_; }

protected:
    virtual void SpawnZoneServers(const std::shared_ptr<RegisteredSpawner>& spawner);
    virtual void HandleGetZoneAccess(const std::shared_ptr<IIncommingMessage>& message);
    virtual void HandleTeleportRequest(const std::shared_ptr<IIncommingMessage>& message,
                                       const TeleportRequestPacket& request);
    virtual void HandleEnterWorldRequest(const std::shared_ptr<IIncommingMessage>& message);

    void Awake() override;
    void OnDestroy() override;

private:
    bool IsSpawnedProcess(const std::shared_ptr<IPeer>& peer) const;
    // The answer of an access request: kept on the user's peer, then `answered(access)`.
    RegisteredRoom::GetAccessCallback KeepAccess(const std::shared_ptr<IIncommingMessage>& message,
                                                 const std::shared_ptr<IPeer>& user,
                                                 std::function<void(const RoomAccessPacket&)> answered);

    AuthModule* authModule_ = nullptr;
    RoomsModule* roomsModule_ = nullptr;
    SpawnersModule* spawnersModule_ = nullptr;
    bool areZonesSpawned_ = false;
    std::uint64_t spawnerToken_ = 0;
    std::uint64_t processToken_ = 0;
    // The peers of the processes that registered with their spawn code.
    std::vector<std::weak_ptr<IPeer>> spawnedProcesses_;
    QzLogger* logger_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);  // the handlers' and answers' guard
};

}  // namespace zarvo::worlddemo
