/*
 * Builds the default WebSocket sockets that the settings' two factories point to. The client
 * socket takes no options, while the server socket reads its address and limits from the command
 * line at each call. An option that is not given leaves the field as its settings type initialised
 * it, so the defaults live there and not here.
 */
#include "framework/hub/KelAdvancedSettings.hpp"

#include <optional>
#include <string>

#include "engine/app/Application.hpp"
#include "framework/hub/KelArgNames.hpp"
#include "framework/hub/KelArgTable.hpp"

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
    if (!text) return std::nullopt;
    // A malformed value ends like an absent one: "-wsIoThreads 2x" yields none and the default
    // thread count stays. Zero is a valid count and is passed on.
    return KelArgTable::ParseCount(*text);
}

}  // namespace

std::shared_ptr<IServerSocket> KelAdvancedSettings::CreateServerSocketWs() {
    ServerSocketWsSettings settings;
    if (auto address = engine::Application::ArgumentValue(KelArgNames::ListenIp)) settings.address = *address;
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
