#pragma once
// An account store. Every operation calls its callback exactly once, before it returns,
// on the calling thread. A failure of the underlying database is raised to the caller as
// a StoreError instead, and the callback is then not called.
#include "framework/master/accounts/IAccountData.hpp"
#include "framework/master/accounts/IPasswordResetData.hpp"
#include "framework/master/accounts/StoreError.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zarvo {

class IAuthDatabase {
public:
    using AccountPtr = std::shared_ptr<IAccountData>;
    using AccountCallback = std::function<void(AccountPtr)>;  // nullptr: no such account
    using PasswordResetCallback = std::function<void(std::shared_ptr<IPasswordResetData>)>;
    using CodeCallback = std::function<void(std::optional<std::string>)>;
    using DoneCallback = std::function<void()>;

    virtual ~IAuthDatabase() = default;

    // A new empty record of this store's own record type; the writing operations accept
    // only records made here.
    virtual AccountPtr CreateAccountObject() = 0;

    virtual void GetAccount(const std::string& username, const AccountCallback& callback) = 0;
    // An empty token finds no account.
    virtual void GetAccountByToken(const std::string& token, const AccountCallback& callback) = 0;
    virtual void GetAccountByEmail(const std::string& email, const AccountCallback& callback) = 0;

    // Replaces any reset record of the account's e-mail; no code leaves a record without one.
    virtual void SavePasswordResetCode(const AccountPtr& account, const std::optional<std::string>& code,
                                       const DoneCallback& done) = 0;
    virtual void GetPasswordResetData(const std::string& email, const PasswordResetCallback& callback) = 0;

    virtual void SaveEmailConfirmationCode(const std::string& email, const std::string& code,
                                           const DoneCallback& done) = 0;
    virtual void GetEmailConfirmationCode(const std::string& email, const CodeCallback& callback) = 0;

    // Writes every field of an existing account.
    virtual void UpdateAccount(const AccountPtr& account, const DoneCallback& done) = 0;
    // Adds the account. A taken user name (or e-mail address) raises StoreError and
    // writes nothing; done is then not called.
    virtual void InsertNewAccount(const AccountPtr& account, const DoneCallback& done) = 0;
    // Sets the record's token and writes the account as UpdateAccount does.
    virtual void InsertToken(const AccountPtr& account, const std::string& token, const DoneCallback& done) = 0;
};

}  // namespace zarvo
