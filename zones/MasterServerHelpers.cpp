/*
 * Finds the account extension on a message's peer; on failure it has already answered the message,
 * so a caller that gets null just returns.
 */
#include "zones/MasterServerHelpers.hpp"

namespace zarvo {

std::shared_ptr<IUserExtension> MasterServerHelpers::CheckLogin(IIncommingMessage& message, bool allowGuest) {
    std::shared_ptr<IUserExtension> user = message.Peer() ? message.Peer()->GetExtension<IUserExtension>() : nullptr;
    const bool guest = user && user->AccountData() && user->AccountData()->IsGuest();
    if (!user || (guest && !allowGuest)) {
        message.Respond(NotLoggedIn, ResponseStatus::Unauthorized);
        return nullptr;
    }
    return user;
}

}  // namespace zarvo
