#pragma once
// The room of one world-demo zone server (ZoneId names the zone). It registers with the
// room property "ZoneName" = ZoneId (without a ZoneId it logs "Invalid zone name" and, when
// QuitAppIfDisconnected holds, quits). In a zone server's own process (spawned) it
// quits when its master connection drops, and when the room has not registered within
// RegisterRoomTimeout seconds of its first frame or the master connection is down then.
//
// A teleport (TeleportPlayerToAnotherZone) asks the master (100) to move the player; on
// Success the player's game connection is closed, and the client fetches its new access.
// One request per user at a time: a second one while the first is under way sends nothing.
// An access asked for with "ZonePos" ("x,y,z") carries it in its Properties, and the player
// arriving with it is placed there (ArrivalPosition, which the zone's network manager asks).
// Main loop only.
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/routines/Routine.hpp"
#include "framework/rooms/VantricGameRoom.hpp"

namespace zarvo::worlddemo {

class WorldDemoZoneRoom : public VantricGameRoom {
public:
    using Position = std::array<float, 3>;

    std::string ZoneId;
    double RegisterRoomTimeout = 10.0;

    // Asks the master to move the player to `zone` at `position`.
    virtual void TeleportPlayerToAnotherZone(const PlayerPtr& player, const std::string& zone,
                                             const Position& position);
    bool IsTeleportPending(const std::string& username) const { return pending_.contains(username); }
    // The position an access for this user carried, taken once.
    std::optional<Position> TakeArrivalPosition(const std::string& username);
    // The position the player's access carried (TakeArrivalPosition).
    std::optional<engine::Vector3> ArrivalPosition(const VantricKelPlayer& player) override;
    // Whether this process is the zone's server, which the quit rules apply to (tests; by
    // default whether a spawner started it). Read at the first frame.
    void UseServerRules(bool on) { serverRules_ = on; }

protected:
    void Start() override;
    void OnDestroy() override;
    void BeforeSendingRegistrationOptions(RoomOptions& options, const StringDictionary& spawnProperties) override;
    void CreateAccess(const UsernameAndPeerIdPacket& requester, const StringDictionary& properties,
                      const RoomController::RoomAccessProviderCallback& giveAccess) override;
    // Logs "'{user}' entered the zone '{ZoneId}'".
    void OnPlayerJoined(const PlayerPtr& player) override;

private:
    engine::Routine QuitWithoutMaster();
    void Quit(const std::string& reason);

    std::optional<bool> serverRules_;
    std::set<std::string> pending_;
    std::map<std::string, Position> arrivals_;
    std::uint64_t masterDropToken_ = 0;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);  // the answers' guard
};

}  // namespace zarvo::worlddemo
