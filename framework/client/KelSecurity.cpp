/*
 * Forwards the static operations to Envelope and PasswordHash, and runs a key exchange for each
 * connection. GetAesKey creates an entry in encryptionData_ and starts a key pair, OnKeyPair
 * stores it and releases the waiting callbacks, and SendKeyRequest sends the public part and
 * decrypts the answer into the shared key text. Entries are keyed by socket address and held by
 * shared pointer, so work under way can still use one after Forget has removed it.
 * RequestPermissionLevel is separate and keeps only the last granted level.
 */
#include "framework/client/KelSecurity.hpp"

#include <climits>
#include <exception>
#include <mutex>
#include <utility>

#include "engine/base/Utf16.hpp"
#include "engine/crypto/Aes256Cbc.hpp"
#include "engine/crypto/Base64.hpp"
#include "engine/crypto/ConstantTime.hpp"
#include "engine/crypto/Pbkdf2.hpp"
#include "engine/crypto/RsaKey.hpp"
#include "engine/crypto/SecureRandom.hpp"
#include "engine/crypto/Sha256.hpp"
#include "engine/crypto/ThreadState.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {

void KelSecurity::SetSalt(std::string_view salt) { Envelope::SetSalt(salt); }
std::string KelSecurity::Salt() { return Envelope::Salt(); }
KelSecurity::EnvelopeKey KelSecurity::DeriveEnvelopeKey(std::string_view sharedSecret) {
    return Envelope::DeriveKey(sharedSecret);
}
KelSecurity::Bytes KelSecurity::EncryptAES(ByteView rawData, std::string_view sharedSecret) {
    return Envelope::Encrypt(rawData, sharedSecret);
}
// Goes with DeriveEnvelopeKey: a caller with many messages can derive the key once and pass it to
// each call here and in DecryptAES.
KelSecurity::Bytes KelSecurity::EncryptAES(ByteView rawData, const EnvelopeKey& key) {
    return Envelope::Encrypt(rawData, key);
}
KelSecurity::Bytes KelSecurity::DecryptAES(ByteView encryptedData, std::string_view sharedSecret) {
    return Envelope::Decrypt(encryptedData, sharedSecret);
}
KelSecurity::Bytes KelSecurity::DecryptAES(ByteView encryptedData, const EnvelopeKey& key) {
    return Envelope::Decrypt(encryptedData, key);
}
std::string KelSecurity::EncryptStringAES(std::string_view plainText, std::string_view sharedSecret) {
    return Envelope::EncryptString(plainText, sharedSecret);
}
std::string KelSecurity::DecryptStringAES(std::string_view cipherText, std::string_view sharedSecret) {
    return Envelope::DecryptString(cipherText, sharedSecret);
}
std::string KelSecurity::CreateHash(std::string_view password) { return PasswordHash::CreateHash(password); }
bool KelSecurity::ValidatePassword(std::string_view password, std::string_view correctHash) {
    return PasswordHash::ValidatePassword(password, correctHash);
}
KelSecurity::Bytes KelSecurity::Hash(std::string_view value, ByteView salt) {
    return PasswordHash::SaltedSha256(value, salt);
}
KelSecurity::Bytes KelSecurity::Hash(ByteView value, ByteView salt) { return PasswordHash::SaltedSha256(value, salt); }

// ---- Per-connection key exchange ----

struct KelSecurity::EncryptionData {
    // Weak, so that an entry does not keep its socket alive. A failed lock also reveals an entry
    // whose socket has been destroyed.
    std::weak_ptr<IClientSocket> connection;
    engine::Event<>::Token disconnectedToken = 0;
    // The shared key text, once the master's answer arrived; it never changes after.
    std::optional<std::string> ClientAesKey;
    // The connection's key pair and the XML of its public part; null while being made.
    KeyPair ClientsCsp;
    // Empty until OnKeyPair fills it together with ClientsCsp; each request for this connection
    // sends the same text.
    std::string ClientsPublicKey;
    // Callbacks waiting for the key pair, each to send its own request.
    std::vector<AesKeyCallback> waitingForKeyPair;
    // Set by Forget. A key pair that arrives afterwards checks it and is dropped.
    bool forgotten = false;
};

