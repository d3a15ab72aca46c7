/*
 * Registers the world's component types with the engine's reflection, pairing each text name with
 * a type and its settable fields. Plain fields are bound straight to members, while a setter
 * function is used where a value must be checked, stored in a nested record or converted.
 * RegisterWorldComponents is the entry point and calls RegisterNavigation as its last step, so one
 * call covers both groups.
 */
#include "world/RegisterWorldComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "framework/logging/Logs.hpp"
#include "world/content/GameConfig.hpp"
#include "world/content/SpawnMapInfo.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"
#include "world/navigation/NavMeshObstacle2D.hpp"
#include "world/navigation/NavMeshPathfindingIterationsPerFrame.hpp"
#include "world/navigation/NavMeshSurface2D.hpp"
#include "world/tables/csEquipGrade.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csMagicItem.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {
namespace {

// Holds the navigation types apart from the content types. The text names are independent of the
// C++ members, so renaming a member leaves the registered name as it was, while changing the text
// changes the name that data must use.
void RegisterNavigation() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<NavMeshAgent2D>("NavMeshAgent2D")
        .Field("speed", &NavMeshAgent2D::speed)
        .Field("angularSpeed", &NavMeshAgent2D::angularSpeed)
        .Field("acceleration", &NavMeshAgent2D::acceleration)
        .Field("stoppingDistance", &NavMeshAgent2D::stoppingDistance)
        .Field("autoBraking", &NavMeshAgent2D::autoBraking)
        .Field("radius", &NavMeshAgent2D::radius)
        .Field<int>("quality",
                    [](NavMeshAgent2D& agent, int quality) {
                        // The value arrives as a plain integer, and a cast to the enum would
                        // accept any number. Checking first keeps values outside 0 to 4 from
                        // reaching the agent: 5 or -1 logs a warning with the agent's name and the
                        // setting that stays in force.
                        if (quality < 0 || quality > 4) {
                            Logs::Warn(agent.Name() + ": NavMeshAgent2D quality must be 0 to 4, got " +
                                       std::to_string(quality) + "; left at " +
                                       std::to_string(static_cast<int>(agent.quality)));
                            // Leaves before the assignment, so a bad value keeps the earlier
                            // quality and the other fields are unaffected.
                            return;
                        }
                        agent.quality = static_cast<ObstacleAvoidanceType>(quality);
                    })
        .Field("priority", &NavMeshAgent2D::priority)
        .Field("autoRepath", &NavMeshAgent2D::autoRepath);
    // The shape goes through SetShape as an integer, unlike the other three fields, which are
    // written directly to their members.
    ComponentRegistry::Register<NavMeshObstacle2D>("NavMeshObstacle2D")
        .Field<int>("shape", [](NavMeshObstacle2D& obstacle, int shape) { obstacle.SetShape(shape); })
        .Field("center", &NavMeshObstacle2D::center)
        .Field("size", &NavMeshObstacle2D::size)
        .Field("carve", &NavMeshObstacle2D::carve);
    ComponentRegistry::Register<NavMeshPathfindingIterationsPerFrame>("NavMeshPathfindingIterationsPerFrame")
        .Field("iterations", &NavMeshPathfindingIterationsPerFrame::iterations);
    // These fields are bound without a range check here, so the registration itself refuses no
    // value.
    ComponentRegistry::Register<NavMeshSurface2D>("NavMeshSurface2D")
        .Field("walkableMin", &NavMeshSurface2D::walkableMin)
        .Field("walkableMax", &NavMeshSurface2D::walkableMax)
        .Field("walkableArea", &NavMeshSurface2D::walkableArea)
        .Field("blockedLayers", &NavMeshSurface2D::blockedLayers)
        .Field("cellSize", &NavMeshSurface2D::cellSize)
        .Field("agentRadius", &NavMeshSurface2D::agentRadius)
        .Field("tileSize", &NavMeshSurface2D::tileSize);
}

}  // namespace

void RegisterWorldComponents() {
    using engine::ComponentRegistry;
    // The four table types are registered by name only; no field of theirs can be set through this
    // registration.
    ComponentRegistry::Register<csLanguageTrans>("csLanguageTrans");
    ComponentRegistry::Register<csOptionItem>("csOptionItem");
    ComponentRegistry::Register<csMagicItem>("csMagicItem");
    ComponentRegistry::Register<csEquipGrade>("csEquipGrade");
    // The entry wraps a SpawnMapInfo, so each setter writes into its `info` record. A member
    // pointer can't name a field of a nested member, which is why these four need functions.
    ComponentRegistry::Register<SpawnMapEntry>("SpawnMapEntry")
        .Field<std::string>("map_name", [](SpawnMapEntry& e, std::string v) { e.info.map_name = std::move(v); })
        .Field<std::string>("scene", [](SpawnMapEntry& e, std::string v) { e.info.scene = std::move(v); })
        .Field<engine::Vector3>("position", [](SpawnMapEntry& e, engine::Vector3 v) { e.info.position = v; })
        .Field<std::int32_t>("ReqLevel", [](SpawnMapEntry& e, std::int32_t v) { e.info.ReqLevel = v; });
    // Most settings bind directly; only the spawn map needs converting, from pointers to entry
    // components into a list of plain records.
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
                                                // Emptying the list first makes a repeated
                                                // assignment replace the earlier maps instead of
                                                // adding to them.
                                                c.spawnmap.clear();
                                                // Null entries are skipped, so {A, null, B} yields
                                                // two records and B moves to index 1. Each `info` is
                                                // copied, so an entry's own fields must be set
                                                // before this list is assigned; later changes to the
                                                // entry don't reach the configuration.
                                                for (const auto* e : entries)
                                                    if (e) c.spawnmap.push_back(e->info);
                                            })
        .Field("saleItems", &GameConfig::saleItems)
        .Field("saleItem_lowEquip", &GameConfig::saleItem_lowEquip)
        .Field("saleItem_midEquip", &GameConfig::saleItem_midEquip)
        .Field("dropItems", &GameConfig::dropItems)
        .Field("explosionEffect", &GameConfig::explosionEffect);
    // Without this call the four navigation types would stay unregistered, as the helper is local
    // to this source.
    RegisterNavigation();
}

}  // namespace zarvo
