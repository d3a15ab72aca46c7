#include "persistence/TarnwellAuthDb.hpp"

#include "persistence/Database.hpp"
#include "persistence/TarnwellAccountData.hpp"


namespace zarvo {
namespace {

template <class Callback, class... Args>
void Call(const Callback& callback, Args&&... args) {
    if (callback) callback(std::forward<Args>(args)...);
}

}  // namespace

TarnwellAccountData& TarnwellAuthDb::Own(const AccountPtr& account) {
    auto* own = dynamic_cast<TarnwellAccountData*>(account.get());
    if (own == nullptr) throw StoreError(StoreError::ErrorKind::Other, "account record not made by this store");
    return *own;
}

IAuthDatabase::AccountPtr TarnwellAuthDb::CreateAccountObject() { return std::make_shared<TarnwellAccountData>(); }

void TarnwellAuthDb::GetAccount(const std::string& username, const AccountCallback& callback) {
    Call(callback, Database::MultipleSceneAddOn_GetAccount(username));
}

void TarnwellAuthDb::GetAccountByToken(const std::string& token, const AccountCallback& callback) {
    Call(callback, Database::MultipleSceneAddOn_GetAccountByToken(token));
}

void TarnwellAuthDb::GetAccountByEmail(const std::string& email, const AccountCallback& callback) {
    Call(callback, Database::MultipleSceneAddOn_GetAccountByEmail(email));
}

void TarnwellAuthDb::SavePasswordResetCode(const AccountPtr& account, const std::optional<std::string>& code,
                                           const DoneCallback& done) {
    Database::MultipleSceneAddOn_SavePasswordResetCode(Own(account).Email(), code);
    Call(done);
}

void TarnwellAuthDb::GetPasswordResetData(const std::string& email, const PasswordResetCallback& callback) {
    auto record = std::make_shared<PasswordResetData>();
    record->SetEmail(email);
    record->SetCode(Database::MultipleSceneAddOn_GetPasswordResetCode(email));
    Call(callback, std::move(record));
}

void TarnwellAuthDb::SaveEmailConfirmationCode(const std::string& email, const std::string& code,
                                               const DoneCallback& done) {
    Database::MultipleSceneAddOn_SaveEmailConfirmationCode(email, code);
    Call(done);
}

void TarnwellAuthDb::GetEmailConfirmationCode(const std::string& email, const CodeCallback& callback) {
    Call(callback, Database::MultipleSceneAddOn_GetEmailConfirmationCode(email));
}

void TarnwellAuthDb::UpdateAccount(const AccountPtr& account, const DoneCallback& done) {
    Database::MultipleSceneAddOn_UpdateAccount(Own(account));
    Call(done);
}

void TarnwellAuthDb::InsertNewAccount(const AccountPtr& account, const DoneCallback& done) {
    Database::MultipleSceneAddOn_InsertAccount(Own(account));
    Call(done);
}

void TarnwellAuthDb::InsertToken(const AccountPtr& account, const std::string& token, const DoneCallback& done) {
    TarnwellAccountData& own = Own(account);
    own.SetToken(token);
    Database::MultipleSceneAddOn_UpdateAccount(own);
    Call(done);
}

}  // namespace zarvo
