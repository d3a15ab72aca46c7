#pragma once
// The hub's replaceable parts. The log controller comes first, so that logging is
// ready before anything else of the hub exists.
#include <memory>
#include <utility>

#include "framework/messaging/IMessageFactory.hpp"
#include "framework/messaging/KelLogController.hpp"
#include "framework/messaging/MessageHelper.hpp"

namespace zarvo {

struct KelAdvancedSettings {
    // Socket factories (client and server) join here when the sockets exist.

    // The factory of every framework message and frame parse (the one MessageHelper
    // uses). Replace it at start-up, before traffic; null restores the default.
    const IMessageFactory& MessageFactory() const { return MessageHelper::Factory(); }
    void SetMessageFactory(std::shared_ptr<const IMessageFactory> factory) const {
        MessageHelper::SetFactory(std::move(factory));
    }

    KelLogController Logging;
};

}  // namespace zarvo
