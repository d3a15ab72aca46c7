/*
 * Presents the engine's network server to the room as connection handles and events. Attach hooks
 * the port to the current server: an accepted connection gets a handle in connections_, and its
 * access message and its closing are then reported with that same handle. The server is the port's
 * own until UseServer replaces it, and Detach must run while the old one still exists.
 */
#include "framework/rooms/GameServerPort.hpp"

#include <exception>
#include <string>

#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgNames.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/rooms/GameAccessMessage.hpp"

namespace zarvo {

// A game connection by id: closing it goes through the server, and it reports closed once
// the server dropped it (the engine's connection object is gone then).
class GameServerPort::Connection final : public IGameConnection {
public:
    Connection(engine::net::NetworkServer& server, std::uint32_t id) : server_(server), id_(id) {}
    std::int32_t Id() const override { return static_cast<std::int32_t>(id_); }
    bool IsOpen() const override { return open_; }
    // Only asks the server to drop the connection. open_ turns false later, when the server's
    // Disconnected event reaches the handler in Attach.
    void Disconnect() override {
        if (!open_) return;
        if (auto* connection = server_.Find(id_)) connection->Disconnect();
    }
    std::string Address() const override {
        auto* connection = server_.Find(id_);
        return connection ? connection->Address() : std::string();
    }
    void Admitted() override {
        if (auto* connection = server_.Find(id_)) connection->SetAdmitted();
    }
    void Closed() { open_ = false; }

private:
    engine::net::NetworkServer& server_;
    std::uint32_t id_;
    bool open_ = true;
};

GameServerPort::GameServerPort() : owned_(std::make_unique<engine::net::NetworkServer>()), server_(owned_.get()) {
    Attach();
}

// Removes the handlers, which capture this, before the members go; a server owned elsewhere may
// live on.
GameServerPort::~GameServerPort() { Detach(); }

void GameServerPort::UseServer(engine::net::NetworkServer& server) {
    // Comes before the reset, since unhooking needs the old server alive.
    Detach();
    owned_.reset();
    server_ = &server;
    Attach();
}

void GameServerPort::UseServer(std::shared_ptr<engine::net::NetworkServer> server) {
    // Switches first and stores the share afterwards, so a server held by an earlier share is
    // still there when Detach uses it.
    UseServer(*server);
    shared_ = std::move(server);
}

void GameServerPort::Attach() {
    connectedToken_ = server_->Connected.Subscribe([this](engine::net::NetworkConnection& connection) {
        auto handle = std::make_shared<Connection>(*server_, connection.Id());
        connections_[connection.Id()] = handle;
        Accepted.Invoke(handle);
    });
    disconnectedToken_ = server_->Disconnected.Subscribe([this](engine::net::NetworkConnection& connection) {
        auto it = connections_.find(connection.Id());
        if (it == connections_.end()) return;
        auto handle = it->second;
        // The handle leaves the map and is marked closed before the event, so handlers see IsOpen
        // as false. The local copy keeps it alive meanwhile.
        connections_.erase(it);
        handle->Closed();
        Closed.Invoke(handle);
    });
    server_->Handlers().Register(AccessMsgType,
                                 [this](engine::net::NetworkConnection& from, std::span<const std::uint8_t> payload) {
                                     auto it = connections_.find(from.Id());
                                     // Messages from a connection without a handle are ignored.
                                     if (it == connections_.end()) return;
                                     auto token = GameAccessMessage::ReadPayload(payload);
                                     if (!token) {
                                         Logs::Warn("A malformed access message closes its connection");
                                         from.Disconnect();
                                         return;
                                     }
                                     AccessMessage.Invoke(it->second, *token);
                                 });
}

void GameServerPort::Detach() {
    if (!server_) return;
    server_->Connected.Unsubscribe(connectedToken_);
    server_->Disconnected.Unsubscribe(disconnectedToken_);
    server_->Handlers().Unregister(AccessMsgType);
}

bool GameServerPort::StartServer(std::int32_t port, bool webSocket) {
    // The range is tested before the cast to 16 bits, which would turn 65537 into 1.
    if (port < 0 || port > 65535) {
        Logs::Error("The game port " + std::to_string(port) + " is not a port number");
        return false;
    }
    // Without the argument the server listens on all IPv4 interfaces.
    const std::string address = Kel::Args().ExtractValue(KelArgNames::ListenIp).value_or("0.0.0.0");
    const auto kind = webSocket ? engine::net::TransportKind::WebSocket : engine::net::TransportKind::Datagram;
    const auto result = server_->Listen(static_cast<std::uint16_t>(port), address, kind);
    if (!result) {
        Logs::Error("The game port cannot listen on " + address + ":" + std::to_string(port) + ": " + result.error);
        return false;
    }
    if (webSocket) Logs::Info("The game port serves WebSocket on " + address + ":" + std::to_string(port));
    // Raised only after listening has succeeded, so handlers can rely on an open port.
    ServerStarted.Invoke();
    return true;
}

void GameServerPort::Update() {
    // Once UseServer has run, owned_ is null and the other owner runs the step, so the server is
    // not stepped twice per frame.
    if (owned_ && owned_->IsActive()) owned_->Update();
}

void GameServerPort::OnDestroy() {
    // A server from UseServer is left running for its owner to stop.
    if (owned_) owned_->Stop();
}

}  // namespace zarvo
