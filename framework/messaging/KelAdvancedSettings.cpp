#include "framework/messaging/KelAdvancedSettings.hpp"

namespace zarvo {

// The WebSocket sockets join here; until then the factories make nothing.
std::shared_ptr<IClientSocket> KelAdvancedSettings::CreateClientSocketWs() { return nullptr; }
std::shared_ptr<IServerSocket> KelAdvancedSettings::CreateServerSocketWs() { return nullptr; }

}  // namespace zarvo
