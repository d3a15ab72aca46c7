#pragma once
// What a lobby needs of the master's spawners and rooms to start its game server: a spawn
// whose status it follows, the room that the finished spawn registered, and that room's
// accesses. The master wires an implementation over its spawners and rooms modules; the
// properties handed to Spawn are the lobby's own copy, and the implementation filters them
// as it filters any spawn request. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Event.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/packets/SpawnStatus.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class ILobbySpawnTask {
public:
    virtual ~ILobbySpawnTask() = default;
    virtual SpawnStatus Status() const = 0;
    virtual engine::Event<SpawnStatus>& StatusChanged() = 0;
    // The finalisation data once the spawned server finalised, else none.
    virtual std::optional<StringDictionary> FinalizationData() const = 0;
    virtual void Abort() = 0;
    virtual void KillSpawnedProcess() = 0;
};

class ILobbyRoom {
public:
    using AccessCallback = std::function<void(const std::optional<RoomAccessPacket>& access, const std::string& error)>;

    virtual ~ILobbyRoom() = default;
    virtual std::string RoomIp() const = 0;
    virtual std::int32_t RoomPort() const = 0;
    virtual engine::Event<>& Destroyed() = 0;
    virtual void GetAccess(const std::shared_ptr<IPeer>& peer, const StringDictionary& properties,
                           AccessCallback callback) = 0;
};

class ILobbyGameServers {
public:
    virtual ~ILobbyGameServers() = default;
    // A spawn task, or null when no spawner can take it.
    virtual std::shared_ptr<ILobbySpawnTask> Spawn(const StringDictionary& properties, const std::string& region,
                                                   const std::string& customArgs) = 0;
    virtual std::shared_ptr<ILobbyRoom> FindRoom(std::int32_t roomId) = 0;
    // Whether a spawn may name this scene ("kel.sceneName"); none by default.
    virtual bool OffersScene(const std::string& sceneName) const {
        (void)sceneName;
        return false;
    }
};

}  // namespace zarvo
