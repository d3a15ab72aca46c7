#pragma once
// The coin game's network manager on a game server started by the framework: a player
// object is made only once the scene's room (GameRoom, a VantricGameRoom) has confirmed
// the player, and the player's coins live in the player's profile on the master.
//
// On a player joined: the demo profile of the user (DemoPlayerProfiles, no peer) is filled
// from the master; then the player object is spawned (the user name, the weapon "carrot";
// at the room's ArrivalPosition for the player, else a start position) with Coins from the
// profile's property 777, and every CoinsChanged of the object sets
// that property, which the game server's profiles client carries to the master (32070).
// A profile that cannot be filled logs "Failed to retrieve profile values: " and the
// error, and the player is disconnected: no session runs that could not be saved.
// A connection is made ready only once the room admitted it. A connection that drops
// loses its player object first; the room hears of it after. Without GameRoom the
// manager logs "Game Room property is not set on NetworkManager" and starts nothing.
// The client asks for no player: the server makes it. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "samples/coingame/MiniNetworkManager.hpp"

namespace zarvo {

class IGameConnection;
class ObservableServerProfile;
class VantricGameRoom;
struct VantricKelPlayer;

class NetworkManagerSample : public MiniNetworkManager {
public:
    VantricGameRoom* GameRoom = nullptr;

    // The fill of a joined player's profile answered: on success the player object of the
    // connection's user (at `arrival`, else a start position), its coins bound to the
    // profile; on failure none, the error logged and the connection ended.
    MiniPlayerController* OnProfileFilled(bool ok, const std::optional<std::string>& error,
                                          const std::shared_ptr<IGameConnection>& connection,
                                          const std::shared_ptr<ObservableServerProfile>& profile,
                                          const std::optional<engine::Vector3>& arrival = std::nullopt);
    // The player's Coins start from the profile's property 777, and each CoinsChanged
    // writes them back to it.
    static void BindCoins(MiniPlayerController& player, const std::shared_ptr<ObservableServerProfile>& profile);

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnServerReady(engine::net::NetworkConnection& connection) override;
    void OnServerAddPlayer(engine::net::NetworkConnection& connection) override;
    void OnClientConnect(engine::net::NetworkConnection& connection) override;

private:
    void OnPlayerJoined(const std::shared_ptr<VantricKelPlayer>& player);
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    // The room may go first when the scene unloads.
    std::weak_ptr<VantricGameRoom> room_;
    std::uint64_t joinedToken_ = 0, leftToken_ = 0;
};

}  // namespace zarvo
