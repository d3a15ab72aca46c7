#pragma once
// The account store over a document database (the file store and the MongoDB store share
// it; they differ in their backend and collection names). User names and e-mail addresses
// are found and kept unique without regard to letter case or surrounding blanks; tokens
// and codes are stored as SHA-256 digests and compared as digests, and an absent token is
// null and never matches. Work runs on the store's worker, whose thread owns the backend;
// callbacks arrive on the main loop in the order of the calls (see IAuthDatabase).
#include <functional>
#include <memory>
#include <string>

#include "framework/master/accounts/IAuthDatabase.hpp"
#include "framework/master/stores/IDocumentBackend.hpp"
#include "framework/master/stores/StoreWorker.hpp"
#include "framework/master/stores/StoredAccount.hpp"

namespace zarvo {

class DocumentAuthDb : public IAuthDatabase {
public:
    struct Collections {
        std::string accounts, resets, confirmations;
    };
    using Backend = std::shared_ptr<IDocumentBackend>;

    // `backend` is used on the worker's thread only.
    DocumentAuthDb(std::shared_ptr<StoreWorker> worker, Backend backend, Collections collections);

    void GetAccount(const std::string& username, const AccountCallback& callback) override;
    void GetAccountByToken(const std::string& token, const AccountCallback& callback) override;
    void GetAccountByEmail(const std::string& email, const AccountCallback& callback) override;
    void SavePasswordResetCode(const AccountPtr& account, const std::optional<std::string>& code,
                               const DoneCallback& done) override;
    // The record holds the code's digest; none when the address has no record.
    void GetPasswordResetData(const std::string& email, const PasswordResetCallback& callback) override;
    void SaveEmailConfirmationCode(const std::string& email, const std::string& code,
                                   const DoneCallback& done) override;
    // The stored digest of the code.
    void GetEmailConfirmationCode(const std::string& email, const CodeCallback& callback) override;
    bool ConfirmationCodeMatches(const std::optional<std::string>& stored, std::string_view code) const override;
    void UpdateAccount(const AccountPtr& account, const DoneCallback& done) override;
    void InsertNewAccount(const AccountPtr& account, const DoneCallback& done) override;
    void InsertToken(const AccountPtr& account, const std::string& token, const DoneCallback& done) override;

protected:
    // A new record of the store's own type, and whether a record is one.
    virtual std::shared_ptr<StoredAccount> NewRecord() const = 0;
    virtual bool IsOwn(const IAccountData& account) const = 0;

public:
    AccountPtr CreateAccountObject() override { return NewRecord(); }

private:
    void Find(const std::string& field, IDocumentBackend::Match match, std::string value,
              const AccountCallback& callback);
    void SaveCode(const std::string& collection, const std::string& email, const std::optional<std::string>& code,
                  const DoneCallback& done);
    // The record as this store's own, or nullptr after answering `done` with an error.
    StoredAccount* Own(const AccountPtr& account, const DoneCallback& done);

    std::shared_ptr<StoreWorker> worker_;
    Backend backend_;
    Collections collections_;
};

}  // namespace zarvo
