#include "zones/mapserver/GameMapRoom.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkServer.hpp"

namespace zarvo {
namespace {

GameMapRoom*& Current() {
    static GameMapRoom* room = nullptr;
    return room;
}

engine::net::NetworkConnection* ConnectionOf(const VantricGameRoom::PlayerPtr& player) {
    engine::net::NetworkServer* server = engine::net::NetworkSides::Current().server;
    if (!server || !player || !player->Connection) return nullptr;
    return server->Find(static_cast<std::uint32_t>(player->Connection->Id()));
}

}  // namespace

GameMapRoom* GameMapRoom::Singleton() { return Current(); }

void GameMapRoom::Awake() {
    if (Current() && Current() != this) {
        engine::Destroy(Owner());
        return;
    }
    Current() = this;
    VantricGameRoom::Awake();
}

void GameMapRoom::OnDestroy() {
    if (Current() == this) Current() = nullptr;
    VantricGameRoom::OnDestroy();
}

void GameMapRoom::OnPlayerJoined(const PlayerPtr& player) {
    VantricGameRoom::OnPlayerJoined(player);
    SendJoined(player);
}

bool GameMapRoom::SendJoined(const PlayerPtr& player) {
    engine::net::NetworkConnection* to = ConnectionOf(player);
    if (!to || !to->IsReady()) return false;
    return maproom::kTargetPlayerJoined.Send(*this, to, player->Username(), player->PeerId());
}

void GameMapRoom::OnPlayerLeft(const PlayerPtr& player) {
    VantricGameRoom::OnPlayerLeft(player);
    engine::net::NetworkConnection* to = ConnectionOf(player);
    if (to && to->IsOpen() && to->IsReady())
        maproom::kTargetPlayerLeft.Send(*this, to, player->Username(), player->PeerId());
}

GameMapRoom::PlayerPtr GameMapRoom::PlayerOf(std::uint32_t connection) const {
    const auto it = PlayersByConnectionId.find(static_cast<std::int32_t>(connection));
    return it == PlayersByConnectionId.end() ? nullptr : it->second;
}

void GameMapRoom::TargetPlayerJoined(engine::net::NetworkConnection* to, std::string username, std::int32_t peerId) {
    ClientPlayerJoined.Invoke(to, username, peerId);
}

void GameMapRoom::TargetPlayerLeft(engine::net::NetworkConnection* to, std::string username, std::int32_t peerId) {
    ClientPlayerLeft.Invoke(to, username, peerId);
}

void RegisterMapRoomRemotes() {
    engine::net::Register(maproom::kTargetPlayerJoined);
    engine::net::Register(maproom::kTargetPlayerLeft);
}

}  // namespace zarvo
