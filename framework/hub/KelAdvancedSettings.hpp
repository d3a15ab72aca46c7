#pragma once
// The hub's replaceable parts. The log controller comes first, so that logging is
// ready before anything else of the hub exists.
#include <functional>
#include <memory>
#include <utility>

#include "framework/hub/KelLogController.hpp"
#include "framework/messages/IMessageFactory.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "framework/sockets/IServerSocket.hpp"

namespace zarvo {

struct KelAdvancedSettings {
    using ClientSocketFactoryFn = std::function<std::shared_ptr<IClientSocket>()>;
    using ServerSocketFactoryFn = std::function<std::shared_ptr<IServerSocket>()>;

    // The WebSocket client and server sockets with their default settings; the server's
    // limits may be set on the command line: -wsMaxConnectionsPerAddress N (0: none),
    // -wsIoThreads N (0: half the usable cores), -wsMaxQueuedBytes N, -wsIdleSeconds N
    // (0: never).
    static std::shared_ptr<IClientSocket> CreateClientSocketWs();
    static std::shared_ptr<IServerSocket> CreateServerSocketWs();

    // Make the master connection (Kel::Connection, on its first use) and every server
    // socket (KelCreate::ServerSocket). Replace them at start-up, before first use.
    ClientSocketFactoryFn ClientSocketFactory = &KelAdvancedSettings::CreateClientSocketWs;
    ServerSocketFactoryFn ServerSocketFactory = &KelAdvancedSettings::CreateServerSocketWs;

    // The factory of every framework message and frame parse (the one MessageHelper
    // uses). Replace it at start-up, before traffic; null restores the default.
    const IMessageFactory& MessageFactory() const { return MessageHelper::Factory(); }
    void SetMessageFactory(std::shared_ptr<const IMessageFactory> factory) const {
        MessageHelper::SetFactory(std::move(factory));
    }

    KelLogController Logging;
};

}  // namespace zarvo
