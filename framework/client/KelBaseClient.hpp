#pragma once
// The base of every module client: the connection it sends on and its own table of
// op-code handlers, registered on that connection and moved with the client to
// another connection.
#include <cstdint>
#include <map>
#include <memory>

#include "framework/messages/IPacketHandler.hpp"
#include "framework/messages/IncommingMessageHandler.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class KelBaseClient {
public:
    explicit KelBaseClient(std::shared_ptr<IClientSocket> connection);
    virtual ~KelBaseClient() = default;
    KelBaseClient(const KelBaseClient&) = delete;
    KelBaseClient& operator=(const KelBaseClient&) = delete;

    // The connection this client sends on (may be null).
    const std::shared_ptr<IClientSocket>& Connection() const { return connection_; }

    // Keeps the handler under its op code, replacing any other, and registers it on the
    // connection when there is one. Returns the handler.
    std::shared_ptr<IPacketHandler> SetHandler(std::shared_ptr<IPacketHandler> handler);
    std::shared_ptr<IPacketHandler> SetHandler(std::int16_t opCode, IncommingMessageHandler handler);

    // Moves the client to another connection and registers every handler of its table
    // there. The previous connection keeps the registrations it had.
    void ChangeConnection(std::shared_ptr<IClientSocket> socket);

private:
    std::shared_ptr<IClientSocket> connection_;
    std::map<std::int16_t, std::shared_ptr<IPacketHandler>> handlers_;
};

}  // namespace zarvo
