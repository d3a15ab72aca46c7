/*
 * Hashes a secret to its digest text and checks a typed secret by hashing it the same way and
 * comparing the two texts.
 */
#include "framework/master/stores/SecretDigest.hpp"

#include "engine/base/Hex.hpp"
#include "engine/crypto/ConstantTime.hpp"
#include "engine/crypto/Sha256.hpp"

namespace zarvo {

std::optional<std::string> SecretDigest::Of(std::string_view secret) {
    if (secret.empty()) return std::nullopt;
    const auto digest = engine::crypto::Sha256::Hash({engine::crypto::AsBytes(secret)});
    // A failed hash looks like an empty secret to the caller, and Matches then answers false.
    if (!digest) return std::nullopt;
    return engine::Hex::Encode(*digest);
}

bool SecretDigest::Matches(std::string_view digest, std::string_view secret) {
    const auto expected = Of(secret);
    if (!expected || digest.empty()) return false;
    return engine::crypto::ConstantTime::Equals(engine::crypto::AsBytes(*expected), engine::crypto::AsBytes(digest));
}

}  // namespace zarvo
