#include "framework/hub/KelAdvancedSettings.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/app/Application.hpp"

#include "framework/sockets/ClientSocketWs.hpp"
#include "framework/sockets/ServerSocketWs.hpp"

namespace zarvo {

std::shared_ptr<IClientSocket> KelAdvancedSettings::CreateClientSocketWs() {
    return std::make_shared<ClientSocketWs>();
}

namespace {

// A whole number of at least 0 given as "-name value"; none when absent or malformed.
std::optional<long long> CountArgument(std::string_view name) {
    const auto text = engine::Application::ArgumentValue(name);
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    if (*end != '\0' || value < 0) return std::nullopt;
    return value;
}

}  // namespace

std::shared_ptr<IServerSocket> KelAdvancedSettings::CreateServerSocketWs() {
    ServerSocketWsSettings settings;
    auto& transport = settings.transport;
    if (const auto v = CountArgument("-wsMaxConnectionsPerAddress")) {
        transport.maxConnectionsPerAddress = static_cast<int>(*v);
    }
    if (const auto v = CountArgument("-wsIoThreads")) transport.ioThreads = static_cast<int>(*v);
    if (const auto v = CountArgument("-wsMaxQueuedBytes")) transport.maxQueuedBytes = static_cast<std::size_t>(*v);
    if (const auto v = CountArgument("-wsIdleSeconds")) settings.idleSeconds = static_cast<double>(*v);
    return std::make_shared<ServerSocketWs>(std::move(settings));
}

}  // namespace zarvo