KelSecurity::KelSecurity(std::shared_ptr<IClientSocket> connection, KeyPairGenerator generator)
    : KelBaseClient(std::move(connection)),
      generator_(std::move(generator)),
      self_(std::make_shared<KelSecurity*>(this)) {}

KelSecurity::~KelSecurity() {
    // Goes first: from here on the weak copies fail to lock, so a late key pair, disconnect or
    // permission answer no longer reaches this object.
    self_.reset();
    for (auto& [socket, data] : encryptionData_) {
        if (auto connection = data->connection.lock()) connection->Disconnected().Unsubscribe(data->disconnectedToken);
    }
    keyWork_.reset();  // waits for a key pair under way and drops it
}

void KelSecurity::GetAesKey(AesKeyCallback callback, const std::shared_ptr<IClientSocket>& connection) {
    // An empty callback becomes one that does nothing, so the later steps can call it without a
    // check.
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
    // Creates a null entry on first use; the reference stays valid only as long as the entry is in
    // the map.
    auto& slot = encryptionData_[connection.get()];
    if (!slot) {
        slot = std::make_shared<EncryptionData>();
        slot->connection = connection;
        std::weak_ptr<KelSecurity*> self = self_;
        slot->disconnectedToken = connection->Disconnected().Subscribe([self] {
            if (auto alive = self.lock()) (*alive)->OnEncryptableConnectionDisconnected();
        });
        // Queued before the key pair is started, because a generator may finish at once and
        // OnKeyPair must then find this callback. A failure at that point also erases the entry
        // and leaves slot dangling, so nothing may use slot after StartKeyPair.
        slot->waitingForKeyPair.push_back(std::move(callback));
        StartKeyPair(slot);
        return;
    }
    // A copy of the pointer, because the callback may lead to Forget while it is still reading the
    // key inside the entry.
    const std::shared_ptr<EncryptionData> data = slot;
    if (data->ClientAesKey) {
        callback(data->ClientAesKey);
    } else if (!data->ClientsCsp) {
        // A key pair is already being made, so this caller joins the queue instead of starting a
        // second one.
        data->waitingForKeyPair.push_back(std::move(callback));
    } else {
        // The pair is ready but the key is not, so this caller sends a request of its own. With
        // three early callers, three requests carry the same public key; the first good answer
        // sets the key and the later answers hand out that same one.
        SendKeyRequest(data, std::move(callback));
    }
}

void KelSecurity::StartKeyPair(const std::shared_ptr<EncryptionData>& data) {
    std::weak_ptr<KelSecurity*> self = self_;
    // Holds the entry strongly but this object weakly: the entry must last until the pair arrives,
    // while the object may be destroyed before that.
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
    // Key generation takes a noticeable part of a second; only the finished key pair
    // comes back to the main loop (none when generation failed or threw).
    if (!keyWork_) keyWork_ = std::make_unique<engine::work::WorkerPool>(&STimer::ExecuteOnMainThread, 1);
    // The job captures only the bit count and so touches no member from the worker thread.
    keyWork_->Run<KeyPair>(
        [bits]() -> KeyPair {
            auto key = engine::crypto::RsaKey::Generate(bits);
            engine::crypto::ReleaseThreadState();  // the hub's pool lives until the process ends
            return key ? std::make_shared<const engine::crypto::RsaKey>(std::move(*key)) : nullptr;
        },
        [done = std::move(done)](engine::work::WorkerPool::Outcome<KeyPair> outcome) {
            // A failed or throwing job has no value and becomes a null pair, which OnKeyPair
            // treats as failure.
            done(outcome.value ? *std::move(outcome.value) : nullptr);
        });
}

