/*
 * Packs each character operation into a closure that owns its arguments and hands it to the shared
 * worker along with the callback. The closure calls Database on the worker's thread, and what it
 * returns reaches the callback as the result. Arguments taken by reference are copied into the
 * closure, because the caller's strings may be gone when it runs; snapshots taken by value are
 * moved in.
 */
#include "persistence/CharacterStore.hpp"

#include "persistence/Database.hpp"

namespace zarvo {

CharacterStore::CharacterStore(std::shared_ptr<DatabaseWorker> worker) : worker_(std::move(worker)) {}

void CharacterStore::List(const std::string& account, Callback<CharacterList> done) {
    worker_->Run<CharacterList>(
        [account] {
            CharacterList list;
            list.characters = Database::CharactersAndClassForAccount(account);
            // An account without a stored selection gives an empty name, not an error.
            list.selected = Database::MultipleSceneAddOn_GetSelectedCharacter(account).value_or(std::string());
            return list;
        },
        std::move(done));
}

void CharacterStore::Create(CharacterData character, std::int32_t limit, Callback<CharacterCreateResult> done) {
    worker_->Run<CharacterCreateResult>(
        [character = std::move(character), limit] { return Database::CharacterCreate(character, limit); },
        std::move(done));
}

void CharacterStore::Delete(const std::string& account, const std::string& name, Callback<bool> done) {
    worker_->Run<bool>(
        [account, name] {
            // Declared outside the transaction body, which returns nothing: the body sets it by
            // reference and has ended before it is returned.
            bool found = false;
            // The ownership check and the deletion share one transaction, so no other write can
            // come between them.
            Database::RunInTransaction([&] {
                // The name must match one of the account's characters exactly, letter case
                // included; otherwise nothing is deleted.
                for (const auto& own : Database::CharactersForAccount(account)) found = found || own == name;
                if (found) Database::CharacterDelete(name);
            });
            return found;
        },
        std::move(done));
}

void CharacterStore::PrepareEntry(const std::string& account, const std::string& name, const std::string& startScene,
                                  float startX, float startY, Callback<std::optional<std::string>> done) {
    // The [=] copies the strings behind the reference parameters, not the references.
    worker_->Run<std::optional<std::string>>(
        [=] { return Database::CharacterPrepareEntry(account, name, startScene, startX, startY); }, std::move(done));
}

void CharacterStore::Load(const std::string& name, Callback<std::optional<CharacterData>> done) {
    worker_->Run<std::optional<CharacterData>>([name] { return Database::CharacterLoad(name); }, std::move(done));
}

void CharacterStore::Save(CharacterData character, bool online, Callback<bool> done) {
    worker_->Run<bool>(
        [character = std::move(character), online] { return Database::CharacterSave(character, online); },
        std::move(done));
}

void CharacterStore::SaveMany(std::vector<CharacterData> characters, bool online,
                              Callback<std::vector<std::string>> done) {
    // The batch shares one callback, and an empty list in its result means that no save failed.
    worker_->Run<std::vector<std::string>>(
        [characters = std::move(characters), online] { return Database::CharacterSaveMany(characters, online); },
        std::move(done));
}

void CharacterStore::SaveTogether(std::vector<CharacterData> characters, bool online, Callback<bool> done) {
    worker_->Run<bool>(
        [characters = std::move(characters), online] { return Database::CharacterSaveTogether(characters, online); },
        std::move(done));
}

void CharacterStore::StoreGrantRecorded(const std::string& transactionId, Callback<bool> done) {
    worker_->Run<bool>([transactionId] { return Database::StoreGrantRecorded(transactionId); }, std::move(done));
}

void CharacterStore::SaveWithStoreGrant(CharacterData character, Database::StoreGrant grant, Callback<bool> done) {
    // Character and grant travel in one closure, so a single Database call can commit both
    // together.
    worker_->Run<bool>([character = std::move(character), grant = std::move(grant)] {
        return Database::CharacterSaveWithStoreGrant(character, grant);
    }, std::move(done));
}

}  // namespace zarvo
