#pragma once
// The game-user store over the `account_info` table of the SQLite database, its
// statements on the database worker. An account without such a row (a guest) keeps no
// selected character.
#include "persistence/DatabaseWorker.hpp"
#include "persistence/IGameUserDatabase.hpp"

#include <memory>

namespace zarvo {

class TarnwellGameUserDb final : public IGameUserDatabase {
public:
    explicit TarnwellGameUserDb(std::shared_ptr<DatabaseWorker> worker);

    RecordPtr CreateObject() override;
    RecordPtr CreateObject(const std::string& username) override;
    // Writes the selected character of the record's account.
    void Insert(const RecordPtr& record, const DoneCallback& done) override;
    // As Insert; true, or false for no record.
    void Update(const RecordPtr& record, const FlagCallback& done) override;
    // Accounts are never removed through this store: does nothing and answers true.
    void Delete(const std::string& id, const FlagCallback& done) override;
    // nullptr when the account has no row or no selected character.
    void Get(const std::string& id, const RecordCallback& callback) override;

private:
    std::shared_ptr<DatabaseWorker> worker_;
};

}  // namespace zarvo
