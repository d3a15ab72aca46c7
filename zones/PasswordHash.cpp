/*
 * Derives and checks salted password hashes stored as one text of three parts. Create writes its
 * iteration count into the text and Validate derives with the count it reads back, so texts made
 * with another count, up to the limit, still verify.
 */
#include "zones/PasswordHash.hpp"

#include "engine/crypto/Base64.hpp"
#include "engine/crypto/ConstantTime.hpp"
#include "engine/crypto/Pbkdf2.hpp"
#include "engine/crypto/SecureRandom.hpp"

#include <charconv>

namespace zarvo {

std::optional<std::string> PasswordHash::Create(std::string_view password) {
    auto salt = engine::crypto::SecureRandom::Generate(kSaltBytes);
    if (!salt) return std::nullopt;
    auto hash = engine::crypto::Pbkdf2::HmacSha1(engine::crypto::AsBytes(password), *salt, kIterations, kHashBytes);
    if (!hash) return std::nullopt;
    return std::to_string(kIterations) + ":" + engine::crypto::Base64::Encode(*salt) + ":" +
           engine::crypto::Base64::Encode(*hash);
}

bool PasswordHash::Validate(std::string_view password, std::string_view stored) {
    const auto first = stored.find(':');
    if (first == std::string_view::npos) return false;
    const auto second = stored.find(':', first + 1);
    // Exactly two colons are accepted; Base64 has none of its own, so a third means a malformed
    // text.
    if (second == std::string_view::npos || stored.find(':', second + 1) != std::string_view::npos) return false;

    const std::string_view countText = stored.substr(0, first);
    std::uint32_t iterations = 0;
    const auto [end, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), iterations);
    // The number must fill the whole part: "1000x" is refused although 1000 could be read from it.
    if (ec != std::errc() || end != countText.data() + countText.size()) return false;
    if (iterations == 0 || iterations > kMaxIterations) return false;

    const auto salt = engine::crypto::Base64::Decode(stored.substr(first + 1, second - first - 1));
    const auto expected = engine::crypto::Base64::Decode(stored.substr(second + 1));
    // The length must equal that of the hash derived below for the two to be comparable.
    if (!salt || !expected || expected->size() != kHashBytes) return false;

    const auto actual =
        engine::crypto::Pbkdf2::HmacSha1(engine::crypto::AsBytes(password), *salt, iterations, kHashBytes);
    return actual && engine::crypto::ConstantTime::Equals(*actual, *expected);
}

}  // namespace zarvo
