#include "framework/hub/Kel.hpp"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "framework/client/KelSecurity.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/loop/STimer.hpp"

namespace zarvo {
namespace {

std::mutex& CommandLineMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<std::string>& CommandLine() {
    static std::vector<std::string> items;
    return items;
}
std::atomic<bool> hubCreated{false};

std::vector<std::string> TakeCommandLine() {
    std::lock_guard lock(CommandLineMutex());
    hubCreated = true;
    return std::move(CommandLine());
}

// Makes the frame loop's services before the hub, so that they outlive it: the hub's
// sockets unregister from them when the process ends.
struct MainLoopServices {
    MainLoopServices() {
        QzUpdateRunner::Instance();
        STimer::Instance();
    }
};

// The master connection, made by the client-socket factory on its first use.
class MasterConnection {
public:
    explicit MasterConnection(const KelAdvancedSettings& advanced) : advanced_(advanced) {}

    const std::shared_ptr<IClientSocket>& Get() {
        if (!socket_) {
            if (advanced_.ClientSocketFactory) socket_ = advanced_.ClientSocketFactory();
            if (!socket_) {
                Logs::Error("The client-socket factory made no socket; the master connection uses the default one");
                socket_ = KelAdvancedSettings::CreateClientSocketWs();
            }
        }
        return socket_;
    }

private:
    const KelAdvancedSettings& advanced_;
    std::shared_ptr<IClientSocket> socket_;
};

// The APIs bound to the master connection. Made on first use rather than with the hub,
// so that a client-socket factory replaced after the hub exists still makes the
// connection they are bound to.
class MasterApis {
public:
    explicit MasterApis(MasterConnection& connection) : connection_(connection) {}

    KelClient& Client() { return Get().client; }
    KelServer& Server() { return Get().server; }
    KelSecurity& Security() { return Get().security; }

private:
    struct Apis {
        explicit Apis(const std::shared_ptr<IClientSocket>& connection)
            : client(connection, [this]() -> KelSecurity& { return security; }),
              server(connection, Kel::Args().SpawnCode.has_value()),
              security(connection) {}
        KelClient client;
        KelServer server;
        KelSecurity security;
    };
    Apis& Get() {
        if (!apis_) apis_ = std::make_unique<Apis>(connection_.Get());
        return *apis_;
    }

    MasterConnection& connection_;
    std::unique_ptr<Apis> apis_;
};

// Members are constructed in declaration order, which is the hub's creation order.
struct Hub {
    MainLoopServices services;
    KelAdvancedSettings advanced;
    KelRuntime runtime;
    KelArgs args{TakeCommandLine()};
    KelHelper helper;
    MasterConnection connection{advanced};
    MasterApis apis{connection};
    KelCreate create;
    KelConcurrency concurrency;
    EventsChannel events{"default", true};
};

Hub& TheHub() {
    static Hub hub;
    return hub;
}

}  // namespace

void Kel::SetCommandLine(std::vector<std::string> items) {
    {
        std::lock_guard lock(CommandLineMutex());
        if (!hubCreated) {
            CommandLine() = std::move(items);
            return;
        }
    }
    Logs::Warn("The command line was set after the hub was created; it is ignored");
}

KelAdvancedSettings& Kel::Advanced() { return TheHub().advanced; }
const KelRuntime& Kel::Runtime() { return TheHub().runtime; }
const KelArgs& Kel::Args() { return TheHub().args; }
const KelHelper& Kel::Helper() { return TheHub().helper; }
const std::shared_ptr<IClientSocket>& Kel::Connection() { return TheHub().connection.Get(); }
KelClient& Kel::Client() { return TheHub().apis.Client(); }
KelServer& Kel::Server() { return TheHub().apis.Server(); }
KelSecurity& Kel::Security() { return TheHub().apis.Security(); }
const KelCreate& Kel::Create() { return TheHub().create; }
const KelConcurrency& Kel::Concurrency() { return TheHub().concurrency; }
EventsChannel& Kel::Events() { return TheHub().events; }

IClientSocket& Kel::Connect(std::string_view ip, int port, double timeoutSeconds) {
    const double millis = timeoutSeconds * 1000.0;
    // Truncated toward zero; a time-out too large for an int waits as long as an int allows.
    int timeoutMillis = 0;
    if (millis >= static_cast<double>(std::numeric_limits<int>::max())) {
        timeoutMillis = std::numeric_limits<int>::max();
    } else if (millis > static_cast<double>(std::numeric_limits<int>::min())) {
        timeoutMillis = static_cast<int>(millis);
    } else if (!std::isnan(millis)) {
        timeoutMillis = std::numeric_limits<int>::min();
    }
    return Connection()->Connect(ip, port, timeoutMillis);
}

void Kel::WhenConnected(IClientSocket::ConnectionCallback callback, double timeoutSeconds) {
    Connection()->WaitConnection(std::move(callback), timeoutSeconds);
}

}  // namespace zarvo
