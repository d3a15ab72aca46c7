#pragma once
// The client's game connection as the room connector sees it (IGameClientLayer), over the
// engine's multiplayer client, whose per-frame step it runs. With KeepAcrossLoads (a
// client's main scene) it outlives scene loads, and a port of a later load of that scene
// destroys its own object, so one connection serves the loading and the map scenes.
// A process started with -kelWebgl connects over WebSocket, else over datagrams.
// Main loop only.
#include <cstdint>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/net/NetworkClient.hpp"
#include "framework/rooms/GameClientLayer.hpp"

namespace zarvo {

class GameClientPort : public engine::Component, public IGameClientLayer {
public:
    GameClientPort();

    bool KeepAcrossLoads = false;

    engine::net::NetworkClient& Client() { return client_; }

    void Connect(const std::string& address, std::int32_t port) override;
    void Stop() override;
    bool IsConnected() const override { return client_.IsConnected(); }
    bool IsActive() const override { return active_; }
    const std::string& Address() const override { return address_; }
    std::int32_t Port() const override { return port_; }
    void SendAccess(const std::string& token) override;

protected:
    void Awake() override;
    void Update() override { client_.Update(); }
    void OnDestroy() override;

private:
    engine::net::NetworkClient client_;
    std::string address_;
    std::int32_t port_ = 0;
    bool active_ = false;
};

}  // namespace zarvo
