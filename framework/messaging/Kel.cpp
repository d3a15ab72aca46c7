/*
 * Keeps the framework's shared objects in one lazily created hub and hands out references to its
 * members. The first accessor call builds the hub and takes the command line that SetCommandLine
 * stored. A mutex and the hubCreated flag decide whether a command line came in time.
 */
#include "framework/messaging/Kel.hpp"

#include <atomic>
#include <mutex>
#include <utility>

#include "framework/messaging/Logs.hpp"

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
    // Set under the lock that also guards storing, so a concurrent SetCommandLine either gets its
    // items taken here or sees the flag and warns.
    hubCreated = true;
    return std::move(CommandLine());
}

// Members are constructed in declaration order, which is the hub's creation order.
struct Hub {
    KelAdvancedSettings advanced;
    KelRuntime runtime;
    KelArgs args{TakeCommandLine()};
    KelHelper helper;
    // The master connection, then the client, server and security APIs, join here.
    KelCreate create;
    KelConcurrency concurrency;
    EventsChannel events{"default", true};
};

// Other threads wait while the first caller builds the hub. A member's constructor must not call a
// Kel accessor, since re-entering this initialisation is undefined behaviour.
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
    // Reached only after the lock's scope has ended, so logging never runs with the mutex held.
    Logs::Warn("The command line was set after the hub was created; it is ignored");
}

KelAdvancedSettings& Kel::Advanced() { return TheHub().advanced; }
const KelRuntime& Kel::Runtime() { return TheHub().runtime; }
const KelArgs& Kel::Args() { return TheHub().args; }
const KelHelper& Kel::Helper() { return TheHub().helper; }
const KelCreate& Kel::Create() { return TheHub().create; }
const KelConcurrency& Kel::Concurrency() { return TheHub().concurrency; }
EventsChannel& Kel::Events() { return TheHub().events; }

}  // namespace zarvo
