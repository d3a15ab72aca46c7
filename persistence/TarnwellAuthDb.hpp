#pragma once
// The game's account store over the SQLite database. Its statements run on the database
// worker, whose callbacks arrive on the main loop in the order of the calls (see
// IAuthDatabase); a database failure (a taken user name or e-mail address above all)
// reaches the callback as a StoreError. The writing operations take only records made
// by CreateAccountObject and write a copy of their fields taken at the call.
#include "framework/master/accounts/IAuthDatabase.hpp"
#include "persistence/DatabaseWorker.hpp"

#include <memory>

namespace zarvo {

class TarnwellAccountData;

class TarnwellAuthDb final : public IAuthDatabase {
public:
    class PasswordResetData final : public IPasswordResetData {
    public:
        const std::string& Email() const override { return email_; }
        void SetEmail(std::string value) override { email_ = std::move(value); }
        const std::optional<std::string>& Code() const override { return code_; }
        void SetCode(std::optional<std::string> value) override { code_ = std::move(value); }

    private:
        std::string email_;
        std::optional<std::string> code_;
    };

    explicit TarnwellAuthDb(std::shared_ptr<DatabaseWorker> worker);

    AccountPtr CreateAccountObject() override;

    void GetAccount(const std::string& username, const AccountCallback& callback) override;
    void GetAccountByToken(const std::string& token, const AccountCallback& callback) override;
    void GetAccountByEmail(const std::string& email, const AccountCallback& callback) override;

    void SavePasswordResetCode(const AccountPtr& account, const std::optional<std::string>& code,
                               const DoneCallback& done) override;
    // Always a record; its code is none when the e-mail has no stored code.
    void GetPasswordResetData(const std::string& email, const PasswordResetCallback& callback) override;

    void SaveEmailConfirmationCode(const std::string& email, const std::string& code,
                                   const DoneCallback& done) override;
    void GetEmailConfirmationCode(const std::string& email, const CodeCallback& callback) override;

    void UpdateAccount(const AccountPtr& account, const DoneCallback& done) override;
    void InsertNewAccount(const AccountPtr& account, const DoneCallback& done) override;
    void InsertToken(const AccountPtr& account, const std::string& token, const DoneCallback& done) override;

private:
    // The account as this store's own record; nullptr for nullptr or another store's.
    static TarnwellAccountData* Own(const AccountPtr& account);
    // Answers `done` with the error of a record this store did not make.
    void RefuseForeign(const DoneCallback& done);
    // Runs `write` on a copy of the account's fields.
    void Write(const AccountPtr& account, const DoneCallback& done, void (*write)(const IAccountData& record));

    std::shared_ptr<DatabaseWorker> worker_;
};

}  // namespace zarvo
