#include "framework/client/KelSecurity.hpp"

#include <charconv>
#include <climits>
#include <exception>
#include <mutex>
#include <utility>

#include "engine/crypto/Aes256Cbc.hpp"
#include "engine/crypto/Base64.hpp"
#include "engine/crypto/ConstantTime.hpp"
#include "engine/crypto/Pbkdf2.hpp"
#include "engine/crypto/RsaKey.hpp"
#include "engine/crypto/SecureRandom.hpp"
#include "engine/crypto/Sha256.hpp"
#include "framework/client/Utf16.hpp"
#include "framework/messaging/IIncommingMessage.hpp"
#include "framework/messaging/KelOpCodes.hpp"
#include "framework/messaging/Logs.hpp"
#include "framework/messaging/STimer.hpp"
#include "framework/messaging/SerializationError.hpp"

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

static_assert(sizeof(KelSecurity::EnvelopeKey::bytes) == crypto::Aes256Cbc::kKeySize);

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
crypto::Bytes Seal(KelSecurity::ByteView plaintext, const KelSecurity::EnvelopeKey& envelopeKey) {
    const KelSecurity::ByteView key(envelopeKey.bytes);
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
crypto::Bytes Open(KelSecurity::ByteView envelope, const KelSecurity::EnvelopeKey& envelopeKey) {
    if (envelope.size() < kIvLengthSize) {
        throw SecurityError("Stream did not contain properly formatted byte array");
    }
    const std::uint32_t ivLength = GetInt32(envelope, 0, false);
    if (envelope.size() - kIvLengthSize < ivLength) throw SecurityError("Did not read byte array properly");
    if (ivLength != kIvSize) throw SecurityError("Stream did not contain properly formatted byte array");
    const auto iv = envelope.subspan(kIvLengthSize, kIvSize);
    const auto body = envelope.subspan(kIvLengthSize + kIvSize);
    auto plaintext = crypto::Aes256Cbc::Decrypt(KelSecurity::ByteView(envelopeKey.bytes), iv, body);
    if (!plaintext) throw SecurityError("Failed to decrypt the data");
    return std::move(*plaintext);
}

std::uint32_t ParseIterations(std::string_view text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // More work than this is refused, so that a damaged stored text cannot stall the process.
    constexpr std::uint32_t kMaxIterations = 1'000'000;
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

void KelSecurity::SetSalt(std::string_view salt) {
    std::lock_guard lock(SaltMutex());
    SaltText() = std::string(salt);
}

std::string KelSecurity::Salt() {
    std::lock_guard lock(SaltMutex());
    return SaltText();
}

KelSecurity::EnvelopeKey KelSecurity::DeriveEnvelopeKey(std::string_view sharedSecret) {
    const std::string salt = Salt();
    auto derived = crypto::Pbkdf2::HmacSha1(crypto::AsBytes(sharedSecret), crypto::AsBytes(salt), PBKDF2_ITERATIONS,
                                            crypto::Aes256Cbc::kKeySize);
    if (!derived || derived->size() != crypto::Aes256Cbc::kKeySize) {
        throw SecurityError("Failed to derive the encryption key");
    }
    EnvelopeKey key;
    std::copy(derived->begin(), derived->end(), key.bytes.begin());
    return key;
}

KelSecurity::Bytes KelSecurity::EncryptAES(ByteView rawData, std::string_view sharedSecret) {
    return EncryptAES(rawData, DeriveEnvelopeKey(sharedSecret));
}

KelSecurity::Bytes KelSecurity::EncryptAES(ByteView rawData, const EnvelopeKey& key) {
    if (rawData.size() > static_cast<std::size_t>(INT32_MAX) - kInnerLengthSize) {
        throw SecurityError("Data too large to encrypt");
    }
    Bytes plaintext(kInnerLengthSize + rawData.size());
    PutInt32(plaintext, 0, static_cast<std::uint32_t>(rawData.size()), true);
    std::copy(rawData.begin(), rawData.end(), plaintext.begin() + kInnerLengthSize);
    return Seal(plaintext, key);
}

KelSecurity::Bytes KelSecurity::DecryptAES(ByteView encryptedData, std::string_view sharedSecret) {
    return DecryptAES(encryptedData, DeriveEnvelopeKey(sharedSecret));
}

KelSecurity::Bytes KelSecurity::DecryptAES(ByteView encryptedData, const EnvelopeKey& key) {
    Bytes plaintext = Open(encryptedData, key);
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
    return crypto::Base64::Encode(Seal(crypto::AsBytes(plainText), DeriveEnvelopeKey(sharedSecret)));
}

std::string KelSecurity::DecryptStringAES(std::string_view cipherText, std::string_view sharedSecret) {
    auto envelope = crypto::Base64::Decode(cipherText);
    if (!envelope) throw SecurityError("Stream did not contain properly formatted byte array");
    const Bytes plaintext = Open(*envelope, DeriveEnvelopeKey(sharedSecret));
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

// ---- Per-connection key exchange ----

struct KelSecurity::EncryptionData {
    std::weak_ptr<IClientSocket> connection;
    engine::Event<>::Token disconnectedToken = 0;
    // The shared key text, once the master's answer arrived; it never changes after.
    std::optional<std::string> ClientAesKey;
    // The connection's key pair and the XML of its public part; null while being made.
    KeyPair ClientsCsp;
    std::string ClientsPublicKey;
    // Callbacks waiting for the key pair, each to send its own request.
    std::vector<AesKeyCallback> waitingForKeyPair;
    bool forgotten = false;
};

KelSecurity::KelSecurity(std::shared_ptr<IClientSocket> connection, KeyPairGenerator generator)
    : KelBaseClient(std::move(connection)),
      generator_(std::move(generator)),
      self_(std::make_shared<KelSecurity*>(this)) {}

KelSecurity::~KelSecurity() {
    self_.reset();
    for (auto& [socket, data] : encryptionData_) {
        if (auto connection = data->connection.lock()) connection->Disconnected().Unsubscribe(data->disconnectedToken);
    }
    for (auto& worker : workers_) worker.wait();
}

void KelSecurity::GetAesKey(AesKeyCallback callback, const std::shared_ptr<IClientSocket>& connection) {
    if (!callback) callback = [](const std::optional<std::string>&) {};
    if (!connection) {
        callback(std::nullopt);
        return;
    }
    // An entry left by a destroyed socket whose address a new one reuses is not this
    // connection's.
    if (auto it = encryptionData_.find(connection.get());
        it != encryptionData_.end() && it->second->connection.lock() != connection) {
        Forget(it->second);
    }
    auto& slot = encryptionData_[connection.get()];
    if (!slot) {
        slot = std::make_shared<EncryptionData>();
        slot->connection = connection;
        std::weak_ptr<KelSecurity*> self = self_;
        slot->disconnectedToken = connection->Disconnected().Subscribe([self] {
            if (auto alive = self.lock()) (*alive)->OnEncryptableConnectionDisconnected();
        });
        slot->waitingForKeyPair.push_back(std::move(callback));
        StartKeyPair(slot);
        return;
    }
    const std::shared_ptr<EncryptionData> data = slot;
    if (data->ClientAesKey) {
        callback(data->ClientAesKey);
    } else if (!data->ClientsCsp) {
        data->waitingForKeyPair.push_back(std::move(callback));
    } else {
        SendKeyRequest(data, std::move(callback));
    }
}

void KelSecurity::StartKeyPair(const std::shared_ptr<EncryptionData>& data) {
    std::weak_ptr<KelSecurity*> self = self_;
    auto done = [self, data](KeyPair keyPair) {
        if (auto alive = self.lock()) (*alive)->OnKeyPair(data, std::move(keyPair));
    };
    if (generator_) {
        generator_(RsaKeySize, std::move(done));
    } else {
        GenerateOnWorker(RsaKeySize, std::move(done));
    }
}

void KelSecurity::GenerateOnWorker(int bits, std::function<void(KeyPair)> done) {
    std::erase_if(workers_, [](const std::future<void>& worker) {
        return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // Key generation takes a noticeable part of a second; only the finished key pair
    // comes back to the main loop.
    workers_.push_back(std::async(std::launch::async, [bits, done = std::move(done)]() mutable {
        KeyPair keyPair;
        try {
            if (auto key = engine::crypto::RsaKey::Generate(bits)) {
                keyPair = std::make_shared<const engine::crypto::RsaKey>(std::move(*key));
            }
        } catch (const std::exception&) {
            keyPair = nullptr;
        }
        STimer::ExecuteOnMainThread([keyPair = std::move(keyPair), done = std::move(done)] { done(keyPair); });
    }));
}

void KelSecurity::OnKeyPair(const std::shared_ptr<EncryptionData>& data, KeyPair keyPair) {
    if (data->forgotten) return;
    std::vector<AesKeyCallback> waiting = std::move(data->waitingForKeyPair);
    data->waitingForKeyPair.clear();
    if (!keyPair) {
        Logs::Error("Failed to generate an RSA key pair for the key exchange");
        // Forgotten, so that the next request makes a new attempt.
        Forget(data);
        for (auto& callback : waiting) callback(std::nullopt);
        return;
    }
    data->ClientsCsp = std::move(keyPair);
    data->ClientsPublicKey = data->ClientsCsp->PublicXml();
    for (auto& callback : waiting) {
        if (data->forgotten) {
            callback(std::nullopt);
        } else {
            SendKeyRequest(data, std::move(callback));
        }
    }
}

void KelSecurity::SendKeyRequest(const std::shared_ptr<EncryptionData>& data, AesKeyCallback callback) {
    auto connection = data->connection.lock();
    if (!connection) {
        callback(std::nullopt);
        return;
    }
    connection->SendMessage(
        KelOpCodes::AesKeyRequest, std::string_view(data->ClientsPublicKey),
        [data, callback = std::move(callback)](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
            // An earlier request's answer may have brought the key meanwhile.
            if (data->ClientAesKey) {
                callback(data->ClientAesKey);
                return;
            }
            if (status != ResponseStatus::Success || !response) {
                callback(std::nullopt);
                return;
            }
            const auto decrypted = data->ClientsCsp->Decrypt(response->AsBytes());
            std::optional<std::string> key;
            if (decrypted) key = Utf16::DecodeLittleEndian(*decrypted);
            if (!key || key->empty()) {
                Logs::Error("The master's answer to the key exchange could not be decrypted");
                callback(std::nullopt);
                return;
            }
            data->ClientAesKey = std::move(key);
            callback(data->ClientAesKey);
        });
}

void KelSecurity::OnEncryptableConnectionDisconnected() {
    std::vector<std::shared_ptr<EncryptionData>> gone;
    for (const auto& [socket, data] : encryptionData_) {
        auto connection = data->connection.lock();
        if (!connection || !connection->IsConnected()) gone.push_back(data);
    }
    for (const auto& data : gone) {
        std::vector<AesKeyCallback> waiting = std::move(data->waitingForKeyPair);
        data->waitingForKeyPair.clear();
        Forget(data);
        for (auto& callback : waiting) callback(std::nullopt);
    }
}

void KelSecurity::Forget(const std::shared_ptr<EncryptionData>& data) {
    data->forgotten = true;
    auto connection = data->connection.lock();
    if (connection) connection->Disconnected().Unsubscribe(data->disconnectedToken);
    for (auto it = encryptionData_.begin(); it != encryptionData_.end(); ++it) {
        if (it->second == data) {
            encryptionData_.erase(it);
            break;
        }
    }
}

// ---- Permission level ----

void KelSecurity::RequestPermissionLevel(std::string_view key, PermissionLevelCallback callback) {
    RequestPermissionLevel(key, std::move(callback), Connection());
}

void KelSecurity::RequestPermissionLevel(std::string_view key, PermissionLevelCallback callback,
                                         const std::shared_ptr<IClientSocket>& connection) {
    if (!callback) callback = [](std::optional<std::int32_t>, const std::optional<std::string>&) {};
    if (!connection) {
        callback(std::nullopt, std::string("Unknown error"));
        return;
    }
    std::weak_ptr<KelSecurity*> self = self_;
    connection->SendMessage(
        KelOpCodes::RequestPermissionLevel, key,
        [self, callback = std::move(callback)](ResponseStatus status,
                                               const std::shared_ptr<IIncommingMessage>& response) {
            if (status != ResponseStatus::Success || !response) {
                callback(std::nullopt, response ? response->AsString("Unknown error") : std::string("Unknown error"));
                return;
            }
            std::int32_t level = 0;
            try {
                level = response->AsInt();
            } catch (const SerializationError& error) {
                Logs::Error(std::string("Malformed permission level answer: ") + error.what());
                callback(std::nullopt, std::string("Unknown error"));
                return;
            }
            if (auto alive = self.lock()) {
                (*alive)->currentPermissionLevel_ = level;
                (*alive)->PermissionsLevelChanged.Invoke();
            }
            callback(level, std::nullopt);
        });
}

}  // namespace zarvo
