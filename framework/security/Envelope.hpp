#pragma once
// The AES envelope of log-in, registration and password-change bodies, shared by the
// client and the master.
//
// Envelope bytes: [16 as int32 little-endian][16 IV bytes][AES-256-CBC/PKCS#7 of
// ([N as int32 big-endian][N data bytes])], the key derived by PBKDF2-HMAC-SHA1 over the
// UTF-8 shared secret with the shared salt setting, 1000 iterations, 32 bytes.
//
// Every operation throws SecurityError on failure and may be called from any thread.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/security/SecurityError.hpp"

namespace zarvo {

class Envelope {
public:
    using Bytes = std::vector<std::uint8_t>;
    using ByteView = std::span<const std::uint8_t>;

    static constexpr int KeyIterations = 1000;
    // The key-derivation salt both ends use unless configured otherwise.
    static constexpr std::string_view DefaultSalt = "w3195573pqR2x8";

    // The salt of the key derivation. Client and master must agree on it; set it at
    // start-up, before any envelope is made or opened.
    static void SetSalt(std::string_view salt);
    static std::string Salt();

    // The AES key, derived from a shared key text with the salt setting. Deriving it
    // costs as much as a password check; a connection derives it once and keeps it.
    struct Key {
        std::array<std::uint8_t, 32> bytes{};
        bool operator==(const Key&) const = default;
    };
    static Key DeriveKey(std::string_view sharedSecret);

    // The key-text forms derive the key and call the Key forms.
    static Bytes Encrypt(ByteView rawData, std::string_view sharedSecret);
    static Bytes Encrypt(ByteView rawData, const Key& key);
    // Throws for bytes shorter than the IV length ("Stream did not contain properly
    // formatted byte array"), an IV shorter than announced ("Did not read byte array
    // properly"), an IV length other than 16, or a body that does not decrypt under this
    // key (padding, or an inner length that disagrees with the size).
    static Bytes Decrypt(ByteView encryptedData, std::string_view sharedSecret);
    static Bytes Decrypt(ByteView encryptedData, const Key& key);

    // The text envelope: IV length and IV as above, then the encrypted UTF-8 text
    // without a length; the whole as Base64.
    static std::string EncryptString(std::string_view plainText, std::string_view sharedSecret);
    static std::string DecryptString(std::string_view cipherText, std::string_view sharedSecret);

    Envelope() = delete;
};

}  // namespace zarvo