void KelSecurity::OnKeyPair(const std::shared_ptr<EncryptionData>& data, KeyPair keyPair) {
    // The connection may have gone while the pair was being made; no request may then be sent for
    // the entry.
    if (data->forgotten) return;
    // Taken out before any callback runs, since a callback may call GetAesKey again and would
    // otherwise add to the list being walked.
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
        // Checked in each round, because an earlier callback or send may have caused the entry to
        // be forgotten.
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
    // The handler holds the entry and not this object, so the private key is still there for
    // decryption even if the entry has been forgotten or the object destroyed.
    connection->SendMessage(KelOpCodes::AesKeyRequest, std::string_view(data->ClientsPublicKey),
                            [data, callback = std::move(callback)](ResponseStatus status,
                                                                   const std::shared_ptr<IIncommingMessage>& response) {
                                // An earlier request's answer may have brought the key meanwhile.
                                if (data->ClientAesKey) {
                                    callback(data->ClientAesKey);
                                    return;
                                }
                                if (status != ResponseStatus::Success || !response) {
                                    callback(std::nullopt);
                                    return;
                                }
                                // The decrypted bytes are UTF-16 little-endian text: 41 00 42 00
                                // becomes "AB".
                                const auto decrypted = data->ClientsCsp->Decrypt(response->AsBytes());
                                std::optional<std::string> key;
                                if (decrypted) key = Utf16::DecodeLittleEndian(*decrypted);
                                // An empty text is refused like a failed decryption, so
                                // ClientAesKey never holds an empty key.
                                if (!key || key->empty()) {
                                    Logs::Error("The master's answer to the key exchange could not be decrypted");
                                    callback(std::nullopt);
                                    return;
                                }
                                // Stored before the callback, so that a GetAesKey call made inside
                                // it is answered at once.
                                data->ClientAesKey = std::move(key);
                                callback(data->ClientAesKey);
                            });
}

// The event does not say which socket dropped, so the whole table is searched for sockets that are
// destroyed or no longer connected.
void KelSecurity::OnEncryptableConnectionDisconnected() {
    // Collected first, because Forget erases from the map and would invalidate the iterator of
    // this loop.
    std::vector<std::shared_ptr<EncryptionData>> gone;
    for (const auto& [socket, data] : encryptionData_) {
        auto connection = data->connection.lock();
        if (!connection || !connection->IsConnected()) gone.push_back(data);
    }
    for (const auto& data : gone) {
        std::vector<AesKeyCallback> waiting = std::move(data->waitingForKeyPair);
        data->waitingForKeyPair.clear();
        // Forgotten before the callbacks run, so one that asks again gets a new entry and not this
        // one.
        Forget(data);
        for (auto& callback : waiting) callback(std::nullopt);
    }
}

void KelSecurity::Forget(const std::shared_ptr<EncryptionData>& data) {
    data->forgotten = true;
    auto connection = data->connection.lock();
    if (connection) connection->Disconnected().Unsubscribe(data->disconnectedToken);
    // Searches by entry and not by socket address, so a newer entry under a reused address cannot
    // be removed by mistake.
    for (auto it = encryptionData_.begin(); it != encryptionData_.end(); ++it) {
        if (it->second == data) {
            // GetAesKey passes the very pointer stored in the map, so this erase may destroy what
            // data refers to. Nothing may read data after it.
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
    // If this object is gone when the answer arrives, the callback still gets the level but
    // nothing is stored or raised.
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
            // An unreadable answer leaves the current level unchanged and raises no event.
            try {
                level = response->AsInt();
            } catch (const SerializationError& error) {
                Logs::Error(std::string("Malformed permission level answer: ") + error.what());
                callback(std::nullopt, std::string("Unknown error"));
                return;
            }
            // Stored and raised before the callback: for a granted level of 3,
            // CurrentPermissionLevel() already returns 3 when the listeners and then the callback
            // run. The event is raised even if the level was 3 before.
            if (auto alive = self.lock()) {
                (*alive)->currentPermissionLevel_ = level;
                (*alive)->PermissionsLevelChanged.Invoke();
            }
            callback(level, std::nullopt);
        });
}

}  // namespace zarvo
