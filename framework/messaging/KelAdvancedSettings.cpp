/*
 * Makes the WebSocket client and server sockets behind their interfaces; each call returns a new
 * object that the caller shares ownership of.
 */
#include "framework/messaging/KelAdvancedSettings.hpp"

#include "framework/messaging/ClientSocketWs.hpp"
#include "framework/messaging/ServerSocketWs.hpp"

namespace zarvo {

std::shared_ptr<IClientSocket> KelAdvancedSettings::CreateClientSocketWs() {
    return std::make_shared<ClientSocketWs>();
}

std::shared_ptr<IServerSocket> KelAdvancedSettings::CreateServerSocketWs() {
    return std::make_shared<ServerSocketWs>();
}

}  // namespace zarvo
