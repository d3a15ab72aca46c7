/*
 * Answers whether a store purchase was already granted and saves a newly granted one, passing both
 * to the character store and turning its asynchronous results into the caller's callback. The
 * guard object shared by the callbacks ties them to this object's lifetime, and the receipt key is
 * loaded separately, on demand.
 */
#include "zones/MallGrants.hpp"

#include <cstdlib>

#include "engine/base/Paths.hpp"
#include "engine/store/StoreKeys.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "zones/CharacterBinding.hpp"

namespace zarvo {

MallGrants::MallGrants(std::shared_ptr<CharacterStore> store) : store_(std::move(store)) {}

std::optional<engine::crypto::Ed25519::PublicKey> MallGrants::ReceiptKey() {
    // Only a found key is kept; after a failed load the next call reads again, so a key installed
    // later is picked up without a restart.
    if (key_) return key_;
    std::string error;
    key_ = engine::store::StoreKeys::LoadPublic(std::getenv(engine::store::StoreKeys::EnvironmentVariable),
                                                engine::Paths::PersistentDataFolder(), error);
    if (!key_) Logs::Error("Store purchases wait: " + error);
    return key_;
}

void MallGrants::IsGranted(const std::string& transactionId, std::function<void(std::optional<bool>)> done) {
    std::weak_ptr<char> alive = alive_;
    store_->StoreGrantRecorded(transactionId, [alive, done = std::move(done)](StoreResult<bool> r) {
        if (alive.expired()) return;
        if (!r.IsOk()) {
            Logs::Error(std::string("The store grants cannot be read: ") + r.Error().what());
            // An empty answer means unknown, which the caller must keep apart from false, the
            // answer for a transaction without a record.
            return done(std::nullopt);
        }
        done(r.Value());
    });
}

void MallGrants::SaveGranted(Player& player, const StoreGrantRecord& record, std::function<void(SaveResult)> done) {
    Database::StoreGrant row{record.transactionId, record.productId, record.account, player.Owner().Name(),
                             record.purchaseTime};
    std::weak_ptr<char> alive = alive_;
    store_->SaveWithStoreGrant(
        CharacterBinding::Snapshot(player), std::move(row),
        [alive, done = std::move(done), name = player.Owner().Name()](StoreResult<bool> r) {
            if (alive.expired()) return;
            // An Ok result holding false means the character no longer exists, so it ends as
            // Failed like a database error.
            if (r.IsOk() && r.Value()) return done(SaveResult::Saved);
            if (!r.IsOk() && r.Error().Kind() == engine::sql::ErrorKind::UniqueViolation)
                return done(SaveResult::AlreadyGranted);
            Logs::Error("Saving the store purchase of " + name + " failed: " +
                        (r.IsOk() ? std::string("the character was deleted") : std::string(r.Error().what())));
            done(SaveResult::Failed);
        });
}

}  // namespace zarvo
