#pragma once
// Password encryption of short texts. A message is the Base64 text of
//   salt (16 random bytes) | IV (16 random bytes) | AES-256-CBC ciphertext | HMAC-SHA256 (32)
// where the AES key and the HMAC key are the 64 bytes PBKDF2-HMAC-SHA1 derives from the
// password and the message's salt in 100,000 iterations, the plaintext is the text's
// UTF-16 little-endian bytes and the HMAC covers IV and ciphertext. Decrypt checks the HMAC
// before it decrypts. The decryption password is a setting with no built-in value.
//
// Failures (a missing password, bad Base64, a message altered or made with another
// password) throw std::runtime_error. The derivation takes tens of milliseconds: keep it
// off the frame loop.
#include <string>
#include <string_view>

namespace zarvo::Mossgate {

class AES_SymmetricEncryption {
public:
    static constexpr unsigned kIterations = 100000;

    static std::string Encrypt(std::string_view clearText, std::string_view encryptionKey);
    // With the password set by SetDecryptionPassword.
    static std::string Decrypt(std::string_view cipherText);
    static std::string Decrypt(std::string_view cipherText, std::string_view password);
    static void SetDecryptionPassword(std::string password);

    AES_SymmetricEncryption() = delete;
};

}  // namespace zarvo::Mossgate
