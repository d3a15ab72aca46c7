/*
 * Turns a password into a text that carries its own iteration count and salt, and checks a
 * password by repeating the derivation with the values read back from that text. A malformed text
 * or a failed primitive throws, while a readable text whose hash does not match returns false.
 * Nothing is kept between calls. The salted SHA-256 helper stands apart from the password format.
 */
#include "framework/security/PasswordHash.hpp"

#include <charconv>
#include <utility>

#include "engine/crypto/Base64.hpp"
#include "engine/crypto/ConstantTime.hpp"
#include "engine/crypto/Pbkdf2.hpp"
#include "engine/crypto/SecureRandom.hpp"
#include "engine/crypto/Sha256.hpp"
#include "framework/security/SecurityError.hpp"

namespace zarvo {
namespace {

namespace crypto = engine::crypto;
using Bytes = PasswordHash::Bytes;

std::uint32_t ParseIterations(std::string_view text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // More work than this is refused, so that a damaged stored text cannot stall the process.
    constexpr std::uint32_t kMaxIterations = 1'000'000;
    // The whole field must be one decimal number: "1000x" stops before the x and fails ptr != end,
    // "-5" is a parse error, and "4294967296" overflows 32 bits and sets ec. Zero parses but is
    // refused.
    if (text.empty() || ec != std::errc{} || ptr != end || value == 0 || value > kMaxIterations) {
        throw SecurityError("Password hash has an invalid iteration count");
    }
    return value;
}

crypto::Bytes DecodePart(std::string_view text) {
    auto bytes = crypto::Base64::Decode(text);
    if (!bytes) throw SecurityError("Password hash is not valid Base64");
    return std::move(*bytes);
}

}  // namespace

std::string PasswordHash::CreateHash(std::string_view password) {
    auto salt = crypto::SecureRandom::Generate(SALT_BYTE_SIZE);
    if (!salt) throw SecurityError("Failed to draw a password salt");
    auto hash = crypto::Pbkdf2::HmacSha1(crypto::AsBytes(password), *salt, PBKDF2_ITERATIONS, HASH_BYTE_SIZE);
    if (!hash) throw SecurityError("Failed to hash the password");
    std::string text = std::to_string(PBKDF2_ITERATIONS);
    text += ':';
    text += crypto::Base64::Encode(*salt);
    text += ':';
    text += crypto::Base64::Encode(*hash);
    return text;
}

bool PasswordHash::ValidatePassword(std::string_view password, std::string_view correctHash) {
    std::string_view parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
    // Splits on ':' one part at a time. For "1000:AAAA:BBBB" the parts start at 0, 5 and 10, and
    // the last find returns npos, so substr runs to the end of the text. A fourth part throws
    // before it could be written past the array; an empty text yields one empty part and fails the
    // count check below.
    while (true) {
        const std::size_t colon = correctHash.find(':', start);
        const std::string_view part = correctHash.substr(start, colon - start);
        if (count == 3) throw SecurityError("Password hash does not have three parts");
        parts[count++] = part;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (count != 3) throw SecurityError("Password hash does not have three parts");

    const std::uint32_t iterations = ParseIterations(parts[ITERATION_INDEX]);
    const Bytes salt = DecodePart(parts[SALT_INDEX]);
    const Bytes stored = DecodePart(parts[PBKDF2_INDEX]);
    // A shortened (or lengthened) hash part would weaken the check; it never matches.
    if (stored.size() != static_cast<std::size_t>(HASH_BYTE_SIZE)) return false;

    // The count stored in the text is used, not PBKDF2_ITERATIONS, so a text made with another
    // count still verifies.
    auto derived = crypto::Pbkdf2::HmacSha1(crypto::AsBytes(password), salt, iterations, stored.size());
    if (!derived) throw SecurityError("Failed to hash the password");
    return crypto::ConstantTime::Equals(*derived, stored);
}

Bytes PasswordHash::SaltedSha256(std::string_view value, ByteView salt) {
    return SaltedSha256(crypto::AsBytes(value), salt);
}

Bytes PasswordHash::SaltedSha256(ByteView value, ByteView salt) {
    auto digest = crypto::Sha256::Hash({value, salt});
    if (!digest) throw SecurityError("Failed to hash the value");
    return Bytes(digest->begin(), digest->end());
}

}  // namespace zarvo
