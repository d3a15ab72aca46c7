/*
 * Binds component names to C++ types in the engine's component registry and, for some of them,
 * field names to data members. It is one straight pass that keeps no state of its own; Field calls
 * chain on what Register returns, so each field belongs to the type registered just before it.
 */
#include "replication/RegisterReplicationComponents.hpp"

#include "engine/net/NetworkIdentity.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "replication/Chat.hpp"
#include "replication/CorvinLimitWorkaround.hpp"
#include "replication/NetworkName.hpp"
#include "replication/NetworkNpcOffers.hpp"
#include "replication/NetworkNavMeshAgent2D.hpp"
#include "replication/NetworkProximityCheckerCustom.hpp"
#include "replication/NetworkStartPositionForClass.hpp"
#include "replication/NetworkTime.hpp"
#include "replication/WorldStates.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"

namespace zarvo {

void RegisterReplicationComponents() {
    using engine::ComponentRegistry;
    using Checker = engine::net::NetworkProximityChecker;
    // The layer's identity has no registration of its own in the engine either.
    ComponentRegistry::Register<engine::net::NetworkIdentity>("NetworkIdentity")
        .Field("assetId", &engine::net::NetworkIdentity::assetId);
    // The string and the member pointer are independent: renaming the C++ member leaves the
    // registered name as it was, while changing the string changes the name the registry knows.
    ComponentRegistry::Register<Chat>("Chat").Field("maxLength", &Chat::maxLength);
    ComponentRegistry::Register<CorvinLimitWorkaround>("CorvinLimitWorkaround");
    // No field is bound here; the constructor sets the 5 s interval and channel 0.
    ComponentRegistry::Register<NetworkTime>("NetworkTime");
    ComponentRegistry::Register<NetworkName>("NetworkName");
    ComponentRegistry::Register<NetworkNpcOffers>("NetworkNpcOffers");
    // The type registered is the custom checker, but the members are named through the engine's
    // NetworkProximityChecker.
    ComponentRegistry::Register<NetworkProximityCheckerCustom>("NetworkProximityCheckerCustom")
        .Field("visRange", &Checker::visRange)
        .Field("visUpdateInterval", &Checker::visUpdateInterval)
        .Field("checkMethod", &Checker::checkMethod)
        .Field("forceHidden", &Checker::forceHidden)
        .Field("castLayers", &Checker::castLayers);
    // The layer's plain start position has no registration of its own in the engine.
    ComponentRegistry::Register<engine::net::NetworkStartPosition>("NetworkStartPosition");
    ComponentRegistry::Register<NetworkStartPositionForClass>("NetworkStartPositionForClass")
        .Field("playerTemplate", &NetworkStartPositionForClass::playerTemplate);
    ComponentRegistry::Register<NetworkNavMeshAgent2D>("NetworkNavMeshAgent2D")
        .Field("agent", &NetworkNavMeshAgent2D::agent);
    // The synchronised state of the world classes, each after its world component in the
    // object's templates.
    ComponentRegistry::Register<EntityState>("EntityState");
    // The states bind no fields here. One built on SyncedState takes its synchronised fields from
    // each level's SyncFields(), and finds its world component by type on its own game object.
    ComponentRegistry::Register<PlayerState>("PlayerState");
    ComponentRegistry::Register<PetState>("PetState");
    ComponentRegistry::Register<DropCoinState>("DropCoinState");
    ComponentRegistry::Register<DropItemState>("DropItemState");
    ComponentRegistry::Register<SkillEffectState>("SkillEffectState");
    ComponentRegistry::Register<AuraSkillEffectState>("AuraSkillEffectState");
}

}  // namespace zarvo
