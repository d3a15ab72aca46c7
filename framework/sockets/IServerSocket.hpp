#pragma once
// The listening end of framework connections. Everything here belongs to the main loop.
//
// Each client that connects gets a peer, announced with Connected inside the socket's
// per-frame step before any of its frames is handled, so handlers attached in the
// Connected handler see every frame the client sent. When the connection ends (closed
// by either side, failed, or refused for an oversized message) the peer's IsConnected
// turns false (at once when the server's user calls Disconnect) and the step that finds
// the end raises Disconnected once with the peer, then the peer's own Disconnected.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Event.hpp"
#include "framework/messages/IPeer.hpp"

namespace zarvo {

class IServerSocket {
public:
    using PeerEvent = engine::Event<std::shared_ptr<IPeer>>;

    struct ListenResult {
        bool ok = false;
        std::string error;  // why listening failed; empty on success
        explicit operator bool() const { return ok; }
    };

    virtual ~IServerSocket() = default;

    virtual PeerEvent& Connected() = 0;
    PeerEvent& OnConnected() { return Connected(); }
    virtual PeerEvent& Disconnected() = 0;
    PeerEvent& OnDisconnected() { return Disconnected(); }

    // Starts listening on the port (0 picks a free one, see Port) on every interface.
    virtual ListenResult Listen(int port) = 0;
    // Stops listening and closes every connection with code 1000 and the reason
    // "Stopping"; their peers are disconnected in the next per-frame step.
    virtual void Stop() = 0;
    // The bound port while listening, 0 otherwise.
    virtual std::uint16_t Port() const = 0;
};

}  // namespace zarvo
