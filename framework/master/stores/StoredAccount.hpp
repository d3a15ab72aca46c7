#pragma once
// The account record of the document and MongoDB stores: the account's fields and the
// document's id in the store ("" while the account is not stored). Each store derives its
// own record type from it, so that a store takes only the records it made. `Token` holds
// the token as the caller set it; read back from a store it holds the stored digest.
#include <string>

#include "framework/master/accounts/IAccountData.hpp"

namespace zarvo {

class StoredAccount : public IAccountData {
public:
    struct Fields {
        std::string Username, Password, Email, Token;
        bool IsAdmin = false, IsGuest = false, IsEmailConfirmed = false;
        PropertyMap Properties;
    };

    Fields Data;
    std::string Id;

    const std::string& Username() const override { return Data.Username; }
    void SetUsername(std::string value) override { Data.Username = std::move(value); }
    const std::string& Password() const override { return Data.Password; }
    void SetPassword(std::string value) override { Data.Password = std::move(value); }
    const std::string& Email() const override { return Data.Email; }
    void SetEmail(std::string value) override { Data.Email = std::move(value); }
    const std::string& Token() const override { return Data.Token; }
    void SetToken(std::string value) override { Data.Token = std::move(value); }
    bool IsAdmin() const override { return Data.IsAdmin; }
    void SetIsAdmin(bool value) override { Data.IsAdmin = value; }
    bool IsGuest() const override { return Data.IsGuest; }
    void SetIsGuest(bool value) override { Data.IsGuest = value; }
    bool IsEmailConfirmed() const override { return Data.IsEmailConfirmed; }
    void SetIsEmailConfirmed(bool value) override { Data.IsEmailConfirmed = value; }
    const PropertyMap& Properties() const override { return Data.Properties; }
    void SetProperties(PropertyMap value) override { Data.Properties = std::move(value); }
    ChangeEvent& OnChange() override { return changed_; }
    void MarkAsDirty() override;

private:
    ChangeEvent changed_;
};

}  // namespace zarvo
