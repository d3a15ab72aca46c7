#pragma once
// The account store in "auth.db": collections "accounts" (unique Username and Email,
// letter case and surrounding blanks ignored), "resets" and "emailConf" (unique Email, the
// same rule). Tokens and codes are kept as SHA-256 digests. `lower` folds ASCII letters
// only: "ÉMILE" and "émile" are two names (Korean has no case).
#include <filesystem>

#include "framework/master/stores/DocumentAuthDb.hpp"

namespace zarvo {

class AccountDataFile final : public StoredAccount {};

class AuthDbFile final : public DocumentAuthDb {
public:
    // Opens (or makes) the file on the worker and waits for it; raises StoreError when
    // it cannot.
    AuthDbFile(std::shared_ptr<StoreWorker> worker, const std::filesystem::path& file);

protected:
    std::shared_ptr<StoredAccount> NewRecord() const override { return std::make_shared<AccountDataFile>(); }
    bool IsOwn(const IAccountData& account) const override {
        return dynamic_cast<const AccountDataFile*>(&account) != nullptr;
    }
};

}  // namespace zarvo
