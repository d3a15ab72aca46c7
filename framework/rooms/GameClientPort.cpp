/*
 * Runs the client's connection to a game server and keeps one such port alive across scene loads.
 * Connect sets active_ once an attempt has started; Stop or the client's Disconnected event clears
 * it.
 */
#include "framework/rooms/GameClientPort.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/rooms/GameAccessMessage.hpp"

namespace zarvo {

GameClientPort::GameClientPort() {
    client_.Disconnected.Subscribe([this](engine::net::NetworkConnection&) { active_ = false; });
}

void GameClientPort::Connect(const std::string& address, std::int32_t port) {
    address_ = address;
    port_ = port;
    // Tested before the narrowing cast, which would turn 65536 into port 0.
    if (port < 0 || port > 65535) {
        Logs::Error("The game server's port " + std::to_string(port) + " is not a port number");
        return;
    }
    const auto kind = Kel::Args().WebGl ? engine::net::TransportKind::WebSocket : engine::net::TransportKind::Datagram;
    const auto result = client_.Connect(address, static_cast<std::uint16_t>(port), kind);
    if (!result) return Logs::Error("Cannot connect to the game server: " + result.error);
    active_ = true;
}

namespace {

// The one port that outlives scene loads, or null.
GameClientPort*& Kept() {
    static GameClientPort* kept = nullptr;
    return kept;
}

}  // namespace

void GameClientPort::Awake() {
    if (!KeepAcrossLoads) return;
    // A later port destroys its own object and leaves the kept one, with its connection, in place.
    if (Kept() != nullptr && Kept() != this) return engine::Destroy(Owner());
    Kept() = this;
    if (Owner().Parent() != nullptr) Owner().SetParent(nullptr);
    engine::SceneManager::DontDestroyOnLoad(Owner());
}

void GameClientPort::OnDestroy() {
    // A duplicate being destroyed must not clear the slot of the kept port.
    if (Kept() == this) Kept() = nullptr;
    Stop();
}

void GameClientPort::Stop() {
    if (!active_) return;
    active_ = false;
    client_.Disconnect();
}

void GameClientPort::SendAccess(const std::string& token) {
    // Without a connection the token is dropped, not queued.
    if (auto* connection = client_.Connection())
        connection->Send(GameAccessMessage::Type, GameAccessMessage::Payload(token));
}

}  // namespace zarvo
