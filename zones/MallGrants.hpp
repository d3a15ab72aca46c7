#pragma once
// The map server's record of store purchases (IStoreGrants) over the character store:
//
//   ReceiptKey   the deployment's store public key (engine/store/StoreKeys: the variable
//                ZARVO_STORE_PUBLIC_KEY, else "store-public-key" in the data folder),
//                read at the first purchase and kept once found; while there is none,
//                each purchase logs why and waits.
//   IsGranted    whether store_grants holds the transaction.
//   SaveGranted  the player's snapshot saved online with the transaction's row, in one
//                transaction (Database::CharacterSaveWithStoreGrant); a row already there
//                answers AlreadyGranted and writes nothing; a failure is logged.
//
// Answers run on the main loop, after the database worker's; those that arrive after this
// object went are dropped. Main loop only.
#include <memory>
#include <optional>

#include "persistence/CharacterStore.hpp"
#include "player/IStoreGrants.hpp"

namespace zarvo {

class MallGrants final : public IStoreGrants {
public:
    explicit MallGrants(std::shared_ptr<CharacterStore> store);

    std::optional<engine::crypto::Ed25519::PublicKey> ReceiptKey() override;
    void IsGranted(const std::string& transactionId, std::function<void(std::optional<bool>)> done) override;
    void SaveGranted(Player& player, const StoreGrantRecord& record, std::function<void(SaveResult)> done) override;

private:
    std::shared_ptr<CharacterStore> store_;
    std::optional<engine::crypto::Ed25519::PublicKey> key_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
