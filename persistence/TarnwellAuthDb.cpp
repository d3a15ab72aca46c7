/*
 * Turns each account request into a job for the database worker and hands the worker the caller's
 * callback. Reads capture their key by value and wrap the record found as an account pointer.
 * Writes of whole records go through Write, which checks that the record is this store's type,
 * copies it and runs the given database function on the copy. Even a refusal travels through the
 * worker, so every request is answered by the same path.
 */
#include "persistence/TarnwellAuthDb.hpp"

#include "persistence/Database.hpp"
#include "persistence/TarnwellAccountData.hpp"

namespace zarvo {
namespace {

// The stored fields of a record as they are now: the worker writes this copy, so that
// the caller may go on changing its record meanwhile.
std::shared_ptr<const TarnwellAccountData> Snapshot(const TarnwellAccountData& record) {
    // Properties and change listeners are not copied: the worker's copy has no listeners to call
    // from its thread.
    auto copy = std::make_shared<TarnwellAccountData>();
    copy->SetUsername(record.Username());
    copy->SetPassword(record.Password());
    copy->SetEmail(record.Email());
    copy->SetToken(record.Token());
    copy->SetIsAdmin(record.IsAdmin());
    copy->SetIsGuest(record.IsGuest());
    copy->SetIsEmailConfirmed(record.IsEmailConfirmed());
    return copy;
}

}  // namespace

TarnwellAuthDb::TarnwellAuthDb(std::shared_ptr<DatabaseWorker> worker) : worker_(std::move(worker)) {}

TarnwellAccountData* TarnwellAuthDb::Own(const AccountPtr& account) {
    // A dynamic_cast of a null pointer gives nullptr, so a missing account and a foreign one take
    // the same refusal path.
    return dynamic_cast<TarnwellAccountData*>(account.get());
}

void TarnwellAuthDb::RefuseForeign(const DoneCallback& done) {
    // Through the worker, so that the refusal keeps its place among the answers.
    worker_->Run<void>([] { throw StoreError(StoreError::ErrorKind::Other, "account record not made by this store"); },
                       done);
}

void TarnwellAuthDb::Write(const AccountPtr& account, const DoneCallback& done,
                           void (*write)(const IAccountData& record)) {
    const TarnwellAccountData* own = Own(account);
    if (own == nullptr) return RefuseForeign(done);
    // The capture is evaluated here, during the call, while the body runs later on the worker. If
    // the caller sets another e-mail right after this returns, the job still writes the old one.
    worker_->Run<void>([record = Snapshot(*own), write] { write(*record); }, done);
}

IAuthDatabase::AccountPtr TarnwellAuthDb::CreateAccountObject() { return std::make_shared<TarnwellAccountData>(); }

void TarnwellAuthDb::GetAccount(const std::string& username, const AccountCallback& callback) {
    // The key is captured by value, because the caller's string may be gone by the time the worker
    // runs the job.
    worker_->Run<AccountPtr>([username] { return AccountPtr(Database::MultipleSceneAddOn_GetAccount(username)); },
                             callback);
}

void TarnwellAuthDb::GetAccountByToken(const std::string& token, const AccountCallback& callback) {
    worker_->Run<AccountPtr>([token] { return AccountPtr(Database::MultipleSceneAddOn_GetAccountByToken(token)); },
                             callback);
}

void TarnwellAuthDb::GetAccountByEmail(const std::string& email, const AccountCallback& callback) {
    worker_->Run<AccountPtr>([email] { return AccountPtr(Database::MultipleSceneAddOn_GetAccountByEmail(email)); },
                             callback);
}

void TarnwellAuthDb::SavePasswordResetCode(const AccountPtr& account, const std::optional<std::string>& code,
                                           const DoneCallback& done) {
    const TarnwellAccountData* own = Own(account);
    if (own == nullptr) return RefuseForeign(done);
    // Only the e-mail is needed as the key, so it is copied alone instead of taking a full
    // snapshot. The code is passed on as it is, none included.
    worker_->Run<void>(
        [email = own->Email(), code] { Database::MultipleSceneAddOn_SavePasswordResetCode(email, code); }, done);
}

void TarnwellAuthDb::GetPasswordResetData(const std::string& email, const PasswordResetCallback& callback) {
    worker_->Run<std::shared_ptr<IPasswordResetData>>(
        [email]() -> std::shared_ptr<IPasswordResetData> {
            // The record is made before the lookup and returned whatever the lookup finds, so
            // callers test Code() and not the pointer.
            auto record = std::make_shared<PasswordResetData>();
            record->SetEmail(email);
            record->SetCode(Database::MultipleSceneAddOn_GetPasswordResetCode(email));
            return record;
        },
        callback);
}

void TarnwellAuthDb::SaveEmailConfirmationCode(const std::string& email, const std::string& code,
                                               const DoneCallback& done) {
    worker_->Run<void>([email, code] { Database::MultipleSceneAddOn_SaveEmailConfirmationCode(email, code); }, done);
}

void TarnwellAuthDb::GetEmailConfirmationCode(const std::string& email, const CodeCallback& callback) {
    worker_->Run<std::optional<std::string>>(
        [email] { return Database::MultipleSceneAddOn_GetEmailConfirmationCode(email); }, callback);
}

void TarnwellAuthDb::UpdateAccount(const AccountPtr& account, const DoneCallback& done) {
    Write(account, done, &Database::MultipleSceneAddOn_UpdateAccount);
}

void TarnwellAuthDb::InsertNewAccount(const AccountPtr& account, const DoneCallback& done) {
    Write(account, done, &Database::MultipleSceneAddOn_InsertAccount);
}

// The token is set on the caller's record before Write takes its snapshot; the other way round,
// the old token would be written. For example, UpdateAccount with token "a" followed by
// InsertToken with "b" queues two copies, holding "a" and then "b". The caller's record keeps the
// new token even when the write fails, and the copy carries its other current fields too. A
// foreign record is left untouched, and Write refuses it.
void TarnwellAuthDb::InsertToken(const AccountPtr& account, const std::string& token, const DoneCallback& done) {
    if (TarnwellAccountData* own = Own(account)) own->SetToken(token);
    Write(account, done, &Database::MultipleSceneAddOn_UpdateAccount);
}

}  // namespace zarvo
