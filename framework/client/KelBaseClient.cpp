/*
 * Keeps handlers in a table beside the connection, so they can be registered again when the
 * connection changes.
 */
#include "framework/client/KelBaseClient.hpp"

#include <utility>

#include "framework/messages/PacketHandler.hpp"

namespace zarvo {

KelBaseClient::KelBaseClient(std::shared_ptr<IClientSocket> connection) : connection_(std::move(connection)) {}

std::shared_ptr<IPacketHandler> KelBaseClient::SetHandler(std::shared_ptr<IPacketHandler> handler) {
    if (!handler) return handler;
    // Stored even without a connection; ChangeConnection registers it later. A second handler for
    // the same op code takes the first one's place.
    handlers_[handler->OpCode()] = handler;
    if (connection_) connection_->SetHandler(handler);
    return handler;
}

std::shared_ptr<IPacketHandler> KelBaseClient::SetHandler(std::int16_t opCode, IncommingMessageHandler handler) {
    return SetHandler(std::make_shared<PacketHandler>(opCode, std::move(handler)));
}

void KelBaseClient::ChangeConnection(std::shared_ptr<IClientSocket> socket) {
    connection_ = std::move(socket);
    // With a null socket the table is kept, ready for the next connection.
    if (!connection_) return;
    for (const auto& [opCode, handler] : handlers_) connection_->SetHandler(handler);
}

}  // namespace zarvo
