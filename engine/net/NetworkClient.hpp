#pragma once
// The client end of the multiplayer layer: one connection to a server over the transport
// (datagrams or WebSocket, chosen at Connect), or the in-process link to its own server in host mode (see
// NetworkServer::ConnectLocalClient). Messages from the server reach the handlers by
// message type; Ready() tells the server this client takes spawns and state.
//
// Events: Connected once the connection is up, then exactly one Disconnected (also when
// a connection attempt fails). Update() must run every frame on the main loop;
// everything here belongs to it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/base/Event.hpp"
#include "engine/net/MessageHandlers.hpp"
#include "engine/net/NetworkConnection.hpp"
#include "engine/net/Transport.hpp"

namespace engine::net {

struct LocalLink;

class NetworkClient {
public:
    explicit NetworkClient(TransportSettings settings = {});
    ~NetworkClient();
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    // Starts connecting; false when a connection exists already or the address is bad.
    TransportResult Connect(const std::string& address, std::uint16_t port,
                            TransportKind kind = TransportKind::Datagram);
    // Ends the connection after what was sent; Disconnected follows from Update().
    void Disconnect();

    bool IsConnected() const;
    // The connection to the server while one is up or being made; null otherwise.
    NetworkConnection* Connection() { return connection_.get(); }
    // Whether this client is a host's own client, linked inside the process.
    bool IsLocal() const { return local_ != nullptr; }

    // Tells the server that this client is ready (the layer's Ready message) and marks
    // its own connection ready. False when not connected.
    bool SetReady();

    void Update(std::uint32_t waitMs = 0);

    MessageHandlers& Handlers() { return handlers_; }

    Event<NetworkConnection&> Connected;
    Event<NetworkConnection&> Disconnected;

private:
    friend class NetworkServer;
    void Link(std::shared_ptr<LocalLink> link);
    void Ended();

    Transport transport_;
    MessageHandlers handlers_;
    std::unique_ptr<NetworkConnection> connection_;
    bool up_ = false;
    std::shared_ptr<LocalLink> local_;
};

}  // namespace engine::net
