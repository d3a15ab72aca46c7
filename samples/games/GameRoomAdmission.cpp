/*
 * Carries the news of an admitted player from game server to client and shows the waiting objects
 * there. Start sets up both halves, each only if the scene has the parts it needs: the server half
 * turns PlayerJoined into a message, the client half turns that message into OnAdmitted.
 */
#include "samples/games/GameRoomAdmission.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/net/NetworkConnection.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "framework/rooms/GameClientPort.hpp"
#include "framework/rooms/GameServerPort.hpp"
#include "framework/rooms/VantricGameRoom.hpp"
#include "framework/rooms/VantricKelPlayer.hpp"

namespace zarvo {

void GameRoomAdmission::Start() {
    if (!Room) Room = engine::SceneManager::FindObjectOfType<VantricGameRoom>();
    if (!ServerPort) ServerPort = engine::SceneManager::FindObjectOfType<GameServerPort>();
    if (!ClientPort) ClientPort = engine::SceneManager::FindObjectOfType<GameClientPort>();
    if (Room && ServerPort)
        Listen(Room->PlayerJoined, [this](const VantricGameRoom::PlayerPtr& player) {
            if (!ServerPort || !player || !player->Connection) return;
            // The room's player is matched by id to one of the server's connections; if none is
            // found, no message is sent.
            if (auto* connection = ServerPort->Server().Find(static_cast<std::uint32_t>(player->Connection->Id())))
                connection->Send(AdmittedMsgType, {}, engine::net::kReliableChannel);
        });
    // The port may go first when the scene unloads: the handler checks that this is still here.
    if (ClientPort)
        ClientPort->Client().Handlers().Register(
            AdmittedMsgType,
            [this, alive = std::weak_ptr<char>(alive_)](engine::net::NetworkConnection&, std::span<const std::uint8_t>) {
                if (!alive.expired()) OnAdmitted();
            });
}

void GameRoomAdmission::OnAdmitted() {
    for (engine::GameObject* object : EnableObjectsOnAdmission) SetShown(object, true);
}

}  // namespace zarvo
