#include "zones/RegisterZonesComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "persistence/TarnwellDbFactoryBehaviour.hpp"
#include "zones/GameUserModule.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"
#include "zones/mapserver/GameMapRoom.hpp"
#include "zones/mapserver/StandInMover.hpp"

namespace zarvo {

void RegisterZonesComponents() {
    engine::ComponentRegistry::Register<TarnwellDbFactoryBehaviour>("TarnwellDbFactory")
        .Field("server", &TarnwellDbFactoryBehaviour::server);
    engine::ComponentRegistry::Register<GameUserModule>("GameUserModule");
    engine::ComponentRegistry::Register<GameMapNetworkManager>("GameMapNetworkManager")
        .Field("gameRoom", &GameMapNetworkManager::gameRoom)
        .Field("maxConnections", &GameMapNetworkManager::maxConnections)
        .Field("standInPlayer", &GameMapNetworkManager::standInPlayer);
    // The map room takes the room settings the map scenes set.
    engine::ComponentRegistry::Register<GameMapRoom>("GameMapRoom")
        .Field("Name", &GameMapRoom::Name)
        .Field("MaxPlayers", &GameMapRoom::MaxPlayers)
        .Field("MapName", &GameMapRoom::MapName)
        .Field("QuitAppIfDisconnected", &GameMapRoom::QuitAppIfDisconnected);
    engine::ComponentRegistry::Register<StandInMover>("StandInMover").Field("maxStep", &StandInMover::maxStep);
}

}  // namespace zarvo
