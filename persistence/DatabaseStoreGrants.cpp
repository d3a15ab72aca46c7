// The database's queries on store grants: each store transaction that a map server granted,
// keyed by its transaction id, so that no receipt is granted twice.
#include "persistence/Database.hpp"

namespace zarvo {

bool Database::StoreGrantRecorded(const std::string& transactionId) {
    return ExecuteScalar("SELECT EXISTS (SELECT 1 FROM store_grants WHERE transaction_id=@id)", {{"@id", transactionId}})
        .AsBool();
}

bool Database::CharacterSaveWithStoreGrant(const CharacterData& character, const StoreGrant& grant) {
    bool saved = false;
    RunInTransaction([&] {
        saved = CharacterSave(character, true);  // joins this transaction
        if (!saved) return;
        // The key refuses a transaction granted before; the exception rolls the save back too.
        ExecuteNonQuery("INSERT INTO store_grants (transaction_id, product, account, character, purchased, granted) "
                        "VALUES (@id, @product, @account, @character, @purchased, @granted)",
                        {{"@id", grant.transactionId},
                         {"@product", grant.productId},
                         {"@account", grant.account},
                         {"@character", grant.character},
                         {"@purchased", grant.purchaseTime},
                         {"@granted", OnlineTimeText()}});
    });
    return saved;
}

}  // namespace zarvo
