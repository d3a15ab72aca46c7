#pragma once
// The framework's hub: every part of the system reaches the framework through it.
// Its members are created together, once, on the first use of any of them, in this
// order: Advanced (which initialises logging), Runtime, Args, Helper, the master
// connection's holder, the holder of the client, server and security APIs, Create,
// Concurrency, Events.
//
// The master connection itself is made by Advanced().ClientSocketFactory on its first
// use, so a factory replaced before that use makes it; the APIs bound to it are made
// with it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/hub/KelAdvancedSettings.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/hub/KelConcurrency.hpp"
#include "framework/hub/KelCreate.hpp"
#include "framework/hub/KelEventNames.hpp"
#include "framework/hub/KelHelper.hpp"
#include "framework/hub/KelRuntime.hpp"
#include "framework/loop/EventsChannel.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class KelClient;
class KelSecurity;
class KelServer;

class Kel {
public:
    static constexpr std::string_view Version = "V2.0.2";
    using EventNames = KelEventNames;

    // The process's command-line items, program path first. Call it before the hub is
    // first used; later calls are ignored with a warning. Without it Args is empty.
    static void SetCommandLine(std::vector<std::string> items);

    static KelAdvancedSettings& Advanced();
    static const KelRuntime& Runtime();
    static const KelArgs& Args();
    static const KelHelper& Helper();
    // The master connection, made on first use (main loop only).
    static const std::shared_ptr<IClientSocket>& Connection();
    // The client APIs, the server-side APIs and the security API on the master
    // connection; the three are made together, in this order, on the first use of any
    // of them (main loop only).
    static KelClient& Client();
    static KelServer& Server();
    static KelSecurity& Security();
    static const KelCreate& Create();
    static const KelConcurrency& Concurrency();
    // The event bus "default", which catches handler errors.
    static EventsChannel& Events();

    // Connection().Connect(ip, port, timeoutSeconds x 1000 ms, truncated).
    static IClientSocket& Connect(std::string_view ip, int port, double timeoutSeconds);
    // Connection().WaitConnection(callback, timeoutSeconds).
    static void WhenConnected(IClientSocket::ConnectionCallback callback, double timeoutSeconds);
};

}  // namespace zarvo
