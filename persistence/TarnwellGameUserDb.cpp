/*
 * Maps the generic record operations onto saving and reading one value, the selected character of
 * a user name. Insert and Update run the same save on a copy taken at the call and differ in how
 * they treat a missing record. Each operation with a callback goes through the worker, even when
 * there is nothing to write.
 */
#include "persistence/TarnwellGameUserDb.hpp"

#include "persistence/Database.hpp"
#include "persistence/TarnwellGameUserData.hpp"

#include <optional>

namespace zarvo {
namespace {

// The record's fields at the call, for the worker: the caller may change the record.
std::optional<TarnwellGameUserData> Copy(const IGameUserDatabase::RecordPtr& record) {
    // An empty optional carries the missing record to the worker, where the job decides what it
    // means.
    if (!record) return std::nullopt;
    return TarnwellGameUserData(record->Username(), record->SelectedCharacter());
}

}  // namespace

TarnwellGameUserDb::TarnwellGameUserDb(std::shared_ptr<DatabaseWorker> worker) : worker_(std::move(worker)) {}

TarnwellGameUserDb::RecordPtr TarnwellGameUserDb::CreateObject() { return std::make_shared<TarnwellGameUserData>(); }

TarnwellGameUserDb::RecordPtr TarnwellGameUserDb::CreateObject(const std::string& username) {
    return std::make_shared<TarnwellGameUserData>(username);
}

void TarnwellGameUserDb::Insert(const RecordPtr& record, const DoneCallback& done) {
    worker_->Run<void>(
        [copy = Copy(record)] {
            // Thrown inside the job, not at the call, so the error reaches `done` in its turn.
            if (!copy) throw StoreError(StoreError::ErrorKind::Other, "no game-user record to insert");
            Database::MultipleSceneAddOn_SaveSelectedCharacter(copy->Username(), copy->SelectedCharacter());
        },
        done);
}

void TarnwellGameUserDb::Update(const RecordPtr& record, const FlagCallback& done) {
    worker_->Run<bool>(
        [copy = Copy(record)] {
            // A missing record is no error here: nothing is saved and the answer is false.
            if (copy) Database::MultipleSceneAddOn_SaveSelectedCharacter(copy->Username(), copy->SelectedCharacter());
            return copy.has_value();
        },
        done);
}

void TarnwellGameUserDb::Delete(const std::string&, const FlagCallback& done) {
    // The empty job keeps the answer in order behind earlier requests.
    worker_->Run<bool>([] { return true; }, done);
}

void TarnwellGameUserDb::Get(const std::string& id, const RecordCallback& callback) {
    worker_->Run<RecordPtr>(
        [id]() -> RecordPtr {
            auto selected = Database::MultipleSceneAddOn_GetSelectedCharacter(id);
            // An empty stored name counts as no selection, so a record returned from here has a
            // non-empty character.
            if (!selected || selected->empty()) return nullptr;
            return std::make_shared<TarnwellGameUserData>(id, std::move(*selected));
        },
        callback);
}

}  // namespace zarvo
