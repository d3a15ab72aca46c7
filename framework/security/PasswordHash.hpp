#pragma once
// The stored password hash text, the one form in which the system keeps a password:
// "1000:" Base64(24-byte salt) ":" Base64(24-byte PBKDF2-HMAC-SHA1 hash). Also the
// salted SHA-256 helper. Every operation throws SecurityError on failure and may be
// called from any thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/security/SecurityError.hpp"

namespace zarvo {

class PasswordHash {
public:
    using Bytes = std::vector<std::uint8_t>;
    using ByteView = std::span<const std::uint8_t>;

    static constexpr int SALT_BYTE_SIZE = 24;
    static constexpr int HASH_BYTE_SIZE = 24;
    static constexpr int PBKDF2_ITERATIONS = 1000;
    static constexpr int ITERATION_INDEX = 0;
    static constexpr int SALT_INDEX = 1;
    static constexpr int PBKDF2_INDEX = 2;

    // A new hash text with a fresh salt from the cryptographic generator.
    static std::string CreateHash(std::string_view password);
    // Constant-time check of a password against a hash text; a hash part that is not
    // HASH_BYTE_SIZE bytes never matches. Throws for a text that is not three
    // ':'-separated parts, an iteration count that is not a positive decimal number (or
    // above a million), or bad Base64.
    static bool ValidatePassword(std::string_view password, std::string_view correctHash);

    // SHA-256 of the value (a text as UTF-8) followed by the salt bytes.
    static Bytes SaltedSha256(std::string_view value, ByteView salt);
    static Bytes SaltedSha256(ByteView value, ByteView salt);

    PasswordHash() = delete;
};

}  // namespace zarvo
