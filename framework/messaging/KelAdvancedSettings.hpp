#pragma once
// The hub's replaceable parts. The log controller comes first, so that logging is
// ready before anything else of the hub exists.
#include "framework/messaging/KelLogController.hpp"

namespace zarvo {

struct KelAdvancedSettings {
    // Socket factories (client and server) join here when the sockets exist.
    KelLogController Logging;
};

}  // namespace zarvo
