#include "framework/client/KelSecurity.hpp"

#include <charconv>
#include <climits>
#include <mutex>

#include "engine/crypto/Aes256Cbc.hpp"
#include "engine/crypto/Base64.hpp"
#include "engine/crypto/ConstantTime.hpp"
#include "engine/crypto/Pbkdf2.hpp"
#include "engine/crypto/SecureRandom.hpp"
#include "engine/crypto/Sha256.hpp"

namespace zarvo {
namespace {

namespace crypto = engine::crypto;

constexpr std::size_t kIvLengthSize = 4;
constexpr std::size_t kIvSize = crypto::Aes256Cbc::kIvSize;
constexpr std::size_t kInnerLengthSize = 4;

std::mutex& SaltMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& SaltText() {
    static std::string salt(KelSecurity::DefaultSalt);
    return salt;
}

crypto::Bytes DeriveAesKey(std::string_view sharedSecret) {
    const std::string salt = KelSecurity::Salt();
    auto key = crypto::Pbkdf2::HmacSha1(crypto::AsBytes(sharedSecret), crypto::AsBytes(salt),
                                        KelSecurity::PBKDF2_ITERATIONS, crypto::Aes256Cbc::kKeySize);
    if (!key) throw SecurityError("Failed to derive the encryption key");
    return std::move(*key);
}

void PutInt32(crypto::Bytes& out, std::size_t at, std::uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
    }
}
std::uint32_t GetInt32(KelSecurity::ByteView in, std::size_t at, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
        value |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(i)]) << shift;
    }
    return value;
}

// [16 LE][IV][AES(plaintext)]
crypto::Bytes Seal(KelSecurity::ByteView plaintext, std::string_view sharedSecret) {
    const crypto::Bytes key = DeriveAesKey(sharedSecret);
    std::uint8_t iv[kIvSize];
    if (!crypto::SecureRandom::Fill(iv)) throw SecurityError("Failed to draw an initialisation vector");
    auto body = crypto::Aes256Cbc::Encrypt(key, iv, plaintext);
    if (!body) throw SecurityError("Failed to encrypt the data");
    crypto::Bytes out(kIvLengthSize + kIvSize + body->size());
    PutInt32(out, 0, static_cast<std::uint32_t>(kIvSize), false);
    std::copy(std::begin(iv), std::end(iv), out.begin() + kIvLengthSize);
    std::copy(body->begin(), body->end(), out.begin() + kIvLengthSize + kIvSize);
    return out;
}

// The decrypted body of [L LE][IV][AES(...)], with every length checked.
crypto::Bytes Open(KelSecurity::ByteView envelope, std::string_view sharedSecret) {
    if (envelope.size() < kIvLengthSize) {
        throw SecurityError("Stream did not contain properly formatted byte array");
    }
    const std::uint32_t ivLength = GetInt32(envelope, 0, false);
    if (envelope.size() - kIvLengthSize < ivLength) throw SecurityError("Did not read byte array properly");
    if (ivLength != kIvSize) throw SecurityError("Stream did not contain properly formatted byte array");
    const auto iv = envelope.subspan(kIvLengthSize, kIvSize);
    const auto body = envelope.subspan(kIvLengthSize + kIvSize);
    auto plaintext = crypto::Aes256Cbc::Decrypt(DeriveAesKey(sharedSecret), iv, body);
    if (!plaintext) throw SecurityError("Failed to decrypt the data");
    return std::move(*plaintext);
}

std::uint32_t ParseIterations(std::string_view text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value == 0 || value > INT_MAX) {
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

void KelSecurity::SetSalt(std::string_view salt) {
    std::lock_guard lock(SaltMutex());
    SaltText() = std::string(salt);
}

std::string KelSecurity::Salt() {
    std::lock_guard lock(SaltMutex());
    return SaltText();
}

KelSecurity::Bytes KelSecurity::EncryptAES(ByteView rawData, std::string_view sharedSecret) {
    if (rawData.size() > static_cast<std::size_t>(INT32_MAX) - kInnerLengthSize) {
        throw SecurityError("Data too large to encrypt");
    }
    Bytes plaintext(kInnerLengthSize + rawData.size());
    PutInt32(plaintext, 0, static_cast<std::uint32_t>(rawData.size()), true);
    std::copy(rawData.begin(), rawData.end(), plaintext.begin() + kInnerLengthSize);
    return Seal(plaintext, sharedSecret);
}

KelSecurity::Bytes KelSecurity::DecryptAES(ByteView encryptedData, std::string_view sharedSecret) {
    Bytes plaintext = Open(encryptedData, sharedSecret);
    // About one wrong key in 256 still passes the padding check; the inner length must
    // then also match the size exactly, which leaves no realistic chance of garbage.
    if (plaintext.size() < kInnerLengthSize ||
        GetInt32(plaintext, 0, true) != plaintext.size() - kInnerLengthSize) {
        throw SecurityError("Failed to decrypt the data");
    }
    plaintext.erase(plaintext.begin(), plaintext.begin() + kInnerLengthSize);
    return plaintext;
}

std::string KelSecurity::EncryptStringAES(std::string_view plainText, std::string_view sharedSecret) {
    return crypto::Base64::Encode(Seal(crypto::AsBytes(plainText), sharedSecret));
}

std::string KelSecurity::DecryptStringAES(std::string_view cipherText, std::string_view sharedSecret) {
    auto envelope = crypto::Base64::Decode(cipherText);
    if (!envelope) throw SecurityError("Stream did not contain properly formatted byte array");
    const Bytes plaintext = Open(*envelope, sharedSecret);
    return std::string(plaintext.begin(), plaintext.end());
}

std::string KelSecurity::CreateHash(std::string_view password) {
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

bool KelSecurity::ValidatePassword(std::string_view password, std::string_view correctHash) {
    std::string_view parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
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

    auto derived = crypto::Pbkdf2::HmacSha1(crypto::AsBytes(password), salt, iterations, stored.size());
    if (!derived) throw SecurityError("Failed to hash the password");
    return crypto::ConstantTime::Equals(*derived, stored);
}

KelSecurity::Bytes KelSecurity::Hash(std::string_view value, ByteView salt) {
    return Hash(crypto::AsBytes(value), salt);
}

KelSecurity::Bytes KelSecurity::Hash(ByteView value, ByteView salt) {
    auto digest = crypto::Sha256::Hash({value, salt});
    if (!digest) throw SecurityError("Failed to hash the value");
    return Bytes(digest->begin(), digest->end());
}

}  // namespace zarvo
