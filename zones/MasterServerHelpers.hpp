#pragma once
// The test with which the game's master modules find the account behind a message.
#include <memory>

#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/messages/IIncommingMessage.hpp"

namespace zarvo {

struct MasterServerHelpers {
    static constexpr const char* NotLoggedIn = "Not logged in";

    // The logged-in user of the message's peer. Without one, or for a guest account when
    // guests are not allowed (they keep no characters), the message is answered
    // Unauthorized "Not logged in" and the result is null.
    static std::shared_ptr<IUserExtension> CheckLogin(IIncommingMessage& message, bool allowGuest = true);

    MasterServerHelpers() = delete;
};

}  // namespace zarvo
