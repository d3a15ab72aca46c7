#pragma once
// A password-reset record of the document and MongoDB stores: the address and the digest
// of its code (none when the code was cleared); a typed code matches by its digest.
#include "framework/master/accounts/IPasswordResetData.hpp"
#include "framework/master/stores/SecretDigest.hpp"

namespace zarvo {

class StoredResetData final : public IPasswordResetData {
public:
    StoredResetData(std::string email, std::optional<std::string> digest)
        : email_(std::move(email)), digest_(std::move(digest)) {}

    const std::string& Email() const override { return email_; }
    void SetEmail(std::string value) override { email_ = std::move(value); }
    // The stored digest of the code.
    const std::optional<std::string>& Code() const override { return digest_; }
    void SetCode(std::optional<std::string> value) override { digest_ = std::move(value); }
    bool Matches(std::string_view code) const override { return digest_ && SecretDigest::Matches(*digest_, code); }

private:
    std::string email_;
    std::optional<std::string> digest_;
};

}  // namespace zarvo
