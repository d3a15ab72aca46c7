/*
 * Stores accounts, password reset codes and confirmation codes as JSON documents in a backend with
 * three collections. Each public call packs its input into a job for the StoreWorker and gets the
 * result in a completion that ends in the caller's callback. Jobs capture copies and the shared
 * backend, not this object or the caller's account. Tokens and codes are looked up and saved as
 * digests, and names and addresses are matched in folded form.
 */
#include "framework/master/stores/DocumentAuthDb.hpp"

#include "framework/master/stores/AccountDocument.hpp"
#include "framework/master/stores/SecretDigest.hpp"
#include "framework/master/stores/StoredResetData.hpp"

namespace zarvo {
namespace {

using Match = IDocumentBackend::Match;

// Carries plain values from the job to the completion, where the account record itself is made.
struct Read {
    std::string id;
    StoredAccount::Fields fields;
};

}  // namespace

DocumentAuthDb::DocumentAuthDb(std::shared_ptr<StoreWorker> worker, Backend backend, Collections collections)
    : worker_(std::move(worker)), backend_(std::move(backend)), collections_(std::move(collections)) {}

// The shared lookup behind the three account getters. Not finding anything is no error: the
// callback gets a null account, while a failure arrives as the error of the result.
void DocumentAuthDb::Find(const std::string& field, Match match, std::string value, const AccountCallback& callback) {
    worker_->Run<std::optional<Read>>(
        [backend = backend_, collection = collections_.accounts, field, match, value = std::move(value)] {
            const auto found = backend->FindOne(collection, field, match, value);
            if (!found) return std::optional<Read>();
            return std::optional<Read>(Read{found->id, AccountDocument::FromJson(found->json)});
        },
        [this, callback](StoreResult<std::optional<Read>> result) {
            if (!callback) return;
            if (!result) return callback(result.Error());
            AccountPtr account;
            if (auto& read = result.Value()) {
                // The document's id goes into the record because UpdateAccount later needs it to
                // replace the right document.
                auto record = NewRecord();
                record->Id = read->id;
                record->Data = std::move(read->fields);
                account = record;
            }
            callback(account);
        });
}

void DocumentAuthDb::GetAccount(const std::string& username, const AccountCallback& callback) {
    Find("Username", Match::Folded, username, callback);
}

void DocumentAuthDb::GetAccountByToken(const std::string& token, const AccountCallback& callback) {
    // The document holds the token's digest, so the search needs the digest too, compared exactly.
    const auto digest = SecretDigest::Of(token);
    if (!digest) {  // no token matches no account
        // The empty job sends this answer through the worker like the others, so the callback does
        // not run inside this call.
        return worker_->Run<void>([] {},
                                  [callback](StoreResult<>) {
                                      if (callback) callback(AccountPtr());
                                  });
    }
    Find("Token", Match::Exact, *digest, callback);
}

void DocumentAuthDb::GetAccountByEmail(const std::string& email, const AccountCallback& callback) {
    Find("Email", Match::Folded, email, callback);
}

void DocumentAuthDb::SaveCode(const std::string& collection, const std::string& email,
                              const std::optional<std::string>& code, const DoneCallback& done) {
    // Digested before the job is built, so the job never carries the plain code. Without a code
    // the record is still written, with null in its place.
    const auto digest = code ? SecretDigest::Of(*code) : std::nullopt;
    worker_->Run<void>(
        [backend = backend_, collection, email, digest] {
            // Deleting first leaves one record per address; in the other order the new record
            // would be deleted as well. The folded match also removes one saved under other letter
            // case.
            backend->DeleteWhere(collection, "Email", Match::Folded, email);
            backend->Insert(collection, AccountDocument::CodeJson(email, digest, backend->NeedsKeys()));
        },
        done);
}

void DocumentAuthDb::SavePasswordResetCode(const AccountPtr& account, const std::optional<std::string>& code,
                                           const DoneCallback& done) {
    // The error is raised inside a job, so that it takes the same path to done as a failed write.
    if (!account) return worker_->Run<void>([] { throw StoreError(StoreError::ErrorKind::Other, "no account"); }, done);
    SaveCode(collections_.resets, account->Email(), code, done);
}

void DocumentAuthDb::GetPasswordResetData(const std::string& email, const PasswordResetCallback& callback) {
    worker_->Run<std::shared_ptr<IPasswordResetData>>(
        [backend = backend_, collection = collections_.resets, email]() -> std::shared_ptr<IPasswordResetData> {
            const auto found = backend->FindOne(collection, "Email", Match::Folded, email);
            if (!found) return nullptr;
            auto [address, digest] = AccountDocument::CodeFromJson(found->json);
            return std::make_shared<StoredResetData>(std::move(address), std::move(digest));
        },
        callback);
}

void DocumentAuthDb::SaveEmailConfirmationCode(const std::string& email, const std::string& code,
                                               const DoneCallback& done) {
    SaveCode(collections_.confirmations, email, code, done);
}

void DocumentAuthDb::GetEmailConfirmationCode(const std::string& email, const CodeCallback& callback) {
    worker_->Run<std::optional<std::string>>(
        [backend = backend_, collection = collections_.confirmations, email] {
            const auto found = backend->FindOne(collection, "Email", Match::Folded, email);
            // No record and a record with a null code give the same empty result.
            return found ? AccountDocument::CodeFromJson(found->json).second : std::nullopt;
        },
        callback);
}

bool DocumentAuthDb::ConfirmationCodeMatches(const std::optional<std::string>& stored, std::string_view code) const {
    // Without a stored code nothing matches, whatever was typed.
    return stored && SecretDigest::Matches(*stored, code);
}

// IsOwn has to come first, because the static_cast is only valid for records of this store's own
// type. On null the failure has already been handed on towards done, so callers just return.
StoredAccount* DocumentAuthDb::Own(const AccountPtr& account, const DoneCallback& done) {
    if (account && IsOwn(*account)) return static_cast<StoredAccount*>(account.get());
    worker_->Run<void>([] { throw StoreError(StoreError::ErrorKind::Other, "the record was not made by this store"); },
                       done);
    return nullptr;
}

void DocumentAuthDb::UpdateAccount(const AccountPtr& account, const DoneCallback& done) {
    StoredAccount* record = Own(account, done);
    if (record == nullptr) return;
    // The id and fields are copied now, so changes made to the account after this call do not slip
    // into the write.
    worker_->Run<void>(
        [backend = backend_, collection = collections_.accounts, id = record->Id, fields = record->Data] {
            // The id is empty until InsertNewAccount has succeeded, and without it there is no
            // document to replace.
            if (id.empty()) throw StoreError(StoreError::ErrorKind::Other, "the account is not stored yet");
            backend->Replace(collection, id, AccountDocument::ToJson(fields, backend->NeedsKeys()));
        },
        done);
}

void DocumentAuthDb::InsertNewAccount(const AccountPtr& account, const DoneCallback& done) {
    StoredAccount* record = Own(account, done);
    if (record == nullptr) return;
    // A weak pointer lets the caller drop the account while the insert runs. The document is
    // stored all the same and done is still called.
    std::weak_ptr<IAccountData> weak = account;
    worker_->Run<std::string>(
        [backend = backend_, collection = collections_.accounts, fields = record->Data] {
            return backend->Insert(collection, AccountDocument::ToJson(fields, backend->NeedsKeys()));
        },
        [weak, done](StoreResult<std::string> result) {
            if (result) {
                // The id is set before done runs, so done can already call UpdateAccount on the
                // new account.
                if (auto account = weak.lock()) static_cast<StoredAccount&>(*account).Id = result.Value();
            }
            if (!done) return;
            done(result ? StoreResult<>() : StoreResult<>(result.Error()));
        });
}

void DocumentAuthDb::InsertToken(const AccountPtr& account, const std::string& token, const DoneCallback& done) {
    // The token is set on the account first, since UpdateAccount copies the fields and writes the
    // whole document. A null account passes through to Own, which reports it.
    if (account) account->SetToken(token);
    UpdateAccount(account, done);
}

}  // namespace zarvo
