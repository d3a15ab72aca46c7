/*
 * Ties the creation of player objects to the room and to the player's stored profile. When the
 * room reports a player, OnPlayerJoined readies a waiting connection and starts filling the
 * profile; once that answers, OnProfileFilled spawns the object and BindCoins links its coins to
 * the profile. Being ready and joining can happen in either order, and waitingReady_ bridges the
 * gap.
 */
#include "samples/coingame/NetworkManagerSample.hpp"

#include "engine/core/GameObject.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/master/profiles/DemoPlayerProfiles.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/rooms/VantricGameRoom.hpp"
#include "samples/coingame/MiniPlayerController.hpp"

namespace zarvo {

void NetworkManagerSample::Awake() {
    if (!GameRoom) {
        Logs::Error("Game Room property is not set on NetworkManager");
        // The base Awake is skipped on this path, and clearing the flag keeps the process from
        // starting either side by itself.
        startOnCreation = false;
        return;
    }
    room_ = GameRoom->Handle();
    joinedToken_ = GameRoom->PlayerJoined.Subscribe([this](const VantricGameRoom::PlayerPtr& p) { OnPlayerJoined(p); });
    leftToken_ = GameRoom->PlayerLeft.Subscribe([](const VantricGameRoom::PlayerPtr&) {});
    MiniNetworkManager::Awake();
}

void NetworkManagerSample::OnDestroy() {
    // The tokens are given back only while the room still exists; a room already gone has taken
    // its events with it.
    if (const auto room = room_.lock()) {
        room->PlayerJoined.Unsubscribe(joinedToken_);
        room->PlayerLeft.Unsubscribe(leftToken_);
    }
    MiniNetworkManager::OnDestroy();
}

void NetworkManagerSample::OnServerReady(engine::net::NetworkConnection& connection) {
    const auto room = room_.lock();
    if (!room) return;
    if (room->PlayersByConnectionId.count(static_cast<std::int32_t>(connection.Id())) == 0) {
        // Remembered until OnPlayerJoined finds the id and makes the connection ready.
        waitingReady_.insert(connection.Id());
        return;
    }
    MakeReady(connection);
}

void NetworkManagerSample::OnServerAddPlayer(engine::net::NetworkConnection& connection) {
    Logs::Warn("Connection " + std::to_string(connection.Id()) +
               " asked for a player: the room makes it once the player joined");
}

void NetworkManagerSample::OnClientConnect(engine::net::NetworkConnection&) {
    if (Client()) Client()->SetReady();
}

void NetworkManagerSample::OnPlayerJoined(const std::shared_ptr<VantricKelPlayer>& player) {
    if (!Server() || !player->Connection) return;
    const auto connection = static_cast<std::uint32_t>(player->Connection->Id());
    // erase returns 0 for a connection that has not asked yet; that one is made ready by
    // OnServerReady when it does.
    if (waitingReady_.erase(connection) != 0)
        if (auto* c = Server()->Find(connection)) MakeReady(*c);
    auto profile = DemoPlayerProfiles::CreateProfileInServer(player->Username());
    // The answer may come after this manager is gone. The callback therefore tests alive_ before
    // it uses this, and its weak link does not keep a closed connection's object in memory.
    std::weak_ptr<char> alive = alive_;
    std::weak_ptr<IGameConnection> link = player->Connection;
    const std::optional<engine::Vector3> arrival = GameRoom->ArrivalPosition(*player);
    Kel::Server().Profiles.FillProfileValues(
        profile, [this, alive, link, profile, arrival](bool ok, const std::optional<std::string>& error) {
            if (!alive.expired()) OnProfileFilled(ok, error, link.lock(), profile, arrival);
        });
}

MiniPlayerController* NetworkManagerSample::OnProfileFilled(bool ok, const std::optional<std::string>& error,
                                                           const std::shared_ptr<IGameConnection>& connection,
                                                           const std::shared_ptr<ObservableServerProfile>& profile,
                                                           const std::optional<engine::Vector3>& arrival) {
    if (!ok) {
        Logs::Error("Failed to retrieve profile values: " + error.value_or(""));
        // Nothing of this session could be saved: the player goes.
        if (connection) connection->Disconnect();
        return nullptr;
    }
    // The connection may have closed while the profile was being filled, and then no object is
    // spawned.
    if (!connection || !connection->IsOpen()) return nullptr;
    MiniPlayerController* object =
        SpawnPlayer(static_cast<std::uint32_t>(connection->Id()), profile->Username, "carrot", arrival);
    if (object) BindCoins(*object, profile);
    return object;
}

void NetworkManagerSample::BindCoins(MiniPlayerController& player,
                                     const std::shared_ptr<ObservableServerProfile>& profile) {
    auto* coins = profile->GetProperty<ObservableInt>(DemoPlayerProfiles::CoinsKey);
    if (!coins) return;
    // The stored count is loaded before the handler is attached. With 12 stored, the first coin
    // raises Coins to 13 and the handler writes 13 back. Capturing the profile also keeps the
    // coins pointer valid.
    player.SetSyncCoins(coins->Value());
    // The profile lives as long as the player object's handler.
    player.CoinsChanged.Subscribe([&player, profile, coins] { coins->Set(player.Coins); });
}

}  // namespace zarvo
