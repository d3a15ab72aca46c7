#pragma once
// What the room connector needs of the multiplayer layer's client: connect to a game
// server's address and port, whether it is connected (and where to), stop, and send the
// access message (type 3000 with the token, GameAccessMessage). The layer over the
// engine's transport implements it; tests use an in-process stand-in. Main loop only.
#include <cstdint>
#include <string>

namespace zarvo {

class IGameClientLayer {
public:
    virtual ~IGameClientLayer() = default;
    virtual void Connect(const std::string& address, std::int32_t port) = 0;
    virtual void Stop() = 0;
    virtual bool IsConnected() const = 0;
    // True from Connect until Stop or a failed attempt.
    virtual bool IsActive() const = 0;
    virtual const std::string& Address() const = 0;
    virtual std::int32_t Port() const = 0;
    virtual void SendAccess(const std::string& token) = 0;
};

}  // namespace zarvo
