#pragma once
// The game-user store: each account's selected character (the one last created or
// chosen to enter the world). Like the account store (IAuthDatabase), every operation
// but CreateObject calls its callback exactly once, later, on the main loop, in the
// order of the calls, with a StoreResult that holds the error when the database failed.
#include "framework/master/accounts/StoreResult.hpp"

#include <functional>
#include <memory>
#include <string>

namespace zarvo {

// A store of records of type T keyed by a text id.
template <class T>
class IGameDatabase {
public:
    using RecordPtr = std::shared_ptr<T>;
    using RecordCallback = std::function<void(StoreResult<RecordPtr>)>;  // nullptr: no record
    using FlagCallback = std::function<void(StoreResult<bool>)>;
    using DoneCallback = std::function<void(StoreResult<>)>;

    virtual ~IGameDatabase() = default;

    virtual RecordPtr CreateObject() = 0;
    virtual void Insert(const RecordPtr& record, const DoneCallback& done) = 0;
    virtual void Update(const RecordPtr& record, const FlagCallback& done) = 0;
    virtual void Delete(const std::string& id, const FlagCallback& done) = 0;
    virtual void Get(const std::string& id, const RecordCallback& callback) = 0;
};

class IGameUserDatabaseSchema {
public:
    virtual ~IGameUserDatabaseSchema() = default;

    virtual const std::string& Username() const = 0;
    virtual void SetUsername(std::string value) = 0;
    virtual const std::string& SelectedCharacter() const = 0;
    virtual void SetSelectedCharacter(std::string value) = 0;
};

class IGameUserDatabase : public IGameDatabase<IGameUserDatabaseSchema> {
public:
    using IGameDatabase<IGameUserDatabaseSchema>::CreateObject;
    // A new record with that user name.
    virtual RecordPtr CreateObject(const std::string& username) = 0;
};

}  // namespace zarvo
