#pragma once
// The framework's hub: every part of the system reaches the framework through it.
// Its members are created together, once, on the first use of any of them, in this
// order: Advanced (which initialises logging), Runtime, Args, Helper, Create,
// Concurrency, Events. The master connection and the client, server and security
// APIs take their places after Helper when they join the framework.
#include <string>
#include <string_view>
#include <vector>

#include "framework/messaging/EventsChannel.hpp"
#include "framework/messaging/KelAdvancedSettings.hpp"
#include "framework/messaging/KelArgs.hpp"
#include "framework/messaging/KelConcurrency.hpp"
#include "framework/messaging/KelCreate.hpp"
#include "framework/messaging/KelEventNames.hpp"
#include "framework/messaging/KelHelper.hpp"
#include "framework/messaging/KelRuntime.hpp"

namespace zarvo {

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
    static const KelCreate& Create();
    static const KelConcurrency& Concurrency();
    // The event bus "default", which catches handler errors.
    static EventsChannel& Events();
};

}  // namespace zarvo
