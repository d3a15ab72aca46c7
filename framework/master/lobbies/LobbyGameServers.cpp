/*
 * Adapts the spawners and rooms modules to the narrow interfaces through which lobbies start and
 * reach their games. Spawn and FindRoom wrap what a module returns in a small adapter that shares
 * ownership of it, and the adapter forwards calls and events. A missing module or a null result
 * comes back as null, so a lobby has one failure case to test for.
 */
#include "framework/master/lobbies/LobbyGameServers.hpp"

#include <algorithm>
#include <utility>

#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/master/spawners/SpawnersModule.hpp"

namespace zarvo {
namespace {

// Shares ownership of the spawners module's task, so the task lives at least as long as the lobby
// keeps this adapter. It holds no state of its own: status and events are those of the task.
class LobbySpawnTask final : public ILobbySpawnTask {
public:
    explicit LobbySpawnTask(std::shared_ptr<SpawnTask> task) : task_(std::move(task)) {}

    SpawnStatus Status() const override { return task_->Status(); }
    engine::Event<SpawnStatus>& StatusChanged() override { return task_->StatusChanged; }
    // Two absences are kept apart: no finalization packet yet gives nullopt, while a packet that
    // carries no data gives an empty dictionary. A caller can thus read any value as "finalized".
    std::optional<StringDictionary> FinalizationData() const override {
        if (!task_->FinalizationPacket) return std::nullopt;
        return task_->FinalizationPacket->FinalizationData.value_or(StringDictionary{});
    }
    void Abort() override { task_->Abort(); }
    void KillSpawnedProcess() override { task_->KillSpawnedProcess(); }

private:
    std::shared_ptr<SpawnTask> task_;
};

// Raises its own Destroyed when the registered room is destroyed; the lobby that holds it
// may drop it from that very call, so the handler keeps it alive to its end.
class LobbyRoom final : public ILobbyRoom, public std::enable_shared_from_this<LobbyRoom> {
public:
    // Subscribing happens here and not in the constructor because the handler needs a weak
    // pointer, which exists only once a shared_ptr owns the object.
    static std::shared_ptr<LobbyRoom> Make(std::shared_ptr<RegisteredRoom> room) {
        auto made = std::shared_ptr<LobbyRoom>(new LobbyRoom(std::move(room)));
        // A strong capture would form a cycle (this object holds the room, the room's event holds
        // the handler, the handler holds this object), and neither would be freed.
        std::weak_ptr<LobbyRoom> weak = made;
        made->token_ = made->room_->Destroyed.Subscribe([weak](RegisteredRoom&) {
            if (auto self = weak.lock()) self->destroyed_.Invoke();
        });
        return made;
    }
    // The room may outlive this adapter, so its handler is taken off the room's event here.
    ~LobbyRoom() override { room_->Destroyed.Unsubscribe(token_); }

    std::string RoomIp() const override { return room_->Options().RoomIp; }
    std::int32_t RoomPort() const override { return room_->Options().RoomPort; }
    engine::Event<>& Destroyed() override { return destroyed_; }
    void GetAccess(const std::shared_ptr<IPeer>& peer, const StringDictionary& properties,
                   AccessCallback callback) override {
        // The room reports a missing error as nullopt, the lobby's callback takes a plain string:
        // no error arrives as an empty one. The access value passes through unchanged.
        room_->GetAccess(peer, properties,
                         [callback = std::move(callback)](const std::optional<RoomAccessPacket>& access,
                                                          const std::optional<std::string>& error) {
                             callback(access, error.value_or(""));
                         });
    }

private:
    explicit LobbyRoom(std::shared_ptr<RegisteredRoom> room) : room_(std::move(room)) {}

    std::shared_ptr<RegisteredRoom> room_;
    RegisteredRoom::RoomEvent::Token token_ = 0;
    engine::Event<> destroyed_;
};

}  // namespace

LobbyGameServers::LobbyGameServers(SpawnersModule* spawners, RoomsModule* rooms) : spawners_(spawners), rooms_(rooms) {}

std::shared_ptr<ILobbySpawnTask> LobbyGameServers::Spawn(const StringDictionary& properties, const std::string& region,
                                                         const std::string& customArgs) {
    if (spawners_ == nullptr) return nullptr;
    auto task = spawners_->Spawn(properties, region, customArgs);
    return task ? std::make_shared<LobbySpawnTask>(std::move(task)) : nullptr;
}

// Each successful call makes a new adapter with its own subscription, so two calls for one room
// give two objects that both raise Destroyed.
std::shared_ptr<ILobbyRoom> LobbyGameServers::FindRoom(std::int32_t roomId) {
    if (rooms_ == nullptr) return nullptr;
    auto room = rooms_->GetRoom(roomId);
    return room ? LobbyRoom::Make(std::move(room)) : nullptr;
}

// Without a spawners module, or with an empty list, no scene is offered.
bool LobbyGameServers::OffersScene(const std::string& sceneName) const {
    if (spawners_ == nullptr) return false;
    const auto& allowed = spawners_->AllowedScenes;
    return std::find(allowed.begin(), allowed.end(), sceneName) != allowed.end();
}

}  // namespace zarvo
