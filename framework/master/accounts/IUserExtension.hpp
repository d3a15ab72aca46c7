#pragma once
// The record of a logged-in user, attached to its peer (IPeer::GetExtension<IUserExtension>)
// from the completion of its log-in until the peer disconnects. Other modules find it
// there or with AuthModule::GetLoggedInUser.
#include <memory>
#include <string>

#include "framework/master/accounts/IAccountData.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/packets/AccountInfoPacket.hpp"

namespace zarvo {

class IUserExtension {
public:
    virtual ~IUserExtension() = default;

    // The user's peer; null once the peer is gone (the record does not keep it alive).
    virtual std::shared_ptr<IPeer> Peer() const = 0;
    // The account's user name as stored (case kept); empty before Load.
    virtual std::string Username() const = 0;
    // Username, IsAdmin, IsGuest and Properties of the account.
    virtual AccountInfoPacket CreateInfoPacket() const = 0;
    virtual void Load(std::shared_ptr<IAccountData> account) = 0;
    virtual const std::shared_ptr<IAccountData>& AccountData() const = 0;
    virtual void SetAccountData(std::shared_ptr<IAccountData> account) = 0;
};

}  // namespace zarvo
