/*
 * Holds the account fields in memory and carries the change event through which others learn of
 * edits. The setters only assign: whoever changes a record calls MarkAsDirty afterwards to raise
 * the event, once for any number of edits. TarnwellAuthDb recognises its own records by this type
 * and copies their fields before writing.
 */
#pragma once
// The game's account record: one `accounts` row with its `account_info` row. Properties
// are never stored; records read from the database have none.
#include "framework/master/accounts/IAccountData.hpp"

#include <memory>
#include <string>

namespace zarvo {

// Shared ownership from this lets MarkAsDirty pass listeners a pointer that shares ownership with
// the existing ones. A record should therefore be made with make_shared.
class TarnwellAccountData final : public IAccountData, public std::enable_shared_from_this<TarnwellAccountData> {
public:
    const std::string& Username() const override { return username_; }
    void SetUsername(std::string value) override { username_ = std::move(value); }
    const std::string& Password() const override { return password_; }
    void SetPassword(std::string value) override { password_ = std::move(value); }
    const std::string& Email() const override { return email_; }
    void SetEmail(std::string value) override { email_ = std::move(value); }
    const std::string& Token() const override { return token_; }
    void SetToken(std::string value) override { token_ = std::move(value); }

    bool IsAdmin() const override { return isAdmin_; }
    void SetIsAdmin(bool value) override { isAdmin_ = value; }
    bool IsGuest() const override { return isGuest_; }
    void SetIsGuest(bool value) override { isGuest_ = value; }
    bool IsEmailConfirmed() const override { return isEmailConfirmed_; }
    void SetIsEmailConfirmed(bool value) override { isEmailConfirmed_ = value; }

    const PropertyMap& Properties() const override { return properties_; }
    void SetProperties(PropertyMap value) override { properties_ = std::move(value); }

    // Returned by non-const reference, so that callers can subscribe on the record itself.
    ChangeEvent& OnChange() override { return onChange_; }
    void MarkAsDirty() override;

private:
    std::string username_;
    std::string password_;
    std::string email_;
    std::string token_;
    bool isAdmin_ = false;
    bool isGuest_ = false;
    bool isEmailConfirmed_ = false;
    // Left out of the copy that TarnwellAuthDb takes for writing, so changes here do not reach the
    // database functions.
    PropertyMap properties_;
    ChangeEvent onChange_;
};

}  // namespace zarvo
