#include "framework/hub/KelAdvancedSettings.hpp"

#include "framework/sockets/ClientSocketWs.hpp"
#include "framework/sockets/ServerSocketWs.hpp"

namespace zarvo {

std::shared_ptr<IClientSocket> KelAdvancedSettings::CreateClientSocketWs() {
    return std::make_shared<ClientSocketWs>();
}

std::shared_ptr<IServerSocket> KelAdvancedSettings::CreateServerSocketWs() {
    return std::make_shared<ServerSocketWs>();
}

}  // namespace zarvo
