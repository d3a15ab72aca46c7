#pragma once
// The game-user store over the `account_info` table of the SQLite database. An account
// without such a row (a guest) keeps no selected character.
#include "persistence/IGameUserDatabase.hpp"

namespace zarvo {

class TarnwellGameUserDb final : public IGameUserDatabase {
public:
    RecordPtr CreateObject() override;
    RecordPtr CreateObject(const std::string& username) override;
    // Writes the selected character of the record's account.
    void Insert(const RecordPtr& record) override;
    bool Update(const RecordPtr& record) override;
    // Accounts are never removed through this store: does nothing.
    bool Delete(const std::string& id) override;
    // nullptr when the account has no row or no selected character.
    RecordPtr Get(const std::string& id) override;
};

}  // namespace zarvo
