/*
 * Turns a text into a self-contained encrypted message and back, both ways through one key
 * derivation and one HMAC. Encryption draws a new salt and IV, derives two keys, encrypts, then
 * authenticates the result. Decryption cuts the message into the same parts by fixed sizes,
 * derives the keys from the salt it finds and compares the HMAC before touching the ciphertext.
 * The only state kept between calls is the stored decryption password.
 */
#include "presentation/crypto/AES_SymmetricEncryption.hpp"

#include <array>
#include <stdexcept>

#include "engine/base/Utf16.hpp"
#include "engine/crypto/Aes256Cbc.hpp"
#include "engine/crypto/Base64.hpp"
#include "engine/crypto/ConstantTime.hpp"
#include "engine/crypto/Pbkdf2.hpp"
#include "engine/crypto/SecureRandom.hpp"
#include "engine/crypto/Sha256.hpp"

namespace zarvo::Mossgate {
namespace {

using engine::crypto::Bytes;
using engine::crypto::ByteView;

// The shortest message is 16 + 16 + 16 + 32 = 80 bytes, with one block of ciphertext.
constexpr std::size_t kSalt = 16, kIv = 16, kMac = 32, kBlock = 16;

std::string& Password() {
    static std::string password;
    return password;
}

struct Keys {
    Bytes aes, mac;
};

// The same password and salt give the same 64 bytes, which is what lets Decrypt rebuild the keys.
// Bytes 0 to 31 encrypt and bytes 32 to 63 authenticate, so neither key serves both jobs.
Keys Derive(std::string_view password, ByteView salt) {
    auto bytes = engine::crypto::Pbkdf2::HmacSha1(engine::crypto::AsBytes(password), salt,
                                                  AES_SymmetricEncryption::kIterations, 64);
    if (!bytes) throw std::runtime_error("key derivation failed");
    return {Bytes(bytes->begin(), bytes->begin() + 32), Bytes(bytes->begin() + 32, bytes->end())};
}

// HMAC-SHA256 (RFC 2104) of the parts one after the other.
std::array<std::uint8_t, 32> Hmac(ByteView key, ByteView a, ByteView b) {
    // SHA-256 works on 64-byte blocks: the 32-byte key from Derive fills the first half and zeros
    // fill the rest. Keys must not exceed 64 bytes, as the loop takes no more.
    std::array<std::uint8_t, 64> ipad{}, opad{};
    for (std::size_t i = 0; i < key.size() && i < 64; ++i) ipad[i] = opad[i] = key[i];
    for (auto& x : ipad) x ^= 0x36;
    for (auto& x : opad) x ^= 0x5c;
    auto inner = engine::crypto::Sha256::Hash({ipad, a, b});
    if (!inner) throw std::runtime_error("hash failed");
    auto outer = engine::crypto::Sha256::Hash({opad, *inner});
    if (!outer) throw std::runtime_error("hash failed");
    return *outer;
}

}  // namespace

void AES_SymmetricEncryption::SetDecryptionPassword(std::string password) { Password() = std::move(password); }

std::string AES_SymmetricEncryption::Encrypt(std::string_view clearText, std::string_view encryptionKey) {
    if (encryptionKey.empty()) throw std::runtime_error("an encryption password is needed");
    auto salt = engine::crypto::SecureRandom::Generate(kSalt);
    auto iv = engine::crypto::SecureRandom::Generate(kIv);
    if (!salt || !iv) throw std::runtime_error("no random bytes");
    const Keys keys = Derive(encryptionKey, *salt);
    const Bytes plain = zarvo::Utf16::EncodeLittleEndian(clearText);
    auto cipher = engine::crypto::Aes256Cbc::Encrypt(keys.aes, *iv, plain);
    if (!cipher) throw std::runtime_error("encryption failed");
    // The salt isn't covered directly, but a changed salt derives another HMAC key, so the
    // comparison in Decrypt fails for it too.
    const auto mac = Hmac(keys.mac, *iv, *cipher);
    Bytes message(*salt);
    message.insert(message.end(), iv->begin(), iv->end());
    message.insert(message.end(), cipher->begin(), cipher->end());
    message.insert(message.end(), mac.begin(), mac.end());
    return engine::crypto::Base64::Encode(message);
}

std::string AES_SymmetricEncryption::Decrypt(std::string_view cipherText) {
    if (Password().empty()) throw std::runtime_error("no decryption password is set");
    return Decrypt(cipherText, Password());
}

std::string AES_SymmetricEncryption::Decrypt(std::string_view cipherText, std::string_view password) {
    auto message = engine::crypto::Base64::Decode(cipherText);
    if (!message) throw std::runtime_error("the message is not Base64");
    const Bytes& m = *message;
    // The length test must come first: the sizes are unsigned, so subtracting 64 from a shorter
    // message would wrap round. 80 bytes leave 16 of ciphertext and pass; 90 leave 26 and are
    // refused.
    if (m.size() < kSalt + kIv + kBlock + kMac || (m.size() - kSalt - kIv - kMac) % kBlock != 0)
        throw std::runtime_error("the message is too short or not whole blocks");
    const ByteView all(m);
    const ByteView salt = all.subspan(0, kSalt), iv = all.subspan(kSalt, kIv);
    const ByteView cipher = all.subspan(kSalt + kIv, m.size() - kSalt - kIv - kMac);
    const ByteView mac = all.subspan(m.size() - kMac);
    const Keys keys = Derive(password, salt);
    const auto expected = Hmac(keys.mac, iv, cipher);
    // The comparison is constant-time, so its duration doesn't show how many leading bytes of a
    // forged HMAC were right.
    if (!engine::crypto::ConstantTime::Equals(expected, mac))
        throw std::runtime_error("the message was altered or made with another password");
    auto plain = engine::crypto::Aes256Cbc::Decrypt(keys.aes, iv, cipher);
    if (!plain) throw std::runtime_error("decryption failed");
    auto text = zarvo::Utf16::DecodeLittleEndian(*plain);
    if (!text) throw std::runtime_error("the plaintext is not UTF-16 text");
    return *text;
}

}  // namespace zarvo::Mossgate
