/*
 * Encrypts and decrypts bytes and text with AES-256 in CBC mode, under a key derived from a shared
 * secret and a process-wide salt. Seal and Open handle the outer layout, in which the
 * initialisation vector travels in front of the ciphertext. The byte methods also put the data's
 * length inside the ciphertext, while the string methods leave it out and wrap the result in
 * Base64. Both sides need the same secret, salt and iteration count, and the failures detected
 * here are thrown as SecurityError.
 */
#include "framework/security/Envelope.hpp"

#include <climits>
#include <mutex>
#include <utility>

#include "engine/crypto/Aes256Cbc.hpp"
#include "engine/crypto/Base64.hpp"
#include "engine/crypto/Pbkdf2.hpp"
#include "engine/crypto/SecureRandom.hpp"
#include "framework/security/SecurityError.hpp"

namespace zarvo {
namespace {

namespace crypto = engine::crypto;
using Bytes = Envelope::Bytes;
using ByteView = Envelope::ByteView;

constexpr std::size_t kIvLengthSize = 4;
constexpr std::size_t kIvSize = crypto::Aes256Cbc::kIvSize;
constexpr std::size_t kInnerLengthSize = 4;

// Mutex and salt are built on first use, so a static initialiser in another source file can
// already call SetSalt.
std::mutex& SaltMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& SaltText() {
    static std::string salt(Envelope::DefaultSalt);
    return salt;
}

// DeriveKey copies exactly this many bytes into the key, so a smaller array would be overrun.
static_assert(sizeof(Envelope::Key::bytes) == crypto::Aes256Cbc::kKeySize);

// Writes four bytes without a range check, so the caller sizes the buffer first. The value 16
// becomes 10 00 00 00 in hex as little-endian, and 10 becomes 00 00 00 0A as big-endian.
void PutInt32(crypto::Bytes& out, std::size_t at, std::uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
    }
}
std::uint32_t GetInt32(ByteView in, std::size_t at, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
        // The cast comes before the shift because a byte of 0x80 or more moved up by 24 bits does
        // not fit a signed int.
        value |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(i)]) << shift;
    }
    return value;
}

// [16 LE][IV][AES(plaintext)]
crypto::Bytes Seal(ByteView plaintext, const Envelope::Key& envelopeKey) {
    const ByteView key(envelopeKey.bytes);
    // A fresh vector for each message makes equal plaintexts encrypt differently.
    std::uint8_t iv[kIvSize];
    if (!crypto::SecureRandom::Fill(iv)) throw SecurityError("Failed to draw an initialisation vector");
    auto body = crypto::Aes256Cbc::Encrypt(key, iv, plaintext);
    if (!body) throw SecurityError("Failed to encrypt the data");
    // Ten raw bytes from Encrypt are 14 with their inner length, which fill one 16-byte block, so
    // the envelope is 4 + 16 + 16 = 36 bytes.
    crypto::Bytes out(kIvLengthSize + kIvSize + body->size());
    PutInt32(out, 0, static_cast<std::uint32_t>(kIvSize), false);
    std::copy(std::begin(iv), std::end(iv), out.begin() + kIvLengthSize);
    std::copy(body->begin(), body->end(), out.begin() + kIvLengthSize + kIvSize);
    return out;
}

// The decrypted body of [L LE][IV][AES(...)], with every length checked.
crypto::Bytes Open(ByteView envelope, const Envelope::Key& envelopeKey) {
    if (envelope.size() < kIvLengthSize) {
        throw SecurityError("Stream did not contain properly formatted byte array");
    }
    const std::uint32_t ivLength = GetInt32(envelope, 0, false);
    // Subtracting cannot wrap, as the size is at least 4 here, whereas adding 4 to a huge claimed
    // length could. The exact length test that follows keeps both subspans in range.
    if (envelope.size() - kIvLengthSize < ivLength) throw SecurityError("Did not read byte array properly");
    if (ivLength != kIvSize) throw SecurityError("Stream did not contain properly formatted byte array");
    const auto iv = envelope.subspan(kIvLengthSize, kIvSize);
    const auto body = envelope.subspan(kIvLengthSize + kIvSize);
    auto plaintext = crypto::Aes256Cbc::Decrypt(ByteView(envelopeKey.bytes), iv, body);
    if (!plaintext) throw SecurityError("Failed to decrypt the data");
    return std::move(*plaintext);
}

}  // namespace

