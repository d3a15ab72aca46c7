#include "world/RegisterWorldComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "world/GameConfig.hpp"
#include "world/SpawnMapInfo.hpp"
#include "world/csEquipGrade.hpp"
#include "world/csLanguageTrans.hpp"
#include "world/csMagicItem.hpp"
#include "world/csOptionItem.hpp"

namespace zarvo {

void RegisterWorldComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<csLanguageTrans>("csLanguageTrans");
    ComponentRegistry::Register<csOptionItem>("csOptionItem");
    ComponentRegistry::Register<csMagicItem>("csMagicItem");
    ComponentRegistry::Register<csEquipGrade>("csEquipGrade");
    ComponentRegistry::Register<SpawnMapEntry>("SpawnMapEntry")
        .Field<std::string>("map_name", [](SpawnMapEntry& e, std::string v) { e.info.map_name = std::move(v); })
        .Field<std::string>("scene", [](SpawnMapEntry& e, std::string v) { e.info.scene = std::move(v); })
        .Field<engine::Vector3>("position", [](SpawnMapEntry& e, engine::Vector3 v) { e.info.position = v; })
        .Field<std::int32_t>("ReqLevel", [](SpawnMapEntry& e, std::int32_t v) { e.info.ReqLevel = v; });
    ComponentRegistry::Register<GameConfig>("GameConfig")
        .Field("autoSaveInterval", &GameConfig::autoSaveInterval)
        .Field("characterLimit", &GameConfig::characterLimit)
        .Field("mainScene", &GameConfig::mainScene)
        .Field("loadingScene", &GameConfig::loadingScene)
        .Field("startScene", &GameConfig::startScene)
        .Field("startPosition", &GameConfig::startPosition)
        .Field("mapScenes", &GameConfig::mapScenes)
        .Field("spawningTemplates", &GameConfig::spawningTemplates)
        .Field<std::vector<SpawnMapEntry*>>("spawnmap",
                                            [](GameConfig& c, std::vector<SpawnMapEntry*> entries) {
                                                c.spawnmap.clear();
                                                for (const auto* e : entries)
                                                    if (e) c.spawnmap.push_back(e->info);
                                            })
        .Field("saleItems", &GameConfig::saleItems)
        .Field("saleItem_lowEquip", &GameConfig::saleItem_lowEquip)
        .Field("saleItem_midEquip", &GameConfig::saleItem_midEquip)
        .Field("dropItems", &GameConfig::dropItems)
        .Field("explosionEffect", &GameConfig::explosionEffect);
}

}  // namespace zarvo
