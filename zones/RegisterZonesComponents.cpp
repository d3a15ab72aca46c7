/*
 * Binds the zones layer's scene components to the names that scene data uses for them, and lists
 * under each name the fields that can be set. RegisterServerComponents runs the registrations of
 * the other layers first and ends with this one. Fields come in two forms: a pointer to a member
 * of the component, or a typed setter where the value lies in a nested object or is corrected
 * before it is stored.
 */
#include "zones/RegisterZonesComponents.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/widgets/Image.hpp"
#include "framework/hub/RegisterFrameworkComponents.hpp"
#include "framework/master/RegisterMasterComponents.hpp"
#include "persistence/TarnwellDbFactoryBehaviour.hpp"
#include "player/RegisterPlayerComponents.hpp"
#include "replication/RegisterReplicationComponents.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/creatures/RegisterCreatureComponents.hpp"
#include "zones/CharacterModule.hpp"
#include "zones/GameMainScene.hpp"
#include "zones/GameMapLoadingScene.hpp"
#include "zones/GameModule.hpp"
#include "zones/GameUserModule.hpp"
#include "zones/MapPlayerSide.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"
#include "zones/mapserver/GameMapRoom.hpp"
#include "zones/mapserver/StandInMover.hpp"
#include "zones/VersionFileServer.hpp"

namespace zarvo {

// The calls go from the engine upwards and already include RegisterZonesComponents, so a caller of
// this function does not need to call that one as well.
void RegisterServerComponents() {
    engine::RegisterComponentTypes();
    RegisterFrameworkComponents();
    RegisterMasterComponents();
    RegisterWorldComponents();
    RegisterCreatureComponents();
    RegisterPlayerComponents();
    RegisterReplicationComponents();
    RegisterZonesComponents();
}

void RegisterZonesComponents() {
    using Names = std::vector<std::string>;
    // The string, not the C++ class name, identifies the type: here the two differ. Renaming a
    // class leaves scenes working as long as its string stays the same.
    engine::ComponentRegistry::Register<TarnwellDbFactoryBehaviour>("TarnwellDbFactory")
        .Field("server", &TarnwellDbFactoryBehaviour::server);
    // Registered without fields, so it can be placed in a scene but takes no settings from it.
    engine::ComponentRegistry::Register<GameUserModule>("GameUserModule");
    // These values are read when the component starts. The command line may replace Port there,
    // and a Path without a leading slash gets one.
    engine::ComponentRegistry::Register<VersionFileServer>("VersionFileServer")
        .Field("Port", &VersionFileServer::Port)
        .Field("Path", &VersionFileServer::Path)
        .Field("Name", &VersionFileServer::Name);
    // The limits and word lists sit in the module's config object, which a pointer to a member of
    // the module cannot reach, so each has a setter. The value type is spelled out because it is
    // not taken from the lambda.
    engine::ComponentRegistry::Register<CharacterModule>("CharacterModule")
        .Field<Names>("ForbiddenUsernames", [](CharacterModule& m, Names v) { m.config.ForbiddenUsernames = v; })
        .Field<Names>("ForbiddenWordsInUsernames",
                      [](CharacterModule& m, Names v) { m.config.ForbiddenWordsInUsernames = v; })
        .Field<std::int32_t>("UsernameMaxChars",
                             [](CharacterModule& m, std::int32_t v) { m.config.UsernameMaxChars = v; })
        .Field<std::int32_t>("UsernameMinChars",
                             [](CharacterModule& m, std::int32_t v) { m.config.UsernameMinChars = v; });
    engine::ComponentRegistry::Register<GameModule>("GameModule");
    // Field names are matched to members one by one, capitals included, so a new setting needs its
    // own line here before a scene can give it a value.
    engine::ComponentRegistry::Register<GameMapLoadingScene>("GameMapLoadingScene")
        .Field("ConnectionTimeout", &GameMapLoadingScene::ConnectionTimeout)
        .Field("SwitchScenesIfWrongScene", &GameMapLoadingScene::SwitchScenesIfWrongScene)
        .Field("ConnectionFailedScene", &GameMapLoadingScene::ConnectionFailedScene)
        .Field("DisconnectedScene", &GameMapLoadingScene::DisconnectedScene)
        .Field("AllowedScenes", &GameMapLoadingScene::AllowedScenes)
        .Field("progressBar", &GameMapLoadingScene::progressBar);
    engine::ComponentRegistry::Register<GameMainScene>("GameMainScene")
        .Field("authUi", &GameMainScene::authUi)
        .Field("characterSelectionUi", &GameMainScene::characterSelectionUi)
        .Field("characterCreationUi", &GameMainScene::characterCreationUi);
    engine::ComponentRegistry::Register<GameMapNetworkManager>("GameMapNetworkManager")
        .Field("gameRoom", &GameMapNetworkManager::gameRoom)
        .Field("startOnCreation", &GameMapNetworkManager::startOnCreation)
        .Field("maxConnections", &GameMapNetworkManager::maxConnections)
        .Field("maxWaitingConnections", &GameMapNetworkManager::maxWaitingConnections)
        .Field("maxWaitingPerAddress", &GameMapNetworkManager::maxWaitingPerAddress)
        .Field("maxConnectionsPerAddress", &GameMapNetworkManager::maxConnectionsPerAddress)
        .Field("standInPlayer", &GameMapNetworkManager::standInPlayer);
    // The map room takes the room settings the map scenes set.
    engine::ComponentRegistry::Register<GameMapRoom>("GameMapRoom")
        .Field("Name", &GameMapRoom::Name)
        .Field("MaxPlayers", &GameMapRoom::MaxPlayers)
        .Field("MapName", &GameMapRoom::MapName)
        .Field("QuitAppIfDisconnected", &GameMapRoom::QuitAppIfDisconnected)
        .Field<std::int32_t>("TokenConfirmationsPerAddress",
                             [](GameMapRoom& room, std::int32_t limit) {
                                 // Raises the limit to at least 1: a scene value of 0 or -5 is
                                 // stored as 1, while 10 stays 10. Only the limit is replaced; the
                                 // rest of TokenConfirmationsPerAddress is left as it was.
                                 room.TokenConfirmationsPerAddress.limit = std::max(1, limit);
                             });
    engine::ComponentRegistry::Register<MapPlayerSide>("MapPlayerSide")
        .Field("installAtCreation", &MapPlayerSide::installAtCreation);
    engine::ComponentRegistry::Register<StandInMover>("StandInMover").Field("maxStep", &StandInMover::maxStep);
}

}  // namespace zarvo
