#include "persistence/TarnwellGameUserDb.hpp"

#include "persistence/Database.hpp"
#include "persistence/TarnwellGameUserData.hpp"


namespace zarvo {

TarnwellGameUserDb::RecordPtr TarnwellGameUserDb::CreateObject() { return std::make_shared<TarnwellGameUserData>(); }

TarnwellGameUserDb::RecordPtr TarnwellGameUserDb::CreateObject(const std::string& username) {
    return std::make_shared<TarnwellGameUserData>(username);
}

void TarnwellGameUserDb::Insert(const RecordPtr& record) {
    if (!record) throw StoreError(StoreError::ErrorKind::Other, "no game-user record to insert");
    Database::MultipleSceneAddOn_SaveSelectedCharacter(record->Username(), record->SelectedCharacter());
}

bool TarnwellGameUserDb::Update(const RecordPtr& record) {
    if (!record) return false;
    Database::MultipleSceneAddOn_SaveSelectedCharacter(record->Username(), record->SelectedCharacter());
    return true;
}

bool TarnwellGameUserDb::Delete(const std::string&) { return true; }

TarnwellGameUserDb::RecordPtr TarnwellGameUserDb::Get(const std::string& id) {
    auto selected = Database::MultipleSceneAddOn_GetSelectedCharacter(id);
    if (!selected || selected->empty()) return nullptr;
    return std::make_shared<TarnwellGameUserData>(id, std::move(*selected));
}

}  // namespace zarvo
