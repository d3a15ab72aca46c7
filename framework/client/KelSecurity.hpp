#pragma once
// The framework's security API on the client side (Kel::Security): the per-connection
// key exchange with the master and the permission-level request. Its static operations
// are the shared envelope and password-hash text of framework/security (Envelope,
// PasswordHash), kept here under the API's names; they may be called from any thread.
// Everything else belongs to the main loop.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/work/WorkerPool.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/security/Envelope.hpp"
#include "framework/security/PasswordHash.hpp"
#include "framework/security/SecurityError.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace engine::crypto {
class RsaKey;
}

namespace zarvo {

class KelSecurity : public KelBaseClient {
public:
    using Bytes = std::vector<std::uint8_t>;
    using ByteView = std::span<const std::uint8_t>;
    // The connection's key text, or none when it cannot be had.
    using AesKeyCallback = std::function<void(const std::optional<std::string>& key)>;
    // The granted level or none, and the error text on failure.
    using PermissionLevelCallback =
        std::function<void(std::optional<std::int32_t> level, const std::optional<std::string>& error)>;
    using KeyPair = std::shared_ptr<const engine::crypto::RsaKey>;
    // Makes an RSA key pair of `bits` bits and hands it (null on failure) to `done` on
    // the main loop, later or at once.
    using KeyPairGenerator = std::function<void(int bits, std::function<void(KeyPair)> done)>;

    static constexpr int SALT_BYTE_SIZE = PasswordHash::SALT_BYTE_SIZE;
    static constexpr int HASH_BYTE_SIZE = PasswordHash::HASH_BYTE_SIZE;
    static constexpr int PBKDF2_ITERATIONS = PasswordHash::PBKDF2_ITERATIONS;
    static constexpr int ITERATION_INDEX = PasswordHash::ITERATION_INDEX;
    static constexpr int SALT_INDEX = PasswordHash::SALT_INDEX;
    static constexpr int PBKDF2_INDEX = PasswordHash::PBKDF2_INDEX;
    // The AES key-derivation salt both ends use unless configured otherwise.
    static constexpr std::string_view DefaultSalt = Envelope::DefaultSalt;

    // Size in bits of each connection's RSA key pair.
    int RsaKeySize = 2048;

    // Bound to the connection that RequestPermissionLevel uses by default. Key pairs
    // are made on a worker thread unless another generator is given.
    explicit KelSecurity(std::shared_ptr<IClientSocket> connection, KeyPairGenerator generator = {});
    ~KelSecurity() override;

    // ---- Shared operations ----
    // The envelope (Envelope::SetSalt, Salt, DeriveKey, Encrypt, Decrypt, EncryptString,
    // DecryptString) and the password hash text (PasswordHash::CreateHash,
    // ValidatePassword, SaltedSha256) under the security API's names; the contracts, the
    // byte forms and the errors are theirs.
    using EnvelopeKey = Envelope::Key;
    static void SetSalt(std::string_view salt);
    static std::string Salt();
    static EnvelopeKey DeriveEnvelopeKey(std::string_view sharedSecret);
    static Bytes EncryptAES(ByteView rawData, std::string_view sharedSecret);
    static Bytes EncryptAES(ByteView rawData, const EnvelopeKey& key);
    static Bytes DecryptAES(ByteView encryptedData, std::string_view sharedSecret);
    static Bytes DecryptAES(ByteView encryptedData, const EnvelopeKey& key);
    static std::string EncryptStringAES(std::string_view plainText, std::string_view sharedSecret);
    static std::string DecryptStringAES(std::string_view cipherText, std::string_view sharedSecret);
    static std::string CreateHash(std::string_view password);
    static bool ValidatePassword(std::string_view password, std::string_view correctHash);
    static Bytes Hash(std::string_view value, ByteView salt);
    static Bytes Hash(ByteView value, ByteView salt);

    // ---- Per-connection key exchange ----

    // Calls back with the connection's shared key text: at once when it is known,
    // otherwise once the master answered the public key of the connection's key pair
    // (made on first use), or with none when the request failed. The key is forgotten
    // when the connection is found disconnected.
    void GetAesKey(AesKeyCallback callback, const std::shared_ptr<IClientSocket>& connection);

    // ---- Permission level ----

    void RequestPermissionLevel(std::string_view key, PermissionLevelCallback callback);
    void RequestPermissionLevel(std::string_view key, PermissionLevelCallback callback,
                                const std::shared_ptr<IClientSocket>& connection);
    // The last level the master granted; 0 until then.
    std::int32_t CurrentPermissionLevel() const { return currentPermissionLevel_; }
    engine::Event<> PermissionsLevelChanged;

    // Number of connections with encryption data (for diagnostics and tests).
    std::size_t EncryptionDataCount() const { return encryptionData_.size(); }

private:
    struct EncryptionData;

    void StartKeyPair(const std::shared_ptr<EncryptionData>& data);
    void OnKeyPair(const std::shared_ptr<EncryptionData>& data, KeyPair keyPair);
    void SendKeyRequest(const std::shared_ptr<EncryptionData>& data, AesKeyCallback callback);
    void OnEncryptableConnectionDisconnected();
    void Forget(const std::shared_ptr<EncryptionData>& data);
    void GenerateOnWorker(int bits, std::function<void(KeyPair)> done);

    KeyPairGenerator generator_;
    std::map<const IClientSocket*, std::shared_ptr<EncryptionData>> encryptionData_;
    std::int32_t currentPermissionLevel_ = 0;
    std::unique_ptr<engine::work::WorkerPool> keyWork_;  // one worker, made on first use
    // Callbacks that outlive this object see it expired and do nothing.
    std::shared_ptr<KelSecurity*> self_;
};

}  // namespace zarvo
