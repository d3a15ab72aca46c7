#pragma once
// The game port of a map server as the room sees it (IGameServerLayer), over the engine's
// multiplayer server: connections accepted and closed, and their access messages (type
// 3000, one text: the token; a malformed one closes its connection). It runs the server's
// per-frame step itself unless the scene's network manager owns the server (UseServer).
// StartServer's webSocket asks for the game port over WebSocket (binary messages over
// TCP on the same port number) instead of datagrams. Main loop only.
#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/Component.hpp"
#include "engine/net/NetworkServer.hpp"
#include "framework/rooms/GameServerLayer.hpp"

namespace zarvo {

class GameServerPort : public engine::Component, public IGameServerLayer {
public:
    GameServerPort();
    ~GameServerPort() override;

    // Serve through another owner's server (which runs its Update); before StartServer.
    void UseServer(engine::net::NetworkServer& server);
    // The same with a share of the server's ownership, so that whichever of the two ends
    // last frees it.
    void UseServer(std::shared_ptr<engine::net::NetworkServer> server);
    engine::net::NetworkServer& Server() { return *server_; }

    bool StartServer(std::int32_t port, bool webSocket) override;
    std::int32_t Port() const override { return server_->Port(); }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    class Connection;
    void Attach();
    void Detach();

    std::unique_ptr<engine::net::NetworkServer> owned_;
    std::shared_ptr<engine::net::NetworkServer> shared_;
    engine::net::NetworkServer* server_ = nullptr;
    std::map<std::uint32_t, std::shared_ptr<Connection>> connections_;
    engine::Event<engine::net::NetworkConnection&>::Token connectedToken_ = 0, disconnectedToken_ = 0;
};

}  // namespace zarvo
