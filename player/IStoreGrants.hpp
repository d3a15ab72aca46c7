#pragma once
// What the map server's player needs to grant a store purchase: the key that receipts are
// checked with, and the record of granted transactions in the database, where each
// transaction is kept once under its id in the same transaction that saves the grant. The
// zones implement it over the character store; answers run on the main loop, never during
// the call. Main loop only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/crypto/Ed25519.hpp"

namespace zarvo {

class Player;

// The row of one granted transaction.
struct StoreGrantRecord {
    std::string transactionId;
    std::string productId;
    std::string account;
    std::int64_t purchaseTime = 0;  // the receipt's, Unix seconds
};

class IStoreGrants {
public:
    enum class SaveResult { Saved, AlreadyGranted, Failed };

    virtual ~IStoreGrants() = default;
    // The deployment's public key of the store; none (logged) while there is none.
    virtual std::optional<engine::crypto::Ed25519::PublicKey> ReceiptKey() = 0;
    // Whether the transaction was granted before; none when the database failed.
    virtual void IsGranted(const std::string& transactionId, std::function<void(std::optional<bool>)> done) = 0;
    // Saves the player's character as it is now (the grant applied) together with the
    // grant's row, in one transaction.
    virtual void SaveGranted(Player& player, const StoreGrantRecord& record, std::function<void(SaveResult)> done) = 0;
};

}  // namespace zarvo
