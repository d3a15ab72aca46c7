#pragma once
// The framework's security API: the AES envelope of log-in, registration and
// password-change bodies, the stored password hash text and SHA-256 helpers.
//
// Envelope bytes: [16 as int32 little-endian][16 IV bytes][AES-256-CBC/PKCS#7 of
// ([N as int32 big-endian][N data bytes])], the key derived by PBKDF2-HMAC-SHA1 over the
// UTF-8 shared secret with the shared salt setting, 1000 iterations, 32 bytes.
// Password hash text: "1000:" Base64(24-byte salt) ":" Base64(24-byte PBKDF2 hash).
//
// The static operations throw SecurityError on every failure; they may be called from
// any thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/client/SecurityError.hpp"

namespace zarvo {

class KelSecurity {
public:
    using Bytes = std::vector<std::uint8_t>;
    using ByteView = std::span<const std::uint8_t>;

    static constexpr int SALT_BYTE_SIZE = 24;
    static constexpr int HASH_BYTE_SIZE = 24;
    static constexpr int PBKDF2_ITERATIONS = 1000;
    static constexpr int ITERATION_INDEX = 0;
    static constexpr int SALT_INDEX = 1;
    static constexpr int PBKDF2_INDEX = 2;
    // The AES key-derivation salt both ends use unless configured otherwise.
    static constexpr std::string_view DefaultSalt = "w3195573pqR2x8";

    // The salt of the AES key derivation. Client and master must agree on it; set it
    // at start-up, before any envelope is made or opened.
    static void SetSalt(std::string_view salt);
    static std::string Salt();

    static Bytes EncryptAES(ByteView rawData, std::string_view sharedSecret);
    // Throws SecurityError for bytes shorter than the IV length ("Stream did not contain
    // properly formatted byte array"), an IV shorter than announced ("Did not read byte
    // array properly"), an IV length other than 16, or a body that does not decrypt
    // under this secret (padding, or an inner length that disagrees with the size).
    static Bytes DecryptAES(ByteView encryptedData, std::string_view sharedSecret);

    // The text envelope: IV length and IV as above, then the encrypted UTF-8 text
    // without a length; the whole as Base64.
    static std::string EncryptStringAES(std::string_view plainText, std::string_view sharedSecret);
    static std::string DecryptStringAES(std::string_view cipherText, std::string_view sharedSecret);

    // A new password hash text with a fresh salt from the cryptographic generator.
    static std::string CreateHash(std::string_view password);
    // Constant-time check of a password against a hash text; a hash part that is not
    // HASH_BYTE_SIZE bytes never matches. Throws SecurityError for a text that is not
    // three ':'-separated parts, an iteration count that is not a positive decimal
    // number, or bad Base64.
    static bool ValidatePassword(std::string_view password, std::string_view correctHash);

    // SHA-256 of the value (a text as UTF-8) followed by the salt bytes.
    static Bytes Hash(std::string_view value, ByteView salt);
    static Bytes Hash(ByteView value, ByteView salt);
};

}  // namespace zarvo
