#pragma once
// The accounts module's record of a logged-in user: its peer (held weakly, since the peer
// holds this record) and its account.
#include <memory>
#include <string>

#include "framework/master/accounts/IUserExtension.hpp"

namespace zarvo {

class UserExtension : public IUserExtension {
public:
    explicit UserExtension(const std::shared_ptr<IPeer>& peer) : peer_(peer) {}

    std::shared_ptr<IPeer> Peer() const override { return peer_.lock(); }
    std::string Username() const override { return account_ ? account_->Username() : std::string(); }
    AccountInfoPacket CreateInfoPacket() const override;
    void Load(std::shared_ptr<IAccountData> account) override { account_ = std::move(account); }
    const std::shared_ptr<IAccountData>& AccountData() const override { return account_; }
    void SetAccountData(std::shared_ptr<IAccountData> account) override { account_ = std::move(account); }

private:
    std::weak_ptr<IPeer> peer_;
    std::shared_ptr<IAccountData> account_;
};

}  // namespace zarvo
