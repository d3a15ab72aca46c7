#pragma once
// An account store. Every operation calls its callback exactly once, later (never
// before it returns), on the main loop, and the callbacks of one store run in the order
// their operations were called: a read submitted after a write sees that write. Slow
// work (statements, the file's fdatasync) runs off the main loop meanwhile, so what
// the caller knew when it called may have changed when the callback runs (the peer
// gone, the user logged in elsewhere): callbacks check again. A failure of the
// underlying database reaches the callback as a StoreResult holding the StoreError
// (its kind tells a taken name from a broken file); the operations never raise.
// An empty callback is allowed where the caller does not care for the outcome.
#include "framework/master/accounts/IAccountData.hpp"
#include "framework/master/accounts/IPasswordResetData.hpp"
#include "framework/master/accounts/StoreResult.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

class IAuthDatabase {
public:
    using AccountPtr = std::shared_ptr<IAccountData>;
    using AccountCallback = std::function<void(StoreResult<AccountPtr>)>;  // nullptr: no such account
    using PasswordResetCallback = std::function<void(StoreResult<std::shared_ptr<IPasswordResetData>>)>;
    using CodeCallback = std::function<void(StoreResult<std::optional<std::string>>)>;
    using DoneCallback = std::function<void(StoreResult<>)>;

    virtual ~IAuthDatabase() = default;

    // A new empty record of this store's own record type, at once; the writing
    // operations accept only records made here (others get an error of kind Other). They
    // write the record's fields as they are at the call.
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
    // Whether `code` is the confirmation code that GetEmailConfirmationCode gave as
    // `stored` (which may be a digest of it in stores that keep digests).
    virtual bool ConfirmationCodeMatches(const std::optional<std::string>& stored, std::string_view code) const;

    // Writes every field of an existing account.
    virtual void UpdateAccount(const AccountPtr& account, const DoneCallback& done) = 0;
    // Adds the account. A taken user name (or e-mail address) writes nothing and gives
    // done a StoreError of kind UniqueViolation.
    virtual void InsertNewAccount(const AccountPtr& account, const DoneCallback& done) = 0;
    // Sets the record's token and writes the account as UpdateAccount does.
    virtual void InsertToken(const AccountPtr& account, const std::string& token, const DoneCallback& done) = 0;
};

}  // namespace zarvo
