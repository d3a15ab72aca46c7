/*
 * Builds the account's info packet; with no account loaded the packet keeps its default values.
 */
#include "framework/master/accounts/UserExtension.hpp"

namespace zarvo {

AccountInfoPacket UserExtension::CreateInfoPacket() const {
    AccountInfoPacket packet;
    if (!account_) return packet;
    packet.Username = account_->Username();
    packet.IsAdmin = account_->IsAdmin();
    packet.IsGuest = account_->IsGuest();
    const auto& properties = account_->Properties();
    // Copied entry by entry, so later changes to the account do not reach the packet.
    packet.Properties = StringDictionary(properties.begin(), properties.end());
    return packet;
}

}  // namespace zarvo
