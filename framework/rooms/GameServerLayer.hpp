#pragma once
// What the room component needs of the multiplayer layer's game port: client connections
// with an id that can be closed, and the events of a connection accepted, a connection
// closed and its access message (message type 3000, one text: the token). The layer over
// the engine's transport implements it; tests use an in-process stand-in. Main loop only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Event.hpp"

namespace zarvo {

class IGameConnection {
public:
    virtual ~IGameConnection() = default;
    virtual std::int32_t Id() const = 0;
    virtual bool IsOpen() const = 0;
    virtual void Disconnect() = 0;
    // The remote address (no port); empty when the layer does not know it.
    virtual std::string Address() const { return {}; }
    // The room admitted the connection's player: it no longer waits for admission.
    virtual void Admitted() {}
};

class IGameServerLayer {
public:
    using ConnectionPtr = std::shared_ptr<IGameConnection>;
    static constexpr std::int16_t AccessMsgType = 3000;

    virtual ~IGameServerLayer() = default;
    // Starts listening on the port; false when it cannot.
    virtual bool StartServer(std::int32_t port, bool webSocket) = 0;
    virtual std::int32_t Port() const = 0;

    engine::Event<const ConnectionPtr&> Accepted;
    engine::Event<const ConnectionPtr&> Closed;
    engine::Event<const ConnectionPtr&, const std::string&> AccessMessage;
    engine::Event<> ServerStarted;
};

}  // namespace zarvo