void Envelope::SetSalt(std::string_view salt) {
    std::lock_guard lock(SaltMutex());
    // Only keys derived from now on use the new salt; a Key already held stays as it was.
    SaltText() = std::string(salt);
}

std::string Envelope::Salt() {
    std::lock_guard lock(SaltMutex());
    return SaltText();
}

Envelope::Key Envelope::DeriveKey(std::string_view sharedSecret) {
    // Working on a copy keeps the lock from being held during the slow derivation.
    const std::string salt = Salt();
    auto derived = crypto::Pbkdf2::HmacSha1(crypto::AsBytes(sharedSecret), crypto::AsBytes(salt), KeyIterations,
                                            crypto::Aes256Cbc::kKeySize);
    if (!derived || derived->size() != crypto::Aes256Cbc::kKeySize) {
        throw SecurityError("Failed to derive the encryption key");
    }
    Key key;
    std::copy(derived->begin(), derived->end(), key.bytes.begin());
    return key;
}

Bytes Envelope::Encrypt(ByteView rawData, std::string_view sharedSecret) {
    // The key is derived anew on each call, so a caller with many messages can derive it once and
    // use the Key overload.
    return Encrypt(rawData, DeriveKey(sharedSecret));
}

Bytes Envelope::Encrypt(ByteView rawData, const Key& key) {
    // The limit is 2147483647 - 4 = 2147483643 bytes, so data and prefix together still fit a
    // signed 32-bit length.
    if (rawData.size() > static_cast<std::size_t>(INT32_MAX) - kInnerLengthSize) {
        throw SecurityError("Data too large to encrypt");
    }
    Bytes plaintext(kInnerLengthSize + rawData.size());
    PutInt32(plaintext, 0, static_cast<std::uint32_t>(rawData.size()), true);
    std::copy(rawData.begin(), rawData.end(), plaintext.begin() + kInnerLengthSize);
    return Seal(plaintext, key);
}

Bytes Envelope::Decrypt(ByteView encryptedData, std::string_view sharedSecret) {
    return Decrypt(encryptedData, DeriveKey(sharedSecret));
}

Bytes Envelope::Decrypt(ByteView encryptedData, const Key& key) {
    Bytes plaintext = Open(encryptedData, key);
    // About one wrong key in 256 still passes the padding check; the inner length must
    // then also match the size exactly, which leaves no realistic chance of garbage.
    if (plaintext.size() < kInnerLengthSize || GetInt32(plaintext, 0, true) != plaintext.size() - kInnerLengthSize) {
        // The size is tested first, since with fewer than 4 bytes the read would pass the end and
        // the subtraction would wrap. A plaintext of 14 bytes must begin with the length 10.
        throw SecurityError("Failed to decrypt the data");
    }
    plaintext.erase(plaintext.begin(), plaintext.begin() + kInnerLengthSize);
    return plaintext;
}

std::string Envelope::EncryptString(std::string_view plainText, std::string_view sharedSecret) {
    // No inner length is written here, so the decoded text is meant for DecryptString and not for
    // Decrypt.
    return crypto::Base64::Encode(Seal(crypto::AsBytes(plainText), DeriveKey(sharedSecret)));
}

std::string Envelope::DecryptString(std::string_view cipherText, std::string_view sharedSecret) {
    auto envelope = crypto::Base64::Decode(cipherText);
    if (!envelope) throw SecurityError("Stream did not contain properly formatted byte array");
    const Bytes plaintext = Open(*envelope, DeriveKey(sharedSecret));
    return std::string(plaintext.begin(), plaintext.end());
}

}  // namespace zarvo
