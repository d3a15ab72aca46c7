#pragma once
// The account store in a MongoDB database: collections "accounts" (unique UsernameKey and
// EmailKey: the lower-cased, trimmed name and address, so that Bob and bob cannot both
// exist), "pswResetCodes" and "emailConfirmations". Lookups by name and address ignore
// letter case through the same keys. Tokens and codes are kept as SHA-256 digests.
#include <string>

#include "framework/master/stores/DocumentAuthDb.hpp"

namespace zarvo {

class AccountDataMongo final : public StoredAccount {};

class AuthDbMongo final : public DocumentAuthDb {
public:
    // Connects on the worker and waits for it; raises StoreError when the server cannot be
    // reached.
    AuthDbMongo(std::shared_ptr<StoreWorker> worker, const std::string& connectionString, const std::string& database);

protected:
    std::shared_ptr<StoredAccount> NewRecord() const override { return std::make_shared<AccountDataMongo>(); }
    bool IsOwn(const IAccountData& account) const override {
        return dynamic_cast<const AccountDataMongo*>(&account) != nullptr;
    }
};

}  // namespace zarvo
