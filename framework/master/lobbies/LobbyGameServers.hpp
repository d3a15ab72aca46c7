#pragma once
// The lobbies' game servers on this master: spawns through the spawners module and rooms of
// the rooms module. A spawn goes through the spawners module's own property filter (no
// executable path; a scene only from its configured list), and the task keeps a copy of the
// properties it was given, so later changes of a lobby's properties do not reach it.
// Holds both modules by pointer: they are modules of the lobbies module's host, which
// serves no request once its modules are being destroyed. Main loop only.
#include <memory>
#include <string>

#include "framework/master/lobbies/ILobbyGameServers.hpp"

namespace zarvo {

class RoomsModule;
class SpawnersModule;

class LobbyGameServers final : public ILobbyGameServers {
public:
    // Either module may be missing: without spawners nothing spawns, without rooms no
    // room is found.
    LobbyGameServers(SpawnersModule* spawners, RoomsModule* rooms);

    std::shared_ptr<ILobbySpawnTask> Spawn(const StringDictionary& properties, const std::string& region,
                                           const std::string& customArgs) override;
    std::shared_ptr<ILobbyRoom> FindRoom(std::int32_t roomId) override;
    // A scene of the spawners module's AllowedScenes.
    bool OffersScene(const std::string& sceneName) const override;

private:
    SpawnersModule* spawners_;
    RoomsModule* rooms_;
};

}  // namespace zarvo
