/*
 * Keeps the active room reachable through one static pointer, tells clients when their player
 * joins or leaves, and drives travel between maps. Travel runs in three stages: checks in the
 * calling function, a callback when the save ends, and a callback when the master answers. The
 * account stays in pendingTeleportRequests from just before the save until one of the callbacks
 * erases it. Each callback looks the player up afresh, since the objects found earlier may be gone
 * after the wait.
 */
#include "zones/mapserver/GameMapRoom.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/net/NetworkServer.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/ResponseStatus.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "replication/Chat.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"
#include "zones/mapserver/TeleportRequestPacket.hpp"

namespace zarvo {
namespace {

// Returns a reference to the static pointer, so Awake and OnDestroy can assign through it.
GameMapRoom*& Current() {
    static GameMapRoom* room = nullptr;
    return room;
}

// Goes from the room's player record to the engine connection by id. The result is null without a
// running server, a player or a connection, so callers test it before sending.
engine::net::NetworkConnection* ConnectionOf(const VantricGameRoom::PlayerPtr& player) {
    engine::net::NetworkServer* server = engine::net::NetworkSides::Current().server;
    if (!server || !player || !player->Connection) return nullptr;
    return server->Find(static_cast<std::uint32_t>(player->Connection->Id()));
}

}  // namespace

GameMapRoom* GameMapRoom::Singleton() { return Current(); }

void GameMapRoom::Awake() {
    // A second room stops here without running the base Awake, so it never replaces the first one.
    if (Current() && Current() != this) {
        engine::Destroy(Owner());
        return;
    }
    Current() = this;
    VantricGameRoom::Awake();
}

void GameMapRoom::OnDestroy() {
    // A duplicate room is destroyed too, and must not clear the pointer that still names the first
    // room.
    if (Current() == this) Current() = nullptr;
    if (GameMapNetworkManager* manager = GameMapNetworkManager::Singleton()) manager->RoomGone(*this);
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

// Uses find rather than indexing, so asking for an unknown connection adds no entry to the map.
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

namespace {

// The player object of an account present in this room, none when it is gone.
engine::GameObject* PlayerObjectOf(const VantricGameRoom::PlayerPtr& player) {
    GameMapNetworkManager* manager = GameMapNetworkManager::Singleton();
    if (!player || !manager) return nullptr;
    return manager->PlayerObject(static_cast<std::uint32_t>(player->Connection->Id()));
}

}  // namespace

void GameMapRoom::TeleportCharacterToAnotherMap(const std::string& account, const std::string& newMap,
                                                engine::Vector2 newPosition, bool& isOldMap,
                                                std::function<void(bool granted)> done) {
    // Set before the first return: the caller reads true for a warp on this map, and also when a
    // request is pending or the player is absent. It turns false only once another map is really
    // being tried, and stays false if that is then refused.
    isOldMap = true;
    if (pendingTeleportRequests.count(account) != 0) return;
    GameMapNetworkManager* manager = GameMapNetworkManager::Singleton();
    engine::GameObject* object = PlayerObjectOf(GetPlayer(account));
    if (!manager || !object) {
        if (done && newMap != engine::SceneManager::ActiveSceneName()) done(false);
        return;
    }
    if (newMap == engine::SceneManager::ActiveSceneName()) {
        manager->Players().Warp(*object, newPosition);
        return;
    }
    isOldMap = false;
    // Captures copies of the strings because it is also handed to the callbacks, which may run
    // after this call has returned. A player without a Chat component gets no notice, but the log
    // line is written anyway.
    auto refuse = [account, newMap](engine::GameObject* player, const std::string& reason) {
        if (auto* chat = player ? player->GetComponent<Chat>() : nullptr) chat->SendInfo(reason);
        Logs::Error("Failed to warp user '" + account + "' to map '" + newMap + "': " + reason);
    };
    // Tested before anything is saved, so this refusal has no travel to cancel.
    if (!Controller || !Controller->Connection()) {
        refuse(object, "Not connected");
        if (done) done(false);
        return;
    }
    // Must come before SaveTravel, which may run its callback at once, as StandInMapPlayers does.
    // Inserted afterwards, the account could stay pending after the callback had already erased
    // it, and every later request would be ignored.
    pendingTeleportRequests.insert(account);
    // The callbacks hold a raw `this`. The weak pointer expires when the room is destroyed, so
    // they test it before touching any member.
    std::weak_ptr<char> alive = alive_;
    // The character is stored on the target map before the master is asked: the client
    // asks for the new map's access only after the grant, and the next map server must
    // then find the character there.
    manager->Players().SaveTravel(*object, newMap, newPosition, [this, alive, account, newMap, refuse,
                                                                 done](bool committed) {
        if (alive.expired()) return;
        GameMapNetworkManager* manager = GameMapNetworkManager::Singleton();
        engine::GameObject* object = PlayerObjectOf(GetPlayer(account));
        // Erases the pending mark first, so the account can ask again even when its player has
        // gone. Capturing by reference is fine, as it is only called inside this callback.
        const auto cancel = [&](const std::string& reason) {
            pendingTeleportRequests.erase(account);
            if (!object || !manager) return;
            manager->Players().CancelTravel(*object);
            refuse(object, reason);
            if (done) done(false);
        };
        if (!committed || !object || !manager) return cancel("The travel could not be saved");
        // The link to the master may have dropped while the save was running, so the earlier check
        // is repeated.
        if (!Controller || !Controller->Connection()) return cancel("Not connected");
        Controller->Connection()->SendMessage(
            TeleportRequestPacket::OpCode, TeleportRequestPacket{account, newMap},
            [this, alive, account, refuse, done](ResponseStatus status,
                                                 const std::shared_ptr<IIncommingMessage>& answer) {
                if (alive.expired()) return;
                // Any answer ends the request, whether it grants, refuses or finds no player.
                pendingTeleportRequests.erase(account);
                const PlayerPtr player = GetPlayer(account);
                engine::GameObject* object = PlayerObjectOf(player);
                GameMapNetworkManager* manager = GameMapNetworkManager::Singleton();
                if (!object || !manager) return;
                if (status != ResponseStatus::Success) {
                    manager->Players().CancelTravel(*object);
                    // The answer may be null, in which case the client and the log get the
                    // fallback text.
                    refuse(object, answer ? answer->AsString("Unknown error") : std::string("Unknown error"));
                    if (done) done(false);
                    return;
                }
                // Runs before the disconnect, so the caller hears of the grant while the
                // connection has not yet been told to close.
                if (done) done(true);
                player->Connection->Disconnect();
            });
    });
}

void RegisterMapRoomRemotes() {
    engine::net::Register(maproom::kTargetPlayerJoined);
    engine::net::Register(maproom::kTargetPlayerLeft);
}

}  // namespace zarvo
