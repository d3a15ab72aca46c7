#include "world/content/WorldContent.hpp"

#include "world/items/PetItem.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/quests/ScriptableQuest.hpp"
#include "world/quests/ScriptableRecipe.hpp"
#include "world/skills/ScriptableSkill.hpp"
#include "world/tables/CSVReader.hpp"
#include "world/tables/csEquipGrade.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csMagicItem.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {

bool WorldContent::CheckAtStartup(std::string& error) {
    error.clear();
    auto fault = [&](const std::string& message) { error += (error.empty() ? "" : "\n") + message; };

    for (std::string_view table :
         {csLanguageTrans::Resource, csOptionItem::Resource, csMagicItem::Resource, csEquipGrade::Resource}) {
        try {
            CSVReader::Read(table);
        } catch (const CSVReadError& e) {
            fault(e.what());
        }
    }
    csOptionItem::LoadCsvTable();
    csMagicItem::LoadCsvTable();  // warns when it is short of the rarity ranges

    auto catalog = [&](std::string_view kind, const TemplateCatalog& c) {
        if (!c.Ok()) fault("Templates of " + std::string(kind) + ": " + c.Error());
        for (const auto& problem : c.Problems()) fault(problem);
    };
    catalog(ScriptableItem::Folder, ScriptableItem::dict().Catalog());
    catalog(ScriptableSkill::Folder, ScriptableSkill::dict().Catalog());
    catalog(ScriptableQuest::Folder, ScriptableQuest::dict().Catalog());
    catalog(ScriptableRecipe::Folder, ScriptableRecipe::dict().Catalog());
    // A pet item must summon a pet: a monster's or a missing template makes none.
    for (const ScriptableItem* item : ScriptableItem::dict().All())
        if (const auto* pet = dynamic_cast<const PetItem*>(item); pet && !pet->SummonsAPet())
            fault("Pet item '" + pet->name + "' names '" + pet->petTemplate + "', which is no pet template");
    return error.empty();
}

}  // namespace zarvo
