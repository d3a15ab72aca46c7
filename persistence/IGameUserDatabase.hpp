#pragma once
// The game-user store: each account's selected character (the one last created or
// chosen to enter the world).
#include <memory>
#include <string>

namespace zarvo {

// A store of records of type T keyed by a text id.
template <class T>
class IGameDatabase {
public:
    using RecordPtr = std::shared_ptr<T>;

    virtual ~IGameDatabase() = default;

    virtual RecordPtr CreateObject() = 0;
    virtual void Insert(const RecordPtr& record) = 0;
    virtual bool Update(const RecordPtr& record) = 0;
    virtual bool Delete(const std::string& id) = 0;
    // nullptr when there is no record.
    virtual RecordPtr Get(const std::string& id) = 0;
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
