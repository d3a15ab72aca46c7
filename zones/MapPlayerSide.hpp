#pragma once
// The real player side of a map scene (scene type "MapPlayerSide"): at creation on a map
// server (a process started with -kelLoadScene) it gives
// the map's network manager MapPlayers over the process's character store (the database
// factory's when the process has one, else a database worker of its own on the game
// database) and installs what the player calls on a map server:
//   remotes         LayerPlayerRemotes (the player's calls to clients over the layer)
//   map room        travel through the scene's GameMapRoom: this map warps (Warped),
//                   another map asks the master (Asked, `done` with its answer), a request
//                   of the same account still pending asks nothing (Pending)
//   chat            the information line through the player's Chat component
//   coin orders     CoinOrderStore
//   guilds          DatabaseGuildStore on the character store's worker
//   start positions the scene's NetworkStartPositions
//   trade saves     the MapPlayers (both partners of a trade saved together)
//   store grants    MallGrants (store purchases granted once each, against their receipts)
// and the chat's party and guild members (the members present on this server). At its
// destruction the manager goes back to the stand-in and the services are cleared.
// With installAtCreation off (the single-server path, whose server starts from a button)
// nothing happens at creation, and Install does the same once the server starts.
// Main loop only; the scene's network manager must be created before it.
#include <memory>

#include "engine/core/Component.hpp"

namespace zarvo {

class CharacterStore;
class DatabaseWorker;
class MallGrants;
class MapPlayers;

class MapPlayerSide : public engine::Component {
public:
    MapPlayerSide();
    ~MapPlayerSide() override;

    bool installAtCreation = true;

    MapPlayers* Players() { return players_.get(); }
    // The character store the players are loaded from and saved to (once installed).
    const std::shared_ptr<CharacterStore>& Store() const { return store_; }
    // Installs the player side now (once); false without the map's network manager.
    bool Install();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Services;
    std::shared_ptr<DatabaseWorker> ownWorker_;
    std::shared_ptr<CharacterStore> store_;
    std::unique_ptr<MapPlayers> players_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<MallGrants> grants_;
    bool installed_ = false;
};

}  // namespace zarvo
