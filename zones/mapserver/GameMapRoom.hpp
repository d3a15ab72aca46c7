#pragma once
// The map's room: the game room of this map server (registration, tokens, admission, see
// VantricGameRoom) that also tells each client when its player joined or left the room,
// with a targeted call on the room's own networked object (which every ready client
// observes). A client asks to add its player when it hears that it joined.
//
//   TargetPlayerJoined (username, peerId)  sent right after the player joined, once its
//                                          client is ready (it then has the room's object);
//                                          delivered reliably, on channel 0
//   TargetPlayerLeft   (username, peerId)  sent right after it left, when its connection is
//                                          still open (skipped without an error otherwise)
// On the client they raise ClientPlayerJoined and ClientPlayerLeft.
//
// Travel (TeleportCharacterToAnotherMap, by account): a destination on this map only warps
// the player; another map, one request per account at a time (pendingTeleportRequests),
// first saves the character with the target map and position (IMapPlayers::SaveTravel) and,
// once that save has committed, asks the master for an access (1004, TeleportRequestPacket),
// so the next map server always finds the character there. When an answer comes the player
// and its room record are looked up again (nothing happens when they are gone): on the
// grant its connection is closed (its disconnect saves it with the target again); on a
// refusal, or a failed save, the travel is cancelled (the player stays and is saved here),
// its client gets the reason as a notice and the log "Failed to warp user '<account>' to
// map '<map>': " and the reason. One room per map server: the first wins and a later one
// destroys its own object. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/base/Vector2.hpp"

#include "engine/base/Event.hpp"
#include "engine/net/NetworkConnection.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "framework/rooms/VantricGameRoom.hpp"

namespace zarvo {

class GameMapRoom : public VantricGameRoom {
public:
    static GameMapRoom* Singleton();

    // Client: (the receiving connection, user name, peer id).
    engine::Event<engine::net::NetworkConnection*, const std::string&, std::int32_t> ClientPlayerJoined;
    engine::Event<engine::net::NetworkConnection*, const std::string&, std::int32_t> ClientPlayerLeft;

    void TargetPlayerJoined(engine::net::NetworkConnection* to, std::string username, std::int32_t peerId);
    void TargetPlayerLeft(engine::net::NetworkConnection* to, std::string username, std::int32_t peerId);

    // Server: sends TargetPlayerJoined to the player's client when it is ready; false when
    // it is not (the network manager calls again once it is).
    bool SendJoined(const PlayerPtr& player);
    // The room's player of a game connection, none when it has no admitted player.
    PlayerPtr PlayerOf(std::uint32_t connection) const;

    std::set<std::string> pendingTeleportRequests;
    // `done`, when set, runs once with the master's answer when another map was asked for
    // (false too when no master could be asked); never on this map or while one is pending.
    virtual void TeleportCharacterToAnotherMap(const std::string& account, const std::string& newMap,
                                               engine::Vector2 newPosition, bool& isOldMap,
                                               std::function<void(bool granted)> done = {});

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnPlayerJoined(const PlayerPtr& player) override;
    void OnPlayerLeft(const PlayerPtr& player) override;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

namespace maproom {
using engine::net::Remote;
using engine::net::RemoteKind;
// Channel 0 rather than the table's 1: the client must not miss that it may add its player.
inline constexpr Remote<&GameMapRoom::TargetPlayerJoined> kTargetPlayerJoined{RemoteKind::TargetCall, 0x98ac8016,
                                                                              "TargetPlayerJoined", 0};
inline constexpr Remote<&GameMapRoom::TargetPlayerLeft> kTargetPlayerLeft{RemoteKind::TargetCall, 0xa951a814,
                                                                          "TargetPlayerLeft", 1};
}  // namespace maproom

// Registers the receiving side of the room's targeted calls.
void RegisterMapRoomRemotes();

}  // namespace zarvo
