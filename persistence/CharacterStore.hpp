#pragma once
// The character operations of the game database on the database worker: each call is one
// piece of work (and one transaction where it writes) on the worker's thread, and its
// callback runs later on the main loop, in the order of the calls, exactly once, with a
// StoreResult that holds the error when the database failed. A failed write is rolled
// back and logged (Database::RunInTransaction). The snapshots are copied at the call, so
// the caller may change or drop its own at once.
//
// Since the worker runs one piece at a time in order, a save's callback means it has
// committed, and a later load (on this or another process) reads it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/master/accounts/StoreResult.hpp"
#include "persistence/CharacterData.hpp"
#include "persistence/Database.hpp"
#include "persistence/DatabaseWorker.hpp"

namespace zarvo {

class CharacterStore {
public:
    // An account's characters for the selection screen.
    struct CharacterList {
        std::string selected;                                         // the selected character, or empty
        std::vector<std::pair<std::string, std::string>> characters;  // name and class
    };

    template <class T>
    using Callback = std::function<void(StoreResult<T>)>;

    explicit CharacterStore(std::shared_ptr<DatabaseWorker> worker);

    void List(const std::string& account, Callback<CharacterList> done);
    void Create(CharacterData character, std::int32_t limit, Callback<CharacterCreateResult> done);
    // Soft-deletes the account's live character of that name: false when it is none.
    void Delete(const std::string& account, const std::string& name, Callback<bool> done);
    // Database::CharacterPrepareEntry: the character's map, or none.
    void PrepareEntry(const std::string& account, const std::string& name, const std::string& startScene, float startX,
                      float startY, Callback<std::optional<std::string>> done);
    void Load(const std::string& name, Callback<std::optional<CharacterData>> done);
    // True when written (false: deleted meanwhile).
    void Save(CharacterData character, bool online, Callback<bool> done);
    // The names of those that failed (each rolled back alone).
    void SaveMany(std::vector<CharacterData> characters, bool online, Callback<std::vector<std::string>> done);
    // All or none, in one transaction (Database::CharacterSaveTogether).
    void SaveTogether(std::vector<CharacterData> characters, bool online, Callback<bool> done);

    // Database::StoreGrantRecorded.
    void StoreGrantRecorded(const std::string& transactionId, Callback<bool> done);
    // Database::CharacterSaveWithStoreGrant: true when both were written.
    void SaveWithStoreGrant(CharacterData character, Database::StoreGrant grant, Callback<bool> done);

    const std::shared_ptr<DatabaseWorker>& Worker() const { return worker_; }

private:
    std::shared_ptr<DatabaseWorker> worker_;
};

}  // namespace zarvo
